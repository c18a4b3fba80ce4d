// The Options menu: where it sits, the stored choices of a start, and the files a run writes
// beside its slices with each choice.
#include "MainWindowSession.h"

#include "Settings.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <memory>

using namespace parvex;
using namespace parvex::test;

namespace {

// The main window with its real start, on a settings root of the test's; the licence window
// of a first start is only counted.
struct StartedWindow : TfrmSlc {
    // Each message box is stored as "caption|text", so a test can demand silence with an empty
    // list or check an exact message.
    QStringList boxes;
    int helpPages = 0;
    explicit StartedWindow(const std::string& root) {
        // The base constructor has already run here, so the root has to be in place before
        // FormShow below; the start then reads and saves under the test's folder.
        settingsRoot = root;
        // The tests close one window and open the next in the same process, so the quit is
        // replaced by an empty function.
        quitApplication = [] {};
        // Every box is answered with mrOk at once, so none waits for a user. The lambda holds
        // this, which is valid for as long as the window exists.
        host().answerBox = [this](const HostBox& box) {
            boxes << QString::fromStdString(box.caption + "|" + box.text);
            return int(mrOk);
        };
        // Runs in the constructor's body, when the virtual ShowHelpWindow already resolves to the
        // override below and both counters are initialised. In a base constructor the override
        // would not be reached.
        FormShow();
    }
    void ShowHelpWindow(int) override { ++helpPages; }
    // Searches the window's whole object tree by object name. An unknown name gives null, and the
    // callers dereference the result unchecked, so a renamed item shows up as a crash and not as a
    // failed comparison.
    QAction* Item(const char* name) { return findChild<QAction*>(name); }
    bool Checked(const char* name) { return Item(name)->isChecked(); }
};

// A stored value is a plain file below the folder of its key, which is why tests can write, read
// or block it with ordinary file calls.
std::string OptionsValue(const TempDir& root) {
    return root / (std::string(kSettingsKey) + "/Options");
}

// Uses setChecked, which emits toggled but not triggered. The restart tests call trigger()
// instead, since they follow the path of a user's click.
void Check(Session& s, bool checksums, bool script) {
    s.Find<QAction>("mnuChecksums")->setChecked(checksums);
    s.Find<QAction>("mnuJoinScript")->setChecked(script);
}

} // namespace

// QTest runs each private slot as a test, and a slot whose name ends in _data fills the table for
// its namesake. Each test makes its own folder or session, so the tests share no state and can run
// in any order.
class MainWindowOptionsTest : public QObject {
    Q_OBJECT
  private slots:
    void menuSitsBetweenFileAndHelp() {
        Session s;
        QStringList menus;
        // Each entry of the bar is dereferenced as a menu, so a plain action placed directly in
        // the bar would crash here.
        for (QAction* action : s.w.menuBar()->actions())
            menus << action->menu()->objectName();
        QCOMPARE(menus, (QStringList{"File1", "mnuOptions", "mnuHelpx"}));
        QStringList items;
        for (QAction* action : s.Find<QMenu>("mnuOptions")->actions()) {
            QMenu* sub = action->menu();
            // An entry is either a submenu or a choice that can be ticked; a plain command in this
            // menu fails here.
            QVERIFY(sub || action->isCheckable());
            // For a submenu the object name is taken from the QMenu, while the visible text still
            // comes from the action that opens it.
            items << (sub ? sub->objectName() : action->objectName()) + "=" + action->text();
        }
        QCOMPARE(items, (QStringList{"mnuChecksums=Write checksum file (NAME.sha256)",
                                     "mnuJoinScript=Write join script for Linux and macOS "
                                     "(NAME.sh)",
                                     "mnuRecovery=Write recovery files (NAME.par2)",
                                     "mnuRecoveryCount=Recovery files rebuild"}));
        QStringList counts;
        for (QAction* action : s.Find<QMenu>("mnuRecoveryCount")->actions())
            counts << action->objectName() + "=" + action->text();
        // The number in the object name is the number of lost slices, and it jumps from 3 to 5.
        // The comparison also fixes the order of the entries.
        QCOMPARE(counts, (QStringList{"mnuRecovery1=1 lost slice", "mnuRecovery2=2 lost slices",
                                      "mnuRecovery3=3 lost slices", "mnuRecovery5=5 lost slices"}));
    }

