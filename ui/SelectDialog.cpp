#include "SelectDialog.h"

#include "DialogFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace parvex {

SelectDialog::SelectDialog(QWidget* owner) : QObject(owner), owner_(owner) {
    setObjectName("dlgSelect");
}

bool SelectDialog::Execute() {
    std::optional<QString> accepted = runner ? runner(*this) : RunModal();
    if (!accepted) return false;
    fileName = *accepted;
    if (onCanClose) onCanClose(fileName);
    return true;
}

std::optional<QString> SelectDialog::RunModal() const {
    // With no folder the dialog would open in the working folder, wherever the program was
    // started from.
    const QString folder =
        initialDir.isEmpty() ? QString::fromStdString(DefaultDialogFolder()) : initialDir;
    QFileDialog dialog(owner_, title, folder, filter);
    // Neither the file nor its folder has to exist, so a new slice name can be typed.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled(true);
    if (!fileName.isEmpty()) {
        // The widget dialog misreads a full path whose folder does not exist (yet).
        QFileInfo info(fileName);
        dialog.selectFile(info.dir().exists() ? fileName : info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

} // namespace parvex
