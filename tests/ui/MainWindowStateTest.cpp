// Runs that are refused, and the window's states around a run: the error boxes, the busy
// window that will not close or start again, File, Exit and the ESC key.
#include "MainWindowSession.h"

#include <QStatusBar>

#include <QAction>
#include <QPushButton>

using namespace parvex;
using namespace parvex::test;

// Each test builds its own Session, so window, folder, scripted answers and recorded boxes start
// fresh. Go() returns only after the run has ended; whatever must be seen during a run is checked
// from a WhenReportShows action.
class MainWindowStateTest : public QObject {
    Q_OBJECT
  private slots:
    void refusesBadInput_data();
    void refusesBadInput();
    void declinedOverwriteTouchesNothing();
    void writerRefusalBeforeAnyFileAsksNoCleanup();
    void correctedLastByteShowsInItsField();
    void busyRunRefusesCloseAndSecondGo();
    void fileExitDuringRunEndsAfterTheRun();
    void fileExitWhileIdleEndsWithoutSaving();
    void unsavedSettingsKeepWindowOpen();
    void escapeWhileIdleDoesNotCancelNextRun();
};

// Each row pairs one faulty input with the complete, ordered list of boxes it must raise. Entries
// in "fields" have the form edit=text.
void MainWindowStateTest::refusesBadInput_data() {
    QTest::addColumn<QString>("source"); // a name in the folder; "file" is a 10,000-byte file
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("sliceName"); // relative to the folder unless it starts with '!'
    // Only one answer is queued; a further question would get the No that Session gives when the
    // script is empty.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expected");

    const QString ask = "Warning|The target folder does not exist, do you want to creat it?";
    QTest::newRow("empty source") << ""
                                  << "rdoMaxSize" << QStringList{"txtMaxSize=10"} << "part"
                                  << int(mrNo)
                                  << QStringList{"Error|A file must be selected for slicing."};
    QTest::newRow("missing source")
        << "absent.bin"
        << "rdoMaxSize" << QStringList{"txtMaxSize=10"} << "part" << int(mrNo)
        << QStringList{"Error|Unable to find file selected for slicing."};
    QTest::newRow("size not a number")
        << "file"
        << "rdoMaxSize" << QStringList{"txtMaxSize=12a"} << "part" << int(mrNo)
        << QStringList{"Error|Invalid maximum size value."};
    QTest::newRow("count empty") << "file"
                                 << "rdoCount" << QStringList{"txtCount="} << "part" << int(mrNo)
                                 << QStringList{"Error|Invalid number of slices value."};
    QTest::newRow("first byte not a number")
        << "file"
        << "rdoSingle" << QStringList{"txtStartOffset=x", "txtEndOffset=5"} << "part" << int(mrNo)
        << QStringList{"Error|Invalid start offset value."};
    QTest::newRow("last byte empty")
        << "file"
        << "rdoSingle" << QStringList{"txtStartOffset=1", "txtEndOffset="} << "part" << int(mrNo)
        << QStringList{"Error|Invalid end offset value."};
    // The lone '!' is stripped by the test body, which leaves the slice name field empty.
    QTest::newRow("no slice name")
        << "file"
        << "rdoMaxSize" << QStringList{"txtMaxSize=10"} << "!" << int(mrNo)
        << QStringList{"Error|A file name for slice(s) must be given."};
    QTest::newRow("missing folder answered No")
        << "file"
        << "rdoMaxSize" << QStringList{"txtMaxSize=10"} << "new/sub/part" << int(mrNo)
        << QStringList{ask, "Error|The target folder does not exist."};
    // The '!' keeps the folder from being put in front, so the window gets just "part". Yes is
    // then followed by the failed creation, not by the box for a declined one.
    QTest::newRow("bare file name answered Yes")
        << "file"
        << "rdoMaxSize" << QStringList{"txtMaxSize=10"} << "!part" << int(mrYes)
        << QStringList{ask, "Error|Unable to create the target folder."};
    // 10000 is the first count above the limit. The source has 10,000 bytes, so one byte per slice
    // would still be possible and only the limit can refuse it.
    QTest::newRow("too many slices")
        << "file"
        << "rdoCount" << QStringList{"txtCount=10000"} << "part" << int(mrNo)
        << QStringList{"Error|Number of slices can't exceed 9,999."};
    QTest::newRow("slice larger than source")
        << "file"
        << "rdoMaxSize" << QStringList{"txtMaxSize=10001"} << "part" << int(mrNo)
        << QStringList{"Error|The slice size can't be greater than source file size."};
    QTest::newRow("source is a folder")
        << "."
        << "rdoMaxSize" << QStringList{"txtMaxSize=10"} << "part" << int(mrYes)
        << QStringList{"Error|The file selected for slicing is a folder:\nFOLDER/."};
    // Yes is queued, yet no question is expected. The file list checked afterwards also proves
    // that "new" was not created on the way to the refusal.
    QTest::newRow("slice name ends with a slash")
        << "file"
        << "rdoCount" << QStringList{"txtCount=2"} << "new/" << int(mrYes)
        << QStringList{"Error|The file name for slice(s) is a folder:\nFOLDER/new/"};
    // Both offsets are numbers inside the 10,000-byte file, so only their order is wrong.
    QTest::newRow("first after last")
        << "file"
        << "rdoSingle" << QStringList{"txtStartOffset=500", "txtEndOffset=100"} << "part"
        << int(mrNo) << QStringList{"Error|The first byte can't be greater than the last byte."};
}

