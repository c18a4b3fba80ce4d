#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QLabel;
class QProgressBar;

namespace parvex {

class ReportPane;

// What a window shows of a run in progress: the report lines of slices begun and the bar's
// steps since the last pass of the event loop, which the screen shows only at that pass
// (applied together they lay the report out and paint the bar once), and the caption beside
// the bar, set only when its percent or its second changes.
class RunDisplay {
  public:
    RunDisplay(QProgressBar* bar, ReportPane* report) : bar_(bar), report_(report) {}

    // Empties the report and puts the bar and the caption's memory back to the start.
    void Reset();
    void ClearReport();
    void AddLine(const QString& line) { pending_ << line; }
    int BarPosition() const { return barPosition_; }
    // Never past the bar's maximum.
    void SetBarPosition(int position);
    void AdvanceBar() { SetBarPosition(barPosition_ + 1); }
    // Thousands of chunks share one percentage and one second: false when the caption for
    // them would be the one already shown.
    bool CaptionChanged(std::int64_t percent, std::uint32_t seconds);
    void Flush();

  private:
    QProgressBar* bar_;
    ReportPane* report_;
    QStringList pending_;
    int barPosition_ = 0;
    std::int64_t captionPercent_ = -1;
    std::uint32_t captionSeconds_ = 0;
};

} // namespace parvex
