// A source from outside the window: files dropped on it, a file named on its command line,
// and the slice name suggested for a chosen source.
#include "MainWindowSession.h"

#include "SelectDialog.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <optional>

using namespace parvex;
using namespace parvex::test;

namespace {

// What the window answered to one simulated drag, read from the events after they were handled.
struct DragOutcome {
    // Accepted on entering, which says nothing yet about the drop: a folder enters and is then
    // refused.
    bool entered;
    bool dropped;
    // The action left in the drop event, which tells the drag's source what was done with its
    // file.
    Qt::DropAction action;
};

// One whole drag of the URLs over the widget's centre: enter, move and drop.
DragOutcome DragAndDrop(QWidget* target, const QList<QUrl>& urls,
                        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    // Lives on the stack, which is enough because sendEvent returns only after the event has been
    // handled.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    // The order matters: QApplication offers an enter event to the widget and then to its parents,
    // and sends the move and the drop to the one that accepted it. This is how a drop on a child
    // control can reach the window.
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), drop.isAccepted(), drop.dropAction()};
}

QWidget* DropTarget(Session& s, const QString& name) {
    if (name == "frmSlc") return &s.w;
    // A text area's drag events arrive at its viewport, the inner widget that shows the text, and
    // not at the frame around it.
    if (name == "txtStats") return s.Find<QPlainTextEdit>("txtStats")->viewport();
    return s.Find<QWidget>(name.toUtf8());
}

// How the source is chosen: the browse dialog, a drop, or the command line.
void ChooseSource(Session& s, const QString& how, const QString& path) {
    if (how == "browse") {
        // The path is captured by value because the runner stays in the dialog after this function
        // has returned.
        s.Find<SelectDialog>("dlgSelect")->runner = [path](const SelectDialog&) {
            return std::optional<QString>(path);
        };
        QTest::mouseClick(s.Find<QPushButton>("btnSelect"), Qt::LeftButton);
    } else if (how == "drop") {
        DragAndDrop(&s.w, {QUrl::fromLocalFile(path)});
    } else if (how == "typed") {
        // Enter leaves the field's editing as moving to the next field does.
        s.Set("txtSelect", path);
        QTest::keyClick(s.Find<QLineEdit>("txtSelect"), Qt::Key_Return);
    } else {
        // Any other text for how, in the tables "command line", comes here.
        s.w.OpenSource(path);
    }
}

} // namespace

// Checks that a source is treated alike however it arrives. ChooseSource and DragAndDrop play the
// user, and each test then reads the source box, size label, slice name, remembered folder and
// collected message boxes of its own Session. Refusals are judged from both sides: the expected
// box appears, and the fields stay as they were. Drops are sent as events straight to the widgets,
// so no real drag or file manager takes part.
class MainWindowDropTest : public QObject {
    Q_OBJECT
  private slots:
    void dropTakesOneFileOnly_data();
    void dropTakesOneFileOnly();
    void dropIsACopyNeverAMove();
    void nothingIsTakenDuringARun();
    void sourceFromOutsideIsTakenAsIfBrowsed_data();
    void sourceFromOutsideIsTakenAsIfBrowsed();
    void suggestionFillsOnlyAnEmptyName_data();
    void suggestionFillsOnlyAnEmptyName();
    void typedSourceSuggestsOnlyForAFile();
    void commandLineRefusesAFolder();
};

// The first four rows drop the same file on different controls, since each must pass it on to the
// window and not keep it as text. The others are refused with one box each, written as
// "kind|message".
void MainWindowDropTest::dropTakesOneFileOnly_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("urls"); // DIR stands for the session's folder
    QTest::addColumn<QString>("box");      // "" when the file is taken
    QTest::newRow("file on the window") << "frmSlc" << QStringList{"DIR/movie.mkv"} << "";
    QTest::newRow("file on the slice name box")
        << "txtSliceName" << QStringList{"DIR/movie.mkv"} << "";
    QTest::newRow("file on the report") << "txtStats" << QStringList{"DIR/movie.mkv"} << "";
    QTest::newRow("file on the mode box") << "gbxType" << QStringList{"DIR/movie.mkv"} << "";
    QTest::newRow("folder") << "frmSlc" << QStringList{"DIR/folder"}
                            << "Warning|Only a file can be sliced, not a folder:\nDIR/folder";
    QTest::newRow("two files") << "txtSelect" << QStringList{"DIR/movie.mkv", "DIR/other.bin"}
                               << "Warning|Drop one file at a time.";
    QTest::newRow("web address") << "frmSlc" << QStringList{"https://example.org/movie.mkv"}
                                 << "Warning|Only a file on this computer can be dropped.";
    QTest::newRow("file gone") << "frmSlc" << QStringList{"DIR/gone.bin"}
                               << "Warning|The file was not found:\nDIR/gone.bin";
}

