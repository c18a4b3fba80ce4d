// Whole runs through the window's controls on real files: the slices, the reassembly
// script, the report, the progress display, cancelling and the clean-up.
#include "MainWindowSession.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <fstream>

using namespace parvex;
using namespace parvex::test;

// One expected output file: its name inside the session's folder and the range of the source it
// must hold.
struct Slice {
    QString name;
    // A zero-based byte offset into the source, used directly as the position for substr.
    std::int64_t start;
    std::int64_t size;
};
// QTest stores column values through Qt's meta-type system. Declaring Slice lets QList<Slice> be
// used as a column too; the macro needs the complete type and has to stand outside any namespace.
Q_DECLARE_METATYPE(Slice)

class MainWindowRunTest : public QObject {
    Q_OBJECT
  private slots:
    void runsEachMode_data();
    void runsEachMode();
    void cancelsDuringThirdSlice_data();
    void cancelsDuringThirdSlice();
    void singleSliceBeyondFourGiB_data();
    void singleSliceBeyondFourGiB();
    void progressBarStaysWithinRange();
    void warnsWhenTheSourceChanges();
    void cleanupNeverDeletesTheSource();
};

void MainWindowRunTest::runsEachMode_data() {
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("fields"); // name=value
    QTest::addColumn<int>("sourceSize");
    QTest::addColumn<QString>("sliceName");
    QTest::addColumn<QList<Slice>>("slices");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QStringList>("header"); // with SOURCE for the source path
    QTest::addColumn<QString>("percent");
    QTest::addColumn<int>("barMaximum");

    // 10,000 / 3,000 gives three full slices and a rest of 1,000. The bar's maximum is the same
    // division rounded down, 3, although four slices are written.
    QTest::newRow("slice size") << "rdoMaxSize" << QStringList{"txtMaxSize=3000"} << 10000
                                << "part.dat"
                                << QList<Slice>{{"part.001", 0, 3000},
                                                {"part.002", 3000, 3000},
                                                {"part.003", 6000, 3000},
                                                {"part.004", 9000, 1000}}
                                << true
                                << QStringList{"File sliced by maximum size:",
                                               "",
                                               " Source file: SOURCE",
                                               " Source size:" + Pad(12) + "10,000",
                                               " Slice count:" + Pad(17) + "4",
                                               " Slice size:" + Pad(13) + "3,000",
                                               " Concatenation file: part.bat",
                                               " Slice Files:",
                                               Pad(12) + "Name" + Pad(10) + "Size"}
                                << "100%" << 3;
    // 10,001 / 3 is rounded up to 3,334, so the last slice gets the remaining 3,333 bytes. The
    // bar's maximum is 10,001 / 3,334 rounded down, which is 2.
    QTest::newRow("number of slices")
        << "rdoCount" << QStringList{"txtCount=3"} << 10001 << "cut"
        << QList<Slice>{{"cut.001", 0, 3334}, {"cut.002", 3334, 3334}, {"cut.003", 6668, 3333}}
        << true
        << QStringList{"File sliced by count:",
                       "",
                       " Source file: SOURCE",
                       " Source size:" + Pad(12) + "10,001",
                       " Slice count:" + Pad(17) + "3",
                       " Slice size:" + Pad(13) + "3,334",
                       " Concatenation file: cut.bat",
                       " Slice Files:",
                       Pad(12) + "Name" + Pad(10) + "Size"}
        << "100%" << 2;
    // Both offsets are inclusive: 1,999 - 1,000 + 1 = 1,000 bytes. The percentage and the bar
    // refer to the whole source, so the run ends at 10% with a maximum of 10,000 / 1,000 = 10. The
    // slice keeps the name as typed, and no batch file is expected.
    QTest::newRow("single slice") << "rdoSingle"
                                  << QStringList{"txtStartOffset=1000", "txtEndOffset=1999"}
                                  << 10000 << "piece.bin" << QList<Slice>{{"piece.bin", 1000, 1000}}
                                  << false
                                  << QStringList{"File sliced by start and end byte values:",
                                                 "",
                                                 "Source file: SOURCE",
                                                 "Source size:" + Pad(12) + "10,000",
                                                 " First byte:" + Pad(13) + "1,000",
                                                 "  Last byte:" + Pad(13) + "1,999",
                                                 " Slice size:" + Pad(13) + "1,000",
                                                 " Slice File:",
                                                 Pad(12) + "Name" + Pad(10) + "Size"}
                                  << "10%" << 10;
}

