// The source and slice-name boxes: the shared file dialog, the remembered folders and the
// size label; and the window's host with real message boxes.
#include "MainWindowSession.h"

#include "SelectDialog.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

#include <filesystem>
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
    void dialogWithNothingRememberedOpensAtHome();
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
    // One answer for each of the three browses. The last is an empty name, but still an accepted
    // one: only an empty optional means cancel.
    QList<QString> accept{QString::fromStdString(source), folder + "out/part.bin", {}};
    // Stands in for the real dialog and records what each browse asks for: title, starting folder
    // and suggested name.
    s.Find<SelectDialog>("dlgSelect")->runner =
        [&](const SelectDialog& d) -> std::optional<QString> {
        requests << QStringList{d.title, d.initialDir, d.fileName};
        return accept.takeFirst();
    };
    // The menu item is used here and the button further down; both must lead to the same source
    // dialog.
    s.Find<QAction>("Select1")->trigger();
    QCOMPARE(s.Find<QLineEdit>("txtSelect")->text(), QString::fromStdString(source));
    QCOMPARE(s.Find<QLabel>("lblFileSize")->text(), QString("File Size  =  1,234,567 bytes"));
    QCOMPARE(s.w.LastSourceDir(), folder);
    QTest::mouseClick(s.Find<QPushButton>("btnTarget"), Qt::LeftButton);
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), folder + "out/part.bin");
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->cursorPosition(),
             s.Find<QLineEdit>("txtSliceName")->text().size());
    QCOMPARE(s.w.LastTargetDir(), folder + "out/");
    // Typing a path must not change the remembered folder: the third request still starts in the
    // folder of the browsed file, not in /elsewhere.
    s.Set("txtSelect", "/elsewhere/typed.bin");
    QTest::mouseClick(s.Find<QPushButton>("btnSelect"), Qt::LeftButton);
    // The folders are remembered separately, so the slice dialog starts with none although a
    // source was already chosen. The name is shared: the third request offers the last accepted
    // slice name.
    QCOMPARE(requests,
             (QList<QStringList>{{"Select file to slice", "", ""},
                                 {"Enter file name for slice(s)", "", ""},
                                 {"Select file to slice", folder, folder + "out/part.bin"}}));
}

void MainWindowSelectTest::cancelledBrowseChangesNothing() {
    Session s;
    std::optional<QString> answer = "/kept/name";
    // The lambda reads answer by reference, so the reset below turns the next browse into a cancel
    // without a new runner.
    s.Find<SelectDialog>("dlgSelect")->runner = [&](const SelectDialog&) { return answer; };
    QTest::mouseClick(s.Find<QPushButton>("btnTarget"), Qt::LeftButton);
    QCOMPARE(s.w.LastTargetDir(), QString("/kept/"));
    answer.reset();
    QTest::mouseClick(s.Find<QPushButton>("btnTarget"), Qt::LeftButton);
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), QString("/kept/name"));
    QCOMPARE(s.w.LastTargetDir(), QString("/kept/"));
}

void MainWindowSelectTest::sizeLabelFollowsTheSourceBox_data() {
    QTest::addColumn<QString>("typed"); // FOLDER stands for the session's folder
    QTest::addColumn<QString>("label");
    QTest::newRow("file") << "FOLDER/f.bin"
                          << "File Size  =  1,000 bytes";
    // A folder exists but has no file size, so the label ends after the equals sign.
    QTest::newRow("folder") << "FOLDER"
                            << "File Size  =  ";
    // The name is one letter short of f.bin, as it would be while being typed; no size may be
    // shown for it.
    QTest::newRow("missing") << "FOLDER/f.bi"
                             << "File Size  =  ";
    // Zero is a real size and is shown, unlike the blank for a missing file.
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
    QCOMPARE(s.Find<QLabel>("lblFileSize")->text(), label);
    // Only a browse sets the remembered folder; typing a valid path leaves it empty.
    QCOMPARE(s.w.LastSourceDir(), QString());
}

void MainWindowSelectTest::realDialogAcceptsANewName() {
    Session s;
    const QString name = s.Path("part.bin");
    QString title;
    // Must be queued before the click, because the click does not return until the modal dialog is
    // closed. The timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        title = dialog->windowTitle();
        dialog->selectFile(name);
        // QFileDialog declares accept as protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseClick(s.Find<QPushButton>("btnTarget"), Qt::LeftButton);
    QCOMPARE(title, QString("Enter file name for slice(s)"));
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), name);
    QCOMPARE(s.w.LastTargetDir(), QString::fromStdString(s.dir.path()) + "/");
}

// With no folder remembered and no documents folder known, the dialog opens in the home
// folder, not in whatever folder the program was started from.
void MainWindowSelectTest::dialogWithNothingRememberedOpensAtHome() {
    Session s;
    const QByteArray savedHome = qgetenv("HOME"), savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QString home = s.Path("home");
    std::filesystem::create_directory(home.toStdString());
    std::filesystem::create_directory(s.dir / "config");
    qputenv("HOME", home.toUtf8());
    // Qt reads the user's folders from user-dirs.dirs in this place. The new folder has no such
    // file, so no documents folder is known.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(s.dir / "config"));
    QString opened;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        opened = dialog->directory().absolutePath();
        dialog->reject();
    });
    QTest::mouseClick(s.Find<QPushButton>("btnSelect"), Qt::LeftButton);
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the changed environment to later tests.
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    QCOMPARE(opened, home);
    QVERIFY(s.w.LastSourceDir().isEmpty());
}

void MainWindowSelectTest::hostBoxesReturnTheButtonPressed_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("press"); // a QMessageBox button, or 0 to close the box
    QTest::addColumn<int>("result");
    QTest::newRow("Yes") << int(MsgButtons::YesNo) << int(QMessageBox::Yes) << int(mrYes);
    QTest::newRow("No") << int(MsgButtons::YesNo) << int(QMessageBox::No) << int(mrNo);
    // Closing the box without pressing a button must not pass for consent, so it gives the same
    // result as No.
    QTest::newRow("closed counts as No") << int(MsgButtons::YesNo) << 0 << int(mrNo);
    QTest::newRow("OK") << int(MsgButtons::Ok) << int(QMessageBox::Ok) << int(mrOk);
}

void MainWindowSelectTest::hostBoxesReturnTheButtonPressed() {
    QFETCH(int, buttons);
    QFETCH(int, press);
    QFETCH(int, result);
    QtHost host(nullptr);
    QString shown;
    // Queued first, since MessageBox blocks until the box is gone. If no box appears, shown stays
    // empty and the last comparison fails.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shown = box->windowTitle() + "|" + box->text();
        if (press)
            box->button(QMessageBox::StandardButton(press))->click();
        else
            box->close();
    });
    // The Windows line break in the text must reach the box as a single newline, as the next check
    // shows.
    QCOMPARE(host.MessageBox("Line one.\r\nLine two.", "Warning", MsgButtons(buttons)), result);
    QCOMPARE(shown, QString("Warning|Line one.\nLine two."));
}

void MainWindowSelectTest::hostSetsTheNamedEdit() {
    Session s;
    QtHost host(&s.w);
    host.SetEditText("txtEndOffset", "999");
    // A name that matches no edit box is ignored: the call must return without a crash and without
    // touching the value set above.
    host.SetEditText("noSuchEdit", "1");
    QCOMPARE(s.Find<QLineEdit>("txtEndOffset")->text(), QString("999"));
}

// Provides main with a QApplication, which the widgets and modal boxes of these tests need before
// any of them is created.
QTEST_MAIN(MainWindowSelectTest)
#include "MainWindowSelectTest.moc"
