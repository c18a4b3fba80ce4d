#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace parvex {

// What the program's working windows share, so that they look and behave alike: sizes drawn
// at 120 pixels per inch around the design's font, the report pane, and the guard around a run.

// The factor from design pixels to this screen and font.
double DesignScale(const QWidget& window);

// A run's report: read-only, fixed-pitch, unwrapped, on the window's own colour, with the
// arrow cursor; a list of lines, an empty first line included, which the editor's own append
// would fold into its empty document.
class ReportPane : public QPlainTextEdit {
  public:
    explicit ReportPane(QWidget* parent);

    void Clear();
    void AddLine(const QString& line);
    // In one edit, so that the pane is laid out once for all of them.
    void AddLines(const QStringList& lines);
    // Takes the focus and scrolls back to the first line.
    void ShowTop();
    // Takes the focus and scrolls to the last line, at the left edge.
    void ShowEnd();

  private:
    int lineCount_ = 1;
};

// Shrinks and moves a window that is larger than the available area of its screen into it,
// its minimum size included; before the window manager has framed it, a title bar is
// allowed for. A window that fits is left as it is.
void FitOnScreen(QWidget& window);

// The caption beside the progress bar: "N%  -  lapsed time = mm:ss".
QString ProgressCaption(std::int64_t percent, std::uint32_t seconds);

// Runs the job behind a GO button. A job error, or any other failure, must not leave a Qt
// slot: its text for the window's error box comes back, nothing when the run ended normally.
std::optional<QString> RunCatchingErrors(const std::function<void()>& run);

} // namespace parvex
