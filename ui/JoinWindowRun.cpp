// A join or a check run from the join window: the job, its progress, report, cancel and
// error handling, as in a slicing run.
#include "JoinWindow.h"

#include "JoinReport.h"
#include "JoinRunReport.h"
#include "JoinWriter.h"
#include "RunDisplay.h"
#include "RunStatus.h"
#include "SliceJob.h"
#include "WindowCommon.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace parvex {

namespace {

constexpr int kBarSteps = 1000;

} // namespace

std::intptr_t JoinWindow::HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                        std::intptr_t lParam) {
    if (msg == WM_JOIN_PROGRESS && lParam != 0)
        OnJoinProgress(wParam, *reinterpret_cast<const JoinSlice*>(lParam));
    return 0;
}

void JoinWindow::OnBtnJoinClick() {
    StartRun(false);
}

void JoinWindow::OnBtnRepairClick() {
    StartRun(true);
}

void JoinWindow::StartRun(bool repairOnly) {
    // The message pump runs inside a run; a second one would take the first one's job.
    if (busy_ || !startAllowed_) return;
    if (std::optional<QString> error =
            RunCatchingErrors([this, repairOnly] { RunJoinJob(repairOnly); })) {
        if (job_.overwriteDeclined)
            EndDeclined();
        else
            FailJoin(*error);
    }
    if (busy_) SetRunning(false);
    // Slices written back make what the set's line said of its losses stale.
    if (job_.writtenBack) LookUpSet();
}

void JoinWindow::RunJoinJob(bool repairOnly) {
    job_ = JoinJob{};
    job_.setFile = txtSetFile->text().toStdString();
    // Reading a large set's recovery files gives the pump its turns before the run begins:
    // the window repaints meanwhile, but takes no input until it runs.
    preparing_ = true;
    host_.holdInput = true;
    struct Prepared {
        JoinWindow& window;
        ~Prepared() {
            window.preparing_ = false;
            window.host_.holdInput = false;
        }
    } prepared{*this};
    // A name filled in from the set is the set's to give: the run takes the one it gives now,
    // and shows it, not the one it gave when the field was filled.
    LookUpSet(&host_);
    job_.outputPath = OutputPathGiven();
    job_.verifyOnly = repairOnly || mode_ == Mode::Verify;
    job_.repair = repairOnly || (!job_.verifyOnly && chkRepair->isChecked());
    job_.notifyWindow = this;
    if (job_.setFile.empty()) RaiseComposed("Choose a file of the slice set.");
    // What an earlier run reported no longer stands once this one is asked for.
    ResetProgress();
    JoinStatusBar->clearMessage();
    PrepareJoin(job_, host_);
    preparing_ = false;
    host_.holdInput = false;
    SetRunning(true);
    for (const std::string& line : JoinRunHeaderLines(job_))
        txtJoinStats->AddLine(QString::fromStdString(line));
    // The user's answer to the question for a name is a name of their own.
    if (!job_.verifyOnly && txtJoinedFile->text().isEmpty())
        txtJoinedFile->setText(QString::fromStdString(job_.outputPath));
    totalBytes_ = JoinTotalBytes(job_);
    joinTimer->start();
    RunJoin(job_, &cancelRequested_, host_);
    FlushDisplay();
    joinTimer->stop();
    if (!cancelRequested_) {
        // A check without a checksum file, or of empty slices, reads no bytes, yet is done.
        finished_ = true;
        display_->SetBarPosition(kBarSteps);
        FlushDisplay();
        ShowPercent();
    }
    // The header shown while a join went called nothing joined (or repaired); now it is.
    std::vector<std::string> slices;
    for (const QString& line : sliceLines_)
        slices.push_back(line.toStdString());
    ShowReportEnd(JoinFinishedReport(job_, cancelRequested_, slices));
    SetRunning(false);
}

// The last line is the verdict: the report shows it, not the header a long list of slices
// would push out of sight.
void JoinWindow::ShowReportEnd(const JoinReportEnd& end) {
    if (end.replaceReport) display_->ClearReport();
    QStringList lines;
    for (const std::string& line : end.lines)
        lines << QString::fromStdString(line);
    txtJoinStats->AddLines(lines);
    txtJoinStats->ShowEnd();
}

