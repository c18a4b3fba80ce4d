// What a desktop program has on top of the design: the program's icon, menu shortcuts,
// Enter to start, the slice-size presets, and the run's rate, time left and title.
#include "frmParvex.h"

#include "ProgramIcon.h"
#include "RunStatus.h"
#include "SizePresets.h"

#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>

namespace parvex {

void TfrmSlc::AddDesktopControls() {
    setWindowIcon(ProgramIcon());
    setAcceptDrops(true);
    Select1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // GO's own guard refuses a second job; Enter during a run is simply nothing.
    for (QLineEdit* field : {txtMaxSize, txtCount, txtStartOffset, txtEndOffset, txtSliceName})
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (!busy) OnBtnSliceClick();
        });
    BuildSizePresets();
    lblRunStatus = new QLabel(StatusBar);
    lblRunStatus->setObjectName("lblRunStatus");
    StatusBar->addPermanentWidget(lblRunStatus);
    lblRunStatus->hide();
}

void TfrmSlc::BuildSizePresets() {
    btnSizePresets = new QToolButton(gbxType);
    btnSizePresets->setObjectName("btnSizePresets");
    btnSizePresets->setArrowType(Qt::DownArrow);
    SetHint(btnSizePresets, "Common slice sizes.");
    Place(btnSizePresets, 301, 26, 20, 24);
    setTabOrder(txtMaxSize, btnSizePresets);
    mnuSizePresets = new QMenu(this);
    mnuSizePresets->setObjectName("mnuSizePresets");
    for (const SizePreset& preset : kSizePresets) {
        QAction* item = mnuSizePresets->addAction(preset.caption);
        connect(item, &QAction::triggered, this,
                [this, bytes = preset.bytes] { OnSizePreset(bytes); });
    }
    // The list drops from under the field, as a combo box's would.
    connect(btnSizePresets, &QToolButton::clicked, this, [this] {
        mnuSizePresets->popup(txtMaxSize->mapToGlobal(QPoint(0, txtMaxSize->height())));
    });
}

void TfrmSlc::OnSizePreset(std::int64_t bytes) {
    // Checking the mode first: its handler would empty a field filled before.
    rdoMaxSize->setChecked(true);
    txtMaxSize->setText(QString::number(bytes));
    txtMaxSize->setFocus();
}

// Called with every tick of the run's timer, so the figures move with the elapsed time, and
// whenever the percent caption changes, so the title keeps step with it.
void TfrmSlc::ShowRunStatus() {
    if (!busy) return;
    const std::int64_t planned = PlannedBytes(job.targets);
    const QString status =
        QString::fromStdString(RunStatusText(bytesDone, planned, elapsedSeconds));
    lblRunStatus->setText(status);
    lblRunStatus->setVisible(!status.isEmpty());
    setWindowTitle(QString::fromStdString(RunTitle(RunPercent(bytesDone, planned))));
}

void TfrmSlc::EndRunStatus() {
    lblRunStatus->hide();
    lblRunStatus->clear();
    setWindowTitle("Parvex");
}

} // namespace parvex
