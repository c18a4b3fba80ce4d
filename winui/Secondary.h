#pragma once
#include <string>
#include <windows.h>

namespace parvex::winui {

// Help; with licenceFirst the licence page is shown first (the first start).
void ShowHelpWindow(HWND owner, bool licenceFirst);
void ShowAboutWindow(HWND owner);

// The join window opened for a check of the slices instead of a join.
enum class JoinMode { Join, Verify };
// Modeless; setFile may be empty.
void ShowJoinWindow(HWND owner, const std::wstring& setFile, JoinMode mode);
// The join window while it is open, else null.
HWND JoinWindowHandle();
// False while the main window runs a job of its own: the join window's GO is greyed and
// refuses.
void AllowJoinStart(bool allowed);
// Sent to the join window's owner as a run starts (wParam TRUE) and as it ends (FALSE): the
// owner starts no run of its own meanwhile, since that would run inside this one's message
// pump and hold it up until it ended.
inline constexpr UINT WM_JOIN_RUN_CHANGED = WM_APP + 2001;

// The identifiers of the secondary windows' controls, named after the controls.
enum SecondaryControlId : int {
    // Help
    idMmoHelp = 101,
    idBtnLicense,
    idBtnClose,
    // About
    idLblProductName = 201,
    idLblVersion,
    idLblCopyright,
    idLblWebLink,
    idOKButton,
    // Join
    idTxtSetFile = 301,
    idBtnSetFile,
    idLblSetInfo,
    idTxtJoinedFile,
    idBtnJoinedFile,
    idChkRepair,
    idBtnJoin,
    idBtnRepair,
    idLblJoinPercent,
    idBtnJoinExit,
    idJoinProgBar,
    idTxtJoinStats,
    idJoinStatusBar,
    idGbxSetFile,
    idGbxJoinedFile,
    idGbxJoinReport,
};

// Test hooks. A modal window calls this once its loop runs, with the window, so that a test
// drives it from inside; the join window asks it its questions instead of a message box
// (the answer is returned) while it is set. Null puts the real ones back.
using ModalShownHook = void (*)(HWND window);
void SetModalShownHook(ModalShownHook hook);
using MessageBoxHook = int (*)(const std::string& text, const std::string& caption, bool yesNo);
void SetMessageBoxHook(MessageBoxHook hook);

} // namespace parvex::winui
