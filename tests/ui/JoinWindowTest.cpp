// The join window opened from the main window's File menu: slice sets the window wrote joined
// and checked on real files, broken sets, the questions, cancelling, and the run state the
// two windows share.
#include "MainWindowSession.h"
#include "ModalDriver.h"
#include "SelectDialog.h"

#include "JoinReport.h"
#include "JoinWindow.h"

#include <QAction>
#include <QDialog>
#include <QDropEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>

#include <filesystem>

using namespace parvex;
using namespace parvex::test;

namespace {

// The test's source lies in a folder of its own, so that the joined file, which takes the
// source's name beside the slices, is a new file.
struct JoinSession : Session {
    // Full path of the file to slice, in the "in" folder; its joined copy is expected at
    // source.bin directly in the test's folder.
    std::string source;

    JoinSession() {
        std::filesystem::create_directory(dir / "in");
        source = dir / "in/source.bin";
    }

    // The five-slice job of the run tests, with the chosen files beside the slices; recovery
    // files that rebuild that many slices when asked for.
    void Slice(bool checksums, bool script, int recovery = 0) {
        // The job is set up first and the menu choices follow, since Go slices with whatever is
        // set at that moment. Each choice is set both ways, on or off, so that no test depends on
        // a default.
        StartFiveSliceJob(*this, source);
        Find<QAction>("mnuChecksums")->setChecked(checksums);
        Find<QAction>("mnuJoinScript")->setChecked(script);
        Find<QAction>("mnuRecovery")->setChecked(recovery > 0);
        // The count picks a menu item by name: 2 checks mnuRecovery2. With 0 the recovery item
        // stays off and no count is touched.
        if (recovery > 0)
            Find<QAction>(QString("mnuRecovery%1").arg(recovery).toLatin1().constData())
                ->setChecked(true);
        Go();
    }