void MainWindowRunTest::runsEachMode() {
    QFETCH(QString, radio);
    QFETCH(QStringList, fields);
    QFETCH(int, sourceSize);
    QFETCH(QString, sliceName);
    QFETCH(QList<Slice>, slices);
    QFETCH(bool, batch);
    QFETCH(QStringList, header);
    QFETCH(QString, percent);
    QFETCH(int, barMaximum);
    Session s;
    // Passes of the event loop far apart: lines and bar steps are held back and must all
    // arrive, in order, by the end of the run.
    s.w.host().pumpIntervalMs = 60000;
    const std::string source = s.dir / "source.bin";
    const std::string bytes = PatternBytes(sourceSize);
    WriteFile(source, bytes);
    s.Set("txtSelect", QString::fromStdString(source));
    s.Choose(radio.toUtf8());
    // Each entry is split at its "=": the part before names the edit box, the part after is typed
    // into it.
    for (const QString& field : fields)
        s.Set(field.section('=', 0, 0).toUtf8(), field.section('=', 1));
    s.Set("txtSliceName", s.Path(sliceName));
    s.Go();

    QVERIFY2(s.boxes.isEmpty(), qPrintable(s.boxes.join('\n')));
    QStringList expected = header;
    // The table is built before the session's folder exists, so the real path can only be put in
    // here.
    expected.replaceInStrings("SOURCE", QString::fromStdString(source));
    for (const Slice& slice : slices) {
        const std::string written = ReadFile(s.dir / slice.name.toStdString());
        // Compares with the exact range of the source, so a wrong offset or length fails even when
        // the number of files is right.
        QCOMPARE(written, bytes.substr(slice.start, slice.size));
        QString size = Grouped(slice.size);
        // Names are right-aligned in 16 columns and sizes in 14: "part.001" gets 8 blanks in front
        // and "3,000" gets 9. These are the widths of the column titles, 12 + 4 and 10 + 4.
        expected << Pad(16 - slice.name.size()) + slice.name + Pad(14 - size.size()) + size;
    }
    expected << ""
             << "File splitting completed successfully.";
    QCOMPARE(s.Report(), expected);
    // completeBaseName drops the last extension only, so "part.dat" leads to part.bat and "cut" to
    // cut.bat. For the single slice the check is that piece.bat does not exist.
    QCOMPARE(Exists(s.dir / (QFileInfo(sliceName).completeBaseName() + ".bat").toStdString()),
             batch);
    // The elapsed time depends on the machine, so only the text in front of it is compared.
    QVERIFY(
        s.Find<QLabel>("lblPercentComplete")->text().startsWith(percent + "  -  lapsed time = "));
    QCOMPARE(s.Find<QProgressBar>("ProgBar")->maximum(), barMaximum);
    // Every slice here is one chunk, one step of the bar, which stops when full.
    QCOMPARE(s.Find<QProgressBar>("ProgBar")->value(), std::min(int(slices.size()), barMaximum));
    // QCOMPARE wants both sides of the same type, hence the cast to QWidget*.
    QCOMPARE(s.w.focusWidget(), static_cast<QWidget*>(s.Find<QPlainTextEdit>("txtStats")));
    // The finished job is cleared, so the next run starts without its source path or targets.
    QVERIFY(s.w.Job().sourcePath.empty() && !s.w.Job().targets);
    ExpectIdle(s);
}

void MainWindowRunTest::cancelsDuringThirdSlice_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<int>("cleanupAnswer");
    QTest::newRow("Cancel button, delete") << false << int(mrYes);
    QTest::newRow("ESC key, keep") << true << int(mrNo);
}