void MainWindowStateTest::refusesBadInput() {
    QFETCH(QString, source);
    QFETCH(QString, radio);
    QFETCH(QStringList, fields);
    QFETCH(QString, sliceName);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    Session s;
    WriteFile(s.dir / "file", PatternBytes(10000));
    // Old text is put in so that the empty report checked below shows that a refused start clears
    // it, rather than that nothing was ever written.
    s.Find<QPlainTextEdit>("txtStats")->setPlainText("report of an earlier run");
    s.Set("txtSelect", source.isEmpty() ? QString() : s.Path(source));
    s.Choose(radio.toUtf8());
    // Splits at the first '=': "txtMaxSize=12a" sets txtMaxSize to "12a", and "txtCount=" empties
    // txtCount.
    for (const QString& field : fields)
        s.Set(field.section('=', 0, 0).toUtf8(), field.section('=', 1));
    s.Set("txtSliceName", sliceName.startsWith('!') ? sliceName.mid(1) : s.Path(sliceName));
    s.answers = {answer};
    s.Go();

    // The rows are built before this test's folder exists, so they carry the word FOLDER, which is
    // replaced here by the real path.
    expected.replaceInStrings("FOLDER", QString::fromStdString(s.dir.path()));
    QCOMPARE(s.boxes, expected);
    QCOMPARE(s.Find<QPlainTextEdit>("txtStats")->toPlainText(), QString());
    QCOMPARE(FilesIn(s.dir.path()), QStringList{"file"});
    ExpectIdle(s);
}

// 10,000 bytes in slices of 3,000 make four files, part.001 to part.004. Only the second is there
// already, so a look at the first target alone would miss it.
void MainWindowStateTest::declinedOverwriteTouchesNothing() {
    Session s;
    WriteFile(s.dir / "source.bin", PatternBytes(10000));
    WriteFile(s.dir / "part.002", "mine");
    s.Set("txtSelect", s.Path("source.bin"));
    s.Set("txtMaxSize", "3000");
    s.Set("txtSliceName", s.Path("part.dat"));
    // The No declines the overwrite. The Yes is there for a question that must not come: an offer
    // to clean up would be accepted and would also show in the list of boxes.
    s.answers = {mrNo, mrYes};
    s.Go();

    QCOMPARE(s.boxes, (QStringList{"Warning|One or more slice files already exist. Overwrite?",
                                   "Error|Slicing canceled by user."}));
    QCOMPARE(FilesIn(s.dir.path()), (QStringList{"part.002", "source.bin"}));
    QCOMPARE(ReadFile(s.dir / "part.002"), std::string("mine"));
    QCOMPARE(s.Find<QPlainTextEdit>("txtStats")->toPlainText(), QString());
    QVERIFY(!s.w.Job().targets);
    ExpectIdle(s);
}

