// Whole runs through the window's controls on real files: the slices, the reassembly
// script, the report, the progress display, cancelling, clean-up and refused input.
#include "MainWindowSession.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <climits>
#include <filesystem>
#include <fstream>

using namespace parvex;
using namespace parvex::test;

struct Slice {
    QString name;
    std::int64_t start;
    std::int64_t size;
};
Q_DECLARE_METATYPE(Slice)

namespace {

QString Grouped(qint64 n) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

QStringList FilesIn(const std::string& folder) {
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names << QString::fromStdString(entry.path().filename().string());
    names.sort();
    return names;
}

void ExpectIdle(Session& s) {
    QVERIFY(!s.w.busy);
    QVERIFY(!s.w.timer->isActive());
    QCOMPARE(s.w.btnExit->text(), QString("Exit"));
    QCOMPARE(s.w.btnExit->property("tag").toInt(), 0);
    QCOMPARE(s.w.btnExit->toolTip(), QString("Exit Parvex."));
    QVERIFY(s.w.btnSlice->isEnabled());
}

// Five slices of 1.5 MiB, so that a cancel stops the third in the middle.
constexpr std::int64_t kFifthOfSource = 1572864;

void StartFiveSliceJob(Session& s, const std::string& source) {
    WriteFile(source, PatternBytes(5 * kFifthOfSource));
    s.Set("txtSelect", QString::fromStdString(source));
    s.Choose("rdoCount");
    s.Set("txtCount", "5");
    s.Set("txtSliceName", s.Path("part.dat"));
}

} // namespace

class MainWindowRunTest : public QObject {
    Q_OBJECT
  private slots:
    void runsEachMode_data();
    void runsEachMode();
    void cancelsDuringThirdSlice_data();
    void cancelsDuringThirdSlice();
    void declinedOverwriteTouchesNothing();
    void writerRefusalBeforeAnyFileAsksNoCleanup();
    void refusesBadInput_data();
    void refusesBadInput();
    void correctedLastByteShowsInItsField();
    void singleSliceBeyondFourGiB_data();
    void singleSliceBeyondFourGiB();
    void busyRunRefusesCloseAndSecondGo();
    void fileExitDuringRunEndsAfterTheRun();
    void fileExitWhileIdleEndsWithoutSaving();
    void escapeWhileIdleDoesNotCancelNextRun();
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
    const std::string source = s.dir / "source.bin";
    const std::string bytes = PatternBytes(sourceSize);
    WriteFile(source, bytes);
    s.Set("txtSelect", QString::fromStdString(source));
    s.Choose(radio.toUtf8());
    for (const QString& field : fields)
        s.Set(field.section('=', 0, 0).toUtf8(), field.section('=', 1));
    s.Set("txtSliceName", s.Path(sliceName));
    s.Go();

    QVERIFY2(s.boxes.isEmpty(), qPrintable(s.boxes.join('\n')));
    QStringList expected = header;
    expected.replaceInStrings("SOURCE", QString::fromStdString(source));
    for (const Slice& slice : slices) {
        const std::string written = ReadFile(s.dir / slice.name.toStdString());
        QCOMPARE(written, bytes.substr(slice.start, slice.size));
        QString size = Grouped(slice.size);
        expected << Pad(16 - slice.name.size()) + slice.name + Pad(14 - size.size()) + size;
    }
    expected << ""
             << "File splitting completed successfully.";
    QCOMPARE(s.Report(), expected);
    QCOMPARE(Exists(s.dir / (QFileInfo(sliceName).completeBaseName() + ".bat").toStdString()),
             batch);
    QVERIFY(s.w.lblPercentComplete->text().startsWith(percent + "  -  lapsed time = "));
    QCOMPARE(s.w.ProgBar->maximum(), barMaximum);
    QVERIFY(s.w.ProgBar->value() <= barMaximum);
    QCOMPARE(s.w.focusWidget(), static_cast<QWidget*>(s.w.txtStats));
    QVERIFY(s.w.job.sourcePath.empty() && !s.w.job.targets);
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
    StartFiveSliceJob(s, source);
    // Files of the names of slices 4 and 5 exist already and are someone else's.
    WriteFile(s.dir / "part.004", "not ours 4");
    WriteFile(s.dir / "part.005", "not ours 5");
    s.answers = {mrYes, cleanupAnswer};
    s.WhenReportShows("part.003", [&] {
        if (byEscape)
            QTest::keyClick(s.w.txtCount, Qt::Key_Escape);
        else
            QTest::mouseClick(s.w.btnExit, Qt::LeftButton);
    });
    s.Go();