    // Off at the first start (they add slices' worth of bytes); a choice is kept, and a value
    // stored before the recovery items existed reads with them off.
    void recoveryStartsOffAndIsKept() {
        // Four starts share this root. The braces destroy the first two windows before the next
        // one starts, so what a later window shows can only have come through the stored value.
        TempDir root;
        {
            StartedWindow first(root.path());
            QVERIFY(!first.Checked("mnuRecovery"));
            // The count has a choice of its own even while recovery is off: one lost slice is the
            // default.
            QVERIFY(first.Checked("mnuRecovery1"));
            QVERIFY(first.FormClose());
        }
        {
            StartedWindow w(root.path());
            w.Item("mnuRecovery")->trigger();
            // Choosing a count has to clear the previous one, as the two checks below show: 3
            // becomes checked and 1 unchecked.
            w.Item("mnuRecovery3")->trigger();
            QVERIFY(w.Checked("mnuRecovery3"));
            QVERIFY(!w.Checked("mnuRecovery1"));
            QVERIFY(w.FormClose());
        }
        StartedWindow again(root.path());
        QVERIFY(again.Checked("mnuRecovery"));
        QVERIFY(again.Checked("mnuRecovery3"));
        // Replaces the value that held "on" and 3 with one that has only the two older lines. The
        // start below must therefore show off and 1, the defaults, and nothing left over from the
        // earlier choice.
        WriteFile(OptionsValue(root), "checksumFile=1\njoinScript=1\n");
        StartedWindow older(root.path());
        QVERIFY(!older.Checked("mnuRecovery"));
        QVERIFY(older.Checked("mnuRecovery1"));
    }

    void startReadsTheStoredValue_data() {
        // Tells a missing value from one that exists but is empty, which the value column alone
        // cannot do: the first and last rows both have an empty QByteArray.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("checksums");
        QTest::addColumn<bool>("script");
        QTest::newRow("first start") << false << QByteArray() << true << true;
        QTest::newRow("both off") << true << QByteArray("checksumFile=0\njoinScript=0\n") << false
                                  << false;
        QTest::newRow("script only")
            << true << QByteArray("checksumFile=0\njoinScript=1\n") << false << true;
        // The first line is well formed and says 0, yet both options are expected on: a control
        // character in the second line discards the whole value, not just its own line. A value
        // that is merely shorter, as in the next row, keeps what it says.
        QTest::newRow("damaged") << true << QByteArray("checksumFile=0\njoinScr\1pt=0") << true
                                 << true;
        // Written before the other option existed: that one takes its default.
        QTest::newRow("one missing") << true << QByteArray("checksumFile=0\n") << false << true;
        // The value exists with no content: both options take their default of on, and the file
        // must still be empty afterwards.
        QTest::newRow("empty") << true << QByteArray() << true << true;
    }

    void startReadsTheStoredValue() {
        QFETCH(bool, stored);
        QFETCH(QByteArray, value);
        QFETCH(bool, checksums);
        QFETCH(bool, script);
        TempDir root;
        if (stored) {
            // The key of an earlier close, holding the settings record.
            QVERIFY(StartedWindow(root.path()).FormClose());
            // The window above was a temporary and is already destroyed, so it cannot overwrite
            // this value. Its close also made the folder that the value is written into.
            WriteFile(OptionsValue(root), value.toStdString());
        }
        StartedWindow w(root.path());
        QCOMPARE(w.Checked("mnuChecksums"), checksums);
        QCOMPARE(w.Checked("mnuJoinScript"), script);
        // The earlier close left a settings record, so this start is not a first one and shows no
        // licence. Without that record the licence is asked for exactly once.
        QCOMPARE(w.helpPages, stored ? 0 : 1);
        // Damaged and empty values are passed over silently; the defaults are used without a
        // warning.
        QVERIFY(w.boxes.isEmpty());
        // Reading never repairs or creates anything.
        if (stored) QCOMPARE(ReadFile(OptionsValue(root)), value.toStdString());
        // A first start that only reads must not leave a value behind either.
        QCOMPARE(Exists(OptionsValue(root)), stored);
    }