void MainWindowRunTest::cancelsDuringThirdSlice() {
    QFETCH(bool, byEscape);
    QFETCH(int, cleanupAnswer);
    Session s;
    const std::string source = s.dir / "source.bin";
    // Slices here are 1,572,864 bytes, more than the 1,048,576 that are written before the cancel
    // takes effect, so the third slice can be caught half done.
    StartFiveSliceJob(s, source);
    // Files of the names of slices 4 and 5 exist already and are someone else's.
    WriteFile(s.dir / "part.004", "not ours 4");
    WriteFile(s.dir / "part.005", "not ours 5");
    // The files of slices 4 and 5 bring up the overwrite question first; the second answer is for
    // the clean-up.
    s.answers = {mrYes, cleanupAnswer};
    // Runs inside the run, as soon as the third slice is listed. The key goes to an edit box, not
    // to the window, so Escape has to cancel even while a child has the focus.
    s.WhenReportShows("part.003", [&] {
        if (byEscape)
            QTest::keyClick(s.Find<QLineEdit>("txtCount"), Qt::Key_Escape);
        else
            QTest::mouseClick(s.Find<QPushButton>("btnExit"), Qt::LeftButton);
    });
    s.Go();

    // The cancel replaces the whole report; the lines of the slices already listed are gone.
    QCOMPARE(s.Report(), (QStringList{"", "*** File slicing was canceled. ***"}));
    QStringList boxes{"Warning|One or more slice files already exist. Overwrite?",
                      "Canceled|File slicing was canceled.\nDelete any slice files?"};
    // Kept files look like a finished set; the user is told they are not.
    if (cleanupAnswer == mrNo)
        boxes << "Warning|The slice \"" + s.Path("part.003") +
                     "\" is incomplete: it holds 1,048,576 of 1,572,864 bytes.\n"
                     "The batch file \"" +
                     s.Path("part.bat") + "\" would join a shortened file.";
    QCOMPARE(s.boxes, boxes);
    const QStringList ours{"part.001", "part.002", "part.003", "part.bat"};
    QStringList expected{"part.004", "part.005", "source.bin"};
    // With No, the three begun slices and the batch file stay. With Yes they are deleted, while
    // part.004 and part.005 survive in both cases because the run never reached them.
    if (cleanupAnswer == mrNo) expected << ours;
    expected.sort();
    QCOMPARE(FilesIn(s.dir.path()), expected);
    if (cleanupAnswer == mrNo)
        QCOMPARE(std::filesystem::file_size(s.dir / "part.003"), std::uintmax_t(1048576));
    QCOMPARE(ReadFile(s.dir / "part.004"), std::string("not ours 4"));
    QCOMPARE(ReadFile(s.dir / "part.005"), std::string("not ours 5"));
    // The source has to come through the cancel and the clean-up unchanged.
    QCOMPARE(ReadFile(source), PatternBytes(5 * kFifthOfSource));
    QVERIFY(!s.w.Job().targets);
    ExpectIdle(s);
}

void MainWindowRunTest::singleSliceBeyondFourGiB_data() {
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<int>("barMaximum");
    // The slice is 5368709119 - 5368709000 + 1 = 120 bytes. The bar's maximum is 5,368,709,120 /
    // 120 rounded down, 44,739,242, which still fits an int.
    QTest::newRow("last 120 bytes of 5 GiB") << 5368709000LL << 5368709119LL << 44739242;
    // A slice of one byte would need 5,368,709,120 steps, more than an int holds, so the maximum
    // stops at INT_MAX.
    QTest::newRow("last byte: bar range clamped") << 5368709119LL << 5368709119LL << INT_MAX;
}

void MainWindowRunTest::singleSliceBeyondFourGiB() {
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(int, barMaximum);
    Session s;
    const std::string source = s.dir / "big.bin";
    // The LL matters: shifting a 32-bit int 5 by 30 bits would overflow.
    const std::int64_t size = 5LL << 30;
    const std::string tail = PatternBytes(200);
    {
        // Sparse but for its last 200 bytes, which the slice must come from.
        std::ofstream out(source, std::ios::binary);
        // Seeking beyond the end and then writing extends the file to its full 5 GiB without
        // writing the gap.
        out.seekp(size - 200);
        out.write(tail.data(), 200);
    }
    QCOMPARE(std::int64_t(std::filesystem::file_size(source)), size);
    s.Set("txtSelect", QString::fromStdString(source));
    s.Choose("rdoSingle");
    s.Set("txtStartOffset", QString::number(first));
    s.Set("txtEndOffset", QString::number(last));
    s.Set("txtSliceName", s.Path("tail.bin"));
    s.Go();

    QVERIFY2(s.boxes.isEmpty(), qPrintable(s.boxes.join('\n')));
    // Turns the source offset into one within the tail. In the first row 5368709000 - 5368708920 =
    // 80, so the slice is the last 120 of the 200 pattern bytes; in the second it is byte 199
    // alone.
    QCOMPARE(ReadFile(s.dir / "tail.bin"), tail.substr(first - (size - 200), last - first + 1));
    QCOMPARE(s.Find<QProgressBar>("ProgBar")->maximum(), barMaximum);
    QCOMPARE(s.Find<QProgressBar>("ProgBar")->value(), 1);
    // The share of the source is rounded down, so a finished run shows 0% here.
    QVERIFY(s.Find<QLabel>("lblPercentComplete")->text().startsWith("0%  -  lapsed time = "));
    // Entry 4 of the report is the first-byte line. "5,368,709,000" has 13 characters and gets 5
    // blanks, filling the same 18 columns as "1,000" with its 13.
    QCOMPARE(s.Report().at(4), " First byte:" + Pad(5) + Grouped(first));
}

