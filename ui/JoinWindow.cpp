// The join window: a slice set back into one file, or checked without writing. Its
// controls, the look-up of the set chosen, drops and keys; the run is in JoinWindowRun.cpp.
#include "JoinWindow.h"

#include "JoinReport.h"
#include "JoinSetInfo.h"
#include "JoinWriter.h"
#include "ProgramIcon.h"
#include "RunDisplay.h"
#include "SelectDialog.h"
#include "SliceJob.h"
#include "WindowCommon.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace parvex {

namespace {

constexpr int kBarSteps = 1000;
// Long enough for the next key of a name being typed, short enough not to be noticed.
constexpr int kSetLookupDelayMs = 300;

} // namespace

JoinWindow::JoinWindow(QWidget* owner) : QWidget(owner, Qt::Window), host_(this) {
    host_.beforePump = [this] { FlushDisplay(); };
    BuildWindow();
    ApplyMode();
    // A file dragged over an edit box would otherwise be dropped into it as text.
    qApp->installEventFilter(this);
}

JoinWindow::~JoinWindow() {
    if (qApp) qApp->removeEventFilter(this);
}

void JoinWindow::BuildWindow() {
    setObjectName("frmJoin");
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    BuildControls(DesignScale(*this));
    BuildDialogs();
    ConnectHandlers();
    ResetProgress();
}

void JoinWindow::BuildControls(double scale) {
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
    // A long error or path must not widen the window; a long list of lost slices wraps.
    lblSetInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblSetInfo->setWordWrap(true);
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
    btnRepair = new QPushButton("Repair", pnlJoinBtns);
    btnRepair->setObjectName("btnRepair");
    btnRepair->setFixedSize(S(75), S(25));
    btnRepair->setToolTip("Rebuild lost or damaged slices from the recovery files (NAME.par2) "
                          "and write them back beside the set; no file is joined.");
    lblJoinPercent = new QLabel(pnlJoinBtns);
    lblJoinPercent->setObjectName("lblJoinPercent");
    lblJoinPercent->setAlignment(Qt::AlignCenter);
    btnJoinExit = new QPushButton(pnlJoinBtns);
    btnJoinExit->setObjectName("btnJoinExit");
    btnJoinExit->setFixedSize(S(75), S(25));
    auto* buttonRow = new QHBoxLayout(pnlJoinBtns);
    buttonRow->setContentsMargins(S(2), S(8), S(2), S(8));
    buttonRow->addWidget(btnJoin);
    buttonRow->addWidget(btnRepair);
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
    display_ = std::make_unique<RunDisplay>(JoinProgBar, txtJoinStats);
    JoinStatusBar = new QStatusBar(this);
    JoinStatusBar->setObjectName("JoinStatusBar");
    JoinStatusBar->setSizeGripEnabled(false);
    lblJoinRunStatus = new QLabel(JoinStatusBar);
    lblJoinRunStatus->setObjectName("lblJoinRunStatus");
    JoinStatusBar->addPermanentWidget(lblJoinRunStatus);
    lblJoinRunStatus->hide();

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(S(6), S(6), S(6), S(6));
    stack->setSpacing(S(4));
    stack->addWidget(gbxSetFile);
    stack->addWidget(gbxJoinedFile);
    stack->addWidget(chkRepair);
    stack->addWidget(pnlJoinBtns);
    stack->addWidget(JoinProgBar);
    stack->addWidget(gbxJoinReport, 1);
    stack->addWidget(JoinStatusBar);
    resize(S(526), S(580));
    setMinimumSize(S(420), S(400));
}

void JoinWindow::BuildDialogs() {
    joinTimer = new QTimer(this);
    joinTimer->setObjectName("joinTimer");
    joinTimer->setInterval(1000);
    dlgSetFile = new SelectDialog(this);
    dlgSetFile->setObjectName("dlgSetFile");
    dlgSetFile->title = "Select a file of the slice set";
    dlgSetFile->filter = "Slice sets (*.001 *.bat *.sh *.sha256 *.par2);;All Files (*)";
    dlgSetFile->onCanClose = [this](const QString& path) { TakeSetFile(path); };
    dlgJoinedFile = new SelectDialog(this);
    dlgJoinedFile->setObjectName("dlgJoinedFile");
    dlgJoinedFile->title = "Enter file name for the joined file";
    dlgJoinedFile->filter = "All Files (*)";
    dlgJoinedFile->onCanClose = [this](const QString& path) { txtJoinedFile->setText(path); };
    setLookupTimer = new QTimer(this);
    setLookupTimer->setObjectName("setLookupTimer");
    setLookupTimer->setSingleShot(true);
    setLookupTimer->setInterval(kSetLookupDelayMs);
}

