// The join window: a slice set back into one file, or checked without writing, with the
// progress, report, cancel and error handling of a slicing run.
#include "JoinWindow.h"

#include "GroupDigits.h"
#include "JoinReport.h"
#include "JoinWriter.h"
#include "ProgramIcon.h"
#include "Report.h"
#include "SelectDialog.h"
#include "SliceJob.h"
#include "SysUtils.h"
#include "WindowCommon.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <sys/stat.h>

namespace parvex {

namespace {

constexpr int kBarSteps = 1000;

// Looking a set up while the user picks it must neither ask nor warn: the run does that.
class QuietHost : public Host {
  public:
    int MessageBox(const std::string&, const std::string&, MsgButtons, MsgIcon) override {
        return mrNo;
    }
    void SetEditText(const std::string&, const std::string&) override {}
    void ProcessMessages() override {}
};

bool IsRegularFile(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(path.toLocal8Bit().constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

QString SetSummary(const SliceSet& set) {
    std::int64_t total = 0;
    for (const JoinSlice& slice : set.slices)
        total += slice.size;
    QString checksums = set.checksumPath.empty()
                            ? QStringLiteral("no checksum file")
                            : QStringLiteral("checked with %1")
                                  .arg(QString::fromStdString(ExtractFileName(set.checksumPath)));
    return QStringLiteral("%1 slice%2, %3 bytes, %4")
        .arg(set.slices.size())
        .arg(set.slices.size() == 1 ? "" : "s")
        .arg(QString::fromStdString(GroupedNumber(total, 64)), checksums);
}

} // namespace

JoinWindow::JoinWindow(QWidget* owner) : QWidget(owner, Qt::Window), host_(this) {
    host_.beforePump = [this] { FlushDisplay(); };
    BuildWindow();
    ApplyMode();
}

void JoinWindow::BuildWindow() {
    setObjectName("frmJoin");
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const double scale = DesignScale(*this);
    auto S = [scale](int designPixels) {
        return static_cast<int>(std::lround(designPixels * scale));
    };
    auto browseButton = [&](QWidget* parent, const char* name, const QString& hint) {
        auto* button = new QPushButton(parent);
        button->setObjectName(name);
        button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        button->setIconSize(QSize(S(16), S(16)));
        button->setFixedSize(S(31), S(31));
        button->setToolTip(hint);
        return button;
    };

    gbxSetFile = new QGroupBox("File of the slice set", this);
    gbxSetFile->setObjectName("gbxSetFile");
    txtSetFile = new QLineEdit(gbxSetFile);
    txtSetFile->setObjectName("txtSetFile");
    txtSetFile->setToolTip(
        "Any file of the set: NAME.001, NAME.bat, NAME.sh, NAME.sha256 or NAME.par2.");
    btnSetFile = browseButton(gbxSetFile, "btnSetFile", "Browse for a file of the slice set.");
    lblSetInfo = new QLabel(gbxSetFile);
    lblSetInfo->setObjectName("lblSetInfo");
    // A long error or path must not widen the window.
    lblSetInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* setGrid = new QGridLayout(gbxSetFile);
    setGrid->addWidget(txtSetFile, 0, 0);
    setGrid->addWidget(btnSetFile, 0, 1);
    setGrid->addWidget(lblSetInfo, 1, 0, 1, 2);

    gbxJoinedFile = new QGroupBox(this);
    gbxJoinedFile->setObjectName("gbxJoinedFile");
    txtJoinedFile = new QLineEdit(gbxJoinedFile);
    txtJoinedFile->setObjectName("txtJoinedFile");
    txtJoinedFile->setToolTip("The file the slices are joined into (filled in from the set).");
    btnJoinedFile =
        browseButton(gbxJoinedFile, "btnJoinedFile", "Browse for (or create) the joined file.");
    auto* joinedRow = new QHBoxLayout(gbxJoinedFile);
    joinedRow->addWidget(txtJoinedFile);
    joinedRow->addWidget(btnJoinedFile);

    // Off unless asked for: a join leaves the set as it found it.
    chkRepair = new QCheckBox("Write rebuilt slices back beside the set", this);
    chkRepair->setObjectName("chkRepair");
    chkRepair->setToolTip("Slices rebuilt from the recovery files (NAME.par2) are also saved, "
                          "so that the set is whole again.");

    auto* pnlJoinBtns = new QWidget(this);
    pnlJoinBtns->setObjectName("pnlJoinBtns");
    btnJoin = new QPushButton("GO", pnlJoinBtns);
    btnJoin->setObjectName("btnJoin");
    btnJoin->setFixedSize(S(75), S(25));
    lblJoinPercent = new QLabel(pnlJoinBtns);
    lblJoinPercent->setObjectName("lblJoinPercent");
    lblJoinPercent->setAlignment(Qt::AlignCenter);
    btnJoinExit = new QPushButton(pnlJoinBtns);
    btnJoinExit->setObjectName("btnJoinExit");
    btnJoinExit->setFixedSize(S(75), S(25));
    auto* buttonRow = new QHBoxLayout(pnlJoinBtns);
    buttonRow->setContentsMargins(S(2), S(8), S(2), S(8));
    buttonRow->addWidget(btnJoin);
    buttonRow->addWidget(lblJoinPercent, 1);
    buttonRow->addWidget(btnJoinExit);

    JoinProgBar = new QProgressBar(this);
    JoinProgBar->setObjectName("JoinProgBar");
    JoinProgBar->setRange(0, kBarSteps);
    JoinProgBar->setTextVisible(false);
    JoinProgBar->setFixedHeight(S(12));

    gbxJoinReport = new QGroupBox(this);
    gbxJoinReport->setObjectName("gbxJoinReport");
    txtJoinStats = new ReportPane(gbxJoinReport);
    txtJoinStats->setObjectName("txtJoinStats");
    auto* reportBox = new QVBoxLayout(gbxJoinReport);
    reportBox->setContentsMargins(S(6), S(6), S(6), S(6));
    reportBox->addWidget(txtJoinStats);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(S(6), S(6), S(6), S(6));
    stack->setSpacing(S(4));
    stack->addWidget(gbxSetFile);
    stack->addWidget(gbxJoinedFile);
    stack->addWidget(chkRepair);
    stack->addWidget(pnlJoinBtns);
    stack->addWidget(JoinProgBar);
    stack->addWidget(gbxJoinReport, 1);
    resize(S(526), S(560));
    setMinimumSize(S(420), S(380));

    joinTimer = new QTimer(this);
    joinTimer->setObjectName("joinTimer");
    joinTimer->setInterval(1000);
    dlgSetFile = new SelectDialog(this);
    dlgSetFile->setObjectName("dlgSetFile");
    dlgSetFile->title = "Select a file of the slice set";
    dlgSetFile->filter = "Slice sets (*.001 *.bat *.sh *.sha256 *.par2);;All Files (*)";
    dlgSetFile->onCanClose = [this](const QString& path) { txtSetFile->setText(path); };
    dlgJoinedFile = new SelectDialog(this);
    dlgJoinedFile->setObjectName("dlgJoinedFile");
    dlgJoinedFile->title = "Enter file name for the joined file";
    dlgJoinedFile->filter = "All Files (*)";
    dlgJoinedFile->onCanClose = [this](const QString& path) { txtJoinedFile->setText(path); };

    setTabOrder(txtSetFile, btnSetFile);
    setTabOrder(btnSetFile, txtJoinedFile);
    setTabOrder(txtJoinedFile, btnJoinedFile);
    setTabOrder(btnJoinedFile, btnJoin);
    setTabOrder(btnJoin, btnJoinExit);

    connect(btnJoin, &QPushButton::clicked, this, [this] { OnBtnJoinClick(); });
    connect(btnJoinExit, &QPushButton::clicked, this, [this] {
        if (busy_)
            cancelRequested_ = true;
        else
            close();
    });
    connect(btnSetFile, &QPushButton::clicked, this, [this] { OnBtnSetFileClick(); });
    connect(btnJoinedFile, &QPushButton::clicked, this, [this] { OnBtnJoinedFileClick(); });
    connect(txtSetFile, &QLineEdit::textChanged, this, [this] { OnSetFileChanged(); });
    connect(txtJoinedFile, &QLineEdit::returnPressed, this, [this] { OnBtnJoinClick(); });
    connect(txtSetFile, &QLineEdit::returnPressed, this, [this] { OnBtnJoinClick(); });
    connect(joinTimer, &QTimer::timeout, this, [this] {
        ++elapsedSeconds_;
        ShowPercent();
    });
    ResetProgress();
}

void JoinWindow::ApplyMode() {
    const bool verify = mode_ == Mode::Verify;
    setWindowTitle(verify ? "Verify slices" : "Join slices");
    gbxJoinedFile->setTitle(verify ? "Joined file (checked when it is there)" : "Joined file");
    gbxJoinReport->setTitle(verify ? "Verify report:" : "Join report:");
    chkRepair->setVisible(!verify);
    btnJoin->setToolTip(verify ? "Start checking the slices." : "Start joining the slices.");
    SetExitButtonRunning(false);
}

void JoinWindow::Open(Mode mode, const QString& setFile) {
    if (!busy_) {
        // The report of a join is no answer to a check, nor the other way round.
        if (mode != mode_) ResetProgress();
        mode_ = mode;
        ApplyMode();
        // The set may have changed on disk since it was chosen: sliced again, under the same
        // name, from another source.
        if (txtSetFile->text().isEmpty() && !setFile.isEmpty())
            txtSetFile->setText(setFile);
        else
            OnSetFileChanged();
    }
    show();
    raise();
    activateWindow();
}

void JoinWindow::AllowStart(bool allowed) {
    startAllowed_ = allowed;
    UpdateControls();
}

// Neither a run of this window's nor one of the main window's may be held up by a dialog or
// a look-up of a set started here: only the Exit/Cancel button stays live.
void JoinWindow::UpdateControls() {
    const bool idle = !busy_ && startAllowed_;
    for (QWidget* control :
         {static_cast<QWidget*>(btnJoin), static_cast<QWidget*>(txtSetFile),
          static_cast<QWidget*>(btnSetFile), static_cast<QWidget*>(txtJoinedFile),
          static_cast<QWidget*>(btnJoinedFile), static_cast<QWidget*>(chkRepair)})
        control->setEnabled(idle);
}

std::intptr_t JoinWindow::HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                        std::intptr_t lParam) {
    if (msg == WM_JOIN_PROGRESS && lParam != 0)
        OnJoinProgress(wParam, *reinterpret_cast<const JoinSlice*>(lParam));
    return 0;
}

void JoinWindow::OnBtnSetFileClick() {
    const QString current = txtSetFile->text();
    dlgSetFile->initialDir = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    dlgSetFile->fileName = current;
    dlgSetFile->Execute();
}

void JoinWindow::OnBtnJoinedFileClick() {
    const QString current = QString::fromStdString(OutputPathGiven());
    dlgJoinedFile->initialDir = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    dlgJoinedFile->fileName = current;
    dlgJoinedFile->Execute();
}

// The joined file's name follows the set chosen, unless the user wrote a name of their own.
void JoinWindow::OnSetFileChanged() {
    lblSetInfo->clear();
    const QString path = txtSetFile->text();
    if (!IsRegularFile(path)) return;
    SliceSet set;
    QuietHost quiet;
    try {
        FindSliceSet(path.toStdString(), set, quiet);
    } catch (const t_Error& error) {
        lblSetInfo->setText(QString::fromStdString(JobErrorText(error)).split('\n').first());
        DropSuggestion();
        return;
    } catch (const std::exception&) {
        DropSuggestion();
        return;
    }
    lblSetInfo->setText(SetSummary(set));
    const QString shown = txtJoinedFile->text();
    if (!shown.isEmpty() && shown != suggestedName_) return;
    suggestedName_.clear();
    if (!set.outputName.empty())
        suggestedName_ = QDir(QFileInfo(QString::fromStdString(set.base)).absolutePath())
                             .filePath(QString::fromStdString(set.outputName));
    txtJoinedFile->setText(suggestedName_);
}

// A name filled in from another set must not stand for this one.
void JoinWindow::DropSuggestion() {
    if (!suggestedName_.isEmpty() && txtJoinedFile->text() == suggestedName_)
        txtJoinedFile->clear();
    suggestedName_.clear();
}

// A name without a folder goes beside the slices, not into the folder the program was
// started from.
std::string JoinWindow::OutputPathGiven() const {
    const QString given = txtJoinedFile->text();
    if (given.isEmpty() || QDir::isAbsolutePath(given)) return given.toStdString();
    const QString setFolder = QFileInfo(txtSetFile->text()).absolutePath();
    return QDir(setFolder).filePath(given).toStdString();
}

void JoinWindow::OnBtnJoinClick() {
    // The message pump runs inside a run; a second one would take the first one's job.
    if (busy_ || !startAllowed_) return;
    if (std::optional<QString> error = RunCatchingErrors([this] { RunJoinJob(); }))
        FailJoin(*error);
    if (busy_) SetRunning(false);
}

void JoinWindow::RunJoinJob() {
    job_ = JoinJob{};
    job_.setFile = txtSetFile->text().toStdString();
    // A name filled in from the set is the set's to give: the run takes the one it gives now,
    // and shows it, not the one it gave when the field was filled.
    OnSetFileChanged();
    job_.outputPath = OutputPathGiven();
    job_.verifyOnly = mode_ == Mode::Verify;
    job_.repair = !job_.verifyOnly && chkRepair->isChecked();
    job_.notifyWindow = this;
    if (job_.setFile.empty()) RaiseComposed("Choose a file of the slice set.");
    // What an earlier run reported no longer stands once this one is asked for.
    ResetProgress();
    PrepareJoin(job_, host_);
    SetRunning(true);
    for (const std::string& line : JoinReportHeaderLines(job_))
        txtJoinStats->AddLine(QString::fromStdString(line));
    // The user's answer to the question for a name is a name of their own.
    if (!job_.verifyOnly && txtJoinedFile->text().isEmpty())
        txtJoinedFile->setText(QString::fromStdString(job_.outputPath));
    totalBytes_ = JoinTotalBytes(job_);
    joinTimer->start();
    RunJoin(job_, &cancelRequested_, host_);
    FlushDisplay();
    joinTimer->stop();
    if (cancelRequested_) {
        txtJoinStats->Clear();
        txtJoinStats->AddLine("");
        txtJoinStats->AddLine(kJoinCanceledLine);
    } else {
        // A check without a checksum file, or of empty slices, reads no bytes, yet is done.
        finished_ = true;
        barPosition_ = kBarSteps;
        FlushDisplay();
        ShowPercent();
        for (const std::string& line : JoinClosingLines(job_))
            txtJoinStats->AddLine(QString::fromStdString(line));
    }
    SetRunning(false);
    txtJoinStats->ShowTop();
}

// The lines reported so far stay: they show which slices were read, and checked, before the
// error; the engine has already removed whatever the run began to write.
// The run ends only after the box: File, Exit chosen during the run ends the program when the
// run ends, and the user must have read why no file was made.
void JoinWindow::FailJoin(const QString& text) {
    joinTimer->stop();
    FlushDisplay();
    SetExitButtonRunning(false);
    try {
        host_.MessageBox(text.toStdString(), "Error", MsgButtons::Ok, MsgIcon::Error);
    } catch (...) {
        // Nothing is left to tell it to.
    }
    if (busy_) SetRunning(false);
}

void JoinWindow::SetRunning(bool running) {
    busy_ = running;
    if (running) cancelRequested_ = false;
    SetExitButtonRunning(running);
    UpdateControls();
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
    txtJoinStats->Clear();
    pendingReport_.clear();
    bytesDone_ = 0;
    totalBytes_ = 0;
    elapsedSeconds_ = 0;
    barPosition_ = 0;
    captionPercent_ = -1;
    finished_ = false;
    JoinProgBar->setValue(0);
    lblJoinPercent->setText(ProgressCaption(0, 0));
}

void JoinWindow::OnJoinProgress(std::intptr_t wParam, const JoinSlice& file) {
    if (wParam == jpSliceDone) pendingReport_ << QString::fromStdString(JoinSliceLine(file));
    if (wParam != jpChunkDone) return;
    bytesDone_ += file.lastChunk;
    if (totalBytes_ > 0) barPosition_ = static_cast<int>(bytesDone_ * kBarSteps / totalBytes_);
    ShowPercent();
}

void JoinWindow::ShowPercent() {
    const std::int64_t percent = finished_         ? 100
                                 : totalBytes_ > 0 ? bytesDone_ * 100 / totalBytes_
                                                   : 0;
    // Thousands of chunks share one percentage and one second; their caption is the same.
    if (percent == captionPercent_ && elapsedSeconds_ == captionSeconds_) return;
    captionPercent_ = percent;
    captionSeconds_ = elapsedSeconds_;
    lblJoinPercent->setText(ProgressCaption(percent, elapsedSeconds_));
}

void JoinWindow::FlushDisplay() {
    JoinProgBar->setValue(barPosition_);
    txtJoinStats->AddLines(pendingReport_);
    pendingReport_.clear();
}

void JoinWindow::closeEvent(QCloseEvent* e) {
    // As with the main window, closing is refused while a run goes: Cancel or Escape stops it.
    if (busy_)
        e->ignore();
    else
        e->accept();
}

void JoinWindow::keyPressEvent(QKeyEvent* e) {
    // The fields and buttons pass Escape on to the window.
    if (e->key() == Qt::Key_Escape && busy_) {
        cancelRequested_ = true;
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace parvex
