#pragma once

#include "JobInput.h"
#include "SliceJob.h"
#include "WinHost.h"
#include "WriteOptions.h"
// The engine's headers come first: <windows.h> would take the names of the engine's port.
#include "Secondary.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace parvex::winui {

// Identifiers of the controls and menu commands; the controls' design names are in the
// window's control table (MainWindowBuild.cpp).
enum ControlId : int {
    idGbxSourceFile = 100,
    idTxtSelect,
    idBtnSelect,
    idLblFileSize,
    idGbxType,
    idRdoMaxSize,
    idTxtMaxSize,
    idBtnSizePresets,
    idRdoCount,
    idTxtCount,
    idRdoSingle,
    idTxtStartOffset,
    idLblTo,
    idTxtEndOffset,
    idGbxSliceName,
    idTxtSliceName,
    idBtnTarget,
    idGbxReport,
    idTxtStats,
    idBtnSlice,
    idLblPercentComplete,
    idBtnExit,
    idProgBar,
    idStatusBar,
    // Menu commands.
    idSelect1 = 200,
    idJoin1,
    idExit1,
    idChecksums,
    idJoinScript,
    idRecovery,
    idHelp,
    idAbout,
    idVerify1,
    // One per recovery choice, then one per size preset.
    idRecoveryCount = 300,
    idSizePreset = 400,
};

inline constexpr UINT kTimerId = 1;
// Sizeable, with the system menu's close and no minimise or maximise button.
inline constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

// The program's one working window on Windows: the controls of a slicing job, the job itself
// and the two flags through which a running job is cancelled and closing is refused. It sits
// over the same engine and settings code as the Qt window.
class TfrmSlc {
  public:
    TfrmSlc();
    ~TfrmSlc();
    TfrmSlc(const TfrmSlc&) = delete;
    TfrmSlc& operator=(const TfrmSlc&) = delete;

    // Builds the window, runs FormShow before it first becomes visible, then shows it.
    bool Create(int showCommand = SW_SHOWNORMAL);
    HWND Handle() const { return hwnd_; }
    // The control of a design name ("txtSelect", "btnSlice", ...); null for none.
    HWND Control(const std::string& name) const;
    WinHost& host() { return host_; }
    // Accelerators, ESC preview and dialog navigation for the program's message loop.
    bool PreTranslate(MSG& msg);

    // Where the settings key lives below HKEY_CURRENT_USER; empty for the key itself.
    std::string settingsRoot;
    // The secondary windows and the end of the program, replaceable so that a session can
    // watch them.
    std::function<void(HWND, bool)> showHelp;
    std::function<void(HWND)> showAbout;
    std::function<void(HWND, const std::wstring&, JoinMode)> showJoin;
    std::function<void()> quitApplication;

    // The run state, read only.
    const SliceJob& Job() const { return job; }
    bool Busy() const { return busy; }
    bool CancelRequested() const { return cancelRequested; }
    std::int64_t BytesDone() const { return bytesDone; }
    std::uint32_t ElapsedSeconds() const { return elapsedSeconds; }
    const std::string& LastSourceDir() const { return lastSourceDir; }
    const std::string& LastTargetDir() const { return lastTargetDir; }
    int ExitTag() const { return exitTag_; }
    const std::vector<std::string>& ReportLines() const { return reportLines_; }
    double Scale() const { return scale_; }
    // Runs after every progress message, once the window has handled it; a session steers a
    // run from here.
    std::function<void(std::intptr_t wParam)> afterProgress;

    // A file named on the command line or dropped: taken as the source browse takes one, or
    // refused with a warning that changes nothing.
    void OpenSource(const std::string& path);