    QCOMPARE(s.Report(), (QStringList{"", "*** File slicing was canceled. ***"}));
    QCOMPARE(s.boxes,
             (QStringList{"Warning|One or more slice files already exist. Overwrite?",
                          "Canceled|File slicing was canceled.\nDelete any slice files?"}));
    const QStringList ours{"part.001", "part.002", "part.003", "part.bat"};
    QStringList expected{"part.004", "part.005", "source.bin"};
    if (cleanupAnswer == mrNo) expected << ours;
    expected.sort();
    QCOMPARE(FilesIn(s.dir.path()), expected);
    if (cleanupAnswer == mrNo)
        QCOMPARE(std::filesystem::file_size(s.dir / "part.003"), std::uintmax_t(1048576));
    QCOMPARE(ReadFile(s.dir / "part.004"), std::string("not ours 4"));
    QCOMPARE(ReadFile(s.dir / "part.005"), std::string("not ours 5"));
    QCOMPARE(ReadFile(source), PatternBytes(5 * kFifthOfSource));
    QVERIFY(!s.w.job.targets);
    ExpectIdle(s);
}

void MainWindowRunTest::declinedOverwriteTouchesNothing() {
    Session s;
    WriteFile(s.dir / "source.bin", PatternBytes(10000));
    WriteFile(s.dir / "part.002", "mine");
    s.Set("txtSelect", s.Path("source.bin"));
    s.Set("txtMaxSize", "3000");
    s.Set("txtSliceName", s.Path("part.dat"));
    s.answers = {mrNo, mrYes};
    s.Go();

    QCOMPARE(s.boxes, (QStringList{"Warning|One or more slice files already exist. Overwrite?",
                                   "Error|Slicing canceled by user."}));
    QCOMPARE(FilesIn(s.dir.path()), (QStringList{"part.002", "source.bin"}));
    QCOMPARE(ReadFile(s.dir / "part.002"), std::string("mine"));
    QCOMPARE(s.w.txtStats->toPlainText(), QString());
    QVERIFY(!s.w.job.targets);
    ExpectIdle(s);
}

void MainWindowRunTest::writerRefusalBeforeAnyFileAsksNoCleanup() {
    Session s;
    WriteFile(s.dir / "source.bin", PatternBytes(10000));
    std::filesystem::create_directory(s.dir / "part.001");
    s.Set("txtSelect", s.Path("source.bin"));
    s.Set("txtMaxSize", "5000");
    s.Set("txtSliceName", s.Path("part.dat"));
    s.answers = {mrYes, mrYes};
    s.Go();

    QCOMPARE(s.boxes, (QStringList{"Warning|One or more slice files already exist. Overwrite?",
                                   "Error|Unable to create slice file."}));
    QCOMPARE(FilesIn(s.dir.path()), (QStringList{"part.001", "source.bin"}));
    ExpectIdle(s);
}