    // Both menu items lead to the same window, frmJoin, in one mode or the other. The result is
    // null when the window was not made.
    JoinWindow* Open(bool verify) {
        Find<QAction>(verify ? "mnuVerify" : "mnuJoin")->trigger();
        return w.findChild<JoinWindow*>("frmJoin");
    }
    // Finds a control of the join window by its object name. Open must have been called before, as
    // the window is used without a null check.
    template <typename T = QWidget> T* J(const char* name) {
        return w.findChild<JoinWindow*>("frmJoin")->findChild<T*>(name);
    }
    // The run takes place inside the click, so a test can check its outcome on the next line.
    // Whatever must happen during the run has to be hooked up beforehand with WhenJoinReportShows.
    void JoinGo() { QTest::mouseClick(J<QPushButton>("btnJoin"), Qt::LeftButton); }
    // An empty report splits into one empty string, which is why tests compare it with
    // QStringList{""} and not with an empty list.
    QStringList JoinReport() {
        return J<QPlainTextEdit>("txtJoinStats")->toPlainText().split('\n');
    }
    // Runs action once, from inside the run, when the join report first shows text.
    void WhenJoinReportShows(const QString& text, std::function<void()> action) {
        // Call this after Open and before JoinGo. The action is copied, but what it captures by
        // reference must outlive the run.
        auto* pane = J<QPlainTextEdit>("txtJoinStats");
        QObject::connect(pane, &QPlainTextEdit::textChanged, &w,
                         [pane, text, action, fired = false]() mutable {
                             if (fired || !pane->toPlainText().contains(text)) return;
                             // Set before the action runs: the action may itself change the report
                             // or let events through, and would then be entered again.
                             fired = true;
                             action();
                         });
    }
    // Flipping one bit always changes the byte and keeps the file's size, so only a look at the
    // content can find the damage. The position must lie inside the file.
    void FlipByte(const std::string& name, std::size_t at) {
        std::string bytes = ReadFile(dir / name);
        bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
        WriteFile(dir / name, bytes);
    }
};

QString Line(const std::string& line) {
    return QString::fromStdString(line);
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot with the ending _data fills the
// table for the test of the same name, which then runs once for each row and reads it with QFETCH.
class JoinWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void fileMenuKeepsTheDesignedItems() {
        Session s;
        QStringList items;
        // Object names are compared with the texts, so a renamed action, a lost shortcut letter or
        // a changed order all fail here.
        for (QAction* action : s.Find<QMenu>("File1")->actions())
            items << (action->isSeparator() ? "-" : action->objectName() + "=" + action->text());
        QCOMPARE(items, (QStringList{"Select1=&Select", "mnuJoin=&Join slices\u2026",
                                     "mnuVerify=&Verify slices\u2026", "-", "Exit1=&Exit"}));
    }

    void joinsWhatTheWindowSliced_data() {
        QTest::addColumn<QString>("setFile"); // empty: the one the window offers
        QTest::addColumn<bool>("checksums");
        QTest::addColumn<bool>("script");
        QTest::addColumn<QString>("closing");
        const QString verified =
            "File joining completed successfully; the content matches the checksum file.";
        const QString unverified = "File joining completed successfully; the content was not "
                                   "verified (no checksum file).";
        // Each row names the set by a different one of its files. Only the sets with a checksum
        // file may claim in the closing line that the content matches.
        QTest::newRow("offered first slice") << "" << true << true << verified;
        QTest::newRow("batch file names it") << "part.bat" << false << false << unverified;
        QTest::newRow("join script names it") << "part.sh" << false << true << unverified;
        QTest::newRow("checksum file names it") << "part.sha256" << true << false << verified;
        QTest::newRow("a middle slice") << "part.003" << true << false << verified;
    }
    void joinsWhatTheWindowSliced() {
        QFETCH(QString, setFile);
        QFETCH(bool, checksums);
        QFETCH(bool, script);
        QFETCH(QString, closing);
        JoinSession s;
        s.Slice(checksums, script);
        const QStringList sliced = FilesIn(s.dir.path());
        JoinWindow* join = s.Open(false);
        QVERIFY(join && join->isVisible());
        QCOMPARE(join->windowTitle(), QString("Join slices"));
        QCOMPARE(s.J<QLineEdit>("txtSetFile")->text(), s.Path("part.001"));
        // The window opens with the first slice already offered; the other rows overwrite that
        // name with another file of the set.
        if (!setFile.isEmpty()) s.J<QLineEdit>("txtSetFile")->setText(s.Path(setFile));
        QCOMPARE(s.J<QLineEdit>("txtJoinedFile")->text(), s.Path("source.bin"));
        // Changing the field's text looks the set up after a delay, so this line is waited for.
        // The size is 5 * 1,572,864 = 7,864,320 bytes.
        QTRY_VERIFY(s.J<QLabel>("lblSetInfo")->text().startsWith("5 slices, 7,864,320 bytes"));
        s.JoinGo();

        QVERIFY(s.boxes.isEmpty());
        QVERIFY(ReadFile(s.dir / "source.bin") == ReadFile(s.source));
        // Exactly one file is new, so no temporary file of the join is left behind.
        QCOMPARE(FilesIn(s.dir.path()), QStringList(sliced) << "source.bin");
        const QStringList report = s.JoinReport();
        QCOMPARE(report.first(), QString("File joined from slices:"));
        QVERIFY(report.contains(" Joined file: " + s.Path("source.bin")));
        // The verdict column is nine characters wide: seven spaces before "OK", two before
        // "damaged", "missing" or "rebuilt". Without a checksum file the row ends after the size.
        const QString check = checksums ? "       OK" : "";
        // contains compares whole lines, so the padding and the verdict have to match exactly.
        for (int i = 1; i <= 5; ++i)
            QVERIFY2(report.contains(Pad(8) + QString("part.00%1").arg(i) + Pad(5) + "1,572,864" +
                                     check),
                     qPrintable(report.join('\n')));
        QCOMPARE(report.mid(report.size() - 2), (QStringList{"", closing}));
        // The label goes on with the lapsed time, which differs from run to run, so only its start
        // is compared.
        QCOMPARE(s.J<QLabel>("lblJoinPercent")->text().left(4), QString("100%"));
        QVERIFY(!join->Busy());
        QVERIFY(!s.w.Busy());
        // During a run this button reads Cancel; it has to be back to Exit once the run is over.
        QCOMPARE(s.J<QPushButton>("btnJoinExit")->text(), QString("Exit"));
    }

    void verifyNamesTheDamagedSliceAndWritesNothing() {
        JoinSession s;
        s.Slice(true, true);
        // The slice keeps its size, so only the checksum can give the damage away.
        s.FlipByte("part.002", 1000);
        const QStringList sliced = FilesIn(s.dir.path());
        JoinWindow* join = s.Open(true);
        QCOMPARE(join->windowTitle(), QString("Verify slices"));
        s.JoinGo();

        QVERIFY(s.boxes.isEmpty());
        QCOMPARE(FilesIn(s.dir.path()), sliced);
        const QStringList report = s.JoinReport();
        QCOMPARE(report.first(), QString("Slices verified:"));
        QVERIFY(report.contains(Pad(8) + "part.002" + Pad(5) + "1,572,864  damaged"));
        // Slice 3 still gets its verdict: a check goes on past a damaged slice instead of stopping
        // there.
        QVERIFY(report.contains(Pad(8) + "part.003" + Pad(5) + "1,572,864       OK"));
        QCOMPARE(report.last(), QString("Verification failed: 1 damaged slice."));
    }

    void verifyChecksTheJoinedFileWhenItIsThere() {
        JoinSession s;
        s.Slice(true, false);
        std::string joined = ReadFile(s.source);
        // The slices stay whole and only the last byte of the joined file is changed, so the
        // verdict must come from reading that file to its very end.
        joined[joined.size() - 1] ^= 1;
        WriteFile(s.dir / "source.bin", joined);
        s.Open(true);
        s.JoinGo();
        const QStringList report = s.JoinReport();
        QVERIFY(report.contains(" Joined file: " + s.Path("source.bin")));
        QVERIFY(report.contains(Pad(6) + "source.bin" + Pad(5) + "7,864,320  damaged"));
        QCOMPARE(report.last(), QString("Verification failed: the joined file is damaged."));
        // A check may only report: the damaged file has to be left as it was found.
        QVERIFY(ReadFile(s.dir / "source.bin") == joined);
    }

    void brokenSetsLeaveNoOutput_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("box");
        // DIR stands for the test's folder, which is known only at run time and is put in before
        // the comparison.
        QTest::newRow("flipped byte") << "flip"
                                      << "Error|The slice \"DIR/part.002\" is damaged: it does "
                                         "not match its checksum in \"DIR/part.sha256\".";
        QTest::newRow("missing middle slice") << "remove"
                                              << "Error|The slice \"DIR/part.002\" is missing.";
    }
    void brokenSetsLeaveNoOutput() {
        QFETCH(QString, damage);
        QFETCH(QString, box);
        JoinSession s;
        s.Slice(true, false);
        if (damage == "flip")
            s.FlipByte("part.002", 1572000);
        else
            std::filesystem::remove(s.dir / "part.002");
        const QStringList before = FilesIn(s.dir.path());
        JoinWindow* join = s.Open(false);
        s.J<QLineEdit>("txtSetFile")->setText(s.Path("part.001"));
        s.JoinGo();

        QCOMPARE(s.boxes, QStringList{box.replace("DIR", QString::fromStdString(s.dir.path()))});
        QCOMPARE(FilesIn(s.dir.path()), before);
        // A report begun ends saying that no file was joined.
        const QStringList report = s.JoinReport();
        // Damage is found while reading, after the report has begun. A missing slice is found
        // before that, so its report stays empty and the box alone tells of it.
        if (damage == "flip") {
            QCOMPARE(report.mid(report.size() - 2),
                     (QStringList{"", "*** File joining failed. ***"}));
            // Read as a check reads: never headed as if joined, every slice in the table.
            QCOMPARE(report.first(), QString("File not joined:"));
            QVERIFY(!report.join('\n').contains(" Joined "));
            QVERIFY(report.contains(Pad(8) + "part.001" + Pad(5) + "1,572,864       OK"));
            QVERIFY(report.contains(Pad(8) + "part.002" + Pad(5) + "1,572,864  damaged"));
            // This is the whole line: slice 5 is listed with its size but carries neither OK nor
            // damaged.
            QVERIFY(report.contains(Pad(8) + "part.005" + Pad(5) + "1,572,864"));
            QVERIFY(report.contains("Not joined: 1 damaged slice."));
        } else {
            QCOMPARE(report, QStringList{""});
        }
        // The bar does not stand where the run stopped.
        QCOMPARE(s.J<QProgressBar>("JoinProgBar")->value(), 0);
        QVERIFY(!join->Busy());
        QVERIFY(!s.w.Busy());
        QVERIFY(s.J<QPushButton>("btnJoin")->isEnabled());
    }

