#include "frmParvex.h"

#include "About.h"
#include "Help.h"
#include "JoinWindow.h"
#include "RunDisplay.h"
#include "SelectDialog.h"
#include "WindowCommon.h"
#include "WindowTexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>

namespace parvex {

TfrmSlc::TfrmSlc(QWidget* parent) : QMainWindow(parent), host_(this) {
    host_.beforePump = [this] { FlushDisplay(); };
    quitApplication = [] { QCoreApplication::exit(0); };
    BuildWindow();
    SetPercentCaption(idleProgressText);
    // The window previews every typed key before the focused control sees it.
    qApp->installEventFilter(this);
}

TfrmSlc::~TfrmSlc() {
    if (qApp) qApp->removeEventFilter(this);
}

std::intptr_t TfrmSlc::HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                     std::intptr_t lParam) {
    if (msg == WM_SLICE_PROGRESS) OnSliceProgress(wParam, lParam);
    return 0;
}

void TfrmSlc::ConnectHandlers() {
    connect(Select1, &QAction::triggered, this, [this] { OnBtnSelectClick(); });
    connect(Exit1, &QAction::triggered, this, [this] { OnOnFileExit(); });
    connect(mnuHelp, &QAction::triggered, this, [this] { OnHelp(); });
    connect(mnuAbout, &QAction::triggered, this, [this] { OnAbout(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { OnBtnSelectClick(); });
    connect(btnTarget, &QPushButton::clicked, this, [this] { OnBtnTargetClick(); });
    connect(btnSlice, &QPushButton::clicked, this, [this] { OnBtnSliceClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
    connect(txtSelect, &QLineEdit::textChanged, this, [this] { OnTxtSelectChange(); });
    connect(txtSelect, &QLineEdit::editingFinished, this, [this] { OnTxtSelectLeft(); });
    connect(timer, &QTimer::timeout, this, [this] { timerTimer(); });
    // Like the form library, a radio button's click handler runs when it becomes checked,
    // whether by the user or by the program.
    auto onChecked = [this](QRadioButton* radio, void (TfrmSlc::*handler)()) {
        connect(radio, &QRadioButton::toggled, this, [this, handler](bool checked) {
            if (checked) (this->*handler)();
        });
    };
    onChecked(rdoMaxSize, &TfrmSlc::OnRdoMaxSizeClick);
    onChecked(rdoCount, &TfrmSlc::OnRdoCountClick);
    onChecked(rdoSingle, &TfrmSlc::OnRdoSingleClick);
    dlgSelect->onCanClose = [this](const QString& path) { OnDlgSelectCanClose(path); };
}

void TfrmSlc::setVisible(bool visible) {
    if (visible && !shownOnce_) {
        shownOnce_ = true;
        FormShow();
        FitOnScreen(*this);
    }
    QMainWindow::setVisible(visible);
}

bool TfrmSlc::event(QEvent* e) {
    // The platform activates the window again whenever the user comes back from another
    // program; the design's activation happens only when it first takes the focus.
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        OnActivate();
    }
    return QMainWindow::event(e);
}

void TfrmSlc::OnActivate() {
    rdoMaxSize->setChecked(true);
    // The design's "All Files (*.*)" pattern matches every name on Windows; here a name
    // without a dot would be hidden, so the pattern is "*".
    dlgSelect->filter = "All Files (*)";
}

bool TfrmSlc::eventFilter(QObject* watched, QEvent* e) {
    if (FilterDrop(watched, e)) return true;
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::InputMethod) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    if (e->type() == QEvent::KeyPress) {
        // A key the focused control ignores travels on to its parents and passes here again;
        // setting the flag twice does no harm.
        auto* keyEvent = static_cast<QKeyEvent*>(e);
        QChar key = keyEvent->text().size() == 1 ? keyEvent->text().at(0) : QChar();
        if (keyEvent->key() == Qt::Key_Escape) key = QChar(27);
        FormKeyPress(key);
    }
    return IsNumberField(watched) && FilterNumberKey(watched, e);
}

void TfrmSlc::FormKeyPress(QChar& key) {
    if (key == QChar(27)) cancelRequested = true;
}

void TfrmSlc::btnExitClick() {
    if (btnExit->property("tag").toInt() != 0)
        cancelRequested = true;
    else
        close();
}

void TfrmSlc::OnOnFileExit() {
    // A running job finishes first: the run controller ends the program when it returns.
    if (busy) {
        exitAfterRun_ = true;
        return;
    }
    exiting_ = true;
    quitApplication();
}

void TfrmSlc::OnHelp() {
    ShowHelpWindow(0);
}

void TfrmSlc::OnAbout() {
    ShowAboutBox(this, host_);
}

void TfrmSlc::ShowHelpWindow(int page) {
    parvex::ShowHelpWindow(this, page);
}

void TfrmSlc::closeEvent(QCloseEvent* e) {
    // File, Exit ends the program without the close question and without saving.
    if (exiting_) {
        CloseJoinWindow();
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        // Refused by design; the user is told why, and what to do instead.
        StatusBar->showMessage(kCloseRefusedText);
        e->ignore();
        return;
    }
    if (FormClose()) {
        CloseJoinWindow();
        e->accept();
    } else {
        e->ignore();
    }
}

// The join window is the program's too: it does not stay behind on its own.
void TfrmSlc::CloseJoinWindow() {
    if (joinWindow_) joinWindow_->close();
}

void TfrmSlc::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    FormResize();
}

} // namespace parvex