void MainWindowStateTest::writerRefusalBeforeAnyFileAsksNoCleanup() {
    Session s;
    WriteFile(s.dir / "source.bin", PatternBytes(10000));
    // A folder in the place of the first slice counts as an existing target, but it cannot be
    // opened as a file. The run therefore fails after the overwrite question and before any slice
    // is made.
    std::filesystem::create_directory(s.dir / "part.001");
    s.Set("txtSelect", s.Path("source.bin"));
    s.Set("txtMaxSize", "5000");
    s.Set("txtSliceName", s.Path("part.dat"));
    // The second Yes would answer a cleanup question; the two boxes expected below show that none
    // is asked.
    s.answers = {mrYes, mrYes};
    s.Go();

    QCOMPARE(s.boxes, (QStringList{"Warning|One or more slice files already exist. Overwrite?",
                                   "Error|Unable to create slice file."}));
    QCOMPARE(FilesIn(s.dir.path()), (QStringList{"part.001", "source.bin"}));
    ExpectIdle(s);
}

// Offsets count from 0, so the last byte of a 1,000-byte file is 999. The 5000 is corrected with a
// warning instead of being refused, and the run goes on to copy bytes 0 to 999, the whole file.
void MainWindowStateTest::correctedLastByteShowsInItsField() {
    Session s;
    WriteFile(s.dir / "source.bin", PatternBytes(1000));
    s.Set("txtSelect", s.Path("source.bin"));
    s.Choose("rdoSingle");
    s.Set("txtStartOffset", "0");
    s.Set("txtEndOffset", "5000");
    s.Set("txtSliceName", s.Path("whole.bin"));
    s.Go();

    QCOMPARE(s.boxes, QStringList{"Warning|The last byte must be at least one byte less than "
                                  "source file size.\r\nSetting last byte to 999"});
    QCOMPARE(s.Find<QLineEdit>("txtEndOffset")->text(), QString("999"));
    QCOMPARE(ReadFile(s.dir / "whole.bin"), PatternBytes(1000));
}

void MainWindowStateTest::busyRunRefusesCloseAndSecondGo() {
    Session s;
    StartFiveSliceJob(s, s.dir / "source.bin");
    bool checked = false;
    // QVERIFY and QCOMPARE inside the lambda leave only the lambda. The flag set on its last line
    // tells the test that the action ran and that every check in it passed.
    s.WhenReportShows("part.002", [&] {
        QVERIFY(s.w.Busy());
        QCOMPARE(s.Find<QPushButton>("btnExit")->text(), QString("Cancel"));
        QCOMPARE(s.Find<QPushButton>("btnExit")->property("tag").toInt(), 1);
        QCOMPARE(s.Find<QPushButton>("btnExit")->toolTip(), QString("Stop file slicing."));
        QCOMPARE(s.Find<QPushButton>("btnExit")->statusTip(), QString("Stop file slicing."));
        QVERIFY(s.Find<QTimer>("timer")->isActive());
        QVERIFY(!s.Find<QPushButton>("btnSlice")->isEnabled());
        QVERIFY(!s.w.close());
        QVERIFY(s.w.isVisible());
        QCOMPARE(s.Find<QStatusBar>("StatusBar")->currentMessage(),
                 QString("A job is running: press Cancel first."));
        // The button is disabled, so a mouse click would prove nothing; the handler is called
        // directly. An unchanged report shows that the second start neither cleared it nor added
        // to it.
        const QString report = s.Find<QPlainTextEdit>("txtStats")->toPlainText();
        s.w.OnBtnSliceClick();
        QCOMPARE(s.Find<QPlainTextEdit>("txtStats")->toPlainText(), report);
        QVERIFY(s.boxes.isEmpty());
        checked = true;
    });
    s.Go();

    QVERIFY(checked);
    QVERIFY(s.boxes.isEmpty());
    QCOMPARE(s.Report().constLast(), QString("File splitting completed successfully."));
    // Seven files: the source, five slices and the batch file.
    QCOMPARE(FilesIn(s.dir.path()).size(), 7);
    // The refused close must not count as a request to cancel.
    QVERIFY(!s.w.CancelRequested());
    ExpectIdle(s);
    // The close during the run was turned away before FormClose. Now that the window is idle, the
    // same button is Exit again and goes through FormClose once.
    QCOMPARE(s.w.formCloseCalls, 0);
    QTest::mouseClick(s.Find<QPushButton>("btnExit"), Qt::LeftButton);
    QVERIFY(!s.w.isVisible());
    QCOMPARE(s.w.formCloseCalls, 1);
}

