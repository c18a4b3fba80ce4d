#pragma once

#include <cstdint>
#include <string>

namespace parvex {

// Window messages keep the numbers of the design so that a receiver can tell them apart
// exactly as a native message dispatch would.
constexpr std::uint32_t WM_APP = 0x8000;
constexpr std::uint32_t WM_SLICE_PROGRESS = WM_APP + 1000;
// The join's progress: wParam says what happened (JoinProgressKind in the engine's
// JoinWriter.h), lParam is the address of the JoinSlice concerned.
constexpr std::uint32_t WM_JOIN_PROGRESS = WM_APP + 1001;

// The receiver of synchronous messages: what a window handle stands for here.
class MessageTarget {
  public:
    virtual ~MessageTarget() = default;
    virtual std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                        std::intptr_t lParam) = 0;
};

// Synchronous delivery: returns after the receiver has handled the message.
inline std::intptr_t SendMessage(MessageTarget* target, std::uint32_t msg, std::intptr_t wParam,
                                 std::intptr_t lParam) {
    return target ? target->HandleMessage(msg, wParam, lParam) : 0;
}

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { None, Information, Warning, Error, Question };

// Results carry the native button numbers; a box closed without a button gives mrNone.
enum MsgResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Everything the engine needs from the user interface.
// The window implements it with real dialogs, the headless tool with the terminal,
// tests with a scripted fake.
class Host {
  public:
    virtual ~Host() = default;
    virtual int MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                           MsgIcon icon = MsgIcon::None) = 0;
    // Sets the text of the main window's edit box with this control name.
    virtual void SetEditText(const std::string& controlName, const std::string& text) = 0;
    // Lets the user interface handle whatever is pending (input, timers, repaints).
    virtual void ProcessMessages() = 0;
    // Asks for the name of a file to be written, showing prompt; name holds the answer.
    // False when none was given. Front ends that cannot ask keep this default.
    virtual bool AskFileName(const std::string& /*prompt*/, const std::string& /*caption*/,
                             std::string& /*name*/) {
        return false;
    }
};

} // namespace parvex
