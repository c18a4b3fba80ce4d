#include "TerminalOutput.h"

#include "FileStream.h"

#include <algorithm>

namespace parvex::cli {

namespace {

// Large enough that a job of thousands of slices writes its report in a few calls.
constexpr std::size_t kReportBlock = 64 * 1024;

} // namespace

int WriteAll(int fd, const std::string& text) {
    return WriteFully(fd, text.data(), static_cast<std::int64_t>(text.size()));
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

TerminalOutput::TerminalOutput(int outFd, int errFd, bool showProgress, bool bufferReport)
    : outFd_(outFd), errFd_(errFd), showProgress_(showProgress), bufferReport_(bufferReport) {}

void TerminalOutput::ReportLine(const std::string& line) {
    if (!bufferReport_) {
        ClearProgress();
        WriteReport(line + "\n");
        return;
    }
    heldReport_ += line;
    heldReport_ += '\n';
    if (heldReport_.size() >= kReportBlock) FlushReport();
}

void TerminalOutput::FlushReport() {
    if (heldReport_.empty()) return;
    ClearProgress();
    WriteReport(heldReport_);
    heldReport_.clear();
}

void TerminalOutput::WriteReport(const std::string& text) {
    int error = WriteAll(outFd_, text);
    if (error != 0 && reportErrno_ == 0) reportErrno_ = error;
}

void TerminalOutput::Notice(const std::string& text) {
    FlushReport();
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