void MainWindowStateTest::fileExitDuringRunEndsAfterTheRun() {
    Session s;
    StartFiveSliceJob(s, s.dir / "source.bin");
    // Starts at -1 so that an action that never ran cannot pass for the expected 0.
    int quitsInsideRun = -1;
    s.WhenReportShows("part.002", [&] {
        s.Find<QAction>("Exit1")->trigger();
        quitsInsideRun = s.w.quitCalls;
    });
    s.Go();

    // The exit is held back while the run is on and carried out once afterwards; the run itself
    // still finishes with all its files.
    QCOMPARE(quitsInsideRun, 0);
    QCOMPARE(s.w.quitCalls, 1);
    QCOMPARE(s.Report().constLast(), QString("File splitting completed successfully."));
    QCOMPARE(FilesIn(s.dir.path()).size(), 7);
    // After File, Exit a close must go past FormClose.
    s.w.close();
    QCOMPARE(s.w.formCloseCalls, 0);
}

void MainWindowStateTest::fileExitWhileIdleEndsWithoutSaving() {
    Session s;
    s.Find<QAction>("Exit1")->trigger();
    QCOMPARE(s.w.quitCalls, 1);
    s.w.close();
    QCOMPARE(s.w.formCloseCalls, 0);
}

// ESC leaves the cancel request standing even with no run to stop. The next start has to clear it,
// or the run would end as canceled instead of writing its three slices of 1,000 bytes.
void MainWindowStateTest::escapeWhileIdleDoesNotCancelNextRun() {
    Session s;
    QTest::keyClick(s.Find<QLineEdit>("txtSelect"), Qt::Key_Escape);
    // Without this the test could pass although ESC had set nothing.
    QVERIFY(s.w.CancelRequested());
    WriteFile(s.dir / "source.bin", PatternBytes(3000));
    s.Set("txtSelect", s.Path("source.bin"));
    s.Set("txtMaxSize", "1000");
    s.Set("txtSliceName", s.Path("p"));
    s.Go();
    QCOMPARE(s.Report().constLast(), QString("File splitting completed successfully."));
    QCOMPARE(FilesIn(s.dir.path()),
             (QStringList{"p.001", "p.002", "p.003", "p.bat", "source.bin"}));
}

void MainWindowStateTest::unsavedSettingsKeepWindowOpen() {
    Session s;
    // Makes FormClose answer false, as when the settings could not be saved. The window has to
    // stay open, while File, Exit still ends the program.
    s.w.closeCompletes = false;
    QTest::mouseClick(s.Find<QPushButton>("btnExit"), Qt::LeftButton);
    QVERIFY(s.w.isVisible());
    QCOMPARE(s.w.formCloseCalls, 1);
    s.Find<QAction>("Exit1")->trigger();
    QCOMPARE(s.w.quitCalls, 1);
}

QTEST_MAIN(MainWindowStateTest)
#include "MainWindowStateTest.moc"