    // Before any byte is read the set's line says what a listing shows lost and whether the
    // recovery files can rebuild it.
    void summaryNamesWhatIsLost_data() {
        QTest::addColumn<QStringList>("lose");
        QTest::addColumn<QString>("losses");
        // The set is sliced with one recovery block, which makes up for one lost slice. With two
        // lost, the line must say that it is not enough.
        QTest::newRow("one, rebuildable")
            << QStringList{"part.002"}
            << "Lost: part.002 (missing). The recovery files can rebuild it.";
        QTest::newRow("two, too many")
            << QStringList{"part.002", "part.004"}
            << "Lost: part.002 (missing), part.004 (missing). The recovery files cannot "
               "rebuild them: 2 blocks are lost, 1 recovery block is there.";
    }
    void summaryNamesWhatIsLost() {
        QFETCH(QStringList, lose);
        QFETCH(QString, losses);
        JoinSession s;
        s.Slice(true, false, 1);
        // The slices are removed before the window opens, so its first look at the folder already
        // finds them gone.
        for (const QString& name : lose)
            std::filesystem::remove(s.dir / name.toStdString());
        s.Open(false);
        s.J<QLineEdit>("txtSetFile")->setText(s.Path("part.001"));
        // Looks the set up at once, without waiting for the delay that follows a change of the
        // field.
        s.w.findChild<JoinWindow*>("frmJoin")->LookUpSet();
        QCOMPARE(s.J<QLabel>("lblSetInfo")->text().split('\n'),
                 (QStringList{"5 slices, 7,864,320 bytes, checked with part.sha256", losses}));
    }

    // More lost than the recovery files rebuild: the report lists every slice as the check
    // found it, the box names the lost slices, the bar is back at the start.
    void failedRebuildReportsAsACheck() {
        JoinSession s;
        // Two recovery blocks against three lost slices: one block short, so no slice can be
        // rebuilt.
        s.Slice(true, false, 2);
        for (const char* name : {"part.002", "part.004", "part.005"})
            std::filesystem::remove(s.dir / name);
        const QStringList before = FilesIn(s.dir.path());
        s.Open(false);
        s.JoinGo();

        QCOMPARE(s.boxes.size(), 1);
        // One box has to name every lost slice, not only the first one met.
        for (const char* name : {"part.002", "part.004", "part.005"})
            QVERIFY2(s.boxes[0].contains("\"" + s.Path(name) + "\" (missing)"),
                     qPrintable(s.boxes[0]));
        // Nothing may be written: no joined file and no half-rebuilt slice.
        QCOMPARE(FilesIn(s.dir.path()), before);
        const QStringList report = s.JoinReport();
        QCOMPARE(report.first(), QString("File not joined:"));
        QVERIFY(!report.join('\n').contains(" Joined "));
        // The slices still there are checked and reported OK although the join was bound to fail.
        for (const char* name : {"part.001", "part.003"})
            QVERIFY2(report.contains(Pad(8) + name + Pad(5) + "1,572,864       OK"),
                     qPrintable(report.join('\n')));
        for (const char* name : {"part.002", "part.004", "part.005"})
            QVERIFY(report.contains(Pad(8) + name + Pad(5) + "1,572,864  missing"));
        // The last four lines in order: the count, why a rebuild is impossible, a blank line and
        // the verdict.
        QCOMPARE(report.mid(report.size() - 4),
                 (QStringList{"Not joined: 3 missing or damaged slices.",
                              "The recovery files cannot rebuild what is lost: 3 blocks are "
                              "lost, 2 recovery blocks are there.",
                              "", "*** File joining failed. ***"}));
        QCOMPARE(s.J<QProgressBar>("JoinProgBar")->value(), 0);
        QVERIFY(s.J<QLabel>("lblJoinPercent")->text().startsWith("0%"));
        QVERIFY(!s.w.findChild<JoinWindow*>("frmJoin")->Busy());
    }

