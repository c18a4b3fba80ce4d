#pragma once

#include "Host.h"
#include "TerminalOutput.h"

namespace parvex::cli {

// The engine's user interface on a terminal: nobody is asked, the questions are answered
// from the command line and shown on standard error with their answer.
class CliHost : public Host {
  public:
    CliHost(TerminalOutput& terminal, bool answerYes, volatile bool& cancelRequested);

    int MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                   MsgIcon icon = MsgIcon::None) override;
    // A corrected value shows in the warning already; there is no field to update.
    void SetEditText(const std::string&, const std::string&) override {}
    void ProcessMessages() override;

  private:
    TerminalOutput& terminal_;
    bool answerYes_;
    volatile bool& cancelRequested_;
};

} // namespace parvex::cli
