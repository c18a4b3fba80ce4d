// The main window's input side: the source and slice-name boxes with their shared file
// dialog, the mode buttons, the number fields and the texts a run reads from them.
#include "frmParvex.h"

#include "GroupDigits.h"
#include "JobInput.h"
#include "PathInfo.h"
#include "SelectDialog.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace parvex {

namespace {

// Everything up to and including the last separator, as the remembered folders keep it.
QString FolderPart(const QString& path) {
    return path.left(path.lastIndexOf('/') + 1);
}

void EnableField(QLineEdit* field) {
    field->setEnabled(true);
}

void DisableAndEmpty(QLineEdit* field) {
    field->setEnabled(false);
    field->clear();
}

} // namespace

void TfrmSlc::OnBtnSelectClick() {
    dlgSelect->title = "Select file to slice";
    dlgSelect->initialDir = lastSourceDir;
    browseForSource = true;
    dlgSelect->Execute();
}

void TfrmSlc::OnBtnTargetClick() {
    dlgSelect->title = "Enter file name for slice(s)";
    dlgSelect->initialDir = lastTargetDir;
    browseForSource = false;
    dlgSelect->fileName.clear();
    dlgSelect->Execute();
}

void TfrmSlc::OnDlgSelectCanClose(const QString& path) {
    QLineEdit* box = browseForSource ? txtSelect : txtSliceName;
    (browseForSource ? lastSourceDir : lastTargetDir) = FolderPart(path);
    box->setText(path);
    box->setCursorPosition(box->text().size());
}

void TfrmSlc::OnTxtSelectChange() {
    QString caption = "File Size  =  ";
    PathInfo info(txtSelect->text().toStdString());
    if (info.exists && !info.isFolder) {
        std::string size = GroupedNumber(info.RefreshSize(), 64);
        caption += QString::asprintf("%s bytes", size.c_str());
    }
    lblFileSize->setText(caption);
    lblFileSize->resize(lblFileSize->sizeHint());
}

void TfrmSlc::OnRdoMaxSizeClick() {
    EnableField(txtMaxSize);
    txtMaxSize->setFocus();
    DisableAndEmpty(txtCount);
    DisableAndEmpty(txtStartOffset);
    DisableAndEmpty(txtEndOffset);
}

void TfrmSlc::OnRdoCountClick() {
    DisableAndEmpty(txtMaxSize);
    EnableField(txtCount);
    txtCount->setFocus();
    DisableAndEmpty(txtStartOffset);
    DisableAndEmpty(txtEndOffset);
}

void TfrmSlc::OnRdoSingleClick() {
    DisableAndEmpty(txtMaxSize);
    DisableAndEmpty(txtCount);
    EnableField(txtStartOffset);
    EnableField(txtEndOffset);
    txtStartOffset->setFocus();
}

void TfrmSlc::OnNumTxtKeyPress(QObject*, QChar& key) {
    const char16_t code = key.unicode();
    if (code < 32 || (code >= '0' && code <= '9')) return;
    key = QChar(0);
}

bool TfrmSlc::IsNumberField(QObject* object) const {
    return object == txtMaxSize || object == txtCount || object == txtStartOffset ||
           object == txtEndOffset;
}

// True when the event is to be discarded.
bool TfrmSlc::FilterNumberKey(QObject* sender, QEvent* e) {
    QString typed;
    if (e->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(e);
        // Shortcuts (copy, cut, paste, undo) type control characters, which pass. The
        // Delete key types no character on Windows but DEL here; it edits like Backspace.
        if (keyEvent->modifiers() & Qt::ControlModifier || keyEvent->key() == Qt::Key_Delete)
            return false;
        typed = keyEvent->text();
    } else {
        typed = static_cast<QInputMethodEvent*>(e)->commitString();
    }
    for (QChar c : typed) {
        OnNumTxtKeyPress(sender, c);
        if (c.isNull()) return true;
    }
    return false;
}

JobInputTexts TfrmSlc::ReadJobInput() const {
    JobInputTexts texts;
    // No checked button cannot happen after the first activation; the planning step
    // refuses the mode then.
    texts.mode = rdoMaxSize->isChecked()  ? jmMaxSize
                 : rdoCount->isChecked()  ? jmCount
                 : rdoSingle->isChecked() ? jmSingle
                                          : 0xFF;
    texts.source = txtSelect->text().toStdString();
    texts.startOffset = txtStartOffset->text().toStdString();
    texts.endOffset = txtEndOffset->text().toStdString();
    texts.maxSize = txtMaxSize->text().toStdString();
    texts.count = txtCount->text().toStdString();
    texts.sliceName = txtSliceName->text().toStdString();
    return texts;
}

} // namespace parvex
