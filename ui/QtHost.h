#pragma once

#include <QElapsedTimer>

#include "Host.h"

#include <functional>
#include <string>

class QWidget;

namespace parvex {

// One message box as the engine or the window asks for it.
struct HostBox {
    std::string text;
    std::string caption;
    MsgButtons buttons;
    MsgIcon icon;
};

// The main window's side of the engine's host: modal message boxes, the window's edit boxes
// by control name, and the Qt event loop as the message pump.
class QtHost : public Host {
  public:
    explicit QtHost(QWidget* window) : window_(window) {}

    int MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                   MsgIcon icon = MsgIcon::None) override;
    void SetEditText(const std::string& controlName, const std::string& text) override;
    void ProcessMessages() override;

    // When set, answers every box instead of a modal QMessageBox, so that nothing blocks a
    // scripted session.
    std::function<int(const HostBox&)> answerBox;

  private:
    int ShowModalBox(const HostBox& box);

    QWidget* window_;
    QElapsedTimer pumpClock_;
};

} // namespace parvex
