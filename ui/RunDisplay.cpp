#include "RunDisplay.h"

#include "WindowCommon.h"

#include <QProgressBar>

#include <algorithm>

namespace parvex {

void RunDisplay::Reset() {
    ClearReport();
    barPosition_ = 0;
    captionPercent_ = -1;
    bar_->setValue(0);
}

void RunDisplay::ClearReport() {
    pending_.clear();
    report_->Clear();
}

void RunDisplay::SetBarPosition(int position) {
    barPosition_ = std::clamp(position, 0, bar_->maximum());
}

bool RunDisplay::CaptionChanged(std::int64_t percent, std::uint32_t seconds) {
    if (percent == captionPercent_ && seconds == captionSeconds_) return false;
    captionPercent_ = percent;
    captionSeconds_ = seconds;
    return true;
}

void RunDisplay::Flush() {
    // Setting the bar's value paints it at once whenever it moved by a pixel; held back to
    // the pass of the event loop, it paints with everything else.
    bar_->setValue(barPosition_);
    report_->AddLines(pending_);
    pending_.clear();
}

} // namespace parvex
