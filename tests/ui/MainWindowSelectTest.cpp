// The source and slice-name boxes: the shared file dialog, the remembered folders and the
// size label; and the window's host with real message boxes.
#include "MainWindowSession.h"

#include "SelectDialog.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

#include <optional>

using namespace parvex;
using namespace parvex::test;

class MainWindowSelectTest : public QObject {
    Q_OBJECT
  private slots:
    void browsesForSourceAndSliceName();
    void cancelledBrowseChangesNothing();
    void sizeLabelFollowsTheSourceBox_data();
    void sizeLabelFollowsTheSourceBox();
    void realDialogAcceptsANewName();
    void hostBoxesReturnTheButtonPressed_data();
    void hostBoxesReturnTheButtonPressed();
    void hostSetsTheNamedEdit();
};

void MainWindowSelectTest::browsesForSourceAndSliceName() {
    Session s;
    const std::string source = s.dir / "movie.avi";
    WriteFile(source, std::string(1234567, 'x'));
    const QString folder = QString::fromStdString(s.dir.path()) + "/";
    QList<QStringList> requests;
    QList<QString> accept{QString::fromStdString(source), folder + "out/part.bin", {}};
    s.w.dlgSelect->runner = [&](const SelectDialog& d) -> std::optional<QString> {
        requests << QStringList{d.title, d.initialDir, d.fileName};
        return accept.takeFirst();
    };
    s.w.Select1->trigger();
    QCOMPARE(s.w.txtSelect->text(), QString::fromStdString(source));
    QCOMPARE(s.w.lblFileSize->text(), QString("File Size  =  1,234,567 bytes"));
    QCOMPARE(s.w.lastSourceDir, folder);
    QTest::mouseClick(s.w.btnTarget, Qt::LeftButton);
    QCOMPARE(s.w.txtSliceName->text(), folder + "out/part.bin");
    QCOMPARE(s.w.txtSliceName->cursorPosition(), s.w.txtSliceName->text().size());
    QCOMPARE(s.w.lastTargetDir, folder + "out/");
    s.Set("txtSelect", "/elsewhere/typed.bin");
    QTest::mouseClick(s.w.btnSelect, Qt::LeftButton);
    QCOMPARE(requests,
             (QList<QStringList>{{"Select file to slice", "", ""},
                                 {"Enter file name for slice(s)", "", ""},
                                 {"Select file to slice", folder, folder + "out/part.bin"}}));
}

void MainWindowSelectTest::cancelledBrowseChangesNothing() {
    Session s;
    s.w.lastTargetDir = "/kept/";
    s.Set("txtSliceName", "/kept/name");
    s.w.dlgSelect->runner = [](const SelectDialog&) { return std::optional<QString>(); };
    QTest::mouseClick(s.w.btnTarget, Qt::LeftButton);
    QCOMPARE(s.w.txtSliceName->text(), QString("/kept/name"));
    QCOMPARE(s.w.lastTargetDir, QString("/kept/"));
}

void MainWindowSelectTest::sizeLabelFollowsTheSourceBox_data() {
    QTest::addColumn<QString>("typed"); // FOLDER stands for the session's folder
    QTest::addColumn<QString>("label");
    QTest::newRow("file") << "FOLDER/f.bin"
                          << "File Size  =  1,000 bytes";
    QTest::newRow("folder") << "FOLDER"
                            << "File Size  =  ";
    QTest::newRow("missing") << "FOLDER/f.bi"
                             << "File Size  =  ";
    QTest::newRow("empty file") << "FOLDER/empty"
                                << "File Size  =  0 bytes";
}

void MainWindowSelectTest::sizeLabelFollowsTheSourceBox() {
    QFETCH(QString, typed);
    QFETCH(QString, label);
    Session s;
    WriteFile(s.dir / "f.bin", std::string(1000, 'x'));
    WriteFile(s.dir / "empty", "");
    s.Set("txtSelect", typed.replace("FOLDER", QString::fromStdString(s.dir.path())));
    QCOMPARE(s.w.lblFileSize->text(), label);
    QCOMPARE(s.w.lastSourceDir, QString());
}

void MainWindowSelectTest::realDialogAcceptsANewName() {
    Session s;
    const QString name = s.Path("part.bin");
    QString title;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        title = dialog->windowTitle();
        dialog->selectFile(name);
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseClick(s.w.btnTarget, Qt::LeftButton);
    QCOMPARE(title, QString("Enter file name for slice(s)"));
    QCOMPARE(s.w.txtSliceName->text(), name);
    QCOMPARE(s.w.lastTargetDir, QString::fromStdString(s.dir.path()) + "/");
}

void MainWindowSelectTest::hostBoxesReturnTheButtonPressed_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press"); // a QMessageBox button, or 0 to close the box
    QTest::addColumn<int>("result");
    QTest::newRow("Yes") << int(MsgButtons::YesNo) << int(QMessageBox::Yes) << int(mrYes);
    QTest::newRow("No") << int(MsgButtons::YesNo) << int(QMessageBox::No) << int(mrNo);
    QTest::newRow("closed counts as No") << int(MsgButtons::YesNo) << 0 << int(mrNo);
    QTest::newRow("OK") << int(MsgButtons::Ok) << int(QMessageBox::Ok) << int(mrOk);
}

void MainWindowSelectTest::hostBoxesReturnTheButtonPressed() {
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, result);
    QtHost host(nullptr);
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shown = box->windowTitle() + "|" + box->text();
        if (press)
            box->button(QMessageBox::StandardButton(press))->click();
        else
            box->close();
    });
    QCOMPARE(host.MessageBox("Line one.\r\nLine two.", "Warning", MsgButtons(buttons)), result);
    QCOMPARE(shown, QString("Warning|Line one.\nLine two."));
}

void MainWindowSelectTest::hostSetsTheNamedEdit() {
    Session s;
    QtHost host(&s.w);
    host.SetEditText("txtEndOffset", "999");
    host.SetEditText("noSuchEdit", "1");
    QCOMPARE(s.w.txtEndOffset->text(), QString("999"));
}

QTEST_MAIN(MainWindowSelectTest)
#include "MainWindowSelectTest.moc"
