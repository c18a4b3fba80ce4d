#include "TerminalOutput.h"

#include "Console.h"
#include "SysUtils.h"

#include <algorithm>

namespace parvex::cli {

namespace {

// Large enough that a job of thousands of slices writes its report in a few calls.
constexpr std::size_t kReportBlock = 64 * 1024;

} // namespace

int WriteAll(int fd, const std::string& text) {
    return WriteToStream(fd, text.data(), static_cast<std::int64_t>(text.size()));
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

namespace {

void AppendEscaped(std::string& out, unsigned char c) {
    if (c >= '\a' && c <= '\r') {
        out += '\\';
        out += "abtnvfr"[c - '\a'];
        return;
    }
    if (c == '\\') {
        out += "\\\\";
        return;
    }
    char octal[5] = {'\\', char('0' + (c >> 6)), char('0' + ((c >> 3) & 7)), char('0' + (c & 7)),
                     '\0'};
    out += octal;
}

} // namespace

std::string EscapeControls(const std::string& text, bool keepLineFeeds) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = Utf8SequenceLength(text, i);
        // U+0080 to U+009F: some terminals take them as control sequences too.
        bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || c1) {
            for (std::size_t k = 0; k < (c1 ? 2 : 1); ++k)
                AppendEscaped(out, static_cast<unsigned char>(text[i + k]));
            i += c1 ? 2 : 1;
        } else if ((c < 0x20 || c == 0x7F || c == '\\') && !(keepLineFeeds && c == '\n')) {
            AppendEscaped(out, c);
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

namespace {

// The quote that ends a quoted name: followed by the end, a space or punctuation, as the
// messages write it; a quote inside a name followed by anything else does not end it.
bool ClosesName(const std::string& text, std::size_t at) {
    if (at + 1 == text.size()) return true;
    char next = text[at + 1];
    return next == ' ' || next == ':' || next == '.' || next == ',' || next == ';' || next == '?' ||
           next == '!' || next == ')';
}

} // namespace

std::string EscapeNotice(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t open = text.find('"', at);
        if (open == std::string::npos) open = text.size();
        out += EscapeControls(TerminalLines(text.substr(at, open - at)), true);
        if (open == text.size()) break;
        std::size_t close = open + 1;
        while (close < text.size() && !(text[close] == '"' && ClosesName(text, close)))
            ++close;
        out += '"' + EscapeControls(text.substr(open + 1, close - open - 1), false);
        if (close < text.size()) out += '"';
        at = close + 1;
    }
    return out;
}

// A stand-in for a part while the rest of the text is escaped: private-use characters, which
// are valid UTF-8 and no controls, so the escaping passes them over.
std::string Placeholder(std::size_t index) {
    return "\xEE\x80\x80" + std::to_string(index) + "\xEE\x80\x81";
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string EscapeNotice(const std::string& text, const std::vector<std::string>& parts) {
    std::string marked = text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        marked = ReplaceAll(marked, parts[i], Placeholder(i));
    std::string out = EscapeNotice(marked);
    for (std::size_t i = 0; i < parts.size(); ++i)
        out = ReplaceAll(out, Placeholder(i), EscapeControls(parts[i], false));
    return out;
}

TerminalOutput::TerminalOutput(int outFd, int errFd, bool showProgress, bool bufferReport,
                               bool quiet)
    : outFd_(outFd), errFd_(errFd), showProgress_(showProgress), bufferReport_(bufferReport),
      quiet_(quiet), escapeOut_(IsTerminal(outFd)), escapeErr_(IsTerminal(errFd)) {}

void TerminalOutput::ReportLine(const std::string& line) {
    const std::string shown = escapeOut_ ? EscapeControls(line, false) : line;
    if (!bufferReport_ && !quiet_) {
        ClearProgress();
        WriteReport(shown + "\n");
        return;
    }
    heldReport_ += shown;
    heldReport_ += '\n';
    if (heldReport_.size() >= kReportBlock) FlushReport();
}

void TerminalOutput::EndReport(bool succeeded) {
    if (quiet_ && succeeded) heldReport_.clear();
    quiet_ = false;
    FlushReport();
}

void TerminalOutput::FlushReport() {
    if (quiet_ || heldReport_.empty()) return;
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
    WriteAll(errFd_, (escapeErr_ ? EscapeNotice(text, unsafeParts_) : TerminalLines(text)) + "\n");
}

void TerminalOutput::KnowNames(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // Whole path components, so that a folder or a file name alone is found as well.
        for (std::size_t at = 0; at <= name.size();) {
            std::size_t end = std::min(name.find('/', at), name.size());
            std::string part = name.substr(at, end - at);
            if (EscapeControls(part, false) != part) unsafeParts_.push_back(part);
            at = end + 1;
        }
    }
    // The longest first, so that a part holding a shorter one is replaced whole.
    std::sort(unsafeParts_.begin(), unsafeParts_.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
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
