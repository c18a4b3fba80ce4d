// What the main window has on top of the design: menu shortcuts, Enter to start, the
// slice-size presets, the run's rate, time left and title, and the program's icon.
#include "MainWindowSession.h"

#include "About.h"
#include "FakeHost.h"
#include "Help.h"
#include "ModalDriver.h"
#include "ProgramIcon.h"
#include "SelectDialog.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include <filesystem>
#include <optional>

using namespace parvex;
using namespace parvex::test;

// Drives a real main window through a fresh Session in each test, so no field, box or run is
// carried from one test to the next. Controls are looked up by object name, worked with simulated
// keys and clicks, and judged by what the window then shows and by the files left in the session's
// folder. A slot ending in _data fills the table for the test of the same name, which runs once
// for each row. Checks in the middle of a run are made in a WhenReportShows callback, set before
// Go() starts the job.
class MainWindowDesktopTest : public QObject {
    Q_OBJECT
  private slots:
    void shortcutsDoWhatTheirItemsDo_data();
    void shortcutsDoWhatTheirItemsDo();
    void enterStartsTheRun_data();
    void enterStartsTheRun();
    void enterDuringARunStartsNothing();
    void presetsFillTheExactBytes_data();
    void presetsFillTheExactBytes();
    void presetsAreListedInOrder();
    void presetButtonFitsBesideTheField();
    void runShowsRateTimeLeftAndPercent_data();
    void runShowsRateTimeLeftAndPercent();
    void windowsCarryTheProgramsIcon();
};

// The effect column picks the branch taken in the test, so a new text here needs a branch there;
// an unknown one falls into the source browse check.
void MainWindowDesktopTest::shortcutsDoWhatTheirItemsDo_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("effect");
    QTest::newRow("F1, Help") << "mnuHelp" << QKeySequence(Qt::Key_F1) << "help window";
    QTest::newRow("Ctrl+O, Select")
        << "Select1" << QKeySequence(Qt::CTRL | Qt::Key_O) << "source browse";
    QTest::newRow("Ctrl+Q, Exit") << "Exit1" << QKeySequence(Qt::CTRL | Qt::Key_Q) << "exit";
}

// The key is typed where the focus is after start-up (the slice-size field); the menu shows
// the key beside its item.
void MainWindowDesktopTest::shortcutsDoWhatTheirItemsDo() {
    QFETCH(QString, item);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, effect);
    Session s;
    QCOMPARE(s.Find<QAction>(item.toUtf8())->shortcut(), keys);
    QString seen;
    // Stands in for the browse dialog: it notes the title and returns an empty optional, so no
    // file is chosen and nothing waits for a user.
    s.Find<SelectDialog>("dlgSelect")->runner = [&](const SelectDialog& d) {
        seen = "source browse: " + d.title;
        return std::optional<QString>();
    };
    // Set before the key is sent, because a modal window runs its own event loop and the test
    // could not reach it afterwards. The number in the text is showLicense, so "help window: 0"
    // means help was opened without the licence.
    if (effect == "help window")
        OnNextModal([&](QWidget* modal) {
            if (auto* help = qobject_cast<TfrmHelp*>(modal))
                seen = QString("help window: %1").arg(help->showLicense);
        });
    QTest::keySequence(s.w.focusWidget(), keys);
    // Only the help check polls, giving the modal window time to appear; the other two effects
    // must be in place once the key has been handled.
    if (effect == "exit")
        QCOMPARE(s.w.quitCalls, 1);
    else if (effect == "help window")
        QTRY_COMPARE(seen, QString("help window: 0"));
    else
        QCOMPARE(seen, QString("source browse: Select file to slice"));
    // Guards against a key that does its own work and also closes the program.
    if (effect != "exit") QCOMPARE(s.w.quitCalls, 0);
}

