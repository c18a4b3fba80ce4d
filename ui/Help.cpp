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

// Line feeds rather than CR LF: the memo here would show a stray CR as a glyph.
const char* const kHelpText =
    "Parvex Help\n"
    "\n"
    "Parvex cuts one large file into several smaller slice files. The slices can be carried "
    "to another computer on small media or sent one by one, and there they are joined into an "
    "identical copy of the original file by running the batch file that Parvex writes along "
    "with them. Parvex can also cut a single slice from any part of a file.\n"
    "\n"
    "Usage:\n"
    "\n"
    "File selected for slicing:\n"
    "Type the full path of the file to be sliced, or click the browse button beside the box "
    "to pick it. The selected file will only be read to make the slices and will not be "
    "altered in any way.\n"
    "\n"
    "Select the slice mode:\n"
    "Slice size - enter the largest size that one slice file may have. The number of slices is "
    "the size of the source file divided by this value, rounded up. (The last slice file may be "
    "smaller).\n"
    "\n"
    "Number of slices - enter how many slice files are to be made; the source file is shared "
    "out evenly among them. (The size of the slice files may vary by one byte).\n"
    "\n"
    "Single slice - enter the first byte and the last byte of the part to be cut out; both "
    "bytes belong to the slice. The values for first byte and last byte are zero based. The "
    "byte values entered may be from zero to size of the source file minus one.\n"
    "\n"
    "Name for Slice(s):\n"
    "Type the path and name for the slice files, or click the browse button beside the box to "
    "choose a folder and a name. The file name extensions will automatically be set to .001, "
    ".002, .003 etc. except for the single slice mode which uses the extension entered.\n"
    "\n"
    "Click GO to start slicing. The progress bar, the percentage and the elapsed time show how "
    "far the work has come.\n"
    "\n"
    "The Cancel button can be clicked or the ESC key pressed to cancel the process. You are "
    "then offered the deletion of the slice files written so far.\n"
    "\n"
    "When the job is done, the slice files lie in the chosen folder. Whenever there are two or "
    "more of them, a batch file of the slices' name with the extension .bat lies beside them. "
    "Copy the slice files and the batch file into one folder and run the batch file there: it "
    "rebuilds an exact duplicate of the source file, and it refuses to overwrite a file of "
    "that name that is already there.\n"
    "\n"
    "The slice report pane displays information about the slice operation.\n"
    "\n"
    "Linux and macOS:\n"
    "With the items of the Options menu checked, two more files of the slices' name lie beside "
    "them: NAME.sh joins the slices on Linux and macOS, and NAME.sha256 holds a checksum of "
    "each slice and of the source file. Copy them into the slices' folder and run sh NAME.sh "
    "there; it checks the slices and the joined file when sha256sum is present. To check by "
    "hand, run sha256sum -c --ignore-missing NAME.sha256 before a join, and sha256sum -c "
    "NAME.sha256 after it.\n"
    "A file dropped on the window is taken as the file to slice, and its name without the "
    "extension as the name of the slices. The list beside the slice size offers common "
    "limits (FAT32, DVD, CD, 2 GiB and more). Keys: F1 Help, Ctrl+O choose the file, Ctrl+J "
    "join slices, Ctrl+Q exit at once, Enter in a number field or the slice name starts GO, "
    "Esc stops a running job.\n"
    "\n"
    "Joining in Parvex:\n"
    "File, Join slices opens the join window: choose any file of the slice set (a slice, "
    "NAME.bat, NAME.sh or NAME.sha256), check the name of the joined file and press GO. The "
    "slices are checked against NAME.sha256 when it is there, and no file is left behind when "
    "a slice is damaged or the join is canceled. File, Verify slices checks the slices without "
    "writing anything. With recovery files (NAME.par2), Repair rebuilds lost or damaged slices "
    "and writes them back beside the set, without joining. A file of the set may also be "
    "dropped on the join window; Esc or Ctrl+W closes it.\n"
    "\n"
    "Installation:\n"
    "Parvex.exe is a stand-alone executable that needs no installation. Copy it into any folder "
    "and start it from there.\n";

const char* const kLicenseText =
    "Parvex License\n"
    "\n"
    "Parvex is freeware from Morrowfen. You may use it free of charge, at home and at work, "
    "and you may give copies of it to others, provided that every copy is complete and "
    "unchanged, includes this notice, and is passed on without any charge beyond the cost of "
    "the medium it is on.\n"
    "\n"
    "Parvex is provided as it is, without any warranty, stated or implied, that it suits a "
    "particular purpose or that it is free of faults. The whole risk of using it lies with "
    "you. The maker shall not be liable for any loss or damage, to data or otherwise, that "
    "arises from using the program or from being unable to use it.\n"
    "\n"
    "Keep a copy of any file that matters to you before you work on it with this or any other "
    "program.\n";

TfrmHelp::TfrmHelp(QWidget* parent) : QDialog(parent) {
    setObjectName("frmHelp");
    setWindowTitle("Parvex");
    // A resizable frame with a close box but no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    mmoHelp = new QPlainTextEdit("mmoHelp", this);
    mmoHelp->setObjectName("mmoHelp");
    mmoHelp->setReadOnly(true);
    mmoHelp->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mmoHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnLicense = new QPushButton("License", this);
    btnLicense->setObjectName("btnLicense");
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    btnClose->setDefault(true);
    connect(btnLicense, &QPushButton::clicked, this, &TfrmHelp::btnLicenseClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmHelp::btnCloseClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnLicense);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(mmoHelp, 1);
    layout->addLayout(buttons);
    resize(484, 450);
}

void TfrmHelp::ShowText(std::uint8_t selector) {
    bool license = selector == 1;
    mmoHelp->setPlainText(license ? kLicenseText : kHelpText);
    btnLicense->setText(license ? "Help" : "License");
    showLicense = license ? 1 : 0;
}

void TfrmHelp::FormShow() {
    ShowText(showLicense);
}

void TfrmHelp::showEvent(QShowEvent* event) {
    // A window restored by the window manager keeps whatever text it had.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TfrmHelp::btnLicenseClick() {
    ShowText(showLicense == 0 ? 1 : 0);
}

void TfrmHelp::btnCloseClick() {
    accept();
}

namespace {

// The window is released once control is back in the event loop, as the opener's
// handler may still be running on its behalf.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

void ShowHelpWindow(QWidget* parent, int page) {
    try {
        std::unique_ptr<TfrmHelp, DeleteLater> frmHelp(new TfrmHelp(parent));
        frmHelp->showLicense = static_cast<std::uint8_t>(page);
        frmHelp->exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, QApplication::applicationDisplayName(), e.what());
    }
}

} // namespace parvex