  private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR self);
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT HandleControlMessage(HWND control, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int code);

    // Construction and layout (MainWindowBuild.cpp).
    void BuildControls();
    void BuildMenu();
    void BuildAccelerators();
    void BuildTooltips();
    void MakeFonts();
    void SetFolderPictures();
    int S(int designPixels) const;
    void LayOut();
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void OnGetMinMaxInfo(MINMAXINFO& info) const;
    void SetPercentCaption(const std::string& text);
    void ShowHint(HWND control);
    void SetStatusParts();

    // Lifecycle, keys and menu (MainWindow.cpp).
    void FormShow();
    bool FormClose();
    bool FormCloseQuery() const { return !busy; }
    void OnClose();
    void OnActivate();
    void FormKeyPress(wchar_t key);
    void btnExitClick();
    void OnOnFileExit();
    void OnHelp();
    void OnAbout();
    void OnJoin(JoinMode mode);
    void OnJoinRunChanged(bool running);
    void EndIfAskedDuringRun();
    void FormResize();

    // Input (MainWindowInput.cpp).
    void OnBtnSelectClick();
    void OnBtnTargetClick();
    void RunSelectDialog(const wchar_t* title, const std::string& folder, bool keepName);
    void OnDlgSelectCanClose(const std::string& path);
    void OnTxtSelectChange();
    void OnTxtSelectLeft();
    void ClickMode(int radioId);
    void OnRdoMaxSizeClick();
    void OnRdoCountClick();
    void OnRdoSingleClick();
    bool OnNumTxtKeyPress(wchar_t key) const;
    bool IsNumberField(int id) const;
    void OnSizePreset(std::size_t index);
    void ShowSizePresets();
    void OnDropFiles(HDROP drop);
    void TakeSource(const std::string& path);
    void SuggestSliceName();
    JobInputTexts ReadJobInput() const;

    // A run (MainWindowRun.cpp).
    void OnBtnSliceClick();
    void RunJob();
    void FailJob(const std::string& text);
    void ResetProgress();
    void WriteReportHeader(const WriteOptions& options);
    void AddSliceLine(const SliceTarget* target);
    void AddReportLine(const std::string& line);
    void FlushReport();
    void ClearReport();
    void ShowReportTop();
    void CancelCleanup();
    void OnSliceProgress(std::intptr_t wParam, std::intptr_t lParam);
    void timerTimer();
    void SetExitButtonRunning(bool running);
    void ShowRunStatus();
    void EndRunStatus();
    void SetRunControlsEnabled(bool enabled);

    // Settings and options (MainWindowSettings.cpp).
    void ApplyStoredOptions();
    void OnOptionChosen(int id);
    WriteOptions ChosenWriteOptions() const;
    bool MenuChecked(int id) const;
    std::uint32_t CheckedRecoveryCount() const;

    // Fields of the design.
    SliceJob job{};
    bool browseForSource = false;
    bool cancelRequested = false;
    std::int64_t bytesDone = 0;
    std::uint32_t elapsedSeconds = 0;
    std::string lastSourceDir;
    std::string lastTargetDir;
    const std::string idleProgressText;
    bool busy = false;

    HWND hwnd_ = nullptr;
    HMENU menu_ = nullptr;
    HMENU recoveryMenu_ = nullptr;
    HACCEL accelerators_ = nullptr;
    HWND tooltips_ = nullptr;
    HFONT font_ = nullptr;
    HFONT reportFont_ = nullptr;
    HICON folderPicture_ = nullptr;
    UINT dpi_ = 96;
    double scale_ = 0.8;
    std::unordered_map<std::string, HWND> controls_;
    std::unordered_map<HWND, std::string> hints_;
    WinHost host_;
    WindowTarget notify_;
    int exitTag_ = 0;
    int barMaximum_ = 100;
    int barPosition_ = 0;
    std::vector<std::string> reportLines_;
    std::wstring pendingReport_;
    ULONGLONG reportFlushedAt_ = 0;
    // While the slice writer runs, the report's new lines reach the memo in batches.
    bool writing_ = false;
    std::unordered_map<const SliceTarget*, std::int64_t> copiedBytes_;
    std::wstring dialogFileName_;
    std::string suggestedSliceName_;
    bool shownOnce_ = false;
    bool activated_ = false;
    bool exitAfterRun_ = false;
    bool exiting_ = false;
    bool quitRequested_ = false;
    HWND focusBeforeDeactivate_ = nullptr;
    int lastPercent_ = -1;
};

// The outer size of the design's client area at this scale and DPI, menu bar and frame included.
SIZE DesignOuterSize(double scale, UINT dpi);

// The first slice of the set a slice name names, when it is on disk; else empty.
std::string SlicedSetFile(const std::string& sliceName);

// The program's loop: runs until the application is told to end.
int RunMessageLoop(TfrmSlc& window);

} // namespace parvex::winui