// Each row presses Enter in a different field. With 1000 source bytes, a slice size of 600 gives
// slices of 600 and 400 bytes, so that row and the one asking for two slices expect the same
// names. A byte range gives one file named just "part", with no number and no batch file.
void MainWindowDesktopTest::enterStartsTheRun_data() {
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("fields"); // name=value
    QTest::addColumn<QString>("enterIn");
    QTest::addColumn<QStringList>("written");
    const QStringList bySize{"part.001", "part.002", "part.bat", "source.bin"};
    QTest::newRow("slice size") << "rdoMaxSize" << QStringList{"txtMaxSize=600"} << "txtMaxSize"
                                << bySize;
    QTest::newRow("number of slices")
        << "rdoCount" << QStringList{"txtCount=2"} << "txtCount" << bySize;
    QTest::newRow("first byte") << "rdoSingle" << QStringList{"txtStartOffset=0", "txtEndOffset=9"}
                                << "txtStartOffset" << QStringList{"part", "source.bin"};
    QTest::newRow("last byte") << "rdoSingle" << QStringList{"txtStartOffset=0", "txtEndOffset=9"}
                               << "txtEndOffset" << QStringList{"part", "source.bin"};
    QTest::newRow("slice name") << "rdoMaxSize" << QStringList{"txtMaxSize=600"} << "txtSliceName"
                                << bySize;
}

void MainWindowDesktopTest::enterStartsTheRun() {
    QFETCH(QString, radio);
    QFETCH(QStringList, fields);
    QFETCH(QString, enterIn);
    QFETCH(QStringList, written);
    Session s;
    WriteFile(s.dir / "source.bin", PatternBytes(1000));
    s.Set("txtSelect", s.Path("source.bin"));
    // The mode comes before its fields: as presetsFillTheExactBytes shows, a mode that is not
    // chosen has its field emptied and disabled.
    s.Choose(radio.toUtf8());
    // Splits each entry at the first equals sign: "txtMaxSize=600" sets the field txtMaxSize to
    // 600.
    for (const QString& field : fields)
        s.Set(field.section('=', 0, 0).toUtf8(), field.section('=', 1));
    s.Set("txtSliceName", s.Path("part"));
    auto* field = s.Find<QLineEdit>(enterIn.toUtf8());
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    // A message box would explain why the run failed, so its text is printed before the file list
    // is compared.
    QVERIFY2(s.boxes.isEmpty(), qPrintable(s.boxes.join('\n')));
    // Compares the folder's whole list, source included, so a stray extra file fails as surely as
    // a missing slice.
    QCOMPARE(FilesIn(s.dir.path()), written);
    QCOMPARE(s.Report().last(), QString("File splitting completed successfully."));
    ExpectIdle(s);
}

void MainWindowDesktopTest::enterDuringARunStartsNothing() {
    Session s;
    StartFiveSliceJob(s, s.dir / "source.bin");
    // The callback runs inside Go(), while the job is under way. The name is changed first so that
    // a second run would betray itself by files called "second"; the running job must keep the
    // name it started with.
    s.WhenReportShows("part.002", [&] {
        s.Set("txtSliceName", s.Path("second"));
        QTest::keyClick(s.Find<QLineEdit>("txtSliceName"), Qt::Key_Return);
        // Key_Enter is the keypad's key and Key_Return the main one; both must be ignored.
        QTest::keyClick(s.Find<QLineEdit>("txtCount"), Qt::Key_Enter);
    });
    s.Go();
    QCOMPARE(s.boxes, QStringList());
    QCOMPARE(FilesIn(s.dir.path()), (QStringList{"part.001", "part.002", "part.003", "part.004",
                                                 "part.005", "part.bat", "source.bin"}));
    // One report line for each slice: a run started again under the old name would leave the same
    // files but more than five lines.
    QCOMPARE(s.Report().filter("part.0").size(), 5);
}

// The digits are exact because one byte matters at a limit: 4294967295 is 2^32 - 1, and 2 GiB is 2
// x 1024^3 = 2147483648, one more than a signed 32-bit number holds. The DVD size does not fit in
// 32 bits at all. GiB and MiB count in powers of 1024, while the mail size is a decimal 25 x
// 1000000.
void MainWindowDesktopTest::presetsFillTheExactBytes_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("digits");
    QTest::newRow("FAT32") << "FAT32 largest file (4,294,967,295)"
                           << "4294967295";
    QTest::newRow("DVD") << "DVD (4,700,000,000)"
                         << "4700000000";
    QTest::newRow("CD") << "CD (734,003,200)"
                        << "734003200";
    QTest::newRow("2 GiB") << "2 GiB"
                           << "2147483648";
    QTest::newRow("1 GiB") << "1 GiB"
                           << "1073741824";
    QTest::newRow("100 MiB") << "100 MiB"
                             << "104857600";
    QTest::newRow("mail") << "25 MB mail attachment (25,000,000)"
                          << "25000000";
}

