#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace parvex::cli {

// Standard output carries the report and nothing else; standard error carries questions,
// warnings, errors and, on a terminal, the one-line progress, which is wiped before any
// other line is written so that the two never mix on a shared screen. Names may hold any
// byte: on a terminal their control characters are shown escaped, so that a name cannot
// move the cursor or forge a line; a file or a pipe gets the bytes as they are.
class TerminalOutput {
  public:
    // bufferReport: the report is held back and written in blocks, for a report that goes
    // to a file or a pipe, where a write per slice would cost more than the slice's copy.
    // quiet: the whole report is held back and written only if the job does not succeed
    // (EndReport), so that a successful job leaves standard output empty.
    TerminalOutput(int outFd, int errFd, bool showProgress, bool bufferReport = false,
                   bool quiet = false);

    void ReportLine(const std::string& line);
    // One or more lines to standard error; CR LF pairs become LF. The report lines held back
    // go out first, so that a reader of both streams sees them in the order they came.
    void Notice(const std::string& text);
    // Names the job was given (its files and folders). A system error's detail names a path
    // without quotes ("FOLDER: reason"), so on a terminal the parts of these names that hold
    // control characters are escaped wherever a notice repeats them, quoted or not.
    void KnowNames(const std::vector<std::string>& names);
    void Progress(const std::string& line);
    void ClearProgress();
    // Writes out the report lines held back (in the quiet mode, none until EndReport).
    void FlushReport();
    // At the end of the job: writes out what is held back, or in the quiet mode drops it
    // when the job succeeded.
    void EndReport(bool succeeded);

    bool ShowsProgress() const { return showProgress_; }
    // The system's error code of the first report write that failed, or 0.
    int ReportWriteError() const { return reportErrno_; }

  private:
    void WriteReport(const std::string& text);

    int outFd_;
    int errFd_;
    bool showProgress_;
    bool bufferReport_;
    bool quiet_;
    std::string heldReport_;
    bool escapeOut_;
    bool escapeErr_;
    std::vector<std::string> unsafeParts_;
    std::size_t progressWidth_ = 0;
    int reportErrno_ = 0;
};

// Writes all of text, going on after a signal interrupted the call; the system's error code
// when it fails, else 0.
int WriteAll(int fd, const std::string& text);

// Message box texts use CR LF; a terminal shows a lone CR as a jump back to column 0.
std::string TerminalLines(const std::string& text);

// Control characters (C0, DEL and the C1 range U+0080 to U+009F), bytes that are not UTF-8
// and the backslash itself written as ls -b writes them: \n, \t, \\, \033 and so on. Line
// feeds stay when keepLineFeeds is set (a text of several lines).
std::string EscapeControls(const std::string& text, bool keepLineFeeds);

// A warning or error as a terminal shows it: names, which the messages quote ("NAME"), are
// escaped whole, so that a CR or LF in one cannot start a line of its own; the message's own
// line breaks stay, CR LF as LF.
std::string EscapeNotice(const std::string& text);
// The same, and every occurrence of one of parts escaped whole where it stands unquoted too.
std::string EscapeNotice(const std::string& text, const std::vector<std::string>& parts);

} // namespace parvex::cli
