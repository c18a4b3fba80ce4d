// Joining and checking slice sets from the File menu: the join window, and the run state it
// shares with the main window, so that only one run goes at a time and the program is not
// closed under a join.
#include "frmParvex.h"

#include "JoinWindow.h"
#include "SliceName.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace parvex {

void TfrmSlc::BuildJoinItems() {
    mnuJoin = new QAction(QStringLiteral("&Join slices\u2026"), this);
    mnuJoin->setObjectName("mnuJoin");
    mnuJoin->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    mnuVerify = new QAction(QStringLiteral("&Verify slices\u2026"), this);
    mnuVerify->setObjectName("mnuVerify");
    File1->insertAction(Exit1, mnuJoin);
    File1->insertAction(Exit1, mnuVerify);
    File1->insertSeparator(Exit1);
    connect(mnuJoin, &QAction::triggered, this, [this] { OpenJoinWindow(false); });
    connect(mnuVerify, &QAction::triggered, this, [this] { OpenJoinWindow(true); });
}

JoinWindow* TfrmSlc::OpenJoinWindow(bool verify) {
    if (!joinWindow_) {
        joinWindow_ = new JoinWindow(this);
        joinWindow_->onRunChanged = [this](bool running) { OnJoinRunChanged(running); };
    }
    // The join window asks its questions the way this window does, scripted ones included.
    joinWindow_->host().answerBox = host_.answerBox;
    joinWindow_->host().answerFileName = host_.answerFileName;
    joinWindow_->host().pumpIntervalMs = host_.pumpIntervalMs;
    joinWindow_->Open(verify ? JoinWindow::Mode::Verify : JoinWindow::Mode::Join, SlicedSetFile());
    return joinWindow_;
}

// The first slice of the set the slice name field names, when it is there: what was just
// sliced is what a user most likely wants to join or check.
QString TfrmSlc::SlicedSetFile() const {
    const std::string name = txtSliceName->text().toStdString();
    if (name.empty()) return {};
    const QString first = QString::fromStdString(NumberedSliceName(SliceNameBase(name), 1));
    return QFileInfo(first).isFile() ? first : QString();
}

void TfrmSlc::OnJoinRunChanged(bool running) {
    busy = running;
    btnSlice->setEnabled(!running);
    SetOptionsEnabled(!running);
    SetJoinItemsEnabled(!running);
    if (!running && exitAfterRun_) {
        exitAfterRun_ = false;
        exiting_ = true;
        quitApplication();
    }
}

// While one run goes, neither window starts another: the second would run inside the
// first one's message pump and hold it up until it ended.
void TfrmSlc::SetJoinItemsEnabled(bool enabled) {
    mnuJoin->setEnabled(enabled);
    mnuVerify->setEnabled(enabled);
    if (joinWindow_ && !joinWindow_->Busy()) joinWindow_->AllowStart(enabled);
}

} // namespace parvex
