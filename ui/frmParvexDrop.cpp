// A source handed over from outside the window: a file dropped anywhere on it or named on
// the command line. Either is taken exactly as the source browse takes a file, or refused
// with a warning that changes nothing. Also the slice name suggested for a chosen source.
#include "frmParvex.h"

#include "SelectDialog.h"
#include "SourceRefusal.h"
#include "SuggestedName.h"
#include "WindowTexts.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace parvex {

namespace {

// The one local file a drop names, or why it names none.
struct DroppedSource {
    QString path;
    QString refusal;
};

DroppedSource ReadDrop(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1) return {{}, kDropOneFile};
    if (!urls.first().isLocalFile()) return {{}, kDropNotLocal};
    const QString path = urls.first().toLocalFile();
    return {path, QString::fromStdString(SourceRefusal(path.toStdString()))};
}

bool IsDragEvent(const QEvent* e) {
    return e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove ||
           e->type() == QEvent::Drop;
}

} // namespace

void TfrmSlc::OpenSource(const QString& path) {
    const std::string refusal = SourceRefusal(path.toStdString());
    if (refusal.empty())
        TakeSource(path);
    else
        host_.MessageBox(refusal, "Warning", MsgButtons::Ok, MsgIcon::Warning);
}

void TfrmSlc::TakeSource(const QString& path) {
    browseForSource = true;
    dlgSelect->fileName = path;
    OnDlgSelectCanClose(path);
}

void TfrmSlc::SuggestSliceName() {
    if (!txtSliceName->text().isEmpty() && txtSliceName->text() != suggestedSliceName_) return;
    suggestedSliceName_ =
        QString::fromStdString(SuggestedSliceName(txtSelect->text().toStdString()));
    txtSliceName->setText(suggestedSliceName_);
    txtSliceName->setCursorPosition(txtSliceName->text().size());
}

// A typed source gets the suggestion a browsed or dropped one gets, once the field is left
// and only for a file those would take.
void TfrmSlc::OnTxtSelectLeft() {
    if (busy || txtSelect->text().isEmpty()) return;
    if (SourceRefusal(txtSelect->text().toStdString()).empty()) SuggestSliceName();
}

// Seen for every widget of the application before the widget itself: a drag of files over
// an edit box would otherwise be dropped into it as text.
bool TfrmSlc::FilterDrop(QObject* watched, QEvent* e) {
    if (!IsDragEvent(e)) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    // QDragEnterEvent and QDragMoveEvent are drop events as well.
    auto* drop = static_cast<QDropEvent*>(e);
    if (!drop->mimeData() || !drop->mimeData()->hasUrls()) return false;
    // Copy only: a file manager deletes the file of a drop that was accepted as a move.
    if (busy || !(drop->possibleActions() & Qt::CopyAction)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    if (e->type() != QEvent::Drop) {
        drop->accept();
        return true;
    }
    const DroppedSource dropped = ReadDrop(*drop->mimeData());
    if (!dropped.refusal.isEmpty()) {
        drop->ignore();
        // After the drop has returned: the program the file came from waits for its end.
        QTimer::singleShot(0, this, [this, text = dropped.refusal.toStdString()] {
            host_.MessageBox(text, "Warning", MsgButtons::Ok, MsgIcon::Warning);
        });
        return true;
    }
    drop->accept();
    TakeSource(dropped.path);
    return true;
}

} // namespace parvex