    // Repair rebuilds the lost slice beside the set and joins nothing, in either mode.
    void repairRebuildsTheSetWithoutJoining_data() {
        QTest::addColumn<bool>("verify");
        QTest::newRow("join window") << false;
        QTest::newRow("verify window") << true;
    }
    void repairRebuildsTheSetWithoutJoining() {
        QFETCH(bool, verify);
        JoinSession s;
        s.Slice(true, false, 1);
        const std::string slice = ReadFile(s.dir / "part.003");
        // Listed before the slice is removed, so that the comparison after the repair asks for the
        // slice to be back and for no joined file beside it.
        const QStringList sliced = FilesIn(s.dir.path());
        std::filesystem::remove(s.dir / "part.003");
        s.Open(verify);
        // Opening the window looks the set up at once, so the loss can be checked without waiting.
        QVERIFY(s.J<QLabel>("lblSetInfo")->text().contains("Lost: part.003 (missing)"));
        QTest::mouseClick(s.J<QPushButton>("btnRepair"), Qt::LeftButton);

        QVERIFY(s.boxes.isEmpty());
        QCOMPARE(FilesIn(s.dir.path()), sliced);
        // The rebuilt slice must equal the one cut from the source, byte for byte; a file of the
        // right name and size would not do.
        QVERIFY(ReadFile(s.dir / "part.003") == slice);
        const QStringList report = s.JoinReport();
        QCOMPARE(report.first(), QString("Slices repaired:"));
        QVERIFY(report.contains(Pad(8) + "part.003" + Pad(5) + "1,572,864  rebuilt"));
        QCOMPARE(report.last(), QString("Rebuilt and written back: part.003."));
        QVERIFY(s.J<QLabel>("lblJoinPercent")->text().startsWith("100%"));
        // The line is refreshed after the repair: the words about the loss are gone, with no new
        // lookup asked for by the test.
        QCOMPARE(s.J<QLabel>("lblSetInfo")->text(),
                 QString("5 slices, 7,864,320 bytes, checked with part.sha256"));
    }

    void repairWithoutRecoveryFilesIsRefused() {
        JoinSession s;
        // Sliced without recovery files, so the set is whole and yet has nothing to rebuild from.
        // The refusal names the file that would be needed.
        s.Slice(true, false);
        const QStringList sliced = FilesIn(s.dir.path());
        s.Open(false);
        QTest::mouseClick(s.J<QPushButton>("btnRepair"), Qt::LeftButton);
        QCOMPARE(s.boxes, QStringList{"Error|The slice set has no recovery files (part.par2) to "
                                      "rebuild slices from."});
        QCOMPARE(FilesIn(s.dir.path()), sliced);
    }

