#include "CliHost.h"

#include "CancelSignal.h"

namespace parvex::cli {

CliHost::CliHost(TerminalOutput& terminal, bool answerYes, volatile bool& cancelRequested)
    : terminal_(terminal), answerYes_(answerYes), cancelRequested_(cancelRequested) {}

namespace {

int Answer(bool answerYes, MsgButtons buttons) {
    if (buttons == MsgButtons::Ok) return mrOk;
    return answerYes ? mrYes : mrNo;
}

} // namespace

int CliHost::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                        MsgIcon) {
    std::string line = caption.empty() ? text : caption + ": " + text;
    int answer = Answer(answerYes_, buttons);
    if (answer == mrYes) line += " Yes";
    if (answer == mrNo) line += " No (--yes answers Yes)";
    terminal_.Notice(line);
    return answer;
}

void CliHost::ProcessMessages() {
    // The writer polls the flag right after this pump, exactly where the window's Cancel
    // button takes effect.
    if (CancelSignalled()) cancelRequested_ = true;
}

} // namespace parvex::cli
