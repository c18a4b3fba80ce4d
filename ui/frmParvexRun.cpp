// One run behind the GO button: input, checks, planning, the copy with its progress and
// report, the closing lines, and the clean-up after a cancel or an error.
#include "frmParvex.h"

#include "Cleanup.h"
#include "PrepareJob.h"
#include "Report.h"
#include "RunDisplay.h"
#include "SliceWriter.h"
#include "SourceWatch.h"
#include "WindowCommon.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace parvex {

void TfrmSlc::OnBtnSliceClick() {
    // The message pump runs inside a job; a second job would take the first one's record.
    if (busy) return;
    if (std::optional<QString> error = RunCatchingErrors([this] { RunJob(); })) FailJob(*error);
    busy = false;
    btnSlice->setEnabled(true);
    EndRunStatus();
    SetOptionsEnabled(true);
    SetJoinItemsEnabled(true);
    if (exitAfterRun_) {
        exitAfterRun_ = false;
        exiting_ = true;
        quitApplication();
    }
}

void TfrmSlc::RunJob() {
    const WriteOptions options = ChosenWriteOptions();
    PrepareJob(job, ReadJobInput(), this, host_, options);
    busy = true;
    SetOptionsEnabled(false);
    SetJoinItemsEnabled(false);
    cancelRequested = false;
    btnSlice->setEnabled(false);
    SetExitButtonRunning(true);
    ResetProgress();
    WriteReportHeader(options);
    timer->start();
    WriteSlices(job, &cancelRequested, host_, options);
    FlushDisplay();
    timer->stop();
    SetExitButtonRunning(false);
    if (cancelRequested) {
        ClearReport();
        txtStats->AddLine("");
        txtStats->AddLine(kCanceledLine);
        CancelCleanup();
    } else {
        txtStats->AddLine("");
        txtStats->AddLine(kCompletedLine);
        WarnIfSourceChanged(job, host_);
    }
    FreeTargets(job.targets);
    ResetJob(job);
    txtStats->ShowTop();
}

void TfrmSlc::FailJob(const QString& text) {
    timer->stop();
    SetExitButtonRunning(false);
    try {
        host_.MessageBox(text.toStdString(), "Error", MsgButtons::Ok, MsgIcon::Error);
        ClearReport();
        CancelCleanup();
    } catch (...) {
        // Nothing is left to report to; the target list is still released.
        FreeTargets(job.targets);
    }
}

void TfrmSlc::SetExitButtonRunning(bool running) {
    btnExit->setText(running ? "Cancel" : "Exit");
    SetHint(btnExit, running ? "Stop file slicing." : "Exit Parvex.");
    btnExit->setProperty("tag", running ? 1 : 0);
}

void TfrmSlc::ResetProgress() {
    SetPercentCaption(idleProgressText);
    elapsedSeconds = 0;
    bytesDone = 0;
    copiedBytes_.clear();
    display_->Reset();
}

void TfrmSlc::WriteReportHeader(const WriteOptions& options) {
    ClearReport();
    for (const std::string& line : ReportHeaderLines(job, options))
        txtStats->AddLine(QString::fromStdString(line));
}

void TfrmSlc::AddSliceLine(const SliceTarget* target) {
    if (target) display_->AddLine(QString::fromStdString(SliceReportLine(*target)));
}

void TfrmSlc::FlushDisplay() {
    display_->Flush();
}

void TfrmSlc::ClearReport() {
    display_->ClearReport();
}

void TfrmSlc::CancelCleanup() {
    OfferCleanup(job, host_, [this](const SliceTarget& t) {
        auto found = copiedBytes_.find(&t);
        return found == copiedBytes_.end() ? std::int64_t{0} : found->second;
    });
    FreeTargets(job.targets);
}

void TfrmSlc::OnSliceProgress(std::intptr_t wParam, std::intptr_t lParam) {
    auto* target = reinterpret_cast<SliceTarget*>(lParam);
    if (target && display_->BarPosition() == 0 && wParam > 0) {
        // The quotient of a small slice of a file beyond 2 GiB exceeds the bar's range.
        std::int64_t steps = job.sourceSize / static_cast<std::int64_t>(wParam);
        ProgBar->setMaximum(static_cast<int>(std::clamp<std::int64_t>(steps, 1, INT_MAX)));
    }
    if (wParam > 0) {
        AddSliceLine(target);
        return;
    }
    display_->AdvanceBar();
    if (target) copiedBytes_[target] += target->lastChunk;
    if (job.sourceSize <= 0) return;
    if (target) bytesDone += target->lastChunk;
    const std::int64_t percent = bytesDone * 100 / job.sourceSize;
    if (!display_->CaptionChanged(percent, elapsedSeconds)) return;
    SetPercentCaption(ProgressCaption(percent, elapsedSeconds));
    ShowRunStatus();
}

// The label sizes itself to its text and keeps its right edge where it was.
void TfrmSlc::SetPercentCaption(const QString& text) {
    const int right = lblPercentComplete->x() + lblPercentComplete->width();
    lblPercentComplete->setText(text);
    const QSize size = lblPercentComplete->sizeHint();
    lblPercentComplete->setGeometry(right - size.width(), lblPercentComplete->y(), size.width(),
                                    size.height());
}

void TfrmSlc::timerTimer() {
    ++elapsedSeconds;
    ShowRunStatus();
}

} // namespace parvex
