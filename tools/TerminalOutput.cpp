#include "TerminalOutput.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace parvex::cli {

int WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            // The cancel signals interrupt rather than restart; the report must not lose
            // a line to that.
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::string TerminalLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') continue;
            out += '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

TerminalOutput::TerminalOutput(int outFd, int errFd, bool showProgress)
    : outFd_(outFd), errFd_(errFd), showProgress_(showProgress) {}

void TerminalOutput::ReportLine(const std::string& line) {
    ClearProgress();
    int error = WriteAll(outFd_, line + "\n");
    if (error != 0 && reportErrno_ == 0) reportErrno_ = error;
}

void TerminalOutput::Notice(const std::string& text) {
    ClearProgress();
    WriteAll(errFd_, TerminalLines(text) + "\n");
}

void TerminalOutput::Progress(const std::string& line) {
    if (!showProgress_) return;
    std::string text = "\r" + line;
    // A shorter line must not leave the tail of the longer one behind.
    if (line.size() < progressWidth_) text.append(progressWidth_ - line.size(), ' ');
    WriteAll(errFd_, text);
    progressWidth_ = std::max(progressWidth_, line.size());
}

void TerminalOutput::ClearProgress() {
    if (progressWidth_ == 0) return;
    WriteAll(errFd_, "\r" + std::string(progressWidth_, ' ') + "\r");
    progressWidth_ = 0;
}

} // namespace parvex::cli