void JoinWindow::ConnectHandlers() {
    setTabOrder(txtSetFile, btnSetFile);
    setTabOrder(btnSetFile, txtJoinedFile);
    setTabOrder(txtJoinedFile, btnJoinedFile);
    setTabOrder(btnJoinedFile, btnJoin);
    setTabOrder(btnJoin, btnRepair);
    setTabOrder(btnRepair, btnJoinExit);

    connect(btnJoin, &QPushButton::clicked, this, [this] { OnBtnJoinClick(); });
    connect(btnRepair, &QPushButton::clicked, this, [this] { OnBtnRepairClick(); });
    connect(btnJoinExit, &QPushButton::clicked, this, [this] {
        if (busy_)
            cancelRequested_ = true;
        else
            close();
    });
    connect(btnSetFile, &QPushButton::clicked, this, [this] { OnBtnSetFileClick(); });
    connect(btnJoinedFile, &QPushButton::clicked, this, [this] { OnBtnJoinedFileClick(); });
    // What was shown of the set before the name changed no longer stands.
    connect(txtSetFile, &QLineEdit::textChanged, this, [this] {
        lblSetInfo->clear();
        setLookupTimer->start();
    });
    connect(setLookupTimer, &QTimer::timeout, this, [this] { LookUpSet(); });
    connect(txtSetFile, &QLineEdit::editingFinished, this, [this] {
        if (setLookupTimer->isActive()) LookUpSet();
    });

    connect(txtJoinedFile, &QLineEdit::returnPressed, this, [this] { OnBtnJoinClick(); });
    connect(txtSetFile, &QLineEdit::returnPressed, this, [this] { OnBtnJoinClick(); });
    connect(joinTimer, &QTimer::timeout, this, [this] { JoinTimerTick(); });
}

QString JoinWindow::ModeTitle() const {
    return mode_ == Mode::Verify ? QStringLiteral("Verify slices") : QStringLiteral("Join slices");
}

void JoinWindow::ApplyMode() {
    const bool verify = mode_ == Mode::Verify;
    setWindowTitle(ModeTitle());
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
        if (txtSetFile->text().isEmpty() && !setFile.isEmpty()) txtSetFile->setText(setFile);
        LookUpSet();
    }
    if (!isVisible()) FitOnScreen(*this);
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
         {static_cast<QWidget*>(btnJoin), static_cast<QWidget*>(btnRepair),
          static_cast<QWidget*>(txtSetFile), static_cast<QWidget*>(btnSetFile),
          static_cast<QWidget*>(txtJoinedFile), static_cast<QWidget*>(btnJoinedFile),
          static_cast<QWidget*>(chkRepair)})
        control->setEnabled(idle);
}

// The folder of the set named in its field; empty when none is named.
QString JoinWindow::SetFolder() const {
    const QString current = txtSetFile->text();
    return current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
}

void JoinWindow::OnBtnSetFileClick() {
    dlgSetFile->initialDir = SetFolder();
    dlgSetFile->fileName = txtSetFile->text();
    dlgSetFile->Execute();
}

// The joined file goes beside the slices unless the user says otherwise: the dialog starts
// in the folder of the name given, else in the set's.
void JoinWindow::OnBtnJoinedFileClick() {
    const QString current = QString::fromStdString(OutputPathGiven());
    dlgJoinedFile->initialDir = current.isEmpty() ? SetFolder() : QFileInfo(current).absolutePath();
    dlgJoinedFile->fileName = current;
    dlgJoinedFile->Execute();
}

void JoinWindow::TakeSetFile(const QString& path) {
    txtSetFile->setText(path);
    LookUpSet();
}

// The joined file's name follows the set chosen, unless the user wrote a name of their own.
void JoinWindow::LookUpSet(Host* pump) {
    setLookupTimer->stop();
    lblSetInfo->clear();
    const QString path = txtSetFile->text();
    const SetLookup lookup = LookUpSetInfo(path.toStdString(), pump);
    lblSetInfo->setText(QString::fromStdString(lookup.info));
    if (!lookup.found) {
        if (lookup.failed) DropSuggestion();
        return;
    }
    const QString shown = txtJoinedFile->text();
    if (!shown.isEmpty() && shown != suggestedName_) return;
    suggestedName_.clear();
    if (!lookup.suggestedOutput.empty())
        suggestedName_ =
            QFileInfo(QString::fromStdString(lookup.suggestedOutput)).absoluteFilePath();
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
    return JoinOutputPath(txtJoinedFile->text().toStdString(),
                          QFileInfo(txtSetFile->text()).absolutePath().toStdString());
}

void JoinWindow::closeEvent(QCloseEvent* e) {
    // As with the main window, closing is refused while a run goes: Cancel or Escape stops it.
    if (busy_ || preparing_)
        e->ignore();
    else
        e->accept();
}

// The fields and buttons pass Escape and Ctrl+W on to the window. Escape cancels a run, else
// closes the window as a dialog's Escape does; Ctrl+W closes it as it closes a document
// window (refused during a run, as every close is).
void JoinWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (busy_)
            cancelRequested_ = true;
        else
            close();
        return;
    }
    if (e->matches(QKeySequence::Close) ||
        (e->key() == Qt::Key_W && e->modifiers() == Qt::ControlModifier)) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Fitted before it first shows, and again once the window manager's frame is known.
void JoinWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    QTimer::singleShot(100, this, [this] { FitOnScreen(*this); });
}

bool JoinWindow::eventFilter(QObject* watched, QEvent* e) {
    return FilterDrop(watched, e);
}

// A file dropped anywhere on the window is the set's file, as if chosen with its browse.
bool JoinWindow::FilterDrop(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::DragEnter && e->type() != QEvent::DragMove &&
        e->type() != QEvent::Drop)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    // QDragEnterEvent and QDragMoveEvent are drop events as well.
    auto* drop = static_cast<QDropEvent*>(e);
    if (!drop->mimeData() || !drop->mimeData()->hasUrls()) return false;
    const QList<QUrl> urls = drop->mimeData()->urls();
    // Copy only: a file manager deletes the file of a drop that was accepted as a move.
    if (busy_ || !startAllowed_ || urls.size() != 1 || !urls.first().isLocalFile() ||
        !(drop->possibleActions() & Qt::CopyAction)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (e->type() == QEvent::Drop) TakeSetFile(urls.first().toLocalFile());
    return true;
}

} // namespace parvex