void MainWindowRunTest::refusesBadInput_data() {
    QTest::addColumn<QString>("source"); // a name in the folder; "file" is a 10,000-byte file
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("sliceName"); // relative to the folder unless it starts with '!'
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
    QTest::newRow("no slice name")
        << "file"
        << "rdoMaxSize" << QStringList{"txtMaxSize=10"} << "!" << int(mrNo)
        << QStringList{"Error|A file name for slice(s) must be given."};
    QTest::newRow("missing folder answered No")
        << "file"
        << "rdoMaxSize" << QStringList{"txtMaxSize=10"} << "new/sub/part" << int(mrNo)
        << QStringList{ask, "Error|The target folder does not exist."};
    QTest::newRow("bare file name answered Yes")
        << "file"
        << "rdoMaxSize" << QStringList{"txtMaxSize=10"} << "!part" << int(mrYes)
        << QStringList{ask, "Error|Unable to create the target folder."};
    QTest::newRow("too many slices")
        << "file"
        << "rdoCount" << QStringList{"txtCount=10000"} << "part" << int(mrNo)
        << QStringList{"Error|Number of slices can't exceed 9,999."};
    QTest::newRow("slice larger than source")
        << "file"
        << "rdoMaxSize" << QStringList{"txtMaxSize=10001"} << "part" << int(mrNo)
        << QStringList{"Error|The slice size can't be greater than source file size."};
    QTest::newRow("first after last")
        << "file"
        << "rdoSingle" << QStringList{"txtStartOffset=500", "txtEndOffset=100"} << "part"
        << int(mrNo) << QStringList{"Error|The first byte can't be greater than the last byte."};
}

void MainWindowRunTest::refusesBadInput() {
    QFETCH(QString, source);
    QFETCH(QString, radio);
    QFETCH(QStringList, fields);
    QFETCH(QString, sliceName);
    QFETCH(int, answer);
    QFETCH(QStringList, expected);
    Session s;
    WriteFile(s.dir / "file", PatternBytes(10000));
    s.w.txtStats->setPlainText("report of an earlier run");
    s.Set("txtSelect", source.isEmpty() ? QString() : s.Path(source));
    s.Choose(radio.toUtf8());
    for (const QString& field : fields)
        s.Set(field.section('=', 0, 0).toUtf8(), field.section('=', 1));
    s.Set("txtSliceName", sliceName.startsWith('!') ? sliceName.mid(1) : s.Path(sliceName));
    s.answers = {answer};
    s.Go();

    QCOMPARE(s.boxes, expected);
    QCOMPARE(s.w.txtStats->toPlainText(), QString());
    QCOMPARE(FilesIn(s.dir.path()), QStringList{"file"});
    ExpectIdle(s);
}

void MainWindowRunTest::correctedLastByteShowsInItsField() {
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
    QCOMPARE(s.w.txtEndOffset->text(), QString("999"));
    QCOMPARE(ReadFile(s.dir / "whole.bin"), PatternBytes(1000));
}

void MainWindowRunTest::singleSliceBeyondFourGiB_data() {
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<int>("barMaximum");
    QTest::newRow("last 120 bytes of 5 GiB") << 5368709000LL << 5368709119LL << 44739242;
    QTest::newRow("last byte: bar range clamped") << 5368709119LL << 5368709119LL << INT_MAX;
}