    void choicesAreRememberedAcrossARestart_data() {
        QTest::addColumn<QStringList>("toggled");
        QTest::addColumn<bool>("keyBefore"); // a window was closed on this root before
        QTest::addColumn<bool>("closes");    // else it ends as File, Exit ends it
        QTest::addColumn<bool>("checksums");
        QTest::addColumn<bool>("script");
        QTest::newRow("checksums off")
            << QStringList{"mnuChecksums"} << true << false << false << true;
        QTest::newRow("script off")
            << QStringList{"mnuJoinScript"} << true << false << true << false;
        QTest::newRow("both off, closed")
            << QStringList{"mnuChecksums", "mnuJoinScript"} << true << true << false << false;
        // The same item is listed twice, so it is triggered twice: on to off, then off to on. The
        // last state has to win in the store.
        QTest::newRow("off and on again")
            << QStringList{"mnuJoinScript", "mnuJoinScript"} << true << false << true << true;
        QTest::newRow("first start, closed")
            << QStringList{"mnuChecksums"} << false << true << false << true;
        // Saved when chosen; the licence still shows on the next start.
        QTest::newRow("first start, File Exit")
            << QStringList{"mnuChecksums"} << false << false << false << true;
    }

    void choicesAreRememberedAcrossARestart() {
        QFETCH(QStringList, toggled);
        QFETCH(bool, keyBefore);
        QFETCH(bool, closes);
        QFETCH(bool, checksums);
        QFETCH(bool, script);
        TempDir root;
        const std::string record = root / (std::string(kSettingsKey) + "/Settings");
        // A start followed by a close, with no choice made, produces the settings record that
        // marks later starts as not the first.
        if (keyBefore) QVERIFY(StartedWindow(root.path()).FormClose());
        // Kept to prove below that choosing an option leaves this record unchanged byte for byte.
        const std::string recordBefore = keyBefore ? ReadFile(record) : std::string();
        {
            StartedWindow first(root.path());
            // trigger() flips the current state, and both options start as on, so one mention in
            // the list means off.
            for (const QString& name : toggled)
                first.Item(name.toLatin1().constData())->trigger();
            // Checked before any close, as FormClose may write the record itself.
            if (keyBefore) QCOMPARE(ReadFile(record), recordBefore);
            // When closes is false, the window is simply destroyed at the end of the block, so the
            // choice must have been stored at the moment it was made.
            if (closes) QVERIFY(first.FormClose());
            QVERIFY(first.boxes.isEmpty());
        }
        // The settings record keeps its layout; the choices have a value of their own.
        QCOMPARE(Exists(record), keyBefore || closes);
        // The record has a fixed size of 532 bytes, so an option added to it would be noticed
        // here.
        if (Exists(record)) QCOMPARE(ReadFile(record).size(), std::size_t(532));
        StartedWindow second(root.path());
        QCOMPARE(second.Checked("mnuChecksums"), checksums);
        QCOMPARE(second.Checked("mnuJoinScript"), script);
        // Without a close before, the next start is still the first one.
        QCOMPARE(second.helpPages, keyBefore || closes ? 0 : 1);
    }

    void aFailedSaveWarnsAndKeepsTheChoice() {
        TempDir root;
        // Creates the key while no choice is made, so no Options value exists yet. A file of that
        // name would stand in the way of the folder created next.
        QVERIFY(StartedWindow(root.path()).FormClose());
        // A folder in the value's place: the value cannot be written.
        std::filesystem::create_directories(OptionsValue(root));
        StartedWindow w(root.path());
        w.Item("mnuChecksums")->trigger();
        // The list is compared as a whole: one trigger gives exactly one warning.
        QCOMPARE(w.boxes, QStringList{"Warning|The options could not be saved."});
        // The choice counts for this window even though it was not stored; the item does not jump
        // back to on.
        QVERIFY(!w.Checked("mnuChecksums"));
        QVERIFY(w.Checked("mnuJoinScript"));
        // The failed save must leave the obstacle in place rather than remove it to make room.
        QVERIFY(std::filesystem::is_directory(OptionsValue(root)));
        // The window goes on as before: the close still saves the settings.
        QVERIFY(w.FormClose());
        // Still the one warning from the choice: closing does not warn a second time about the
        // same value.
        QCOMPARE(w.boxes.size(), 1);
    }

