#include "QtHost.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace parvex {

namespace {

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int QtHost::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                       MsgIcon icon) {
    HostBox box{text, caption, buttons, icon};
    return answerBox ? answerBox(box) : ShowModalBox(box);
}

int QtHost::ShowModalBox(const HostBox& box) {
    // The texts keep their CR LF pairs; a CR on its own would show as a stray glyph here.
    QString text = QString::fromStdString(box.text).replace("\r\n", "\n");
    const bool yesNo = box.buttons == MsgButtons::YesNo;
    QMessageBox dialog(ToQtIcon(box.icon), QString::fromStdString(box.caption), text,
                       yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, window_);
    if (yesNo) dialog.setEscapeButton(QMessageBox::No);
    dialog.exec();
    QAbstractButton* pressed = dialog.clickedButton();
    if (!yesNo) return mrOk;
    // A box closed without a button counts as No.
    return pressed == dialog.button(QMessageBox::Yes) ? mrYes : mrNo;
}

bool QtHost::AskFileName(const std::string& prompt, const std::string& caption, std::string& name) {
    HostBox box{prompt, caption, MsgButtons::Ok, MsgIcon::Question};
    if (answerFileName) return answerFileName(box, name);
    if (answerBox) return false;
    bool accepted = false;
    QString answer = QInputDialog::getText(window_, QString::fromStdString(caption),
                                           QString::fromStdString(prompt), QLineEdit::Normal,
                                           QString::fromStdString(name), &accepted);
    if (!accepted) return false;
    name = answer.toStdString();
    return true;
}

void QtHost::SetEditText(const std::string& controlName, const std::string& text) {
    if (!window_) return;
    if (auto* edit = window_->findChild<QLineEdit*>(QString::fromStdString(controlName)))
        edit->setText(QString::fromStdString(text));
}

void QtHost::ProcessMessages() {
    // A job of thousands of small slices asks after every message; a full pass each time
    // would lay out and repaint the window thousands of times over. Input, timer ticks and
    // paints still come within a fraction of a second.
    if (pumpClock_.isValid() && pumpClock_.elapsed() < pumpIntervalMs) return;
    if (beforePump) beforePump();
    QCoreApplication::processEvents(holdInput ? QEventLoop::ExcludeUserInputEvents
                                              : QEventLoop::AllEvents);
    pumpClock_.start();
}

} // namespace parvex
