#include "Help.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace parvex {

// Builds the controls and their layout but loads neither text; that waits for the show event, so
// the opener can still choose the page after construction.
TfrmHelp::TfrmHelp(QWidget* parent) : QDialog(parent) {
    setObjectName("frmHelp");
    setWindowTitle("Parvex");
    // A resizable frame with a close box but no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // The string passed here is the pane's initial text, not its object name; ShowText replaces it
    // when the dialog is shown.
    mmoHelp = new QPlainTextEdit("mmoHelp", this);
    mmoHelp->setObjectName("mmoHelp");
    mmoHelp->setReadOnly(true);
    // Paragraphs carry no line breaks of their own, so they have to wrap at the pane's width, also
    // after a resize.
    mmoHelp->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mmoHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnLicense = new QPushButton("License", this);
    btnLicense->setObjectName("btnLicense");
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    // Enter presses Close unless another button of the dialog has the focus.
    btnClose->setDefault(true);
    connect(btnLicense, &QPushButton::clicked, this, &TfrmHelp::btnLicenseClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmHelp::btnCloseClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnLicense);
    // The stretch takes the spare width, keeping the licence button at the left edge and Close at
    // the right.
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // Stretch factor 1 gives the pane the extra height when the window grows; the button row keeps
    // its own.
    layout->addWidget(mmoHelp, 1);
    layout->addLayout(buttons);
    resize(484, 450);
}

// Only 1 selects the licence; 0, 2 or 255 all give the help text. The button is labelled with the
// text it leads to, not the one on display.
void TfrmHelp::ShowText(std::uint8_t selector) {
    bool license = selector == 1;
    mmoHelp->setPlainText(license ? kLicenseText : kHelpText);
    btnLicense->setText(license ? "Help" : "License");
    // Stored as exactly 0 or 1, whatever selector came in: an opener's 2 shows the help and
    // becomes 0, so the first click on the button moves to the licence.
    showLicense = license ? 1 : 0;
}

void TfrmHelp::FormShow() {
    ShowText(showLicense);
}

// Runs when exec shows the dialog. Spontaneous events come from the window system, not from the
// program, and skip the reload.
void TfrmHelp::showEvent(QShowEvent* event) {
    // A window restored by the window manager keeps whatever text it had.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

// Toggles from the stored state: with 0 it calls ShowText(1), which stores 1 and relabels the
// button "Help", so the next click goes back to 0.
void TfrmHelp::btnLicenseClick() {
    ShowText(showLicense == 0 ? 1 : 0);
}

void TfrmHelp::btnCloseClick() {
    // Ends the exec call in ShowHelpWindow, which ignores the result, so closing with this button
    // or by other means comes to the same.
    accept();
}

namespace {

// The window is released once control is back in the event loop, as the opener's
// handler may still be running on its behalf.
struct DeleteLater {
    // Only queues the deletion, so the dialog object outlives the unique_ptr that held it.
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

void ShowHelpWindow(QWidget* parent, int page) {
    try {
        std::unique_ptr<TfrmHelp, DeleteLater> frmHelp(new TfrmHelp(parent));
        // Has to come before exec, whose show event reads this value to choose the text.
        frmHelp->showLicense = static_cast<std::uint8_t>(page);
        // Blocks in a nested event loop until the dialog is closed; only then does the pointer go
        // out of scope and schedule the deletion.
        frmHelp->exec();
    } catch (const std::exception& e) {
        // An exception from building or filling the dialog ends here as a message box and does not
        // reach the caller.
        QMessageBox::critical(parent, QApplication::applicationDisplayName(), e.what());
    }
}

} // namespace parvex