    // The window's choice reaches the run: the set and its volumes beside the slices, named in
    // the report's header.
    void runWritesTheRecoveryFiles() {
        Session s;
        // With the checksum file and join script off, any extra file in the folder must come from
        // the recovery option.
        Check(s, false, false);
        s.Find<QAction>("mnuRecovery")->setChecked(true);
        // Two lost slices give two volumes of one block each, vol0+1 and vol1+1, next to the index
        // file part.par2.
        s.Find<QAction>("mnuRecovery2")->setChecked(true);
        const std::string source = s.dir / "source.bin";
        WriteFile(source, PatternBytes(10000));
        // 10,000 bytes in slices of at most 3,000 make four slices: three full ones and one of
        // 1,000 bytes.
        s.Set("txtSelect", QString::fromStdString(source));
        s.Choose("rdoMaxSize");
        s.Set("txtMaxSize", "3000");
        s.Set("txtSliceName", s.Path("part.dat"));
        s.Go();

        QVERIFY(s.boxes.isEmpty());
        QVERIFY(s.Report().contains(" Recovery file: part.par2"));
        QVERIFY(s.Report().contains(" Recovery file: part.vol1+1.par2"));
        // The list is exhaustive, so a stray temporary file would fail the comparison. part.bat is
        // in it because it is written whatever the options say.
        QStringList files{"part.001",   "part.002",         "part.003",
                          "part.004",   "part.bat",         "part.par2",
                          "source.bin", "part.vol0+1.par2", "part.vol1+1.par2"};
        files.sort();
        QCOMPARE(FilesIn(s.dir.path()), files);
    }

    void runWritesTheChosenFiles_data() {
        QTest::addColumn<bool>("checksums");
        QTest::addColumn<bool>("script");
        QTest::newRow("both") << true << true;
        QTest::newRow("neither") << false << false;
        QTest::newRow("checksum file only") << true << false;
        QTest::newRow("join script only") << false << true;
    }

    void runWritesTheChosenFiles() {
        QFETCH(bool, checksums);
        QFETCH(bool, script);
        Session s;
        // The options are set before the run starts, as the items are disabled while it goes on.
        Check(s, checksums, script);
        const std::string source = s.dir / "source.bin";
        WriteFile(source, PatternBytes(10000));
        s.Set("txtSelect", QString::fromStdString(source));
        s.Choose("rdoMaxSize");
        s.Set("txtMaxSize", "3000");
        s.Set("txtSliceName", s.Path("part.dat"));
        // Starts as false, so the test also fails if the callback below never runs.
        bool lockedWhileRunning = false;
        // Looks at the menu from inside the run, when the second slice appears in the report.
        // After Go returns the items are enabled again and the lock could no longer be seen.
        s.WhenReportShows("part.002", [&] {
            lockedWhileRunning = !s.Find<QAction>("mnuChecksums")->isEnabled() &&
                                 !s.Find<QAction>("mnuJoinScript")->isEnabled();
        });
        s.Go();

        QVERIFY(s.boxes.isEmpty());
        QVERIFY(lockedWhileRunning);
        QVERIFY(s.Find<QAction>("mnuChecksums")->isEnabled());
        QVERIFY(s.Find<QAction>("mnuJoinScript")->isEnabled());
        QStringList header{"File sliced by maximum size:",
                           "",
                           " Source file: " + QString::fromStdString(source),
                           " Source size:" + Pad(12) + "10,000",
                           " Slice count:" + Pad(17) + "4",
                           " Slice size:" + Pad(13) + "3,000",
                           " Concatenation file: part.bat"};
        QStringList files{"part.001", "part.002", "part.003", "part.004", "part.bat", "source.bin"};
        // The order matters: the checksum line follows the concatenation line, the join script
        // comes after it, and both stand before the slice table.
        if (checksums) {
            header << " Checksum file: part.sha256";
            files << "part.sha256";
        }
        if (script) {
            header << " Join script: part.sh";
            files << "part.sh";
        }
        // This adds two entries, since + binds tighter than <<: the heading, then the column
        // titles as one padded line.
        header << " Slice Files:" << Pad(12) + "Name" + Pad(10) + "Size";
        files.sort();
        QCOMPARE(s.Report().mid(0, header.size()), header);
        // After the header come four slice lines, one blank line and the closing message.
        QCOMPARE(s.Report().mid(header.size()).size(), 4 + 2);
        QCOMPARE(s.Report().last(), QString("File splitting completed successfully."));
        QCOMPARE(FilesIn(s.dir.path()), files);
        if (checksums) {
            const QStringList lines =
                QString::fromStdString(ReadFile(s.dir / "part.sha256")).split('\n');
            // Four slices, the source itself, and the empty piece that split returns after the
            // final newline.
            QCOMPARE(lines.size(), 4 + 1 + 1);
            // The checksum and the bare file name are separated by two spaces. The name has no
            // folder, so the list stays usable when the files are moved together.
            QVERIFY(lines[0].endsWith("  part.001"));
            QVERIFY(lines[4].endsWith("  source.bin"));
        }
        if (script) {
            // The script has to be executable for its owner; the group and other bits are left
            // open.
            const auto perms = std::filesystem::status(s.dir / "part.sh").permissions();
            QVERIFY((perms & std::filesystem::perms::owner_exec) != std::filesystem::perms::none);
        }
    }