// Chosen from another mode, a preset selects the slice-size mode as its button would.
void MainWindowDesktopTest::presetsFillTheExactBytes() {
    QFETCH(QString, caption);
    QFETCH(QString, digits);
    Session s;
    // Starts in the other mode with a value in its field, so that the switch and the clearing can
    // both be seen.
    s.Choose("rdoCount");
    s.Set("txtCount", "12");
    QAction* preset = nullptr;
    for (QAction* action : s.Find<QMenu>("mnuSizePresets")->actions())
        if (action->text() == caption) preset = action;
    // Stops here if no caption matched, before the null pointer is used.
    QVERIFY(preset);
    preset->trigger();
    QVERIFY(s.Find<QRadioButton>("rdoMaxSize")->isChecked());
    QCOMPARE(s.Find<QLineEdit>("txtMaxSize")->text(), digits);
    QVERIFY(s.Find<QLineEdit>("txtMaxSize")->isEnabled());
    // QCOMPARE needs both sides to be of one type, hence the cast to QWidget*.
    QCOMPARE(s.w.focusWidget(), static_cast<QWidget*>(s.Find<QLineEdit>("txtMaxSize")));
    QCOMPARE(s.Find<QLineEdit>("txtCount")->text(), QString());
    QVERIFY(!s.Find<QLineEdit>("txtCount")->isEnabled());
}

void MainWindowDesktopTest::presetsAreListedInOrder() {
    Session s;
    QStringList captions;
    for (QAction* action : s.Find<QMenu>("mnuSizePresets")->actions())
        captions << action->text();
    QCOMPARE(captions, (QStringList{"FAT32 largest file (4,294,967,295)", "DVD (4,700,000,000)",
                                    "CD (734,003,200)", "2 GiB", "1 GiB", "100 MiB",
                                    "25 MB mail attachment (25,000,000)"}));
    // The same menu must also open from the button; the check polls until it is up, and it is
    // closed again so that no popup outlives the test.
    QTest::mouseClick(s.Find<QToolButton>("btnSizePresets"), Qt::LeftButton);
    QTRY_VERIFY(s.Find<QMenu>("mnuSizePresets")->isVisible());
    s.Find<QMenu>("mnuSizePresets")->close();
}

// At the design size and at the smallest, the button sits right of the field, inside the
// mode box, and on no other control.
void MainWindowDesktopTest::presetButtonFitsBesideTheField() {
    Session s;
    // Both sizes are read when the list is built, before the first resize, so the first is still
    // the size the window opened with.
    for (QSize size : {s.w.size(), s.w.minimumSize()}) {
        s.w.resize(size);
        // The window system may apply a resize late, and the geometry below means nothing until it
        // has.
        QTRY_COMPARE(s.w.size(), size);
        auto* button = s.Find<QToolButton>("btnSizePresets");
        QVERIFY(button->isVisible());
        QCOMPARE(button->parentWidget(), s.Find<QWidget>("gbxType"));
        // QRect::right() is the last column inside the rectangle: a field at x = 10 and 50 wide
        // ends at 59, so the button may start at 60.
        QVERIFY(button->x() > s.Find<QLineEdit>("txtMaxSize")->geometry().right());
        // A widget's geometry is in its parent's coordinates, so this holds only because the
        // parent was checked above.
        QVERIFY(s.Find<QWidget>("gbxType")->rect().contains(button->geometry()));
        QCOMPARE(button->y(), s.Find<QLineEdit>("txtMaxSize")->y());
        for (QObject* child : s.Find<QWidget>("gbxType")->children()) {
            // Children that are not widgets, such as a layout, give null here and are passed over.
            auto* other = qobject_cast<QWidget*>(child);
            if (other && other != button)
                QVERIFY2(!other->geometry().intersects(button->geometry()),
                         qPrintable(other->objectName()));
        }
    }
    QVERIFY(!s.Find<QToolButton>("btnSizePresets")->statusTip().isEmpty());
}