void MainWindowRunTest::singleSliceBeyondFourGiB() {
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(int, barMaximum);
    Session s;
    const std::string source = s.dir / "big.bin";
    const std::int64_t size = 5LL << 30;
    const std::string tail = PatternBytes(200);
    {
        // Sparse but for its last 200 bytes, which the slice must come from.
        std::ofstream out(source, std::ios::binary);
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
    QCOMPARE(ReadFile(s.dir / "tail.bin"), tail.substr(first - (size - 200), last - first + 1));
    QCOMPARE(s.w.ProgBar->maximum(), barMaximum);
    QCOMPARE(s.w.ProgBar->value(), 1);
    QVERIFY(s.w.lblPercentComplete->text().startsWith("0%  -  lapsed time = "));
    QCOMPARE(s.Report().at(4), " First byte:" + Pad(5) + Grouped(first));
}

void MainWindowRunTest::busyRunRefusesCloseAndSecondGo() {
    Session s;
    StartFiveSliceJob(s, s.dir / "source.bin");
    bool checked = false;
    s.WhenReportShows("part.002", [&] {
        QVERIFY(s.w.busy);
        QCOMPARE(s.w.btnExit->text(), QString("Cancel"));
        QCOMPARE(s.w.btnExit->property("tag").toInt(), 1);
        QCOMPARE(s.w.btnExit->toolTip(), QString("Stop file slicing."));
        QCOMPARE(s.w.btnExit->statusTip(), QString("Stop file slicing."));
        QVERIFY(s.w.timer->isActive());
        QVERIFY(!s.w.btnSlice->isEnabled());
        QVERIFY(!s.w.close());
        QVERIFY(s.w.isVisible());
        const QString report = s.w.txtStats->toPlainText();
        s.w.OnBtnSliceClick();
        QCOMPARE(s.w.txtStats->toPlainText(), report);
        QVERIFY(s.boxes.isEmpty());
        checked = true;
    });
    s.Go();

    QVERIFY(checked);
    QVERIFY(s.boxes.isEmpty());
    QCOMPARE(s.Report().constLast(), QString("File splitting completed successfully."));
    QCOMPARE(FilesIn(s.dir.path()).size(), 7);
    QVERIFY(!s.w.cancelRequested);
    ExpectIdle(s);
    QCOMPARE(s.w.formCloseCalls, 0);
    QTest::mouseClick(s.w.btnExit, Qt::LeftButton);
    QVERIFY(!s.w.isVisible());
    QCOMPARE(s.w.formCloseCalls, 1);
}

void MainWindowRunTest::fileExitDuringRunEndsAfterTheRun() {
    Session s;
    StartFiveSliceJob(s, s.dir / "source.bin");
    int quitsInsideRun = -1;
    s.WhenReportShows("part.002", [&] {
        s.w.Exit1->trigger();
        quitsInsideRun = s.w.quitCalls;
    });
    s.Go();

    QCOMPARE(quitsInsideRun, 0);
    QCOMPARE(s.w.quitCalls, 1);
    QCOMPARE(s.Report().constLast(), QString("File splitting completed successfully."));
    QCOMPARE(FilesIn(s.dir.path()).size(), 7);
    s.w.close();
    QCOMPARE(s.w.formCloseCalls, 0);
}

void MainWindowRunTest::fileExitWhileIdleEndsWithoutSaving() {
    Session s;
    s.w.Exit1->trigger();
    QCOMPARE(s.w.quitCalls, 1);
    s.w.close();
    QCOMPARE(s.w.formCloseCalls, 0);
}

void MainWindowRunTest::escapeWhileIdleDoesNotCancelNextRun() {
    Session s;
    QTest::keyClick(s.w.txtSelect, Qt::Key_Escape);
    QVERIFY(s.w.cancelRequested);
    WriteFile(s.dir / "source.bin", PatternBytes(3000));
    s.Set("txtSelect", s.Path("source.bin"));
    s.Set("txtMaxSize", "1000");
    s.Set("txtSliceName", s.Path("p"));
    s.Go();
    QCOMPARE(s.Report().constLast(), QString("File splitting completed successfully."));
    QCOMPARE(FilesIn(s.dir.path()),
             (QStringList{"p.001", "p.002", "p.003", "p.bat", "source.bin"}));
}

void MainWindowRunTest::cleanupNeverDeletesTheSource() {
    Session s;
    const std::string source = s.dir / "source.bin";
    WriteFile(source, "source");
    WriteFile(s.dir / "ours.001", "slice");
    s.w.job.sourcePath = source;
    AppendTarget(s.w.job.targets, source, 0, 6)->created = true;
    AppendTarget(s.w.job.targets, s.dir / "ours.001", 0, 6)->created = true;
    s.answers = {mrYes};
    s.w.CancelCleanup();

    QCOMPARE(s.boxes.size(), 1);
    QVERIFY(Exists(source));
    QVERIFY(!Exists(s.dir / "ours.001"));
    QVERIFY(!s.w.job.targets);
}

QTEST_MAIN(MainWindowRunTest)
#include "MainWindowRunTest.moc"
