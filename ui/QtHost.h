#pragma once

#include <QElapsedTimer>

#include "Host.h"
#include "HostBox.h"

#include <functional>
#include <string>

class QWidget;

namespace parvex {

// The main window's side of the engine's host: modal message boxes, the window's edit boxes
// by control name, and the Qt event loop as the message pump.
class QtHost : public Host {
  public:
    explicit QtHost(QWidget* window) : window_(window) {}

    int MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                   MsgIcon icon = MsgIcon::None) override;
    void SetEditText(const std::string& controlName, const std::string& text) override;
    void ProcessMessages() override;
    bool AskFileName(const std::string& prompt, const std::string& caption,
                     std::string& name) override;

    // When set, answers every box instead of a modal QMessageBox, so that nothing blocks a
    // scripted session.
    std::function<int(const HostBox&)> answerBox;
    // When set, answers the question for a file name (the prompt is the box's text); a
    // scripted session that sets answerBox alone gets no name.
    std::function<bool(const HostBox&, std::string&)> answerFileName;
    // Runs right before each pass of the event loop, so the window can bring what it held
    // back onto the screen in one go.
    std::function<void()> beforePump;
    // A full pass of the event loop runs at most this often while a job asks for one after
    // every message; 0 runs one every time.
    qint64 pumpIntervalMs = 50;
    // While set, a pass of the event loop repaints and runs timers but takes no input: a step
    // before a run has begun (reading a large set) must not take a click that starts another.
    bool holdInput = false;

  private:
    int ShowModalBox(const HostBox& box);

    QWidget* window_;
    QElapsedTimer pumpClock_;
};

} // namespace parvex