    void existingOutputIsReplacedOnlyAfterYes_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("No keeps it") << int(mrNo);
        QTest::newRow("Yes replaces it") << int(mrYes);
    }
    void existingOutputIsReplacedOnlyAfterYes() {
        QFETCH(int, answer);
        JoinSession s;
        s.Slice(true, false);
        WriteFile(s.dir / "source.bin", "older file");
        // The answer is set before the run, because the question comes up from inside the click on
        // Join.
        s.answers = {answer};
        s.Open(false);
        s.JoinGo();

        const QString question =
            "Warning|The file \"" + s.Path("source.bin") + "\" already exists. Overwrite?";
        // A No is not an error: there is one question, no second box, and the report stays empty.
        if (answer == mrNo) {
            // The user's own choice: no error, a line in the status bar.
            QCOMPARE(s.boxes, QStringList{question});
            QCOMPARE(s.J<QStatusBar>("JoinStatusBar")->currentMessage(),
                     QString("Not joined: the existing file was kept."));
            QCOMPARE(s.JoinReport(), QStringList{""});
            QCOMPARE(ReadFile(s.dir / "source.bin"), std::string("older file"));
            // The next run does not show it.
            std::filesystem::remove(s.dir / "source.bin");
            s.JoinGo();
            QCOMPARE(s.J<QStatusBar>("JoinStatusBar")->currentMessage(), QString());
            QVERIFY(ReadFile(s.dir / "source.bin") == ReadFile(s.source));
        } else {
            // Yes leads to the same single question; after it the older content must be fully
            // replaced.
            QCOMPARE(s.boxes, QStringList{question});
            QVERIFY(ReadFile(s.dir / "source.bin") == ReadFile(s.source));
        }
    }

    void outputThatIsASliceIsRefused() {
        JoinSession s;
        s.Slice(false, false);
        // The link is another name for slice 2, so comparing names would not notice that writing
        // to it destroys the slice.
        std::filesystem::create_symlink(s.dir / "part.002", s.dir / "link.bin");
        const std::string slice = ReadFile(s.dir / "part.002");
        for (const char* name : {"part.002", "link.bin"}) {
            // Both names go through one session, so the boxes of the first pass are cleared before
            // the second.
            s.boxes.clear();
            // A Yes is ready in case the window asks about overwriting. It must not ask: the error
            // is the only box expected.
            s.answers = {int(mrYes)};
            s.Open(false);
            s.J<QLineEdit>("txtJoinedFile")->setText(s.Path(name));
            s.JoinGo();
            QCOMPARE(s.boxes, QStringList{"Error|The joined file \"" + s.Path(name) +
                                          "\" is one of the files of the slice set."});
            QVERIFY(ReadFile(s.dir / "part.002") == slice);
        }
    }

    void nameWithoutAFolderGoesBesideTheSlices() {
        JoinSession s;
        s.Slice(false, false);
        s.Open(false);
        // A bare name has no folder, and it must be taken from the set's folder, not from the one
        // the program was started in.
        s.J<QLineEdit>("txtJoinedFile")->setText("copy.bin");
        s.JoinGo();
        QVERIFY(s.boxes.isEmpty());
        QVERIFY(ReadFile(s.dir / "copy.bin") == ReadFile(s.source));
    }

    void asksForANameWhenTheSetGivesNone_data() {
        QTest::addColumn<QString>("answer"); // empty: no name given
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("a name") << "joined.bin" << QStringList{};
        QTest::newRow("no name") << ""
                                 << QStringList{"Error|No name is known for the joined file."};
    }
    void asksForANameWhenTheSetGivesNone() {
        QFETCH(QString, answer);
        QFETCH(QStringList, boxes);
        Session s;
        // Two bare slices without batch file, script or checksum file, so nothing in the set tells
        // the name of the original.
        WriteFile(s.dir / "bare.001", "first ");
        WriteFile(s.dir / "bare.002", "second");
        QStringList prompts;
        // Stands in for the input box. Returning false means that no name was given, and the join
        // then ends with the error in the table.
        s.w.host().answerFileName = [&](const HostBox& box, std::string& name) {
            prompts << QString::fromStdString(box.caption + "|" + box.text);
            name = answer.toStdString();
            return !answer.isEmpty();
        };
        s.Find<QAction>("mnuJoin")->trigger();
        auto* join = s.w.findChild<JoinWindow*>("frmJoin");
        // The second slice is given, yet the content must start with the first: "first " and
        // "second" make "first second".
        join->findChild<QLineEdit*>("txtSetFile")->setText(s.Path("bare.002"));
        QVERIFY(join->findChild<QLineEdit*>("txtJoinedFile")->text().isEmpty());
        QTest::mouseClick(join->findChild<QPushButton*>("btnJoin"), Qt::LeftButton);

        // The question is put exactly once in both rows, whether or not a name comes back.
        QCOMPARE(prompts,
                 QStringList{"Join|No file of the slice set names the joined file. Name it:"});
        QCOMPARE(s.boxes, boxes);
        if (!answer.isEmpty()) {
            QCOMPARE(ReadFile(s.dir / "joined.bin"), std::string("first second"));
            // The bare answer appears in the field with its full path, in the folder of the
            // slices.
            QCOMPARE(join->findChild<QLineEdit*>("txtJoinedFile")->text(), s.Path("joined.bin"));
        }
        // Two slices, and a third file only when a name was given.
        QCOMPARE(FilesIn(s.dir.path()).size(), answer.isEmpty() ? 2 : 3);
    }

    void cancelLeavesNothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("checksums");
        QTest::newRow("Cancel, plain copy") << false << false;
        QTest::newRow("Cancel, checked copy") << false << true;
        QTest::newRow("Escape, checked copy") << true << true;
    }
    void cancelLeavesNothing() {
        QFETCH(bool, escape);
        QFETCH(bool, checksums);
        JoinSession s;
        s.Slice(checksums, false);
        const QStringList sliced = FilesIn(s.dir.path());
        JoinWindow* join = s.Open(false);
        // Acts in the middle of the copy, once slice 2 is listed. A QVERIFY that fails in here
        // leaves the lambda, not the test, which goes on to the checks after the run.
        s.WhenJoinReportShows("part.002", [&] {
            QVERIFY(join->Busy());
            QCOMPARE(s.J<QPushButton>("btnJoinExit")->text(), QString("Cancel"));
            if (escape)
                QTest::keyClick(s.J<QPushButton>("btnJoinExit"), Qt::Key_Escape);
            else
                QTest::mouseClick(s.J<QPushButton>("btnJoinExit"), Qt::LeftButton);
        });
        s.JoinGo();

        QVERIFY(join->CancelRequested());
        // The lines written so far are gone: what is left is a blank line and the one that says
        // the join was canceled.
        QCOMPARE(s.JoinReport(), (QStringList{"", Line(kJoinCanceledLine)}));
        QCOMPARE(FilesIn(s.dir.path()), sliced);
        QVERIFY(s.boxes.isEmpty());
        // The button that closes an idle window only stops a running join; the window itself stays
        // open.
        QVERIFY(join->isVisible());
        QVERIFY(!s.w.Busy());
    }

    void mainWindowCountsAJoinAsItsRun() {
        JoinSession s;
        s.Slice(false, false);
        JoinWindow* join = s.Open(false);
        // Set inside the callback and checked after the run: without it the test would pass even
        // if the report never showed the text and nothing was checked.
        bool checked = false;
        s.WhenJoinReportShows("part.001", [&] {
            checked = true;
            QVERIFY(s.w.Busy());
            QVERIFY(!s.Find<QPushButton>("btnSlice")->isEnabled());
            QVERIFY(!s.Find<QAction>("mnuJoin")->isEnabled());
            QVERIFY(!s.Find<QAction>("mnuVerify")->isEnabled());
            QVERIFY(!s.Find<QAction>("mnuChecksums")->isEnabled());
            // Both windows refuse to close while the join runs, and the refused main window must
            // not reach its own closing step, as formCloseCalls shows.
            QVERIFY(!s.w.close());
            QVERIFY(!join->close());
            QCOMPARE(s.w.formCloseCalls, 0);
            // Exit is not refused but put off: no quit yet at this point, and exactly one after
            // the join has ended.
            s.Find<QAction>("Exit1")->trigger();
            QCOMPARE(s.w.quitCalls, 0);
        });
        s.JoinGo();

        QVERIFY(checked);
        QVERIFY(ReadFile(s.dir / "source.bin") == ReadFile(s.source));
        // File, Exit during the join ended the program once the join was done.
        QCOMPARE(s.w.quitCalls, 1);
        QVERIFY(!s.w.Busy());
        QVERIFY(s.Find<QPushButton>("btnSlice")->isEnabled());
        QVERIFY(s.Find<QAction>("mnuJoin")->isEnabled());
    }

    void sliceRunGreysTheJoinWindowsGo() {
        JoinSession s;
        // The join window is opened before the slicing starts, since its menu items are grey
        // during the run.
        JoinWindow* join = s.Open(false);
        bool checked = false;
        StartFiveSliceJob(s, s.source);
        s.WhenReportShows("part.002", [&] {
            checked = true;
            QVERIFY(!s.J<QPushButton>("btnJoin")->isEnabled());
            QVERIFY(!s.Find<QAction>("mnuJoin")->isEnabled());
            // GO's own guard as well as its greyed button: a run inside the slicer's message
            // pump would hold the slicer up until it ended.
            for (const char* control :
                 {"txtSetFile", "btnSetFile", "txtJoinedFile", "btnJoinedFile"})
                QVERIFY2(!s.J<QWidget>(control)->isEnabled(), control);
            // Text can be set from code in a disabled field. This gives the guard a set name to
            // work with, and the handler is then called directly, past the greyed button.
            s.J<QLineEdit>("txtSetFile")->setText(s.Path("part.001"));
            join->OnBtnJoinClick();
        });
        s.Go();
        QVERIFY(checked);
        // The call during the run must have done nothing at all: no box here and no joined file
        // below.
        QVERIFY(s.boxes.isEmpty());
        QVERIFY(s.J<QPushButton>("btnJoin")->isEnabled());
        QVERIFY(s.J<QLineEdit>("txtSetFile")->isEnabled());
        QVERIFY(s.Find<QAction>("mnuJoin")->isEnabled());
        QVERIFY(!std::filesystem::exists(s.dir / "source.bin"));
    }

    // File, Exit during a join that fails: the program ends, but only after the error box.
    void exitDuringAFailingJoinShowsTheErrorFirst() {
        JoinSession s;
        s.Slice(true, false);
        s.FlipByte("part.002", 10);
        // Stays -1 if no box is shown, so a missing box cannot pass for a box shown before
        // quitting.
        int quitCallsAtTheBox = -1;
        // Replaces the session's own answering, so it has to note the box itself. It also keeps
        // the number of quits at the moment the box is up.
        s.w.host().answerBox = [&](const HostBox& box) {
            s.boxes << QString::fromStdString(box.caption);
            quitCallsAtTheBox = s.w.quitCalls;
            return int(mrOk);
        };
        s.Open(false);
        // Exit is chosen at slice 1, and the join then fails on slice 2, so the wish to quit is
        // already pending when the error comes.
        s.WhenJoinReportShows("part.001", [&] { s.Find<QAction>("Exit1")->trigger(); });
        s.JoinGo();
        QCOMPARE(s.boxes, QStringList{"Error"});
        // 0 while the box was up and 1 at the end: the user sees the error before the program
        // goes.
        QCOMPARE(quitCallsAtTheBox, 0);
        QCOMPARE(s.w.quitCalls, 1);
        QVERIFY(!std::filesystem::exists(s.dir / "source.bin"));
    }

    // Sliced again under the same name from another source: the window, opened again, joins
    // the new set into the new source's name, not into the name it showed before.
    void reopenedAfterASliceJoinsTheNewSet() {
        JoinSession s;
        s.Slice(false, false);
        JoinWindow* join = s.Open(false);
        QCOMPARE(s.J<QLineEdit>("txtJoinedFile")->text(), s.Path("source.bin"));
        join->close();
        const std::string other = s.dir / "in/other.bin";
        // The same size as the first source but another pattern, so that the new slices take the
        // same names and only the content and the source's name differ.
        WriteFile(other, PatternBytes(5 * kFifthOfSource, 7));
        s.Set("txtSelect", QString::fromStdString(other));
        // Answers the question about overwriting the first set's slices.
        s.answers = {int(mrYes)};
        s.Go();
        s.Open(false);
        QCOMPARE(s.J<QLineEdit>("txtJoinedFile")->text(), s.Path("other.bin"));
        s.JoinGo();
        QVERIFY(ReadFile(s.dir / "other.bin") == ReadFile(other));
        // The name from the earlier opening must not be used for the new set.
        QVERIFY(!std::filesystem::exists(s.dir / "source.bin"));
    }

    // The name shown was filled in from a set that has since changed: the run takes the name
    // the set gives now.
    void runTakesTheNameTheSetGivesNow() {
        JoinSession s;
        s.Slice(false, false);
        s.Open(false);
        QCOMPARE(s.J<QLineEdit>("txtJoinedFile")->text(), s.Path("source.bin"));
        std::string batch = ReadFile(s.dir / "part.bat");
        // The loop ends because "renamed.bin" does not contain "source.bin"; 10 is the length of
        // the name replaced.
        for (std::size_t at; (at = batch.find("source.bin")) != std::string::npos;)
            batch.replace(at, 10, "renamed.bin");
        WriteFile(s.dir / "part.bat", batch);
        s.JoinGo();
        // The click on Join looks at the set again and brings the field up to date before it
        // writes.
        QCOMPARE(s.J<QLineEdit>("txtJoinedFile")->text(), s.Path("renamed.bin"));
        QVERIFY(ReadFile(s.dir / "renamed.bin") == ReadFile(s.source));
        QVERIFY(!std::filesystem::exists(s.dir / "source.bin"));
    }

    void checkWithoutAChecksumFileListsTheSlices() {
        JoinSession s;
        s.Slice(false, false);
        const QStringList sliced = FilesIn(s.dir.path());
        s.Open(true);
        s.JoinGo();
        const QStringList report = s.JoinReport();
        QVERIFY(report.contains(" Checksum file: none, the content is not verified"));
        // The whole line again: without checksums no verdict follows the size.
        QVERIFY(report.contains(Pad(8) + "part.005" + Pad(5) + "1,572,864"));
        QCOMPARE(report.last(),
                 QString("Every slice is there; the content was not verified (no checksum file)."));
        QVERIFY(s.J<QLabel>("lblJoinPercent")->text().startsWith("100%"));
        // The bar reaches its end although no content was compared.
        QCOMPARE(s.J<QProgressBar>("JoinProgBar")->value(),
                 s.J<QProgressBar>("JoinProgBar")->maximum());
        QCOMPARE(FilesIn(s.dir.path()), sliced);
    }

    void anotherModeStartsWithAnEmptyReport() {
        JoinSession s;
        s.Slice(false, false);
        s.Open(false);
        s.JoinGo();
        // More than two lines show that a real report is there, so that the later emptiness means
        // something.
        QVERIFY(s.JoinReport().size() > 2);
        // Opening the window again in the same mode keeps the report; only the change to Verify
        // clears it.
        s.Open(false);
        QVERIFY(s.JoinReport().size() > 2);
        s.Open(true);
        QCOMPARE(s.JoinReport(), QStringList{""});
        QCOMPARE(s.J<QLabel>("lblJoinPercent")->text(), QString("0%  -  lapsed time = 00:00"));
    }

    // The browse buttons put the chosen names in their fields; a set chosen so names the
    // joined file, a joined file chosen so is the user's own and stays when the set changes.
    void browseButtonsFillTheirFields() {
        JoinSession s;
        s.Slice(false, false);
        s.Open(false);
        // Both fields start empty, so that what they show later can only come from the dialogs.
        s.J<QLineEdit>("txtSetFile")->clear();
        s.J<QLineEdit>("txtJoinedFile")->clear();
        QStringList titles;
        auto answer = [&](const char* dialog, const QString& path) {
            // The runner takes the place of showing the dialog: it notes the title and returns the
            // path as if the user had chosen it.
            s.J<SelectDialog>(dialog)->runner = [&titles, path](const SelectDialog& d) {
                titles << d.title;
                return std::optional<QString>(path);
            };
        };
        answer("dlgSetFile", s.Path("part.bat"));
        QTest::mouseClick(s.J<QPushButton>("btnSetFile"), Qt::LeftButton);
        QCOMPARE(s.J<QLineEdit>("txtSetFile")->text(), s.Path("part.bat"));
        // The batch file just chosen names the original, and the empty field takes that name
        // beside the slices.
        QCOMPARE(s.J<QLineEdit>("txtJoinedFile")->text(), s.Path("source.bin"));
        answer("dlgJoinedFile", s.Path("mine.bin"));
        QTest::mouseClick(s.J<QPushButton>("btnJoinedFile"), Qt::LeftButton);
        QCOMPARE(s.J<QLineEdit>("txtJoinedFile")->text(), s.Path("mine.bin"));
        s.J<QLineEdit>("txtSetFile")->setText(s.Path("part.002"));
        // The set changes to another of its files and is looked up at once; the name the user
        // picked must survive that.
        s.w.findChild<JoinWindow*>("frmJoin")->LookUpSet();
        QCOMPARE(s.J<QLineEdit>("txtJoinedFile")->text(), s.Path("mine.bin"));
        QCOMPARE(titles, (QStringList{"Select a file of the slice set",
                                      "Enter file name for the joined file"}));
    }

    // Without a name of its own, the joined file's dialog starts beside the slices, not in
    // the folder the program was started from.
    void browseStartsInTheSetsFolder() {
        JoinSession s;
        s.Slice(false, false);
        s.Open(false);
        QStringList folders;
        for (const char* dialog : {"dlgSetFile", "dlgJoinedFile"})
            s.J<SelectDialog>(dialog)->runner = [&folders](const SelectDialog& d) {
                folders << d.initialDir;
                // An empty result stands for a dialog closed without a choice, so the fields keep
                // their text between the clicks.
                return std::optional<QString>();
            };
        s.J<QLineEdit>("txtJoinedFile")->clear();
        QTest::mouseClick(s.J<QPushButton>("btnSetFile"), Qt::LeftButton);
        QTest::mouseClick(s.J<QPushButton>("btnJoinedFile"), Qt::LeftButton);
        // Now the field has a folder of its own, and the dialog has to start there: dir, dir and
        // dir/in are the three starts expected.
        s.J<QLineEdit>("txtJoinedFile")->setText(s.Path("in/copy.bin"));
        QTest::mouseClick(s.J<QPushButton>("btnJoinedFile"), Qt::LeftButton);
        const QString dir = QString::fromStdString(s.dir.path());
        QCOMPARE(folders, (QStringList{dir, dir, dir + "/in"}));
    }

    // A file dropped anywhere on the window is the set's file, never text in a field.
    void droppedFileBecomesTheSetFile_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("set field") << "txtSetFile";
        QTest::newRow("joined file field") << "txtJoinedFile";
        QTest::newRow("report") << "txtJoinStats";
    }
    void droppedFileBecomesTheSetFile() {
        QFETCH(QString, target);
        JoinSession s;
        s.Slice(false, true);
        s.Open(false);
        s.J<QLineEdit>("txtSetFile")->clear();
        s.J<QLineEdit>("txtJoinedFile")->clear();
        QWidget* on = s.J<QWidget>(target.toLatin1().constData());
        // A text pane is a scroll area, and its drag and drop events go to the viewport and not to
        // the pane itself.
        if (auto* pane = qobject_cast<QPlainTextEdit*>(on)) on = pane->viewport();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(s.Path("part.sh"))});
        const QPoint at = on->rect().center();
        // A drop is preceded by a drag entering the widget, so both events are sent, in this
        // order, and both must be accepted.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &drop);
        QVERIFY(enter.isAccepted());
        QVERIFY(drop.isAccepted());
        QCOMPARE(s.J<QLineEdit>("txtSetFile")->text(), s.Path("part.sh"));
        // The same for every target: the dropped file goes to the set field, and the joined file
        // takes its name from the set, even when the drop was on that field.
        QCOMPARE(s.J<QLineEdit>("txtJoinedFile")->text(), s.Path("source.bin"));
        // Checked without waiting: a drop looks the set up at once, unlike typing.
        QVERIFY(s.J<QLabel>("lblSetInfo")->text().startsWith("5 slices"));
    }

    // A set of thousands of slices takes tens of milliseconds to list: typing its name lists
    // it once the typing has settled, not at every key.
    void typedSetIsLookedUpWhenTheTypingSettles() {
        JoinSession s;
        s.Slice(false, false);
        JoinWindow* join = s.Open(false);
        // Leaving the field by Tab needs the window to have the focus.
        join->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(join));
        auto* field = s.J<QLineEdit>("txtSetFile");
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, s.Path("part.001"));
        // Right after the last key nothing has been looked up yet; the next line waits until it
        // has.
        QCOMPARE(s.J<QLabel>("lblSetInfo")->text(), QString());
        QTRY_VERIFY(s.J<QLabel>("lblSetInfo")->text().startsWith("5 slices"));
        field->clear();
        QTest::keyClicks(field, s.Path("part.002"));
        // Leaving the field does not wait for the delay, so the line is checked straight after the
        // Tab.
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(s.J<QLabel>("lblSetInfo")->text().startsWith("5 slices"));
    }

    // The report ends with the verdict, and that is the line shown.
    void reportShowsItsVerdict() {
        JoinSession s;
        s.Slice(true, false);
        s.Open(true);
        s.JoinGo();
        auto* pane = s.J<QPlainTextEdit>("txtJoinStats");
        // The cursor stands in the last block, so the view follows the end of the report.
        QCOMPARE(pane->textCursor().blockNumber(), pane->blockCount() - 1);
        QCOMPARE(pane->textCursor().block().text(),
                 QString("Verification completed: every slice is OK."));
        QCOMPARE(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());
    }

    void runShowsRateTimeLeftAndPercentInTheTitle() {
        JoinSession s;
        s.Slice(false, false);
        JoinWindow* join = s.Open(false);
        auto* status = s.J<QLabel>("lblJoinRunStatus");
        QString midStatus, midTitle;
        s.WhenJoinReportShows("part.002", [&] {
            // The window's own timer is stopped, so that the three ticks made here are the only
            // ones and the test does not depend on its speed.
            s.J<QTimer>("joinTimer")->stop();
            for (int tick = 0; tick < 3; ++tick)
                join->JoinTimerTick();
            // The texts are only noted here and judged after the run, where a failure ends the
            // test itself.
            midStatus = status->isVisible() ? status->text() : "(hidden)";
            midTitle = join->windowTitle();
        });
        s.JoinGo();
        QVERIFY2(midStatus.endsWith(" left"), qPrintable(midStatus));
        QVERIFY2(midTitle.endsWith(QString::fromUtf8("% \u2014 Join slices")),
                 qPrintable(midTitle));
        // When the run is over the percentage leaves the title and the status line is hidden
        // again.
        QCOMPARE(join->windowTitle(), QString("Join slices"));
        QVERIFY(status->isHidden());
    }

    void escapeAndCtrlWCloseTheIdleWindow_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    }
    void escapeAndCtrlWCloseTheIdleWindow() {
        QFETCH(QKeySequence, keys);
        JoinSession s;
        JoinWindow* join = s.Open(false);
        join->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(join));
        // The keys go to a text field on purpose: the window must react to them even while a field
        // has the focus.
        QTest::keySequence(s.J<QLineEdit>("txtJoinedFile"), keys);
        QTRY_VERIFY(!join->isVisible());
        QVERIFY(s.w.isVisible());
    }

    // Unscripted, the question for a name is an input box titled with the engine's caption.
    void askedNameComesFromAnInputBox_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("a name typed") << true;
        QTest::newRow("box closed") << false;
    }
    void askedNameComesFromAnInputBox() {
        QFETCH(bool, accept);
        // Uses a host of its own without scripted answers, so that the real input box comes up.
        SessionWindow w;
        QtHost host(&w);
        QString title, shown;
        // Must be set before AskFileName, which does not return until the box is closed.
        OnNextModal([&](QWidget* modal) {
            title = modal->windowTitle();
            // The texts of all labels are put together, so the test does not depend on which of
            // them shows the question.
            for (QLabel* label : modal->findChildren<QLabel*>())
                shown += label->text();
            if (!accept) return;
            modal->findChild<QLineEdit*>()->setText("joined.bin");
            qobject_cast<QDialog*>(modal)->accept();
        });
        std::string name;
        QCOMPARE(host.AskFileName("Name it:", "Join", name), accept);
        QCOMPARE(title, QString("Join"));
        QVERIFY2(shown.contains("Name it:"), qPrintable(shown));
        // When the box is closed without a name, the caller's string must stay empty.
        QCOMPARE(QString::fromStdString(name), accept ? QString("joined.bin") : QString());
    }

    void closingTheMainWindowClosesIt() {
        JoinSession s;
        JoinWindow* join = s.Open(true);
        QVERIFY(join->isVisible());
        // With no run going on, the main window closes at once and must take the join window with
        // it, or the program would live on in that window.
        QVERIFY(s.w.close());
        QVERIFY(!join->isVisible());
    }
};

// Makes the main function with the application object that widgets need. The moc file is included
// because the class with Q_OBJECT stands in this source file and not in a header.
QTEST_MAIN(JoinWindowTest)
#include "JoinWindowTest.moc"