void MainWindowDropTest::dropTakesOneFileOnly() {
    QFETCH(QString, target);
    QFETCH(QStringList, urls);
    QFETCH(QString, box);
    Session s;
    const QString dir = QString::fromStdString(s.dir.path());
    WriteFile(s.dir / "movie.mkv", std::string(2500, 'm'));
    WriteFile(s.dir / "other.bin", "o");
    std::filesystem::create_directory(s.dir / "folder");
    QList<QUrl> dropped;
    for (QString url : urls) {
        url.replace("DIR", dir);
        // After the replacement a local path starts with a slash and becomes a file URL; anything
        // else is parsed as an address, as in the web row.
        dropped << (url.startsWith('/') ? QUrl::fromLocalFile(url) : QUrl(url));
    }
    box.replace("DIR", dir);

    const DragOutcome outcome = DragAndDrop(DropTarget(s, target), dropped);

    // Even a drop that will be refused is let in, so that the user gets the reason in a box and
    // not just a forbidden cursor.
    QVERIFY(outcome.entered);
    QCOMPARE(outcome.dropped, box.isEmpty());
    if (box.isEmpty()) {
        QCOMPARE(s.Find<QLineEdit>("txtSelect")->text(), dir + "/movie.mkv");
        QCOMPARE(s.Find<QLabel>("lblFileSize")->text(), QString("File Size  =  2,500 bytes"));
        QCOMPARE(s.w.LastSourceDir(), dir + "/");
        // The suggestion is the source's path without its extension, in the source's own folder.
        QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), dir + "/movie");
        QCOMPARE(s.Find<SelectDialog>("dlgSelect")->fileName, dir + "/movie.mkv");
        // A refusal's box may come after the drop has returned, so events are processed for a
        // moment before it is held that none came.
        QTest::qWait(20);
        QCOMPARE(s.boxes, QStringList());
        return;
    }
    // Polls for the same reason, and compares the whole list, so a second box would fail too.
    QTRY_COMPARE(s.boxes, QStringList{box});
    QCOMPARE(s.Find<QLineEdit>("txtSelect")->text(), QString());
    // The untouched label has single spaces around the equals sign and the filled one has two, so
    // the two texts cannot share a pattern.
    QCOMPARE(s.Find<QLabel>("lblFileSize")->text(), QString("File Size = "));
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), QString());
    QCOMPARE(s.w.LastSourceDir(), QString());
}

// A file manager deletes the file of a drop accepted as a move.
void MainWindowDropTest::dropIsACopyNeverAMove() {
    Session s;
    WriteFile(s.dir / "a.bin", "a");
    const QUrl file = QUrl::fromLocalFile(s.Path("a.bin"));
    // With only a move on offer there is no action the window may take, so it must refuse on
    // entering already.
    const DragOutcome moveOnly = DragAndDrop(&s.w, {file}, Qt::MoveAction);
    QVERIFY(!moveOnly.entered && !moveOnly.dropped);
    QCOMPARE(s.Find<QLineEdit>("txtSelect")->text(), QString());
    const DragOutcome either = DragAndDrop(&s.w, {file}, Qt::CopyAction | Qt::MoveAction);
    QVERIFY(either.dropped);
    // When both are offered, the answer must be a copy; accepting alone is not enough, as the
    // drag's source acts on this value.
    QCOMPARE(either.action, Qt::CopyAction);
    QCOMPARE(s.Find<QLineEdit>("txtSelect")->text(), s.Path("a.bin"));
}

void MainWindowDropTest::nothingIsTakenDuringARun() {
    Session s;
    const std::string source = s.dir / "source.bin";
    StartFiveSliceJob(s, source);
    WriteFile(s.dir / "other.bin", "other");
    // Stays empty unless the callback runs, so the check after Go() proves that the drop was
    // really tried during the run.
    std::optional<DragOutcome> midRun;
    s.WhenReportShows("part.002", [&] {
        midRun = DragAndDrop(&s.w, {QUrl::fromLocalFile(s.Path("other.bin"))});
    });
    s.Go();

    QVERIFY(midRun);
    // Unlike a folder, which is let in and then explained, a file is turned away on entering here
    // and no box interrupts the job.
    QVERIFY(!midRun->entered && !midRun->dropped);
    QCOMPARE(s.Find<QLineEdit>("txtSelect")->text(), QString::fromStdString(source));
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), s.Path("part.dat"));
    QCOMPARE(s.Report().last(), QString("File splitting completed successfully."));
    QTest::qWait(20);
    QCOMPARE(s.boxes, QStringList());
    // Idle again, the window takes a drop.
    QVERIFY(DragAndDrop(&s.w, {QUrl::fromLocalFile(s.Path("other.bin"))}).dropped);
    // Shows that the refusal ends with the run and does not leave the window closed to drops.
    QCOMPARE(s.Find<QLineEdit>("txtSelect")->text(), s.Path("other.bin"));
}

void MainWindowDropTest::sourceFromOutsideIsTakenAsIfBrowsed_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("browse") << "browse";
    QTest::newRow("drop") << "drop";
    QTest::newRow("command line") << "command line";
}