    // The extra files come only after the last slice, so a cancelled run has none of its
    // own; a file of that name that was there before is someone else's and stays.
    void cancelLeavesNeitherFile_data() {
        QTest::addColumn<int>("cleanupAnswer");
        QTest::newRow("delete") << int(mrYes);
        QTest::newRow("keep") << int(mrNo);
    }

    void cancelLeavesNeitherFile() {
        QFETCH(int, cleanupAnswer);
        Session s;
        // Both options are on, so a file written too early would show up in the folder after the
        // cancel.
        Check(s, true, true);
        StartFiveSliceJob(s, s.dir / "source.bin");
        // This file alone brings up the overwrite question: the names of the extra files are
        // checked along with those of the slices before the run starts.
        WriteFile(s.dir / "part.sha256", "not ours");
        // Answers are used in the order of the boxes: first yes to overwriting, then the row's
        // answer to the clean-up question.
        s.answers = {mrYes, cleanupAnswer};
        s.WhenReportShows(
            "part.003", [&] { QTest::mouseClick(s.Find<QPushButton>("btnExit"), Qt::LeftButton); });
        s.Go();

        QCOMPARE(s.Report(), (QStringList{"", "*** File slicing was canceled. ***"}));
        QStringList boxes{"Warning|One or more slice files already exist. Overwrite?",
                          "Canceled|File slicing was canceled.\nDelete any slice files?"};
        QCOMPARE(s.boxes.mid(0, 2), boxes);
        // Keeping the files brings a third box, a warning about the incomplete slice. Only the
        // number is checked here.
        QCOMPARE(s.boxes.size(), cleanupAnswer == mrNo ? 3 : 2);
        QStringList expected{"part.sha256", "source.bin"};
        // Slices 4 and 5 were never begun, so they are missing even when everything is kept.
        // part.bat is there already, as it does not wait for the last slice.
        if (cleanupAnswer == mrNo)
            expected << "part.001"
                     << "part.002"
                     << "part.003"
                     << "part.bat";
        expected.sort();
        QCOMPARE(FilesIn(s.dir.path()), expected);
        // Yes to overwriting was given, yet the file is untouched: the cancel came before its
        // turn, and the clean-up did not count it as the run's own.
        QCOMPARE(ReadFile(s.dir / "part.sha256"), std::string("not ours"));
        QVERIFY(s.Find<QAction>("mnuChecksums")->isEnabled());
        ExpectIdle(s);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below,
// after the full class.
QTEST_MAIN(MainWindowOptionsTest)
#include "MainWindowOptionsTest.moc"