// Slices of 2,000 and 1,000 bytes: the first message sets the bar's range to one step
// (3,000 / 2,000), and the second chunk must not push the bar past it.
void MainWindowRunTest::progressBarStaysWithinRange() {
    Session s;
    WriteFile(s.dir / "source.bin", PatternBytes(3000));
    s.Set("txtSelect", s.Path("source.bin"));
    // No mode is chosen here, so the run uses the one the window starts with, slicing by maximum
    // size.
    s.Set("txtMaxSize", "2000");
    s.Set("txtSliceName", s.Path("part"));
    s.WhenReportShows("part.001", [&] {
        // The run's own timer stays out of it: the test counts the seconds itself.
        s.Find<QTimer>("timer")->stop();
        // 65 ticks go past one minute, so the label must carry over and show 01:05, not 65
        // seconds.
        for (int tick = 0; tick < 65; ++tick)
            s.w.timerTimer();
    });
    QString midway;
    // The bar cannot have this value, so a callback that never ran is not mistaken for an empty
    // bar.
    int midwayBar = -1;
    s.WhenReportShows("part.002", [&] {
        midway = s.Find<QLabel>("lblPercentComplete")->text();
        midwayBar = s.Find<QProgressBar>("ProgBar")->value();
    });
    s.Go();

    // 2,000 of 3,000 bytes is 66.7%, shown as 66%. The second slice is therefore listed before its
    // own bytes are counted.
    QCOMPARE(midway, QString("66%  -  lapsed time = 01:05"));
    QCOMPARE(midwayBar, 1);
    QCOMPARE(s.Find<QProgressBar>("ProgBar")->maximum(), 1);
    // The second chunk would be step two, but the maximum is 1, so the bar stays where the first
    // chunk left it.
    QCOMPARE(s.Find<QProgressBar>("ProgBar")->value(), 1);
    QCOMPARE(s.Find<QLabel>("lblPercentComplete")->text(), QString("100%  -  lapsed time = 01:05"));
    QCOMPARE(s.w.ElapsedSeconds(), 65u);
    QCOMPARE(s.w.BytesDone(), 3000);
}

// A source that grows during the run: the run completes, and a warning says so.
void MainWindowRunTest::warnsWhenTheSourceChanges() {
    Session s;
    const std::string source = s.dir / "source.bin";
    StartFiveSliceJob(s, source);
    s.WhenReportShows("part.002", [&] {
        // Append mode keeps the existing bytes and changes only the size and time of the source
        // while slices are still being read from it.
        std::ofstream out(source, std::ios::binary | std::ios::app);
        out << "more";
    });
    s.Go();

    // One warning and nothing else; the changed source does not turn the run into a failure.
    QCOMPARE(s.boxes, QStringList{"Warning|The source file changed while it was being sliced."});
    QCOMPARE(s.Report().last(), QString("File splitting completed successfully."));
    ExpectIdle(s);
}

// A slice name that leads to the source by the time the clean-up runs (a link made during
// the run) is passed over: Yes deletes only what is not the source.
void MainWindowRunTest::cleanupNeverDeletesTheSource() {
    Session s;
    const std::string source = s.dir / "source.bin";
    const std::string bytes = PatternBytes(3000);
    WriteFile(source, bytes);
    s.Set("txtSelect", QString::fromStdString(source));
    s.Choose("rdoCount");
    // Two slices of 1,500 bytes each, so the run can be cancelled after the first one is listed.
    s.Set("txtCount", "2");
    s.Set("txtSliceName", s.Path("part"));
    // No slice files exist beforehand, so there is no overwrite question and the only answer is
    // for the clean-up.
    s.answers = {mrYes};
    s.WhenReportShows("part.001", [&] {
        std::filesystem::remove(s.dir / "part.001");
        // After this, part.001 and source.bin are two names of the same file, so comparing paths
        // as text would not reveal the source.
        std::filesystem::create_hard_link(source, s.dir / "part.001");
        QTest::mouseClick(s.Find<QPushButton>("btnExit"), Qt::LeftButton);
    });
    s.Go();

    QCOMPARE(s.boxes, QStringList{"Canceled|File slicing was canceled.\nDelete any slice files?"});
    QCOMPARE(ReadFile(source), bytes);
    // Removing a hard link would leave source.bin readable, so the content check above is not
    // enough: part.001 itself must still be there. The batch file, which is not the source, is
    // gone.
    QCOMPARE(FilesIn(s.dir.path()), (QStringList{"part.001", "source.bin"}));
    QVERIFY(!s.w.Job().targets);
}

QTEST_MAIN(MainWindowRunTest)
#include "MainWindowRunTest.moc"