// The row says how the run ends; the figures in mid-run are the same for all three, and so is the
// clean-up of title and status.
void MainWindowDesktopTest::runShowsRateTimeLeftAndPercent_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("completed") << "completed";
    QTest::newRow("cancelled") << "cancelled";
    QTest::newRow("failed") << "failed";
}

// Five slices of 1.5 MiB; when the second begins, 1.5 MiB are copied. Three ticks of the
// timer then make 0.5 MiB/s, with 6 MiB, twelve seconds, left.
void MainWindowDesktopTest::runShowsRateTimeLeftAndPercent() {
    QFETCH(QString, end);
    Session s;
    StartFiveSliceJob(s, s.dir / "source.bin");
    auto* status = s.Find<QLabel>("lblRunStatus");
    QVERIFY(status->isHidden());
    QString firstTitle, midStatus, midTitle, midCaption;
    // The title is read before the ticks and again after them: 1.5 of 7.5 MiB is 20%, and ticks
    // without new bytes must not change it.
    s.WhenReportShows("part.002", [&] {
        firstTitle = s.w.windowTitle();
        // Stopped so that only the three calls below count as time, however slow the machine is.
        // 1.5 MiB over three ticks is 0.5 MiB/s, and 6 / 0.5 gives the 00:12.
        s.Find<QTimer>("timer")->stop();
        for (int tick = 0; tick < 3; ++tick)
            s.w.timerTimer();
        midStatus = status->isVisible() ? status->text() : "(hidden)";
        midTitle = s.w.windowTitle();
        midCaption = s.Find<QLabel>("lblPercentComplete")->text();
        if (end == "cancelled") QTest::mouseClick(s.Find<QPushButton>("btnExit"), Qt::LeftButton);
        // A folder already holding the third slice's name keeps that slice from being created as a
        // file, so the run fails after two slices.
        if (end == "failed") std::filesystem::create_directory(s.dir / "part.003");
    });
    s.Go();

    // The title keeps step with the percent caption, which follows the copied chunks.
    QCOMPARE(firstTitle, QString::fromUtf8("20% \u2014 Parvex"));
    QCOMPARE(midStatus, QString("0.5 MiB/s, 00:12 left"));
    QCOMPARE(midTitle, QString::fromUtf8("20% \u2014 Parvex"));
    // The designed caption is left as it was: it still shows the last chunk's figures.
    QVERIFY2(midCaption.startsWith("20%  -  lapsed time = "), qPrintable(midCaption));
    QCOMPARE(s.w.windowTitle(), QString("Parvex"));
    QVERIFY(status->isHidden());
    QCOMPARE(status->text(), QString());
    if (end == "completed") QCOMPARE(s.boxes, QStringList());
    // A run that stops early must tell the user, while a completed one ends without a box.
    if (end != "completed") QVERIFY(!s.boxes.isEmpty());
    ExpectIdle(s);
}

void MainWindowDesktopTest::windowsCarryTheProgramsIcon() {
    Session s;
    QVERIFY(!s.w.windowIcon().isNull());
    FakeHost host;
    TAboutBox about(host);
    QVERIFY(!about.windowIcon().isNull());
    // Without the installed theme entry, the bitmaps built into the program stand in.
    const QStringList savedPaths = QIcon::themeSearchPaths();
    // The search paths are shared by the whole process. They are put back before the first check,
    // since a failed QVERIFY leaves the function at once and would skip that step.
    QIcon::setThemeSearchPaths({});
    const QIcon built = ProgramIcon();
    QIcon::setThemeSearchPaths(savedPaths);
    for (int size : {16, 32, 48, 256})
        QVERIFY2(built.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
    // QIcon may return a smaller pixmap than asked for, so the size is checked; the pixel at the
    // centre shows that the picture is not fully transparent.
    QCOMPARE(built.pixmap(48, 48).size(), QSize(48, 48));
    QVERIFY(built.pixmap(48, 48).toImage().pixelColor(24, 24).alpha() > 0);
}

QTEST_MAIN(MainWindowDesktopTest)
#include "MainWindowDesktopTest.moc"
