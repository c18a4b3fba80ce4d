#pragma once

#include "Host.h"
#include "HostBox.h"

#include <windows.h>
// windows.h maps the name to MessageBoxA or MessageBoxW, which would rename the engine's
// Host::MessageBox wherever this header is seen; the system's box is called by its W name.
#undef MessageBox

#include <cstdint>
#include <functional>
#include <string>

namespace parvex::winui {

// The main window's side of the engine's host on Windows: MessageBoxW for questions and
// warnings, the window's edit boxes by control name, and a PeekMessage loop as the message
// pump, so that the window stays live while a job runs inside its GO handler.
class WinHost : public Host {
  public:
    int MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                   MsgIcon icon = MsgIcon::None) override;
    void SetEditText(const std::string& controlName, const std::string& text) override;
    void ProcessMessages() override;

    // The owner of the boxes.
    HWND owner = nullptr;
    // The control of a design name; null for none.
    std::function<HWND(const std::string&)> findControl;
    // When set, answers every box instead of a modal MessageBoxW, so that nothing blocks a
    // scripted session.
    std::function<int(const HostBox&)> answerBox;
    // Sees every message before it is dispatched: the window's accelerators, its key preview
    // and dialog navigation. True when it has handled the message.
    std::function<bool(MSG&)> preTranslate;
    // Set once the pump has met the end of the program's message loop; the loop is told again
    // when the job returns.
    bool quitSeen() const { return quitSeen_; }

  private:
    bool quitSeen_ = false;
};

// Stands for a window handle where the engine wants a message target: the slice writer's
// progress arrives as a real window message, sent (not posted) to the window.
class WindowTarget : public MessageTarget {
  public:
    explicit WindowTarget(HWND window = nullptr) : window(window) {}
    std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                std::intptr_t lParam) override;
    HWND window;
};

// The engine's question or warning as a system message box owned by the window: MB_YESNO or
// MB_OK with the icon asked for; mrYes, mrNo or mrOk as the engine counts them.
int ShowHostBox(HWND owner, const std::string& text, const std::string& caption, MsgButtons buttons,
                MsgIcon icon);

// One pass of the program's message handling: preTranslate, then TranslateMessage and
// DispatchMessage.
void DispatchOne(MSG& msg, const std::function<bool(MSG&)>& preTranslate);

} // namespace parvex::winui
