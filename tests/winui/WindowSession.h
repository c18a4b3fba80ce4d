#pragma once

#include "HostBox.h"
#include "MainWindow.h"
#include "WideText.h"

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

namespace parvex::test {

// One start of the Windows window, driven in-process with window messages: its boxes are
// answered from a queue and recorded, Help and the end of the program are recorded, and its
// settings live in a key of their own below HKEY_CURRENT_USER.
class WindowSession {
  public:
    explicit WindowSession(const std::string& settingsRoot) {
        w.settingsRoot = settingsRoot;
        w.host().answerBox = [this](const HostBox& box) {
            boxes.push_back(box.caption + "|" + box.text);
            if (box.buttons == MsgButtons::Ok) return int{mrOk};
            if (answers.empty()) return int{mrNo};
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        };
        w.showHelp = [this](HWND owner, bool licenceFirst) {
            helpCalls.push_back({licenceFirst, owner && ::IsWindowVisible(owner) != FALSE});
        };
        w.showAbout = [this](HWND) { ++aboutCalls; };
        w.showJoin = [this](HWND, const std::wstring& setFile, winui::JoinMode mode) {
            joinCalls.push_back(winui::Utf8(setFile));
            joinModes.push_back(mode);
        };
        w.quitApplication = [this] { ++quits; };
        w.Create(SW_SHOWNORMAL);
        // The null display driver activates no window by itself.
        if (::GetFocus() == nullptr || !::IsChild(w.Handle(), ::GetFocus()))
            ::SendMessageW(w.Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    }

    HWND Control(const std::string& name) const { return w.Control(name); }
    void SetText(const std::string& name, const std::string& text) {
        ::SendMessageW(Control(name), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(winui::Wide(text).c_str()));
    }
    std::string Text(const std::string& name) const { return winui::WindowTextUtf8(Control(name)); }
    void Click(const std::string& name) { ::SendMessageW(Control(name), BM_CLICK, 0, 0); }
    void Command(int id) { ::SendMessageW(w.Handle(), WM_COMMAND, id, 0); }
    bool Checked(const std::string& name) const {
        return ::SendMessageW(Control(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    bool Enabled(const std::string& name) const { return ::IsWindowEnabled(Control(name)); }
    bool MenuEnabled(int id) const {
        return !(::GetMenuState(::GetMenu(w.Handle()), static_cast<UINT>(id), MF_BYCOMMAND) &
                 (MF_GRAYED | MF_DISABLED));
    }
    void Type(const std::string& name, const std::wstring& keys) {
        for (wchar_t c : keys)
            ::SendMessageW(Control(name), WM_CHAR, c, 0);
    }
    // A real close request: the close box, Alt+F4 and the system menu all send this.
    void Close() { ::SendMessageW(w.Handle(), WM_CLOSE, 0, 0); }

    struct HelpCall {
        bool licenceFirst;
        bool mainWindowVisible;
    };

    winui::TfrmSlc w;
    std::deque<int> answers;
    std::vector<std::string> boxes;
    std::vector<HelpCall> helpCalls;
    int aboutCalls = 0;
    std::vector<std::string> joinCalls;
    std::vector<winui::JoinMode> joinModes;
    int quits = 0;
};

} // namespace parvex::test