// The three ways leave the same state: the box, the size label, the remembered folder, the
// dialog's name, and the suggested slice name.
void MainWindowDropTest::sourceFromOutsideIsTakenAsIfBrowsed() {
    QFETCH(QString, how);
    Session s;
    // The dots are deliberate: one in the folder's name and two in the file's. Only the last
    // suffix may go, so "in.d/film.2024.mkv" suggests "in.d/film.2024"; a cut at the first dot
    // would give a wrong name or a wrong folder.
    std::filesystem::create_directory(s.dir / "in.d");
    const QString path = s.Path("in.d/film.2024.mkv");
    WriteFile(path.toStdString(), std::string(1234567, 'f'));
    ChooseSource(s, how, path);
    QCOMPARE(s.Find<QLineEdit>("txtSelect")->text(), path);
    // The cursor stands after the last character, the position that follows the path's end.
    QCOMPARE(s.Find<QLineEdit>("txtSelect")->cursorPosition(), path.size());
    QCOMPARE(s.Find<QLabel>("lblFileSize")->text(), QString("File Size  =  1,234,567 bytes"));
    QCOMPARE(s.w.LastSourceDir(), s.Path("in.d/"));
    // A suggested slice name is not a chosen target, so the target folder is still not remembered.
    QCOMPARE(s.w.LastTargetDir(), QString());
    QCOMPARE(s.Find<SelectDialog>("dlgSelect")->fileName, path);
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), s.Path("in.d/film.2024"));
    QCOMPARE(s.boxes, QStringList());
}

void MainWindowDropTest::suggestionFillsOnlyAnEmptyName_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("before"); // the slice name box before the second source
    QTest::addColumn<QString>("after");  // DIR stands for the session's folder
    // Four ways times four starting names gives sixteen rows. An empty name and an untouched
    // suggestion are replaced; a typed name is kept, and so is "first2", which merely begins with
    // the old suggestion, so the match must be on the whole name.
    for (const char* how : {"browse", "drop", "command line", "typed"}) {
        QTest::addRow("%s, empty", how) << how << ""
                                        << "DIR/second";
        QTest::addRow("%s, first suggestion", how) << how << "DIR/first"
                                                   << "DIR/second";
        QTest::addRow("%s, typed", how) << how << "/mine/part"
                                        << "/mine/part";
        QTest::addRow("%s, suggestion edited", how) << how << "DIR/first2"
                                                    << "DIR/first2";
    }
}

// A name the user gave stays; the name suggested for the first source gives way to the one
// for the second, so that its slices are not named after the first source.
void MainWindowDropTest::suggestionFillsOnlyAnEmptyName() {
    QFETCH(QString, how);
    QFETCH(QString, before);
    QFETCH(QString, after);
    Session s;
    const QString dir = QString::fromStdString(s.dir.path());
    WriteFile(s.dir / "first.iso", "1");
    WriteFile(s.dir / "second.iso", "2");
    ChooseSource(s, how, s.Path("first.iso"));
    // The later steps rest on this: without a first suggestion, the "first suggestion" row would
    // not test a replacement.
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), dir + "/first");
    // Puts the name in place between the two sources, as a user would. In the "first suggestion"
    // row this writes the same text back, and it must still count as the suggestion.
    s.Set("txtSliceName", before.replace("DIR", dir));
    ChooseSource(s, how, s.Path("second.iso"));
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), after.replace("DIR", dir));
}

// Typing a name gives no suggestion until the field is left, nor one for what the source
// browse would not take.
void MainWindowDropTest::typedSourceSuggestsOnlyForAFile() {
    Session s;
    // The file does not exist yet, so neither typing its name nor leaving the field may suggest
    // anything.
    s.Set("txtSelect", s.Path("movie.mkv"));
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), QString());
    QTest::keyClick(s.Find<QLineEdit>("txtSelect"), Qt::Key_Return);
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), QString());
    // A folder exists but cannot be sliced, so it gets no suggestion either.
    s.Set("txtSelect", QString::fromStdString(s.dir.path()));
    QTest::keyClick(s.Find<QLineEdit>("txtSelect"), Qt::Key_Return);
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), QString());
    // Neither wrong entry raises a box, unlike the same mistake made by a drop.
    QVERIFY(s.boxes.isEmpty());
    // With the file now there, the very path that gave nothing before gives a suggestion, so it is
    // the file's existence that decides.
    WriteFile(s.dir / "movie.mkv", "m");
    s.Set("txtSelect", s.Path("movie.mkv"));
    QTest::keyClick(s.Find<QLineEdit>("txtSelect"), Qt::Key_Return);
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), s.Path("movie"));
}

void MainWindowDropTest::commandLineRefusesAFolder() {
    Session s;
    s.w.OpenSource(QString::fromStdString(s.dir.path()));
    // Compared without polling: the refusal must be shown by the time OpenSource returns.
    QCOMPARE(s.boxes, QStringList{"Warning|Only a file can be sliced, not a folder:\n" +
                                  QString::fromStdString(s.dir.path())});
    // A refused folder leaves nothing behind, neither in the fields nor as the folder where the
    // next browse would start.
    QCOMPARE(s.Find<QLineEdit>("txtSelect")->text(), QString());
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->text(), QString());
    QCOMPARE(s.w.LastSourceDir(), QString());
}

QTEST_MAIN(MainWindowDropTest)
#include "MainWindowDropTest.moc"