// A join or a repair that failed reports as a check does: every slice with what was found of
// it, then the verdict; the header it showed while it went would read as if the file had been
// joined. A check keeps the lines reported so far: they show which slices were read, and
// checked, before the error. The engine has already removed whatever the run began to write.
// The run ends only after the box: File, Exit chosen during the run ends the program when the
// run ends, and the user must have read why no file was made.
void JoinWindow::FailJoin(const QString& text) {
    joinTimer->stop();
    FlushDisplay();
    SetExitButtonRunning(false);
    if (busy_) ShowReportEnd(JoinFailedReport(job_));
    if (busy_) {
        // The bar must not stand where the run stopped, as if it still went.
        display_->SetBarPosition(0);
        FlushDisplay();
        lblJoinPercent->setText(ProgressCaption(0, elapsedSeconds_));
    }
    try {
        host_.MessageBox(JoinErrorText(job_, text.toStdString()), "Error", MsgButtons::Ok,
                         MsgIcon::Error);
    } catch (...) {
        // Nothing is left to tell it to.
    }
    if (busy_) SetRunning(false);
}

// No to replacing the joined file is the user's own choice: nothing ran, so nothing is
// reported and no error is shown.
void JoinWindow::EndDeclined() {
    JoinStatusBar->showMessage("Not joined: the existing file was kept.");
}

void JoinWindow::SetRunning(bool running) {
    busy_ = running;
    if (running) cancelRequested_ = false;
    SetExitButtonRunning(running);
    UpdateControls();
    if (!running) {
        lblJoinRunStatus->hide();
        lblJoinRunStatus->clear();
        setWindowTitle(ModeTitle());
    }
    if (onRunChanged) onRunChanged(running);
}

void JoinWindow::SetExitButtonRunning(bool running) {
    btnJoinExit->setText(running ? "Cancel" : "Exit");
    const bool verify = mode_ == Mode::Verify;
    btnJoinExit->setToolTip(!running ? "Close this window."
                            : verify ? "Stop checking the slices."
                                     : "Stop joining the slices.");
}

void JoinWindow::ResetProgress() {
    display_->Reset();
    bytesDone_ = 0;
    totalBytes_ = 0;
    elapsedSeconds_ = 0;
    finished_ = false;
    sliceLines_.clear();
    lblJoinPercent->setText(ProgressCaption(0, 0));
}

void JoinWindow::OnJoinProgress(std::intptr_t wParam, const JoinSlice& file) {
    if (wParam == jpSliceDone) {
        sliceLines_ << QString::fromStdString(JoinSliceLine(file));
        display_->AddLine(sliceLines_.last());
    }
    // A rebuild, or a copy begun again, has more to count than the run's start knew.
    if (wParam == jpMoreBytes) totalBytes_ += file.size;
    if (wParam != jpChunkDone) return;
    bytesDone_ += file.lastChunk;
    if (totalBytes_ > 0)
        display_->SetBarPosition(static_cast<int>(bytesDone_ * kBarSteps / totalBytes_));
    ShowPercent();
}

void JoinWindow::ShowPercent() {
    const std::int64_t percent = JoinPercent(bytesDone_, totalBytes_, finished_);
    if (!display_->CaptionChanged(percent, elapsedSeconds_)) return;
    lblJoinPercent->setText(ProgressCaption(percent, elapsedSeconds_));
    ShowRunStatus();
}

// A new second always changes the caption, which brings the run's status along.
void JoinWindow::JoinTimerTick() {
    ++elapsedSeconds_;
    ShowPercent();
}

// The rate, the time left and the title's percent, as the main window shows them.
void JoinWindow::ShowRunStatus() {
    if (!busy_) return;
    const QString status =
        QString::fromStdString(RunStatusText(bytesDone_, totalBytes_, elapsedSeconds_));
    lblJoinRunStatus->setText(status);
    lblJoinRunStatus->setVisible(!status.isEmpty());
    setWindowTitle(QString::fromStdString(
        RunTitle(RunPercent(bytesDone_, totalBytes_), ModeTitle().toStdString())));
}

void JoinWindow::FlushDisplay() {
    display_->Flush();
}

} // namespace parvex
