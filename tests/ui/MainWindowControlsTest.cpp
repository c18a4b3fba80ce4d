// The main window's controls: names, texts and hints, layout, the mode buttons and the number
// fields.
#include "MainWindowSession.h"

#include "SelectDialog.h"

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

using namespace parvex;
using namespace parvex::test;

namespace {

// Number fields of all three slice modes together. The mode test walks this list both to fill the
// fields that are enabled and to check every field after a switch, so a field missing here would
// go untested there.
const QStringList kNumberFields{"txtMaxSize", "txtCount", "txtStartOffset", "txtEndOffset"};

// Types each character as a key; '\b' is Backspace, '\x01' Home, and '\x7f' the Delete key
// with the DEL character it types here.
void TypeKeys(QWidget* target, const QString& keys) {
    for (QChar c : keys) {
        // The special keys must be tested before the range check below. All three codes are under
        // 128, so that branch would otherwise catch them. Characters from 128 up have no matching
        // key code in keyClick, so they are sent as an unknown key that carries the character as
        // its text.
        if (c == '\b')
            QTest::keyClick(target, Qt::Key_Backspace);
        else if (c == '\x01')
            QTest::keyClick(target, Qt::Key_Home);
        else if (c == '\x7f')
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_Delete, QString(c), Qt::NoModifier);
        else if (c.unicode() < 128)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name, which then runs once per row. Every test builds its own Session,
// so fields, mode and focus set in one test do not reach the next. Only the clipboard is shared,
// since it belongs to the application.
class MainWindowControlsTest : public QObject {
    Q_OBJECT
  private slots:
    void controlsCarryTheirTextsAndHints_data();
    void controlsCarryTheirTextsAndHints();
    void windowStartsIdle();
    void tabOrderFollowsTheDesign();
    void controlsFitTheirPlaces();
    void resizeKeepsPathEndsAndCentresLabel();
    void modeButtonsEnableTheirFields_data();
    void modeButtonsEnableTheirFields();
    void modeChangeEmptiesLeftFields();
    void clickingChosenModeChangesNothing();
    void numberFieldsTakeDigitsOnly_data();
    void numberFieldsTakeDigitsOnly();
    void pasteIsNotFiltered();
};

void MainWindowControlsTest::controlsCarryTheirTextsAndHints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("tooltip");
    // The first argument serves twice, as the row's label in the test output and as the object
    // name to look up. With tooltip left at true, the control must show the same hint as status
    // tip and as tooltip.
    auto row = [](const char* name, const char* text, const char* hint, bool tooltip = true) {
        QTest::newRow(name) << name << text << hint << tooltip;
    };
    row("gbxSourceFile", "File selected for slicing", "");
    row("txtSelect", "", "Enter the file to slice (or use the browse button to the right).");
    row("btnSelect", "", "Browse for the file to slice.");
    row("lblFileSize", "File Size = ", "");
    row("gbxType", "Slice mode", "");
    row("rdoMaxSize", "Slice size", "The number of slices is determined by slice size.");
    // The one row with false: the hint must appear in the status bar, while the tooltip must stay
    // empty.
    row("txtMaxSize", "",
        "Enter the size in bytes for each slice (last slice will probably be smaller).", false);
    row("rdoCount", "Number of slices",
        "The size of each slice is determined by the number of slices.");
    row("txtCount", "", "Enter the number of slices.");
    row("rdoSingle",
        "Single slice.   First byte:", "Cut out a single slice from the selected file.");
    row("txtStartOffset", "", "Starting with and including this byte.");
    row("lblTo", "Last byte:", "");
    row("txtEndOffset", "", "Up to and including this byte.");
    row("gbxSliceName", "File name for slice(s)", "");
    row("txtSliceName", "",
        "Enter the file name for slices (or use the browse button to the right).");
    // The blank at the end of the hint is part of the expected text, because the comparison is
    // exact.
    row("btnTarget", "", "Browse for (or create) a file name for the slices. ");
    row("btnSlice", "GO", "Start slicing the file.");
    row("lblPercentComplete", "0%  -  lapsed time = 00:00", "");
    row("btnExit", "Exit", "Exit Parvex.");
    row("gbxReport", "Slice report:", "");
    row("File1", "&File", "");
    row("Select1", "&Select", "");
    row("mnuJoin", "&Join slices\u2026", "");
    row("mnuVerify", "&Verify slices\u2026", "");
    row("Exit1", "&Exit", "");
    row("mnuHelpx", "&Help", "");
    row("mnuHelp", "H&elp", "");
    row("mnuAbout", "&About", "");
}

void MainWindowControlsTest::controlsCarryTheirTextsAndHints() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QFETCH(bool, tooltip);
    Session s;
    // The lookup is by QObject because the table mixes widgets with menu entries, which need not
    // be widgets. QVERIFY2 leaves the test when nothing is found, so the code below never uses a
    // null pointer.
    QObject* control = s.w.findChild<QObject*>(name);
    QVERIFY2(control, qPrintable(name));
    QString shown;
    // Group boxes and menus keep their caption as a title. Everything else is read through the
    // property system: "text" where the class has it, otherwise "title". One path thus serves
    // labels, buttons, line edits and actions.
    if (auto* box = qobject_cast<QGroupBox*>(control))
        shown = box->title();
    else if (auto* menu = qobject_cast<QMenu*>(control))
        shown = menu->title();
    else
        shown =
            control->property(control->property("text").isValid() ? "text" : "title").toString();
    QCOMPARE(shown, text);
    // Only widgets are checked for hints. For a control that is not a widget, the hint column is
    // not compared.
    if (auto* widget = qobject_cast<QWidget*>(control)) {
        QCOMPARE(widget->statusTip(), hint);
        QCOMPARE(widget->toolTip(), tooltip ? hint : QString());
    }
}

void MainWindowControlsTest::windowStartsIdle() {
    Session s;
    QCOMPARE(s.w.windowTitle(), QString("Parvex"));
    QCOMPARE(s.w.objectName(), QString("frmSlc"));
    for (const char* name : {"pnlBtns", "ProgBar", "txtStats", "StatusBar", "timer", "dlgSelect"})
        QVERIFY2(s.w.findChild<QObject*>(name), name);
    // statusBar() creates a new bar when the window has none, so comparing pointers shows that the
    // named bar is really the one installed in the window.
    QVERIFY(s.w.statusBar() == s.Find<QStatusBar>("StatusBar"));
    QVERIFY(!s.Find<QTimer>("timer")->isActive());
    QCOMPARE(s.Find<QTimer>("timer")->interval(), 1000);
    QCOMPARE(s.Find<QProgressBar>("ProgBar")->value(), 0);
    QVERIFY(s.Find<QPlainTextEdit>("txtStats")->isReadOnly());
    QCOMPARE(s.Find<QPlainTextEdit>("txtStats")->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Equal widths for a narrow and a wide letter show that the report font is fixed pitch, which
    // keeps columns in the report aligned.
    const QFontMetrics report(s.Find<QPlainTextEdit>("txtStats")->font());
    QCOMPARE(report.horizontalAdvance('i'), report.horizontalAdvance('W'));
    QCOMPARE(s.Find<QPlainTextEdit>("txtStats")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(s.Find<QPlainTextEdit>("txtStats")->horizontalScrollBarPolicy(),
             Qt::ScrollBarAlwaysOn);
    QCOMPARE(s.Find<QLineEdit>("txtCount")->maxLength(), 5);
    QVERIFY(!(s.w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // First activation: "Slice size" chosen, its field focused, the other fields off.
    QVERIFY(s.w.isActiveWindow());
    QVERIFY(s.Find<QRadioButton>("rdoMaxSize")->isChecked());
    // The cast gives both sides the same pointer type, which QCOMPARE needs.
    QCOMPARE(s.w.focusWidget(), static_cast<QWidget*>(s.Find<QLineEdit>("txtMaxSize")));
    QVERIFY(!s.Find<QLineEdit>("txtCount")->isEnabled() &&
            !s.Find<QLineEdit>("txtStartOffset")->isEnabled());
    QCOMPARE(s.Find<SelectDialog>("dlgSelect")->filter, QString("All Files (*)"));
}

void MainWindowControlsTest::tabOrderFollowsTheDesign() {
    Session s;
    const QStringList design{"txtSelect",    "btnSelect",    "rdoMaxSize", "txtMaxSize",
                             "rdoCount",     "txtCount",     "rdoSingle",  "txtStartOffset",
                             "txtEndOffset", "txtSliceName", "btnTarget",  "btnSlice",
                             "btnExit"};
    QStringList chain;
    QWidget* w = s.Find<QLineEdit>("txtSelect");
    // The focus chain is a ring, so the walk ends on returning to its start. The test sits at the
    // end of the loop because the walk also begins on that widget.
    do {
        // The ring also holds widgets that are not in the design list, such as containers, so
        // these are skipped. A wrong order or a missing control still makes the lists differ.
        if (design.contains(w->objectName())) chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != s.Find<QLineEdit>("txtSelect"));
    QCOMPARE(chain, design);
}

void MainWindowControlsTest::controlsFitTheirPlaces() {
    Session s;
    QList<QWidget*> stack{
        s.w.findChild<QWidget*>("gbxSourceFile"), s.w.findChild<QWidget*>("gbxType"),
        s.w.findChild<QWidget*>("gbxSliceName"),  s.Find<QWidget>("pnlBtns"),
        s.Find<QProgressBar>("ProgBar"),          s.w.findChild<QWidget*>("gbxReport")};
    for (int i = 1; i < stack.size(); ++i) {
        // QRect::bottom() is the last row inside the rectangle, so the next box starts one below
        // it. A box at y 10 with height 20 has bottom 29, and its neighbour must start at 30, with
        // neither gap nor overlap.
        QCOMPARE(stack[i]->y(), stack[i - 1]->geometry().bottom() + 1);
        QCOMPARE(stack[i]->width(), stack[0]->width());
    }
    QVERIFY(s.Find<QPlainTextEdit>("txtStats")->height() > 50);
    // Nothing overlaps its neighbour in the mode box, nothing runs past its box, and no
    // text is cut.
    QVERIFY(s.Find<QRadioButton>("rdoSingle")->geometry().right() <
            s.Find<QLineEdit>("txtStartOffset")->x());
    QVERIFY(s.Find<QRadioButton>("rdoCount")->geometry().right() <
            s.Find<QLineEdit>("txtCount")->x());
    QVERIFY(s.Find<QLabel>("lblTo")->geometry().right() < s.Find<QLineEdit>("txtEndOffset")->x());
    QVERIFY(s.Find<QLineEdit>("txtStartOffset")->geometry().right() < s.Find<QLabel>("lblTo")->x());
    for (QWidget* control : std::initializer_list<QWidget*>{
             s.Find<QLineEdit>("txtSelect"), s.Find<QPushButton>("btnSelect"),
             s.Find<QLineEdit>("txtEndOffset"), s.Find<QLineEdit>("txtSliceName"),
             s.Find<QPushButton>("btnTarget"), s.Find<QPushButton>("btnExit"),
             s.Find<QRadioButton>("rdoSingle"), s.Find<QLabel>("lblPercentComplete")}) {
        QWidget* parent = control->parentWidget();
        // right() is inclusive too: in a parent 100 wide the last usable column is 99, hence the
        // strict comparison.
        QVERIFY2(control->geometry().right() < parent->width(), qPrintable(control->objectName()));
        QVERIFY2(control->geometry().bottom() < parent->height(),
                 qPrintable(control->objectName()));
        // A control lower than its minimum size hint would cut its text.
        QVERIFY2(control->height() >= control->minimumSizeHint().height(),
                 qPrintable(control->objectName()));
    }
    QVERIFY(s.Find<QLineEdit>("txtSelect")->geometry().right() <
            s.Find<QPushButton>("btnSelect")->x());
}

void MainWindowControlsTest::resizeKeepsPathEndsAndCentresLabel() {
    Session s;
    // The path has 1 + 30 * 7 + 8 = 219 characters, meant to be far longer than the fields can
    // show.
    const QString longPath = "/" + QString("folder/").repeated(30) + "file.bin";
    s.Set("txtSelect", longPath);
    s.Set("txtSliceName", longPath);
    // Both cursors start at the front, so finding them at the end later proves that the resize
    // moved them.
    s.Find<QLineEdit>("txtSelect")->setCursorPosition(0);
    s.Find<QLineEdit>("txtSliceName")->setCursorPosition(0);
    // The gap is measured before any resize and with the same formula as below, so the inclusive
    // right edge adds the same one pixel each time and cancels out.
    const int rightGap =
        s.Find<QWidget>("pnlBtns")->width() - s.Find<QPushButton>("btnExit")->geometry().right();
    s.w.resize(s.w.minimumSize());
    // Resizing may take effect only after events are handled, so QTRY_COMPARE keeps processing
    // them until the size matches or its time runs out.
    QTRY_COMPARE(s.w.size(), s.w.minimumSize());
    QCOMPARE(s.Find<QLineEdit>("txtSelect")->cursorPosition(), longPath.size());
    QCOMPARE(s.Find<QLineEdit>("txtSliceName")->cursorPosition(), longPath.size());
    // The halving is integer division: a panel 401 wide and a label 100 wide give x = 150.
    QCOMPARE(s.Find<QLabel>("lblPercentComplete")->x(),
             (s.Find<QWidget>("pnlBtns")->width() - s.Find<QLabel>("lblPercentComplete")->width()) /
                 2);
    QCOMPARE(s.Find<QWidget>("pnlBtns")->width() -
                 s.Find<QPushButton>("btnExit")->geometry().right(),
             rightGap);
    s.w.resize(s.w.width() + 100, s.w.height() + 50);
    QTRY_COMPARE(s.Find<QWidget>("pnlBtns")->width() -
                     s.Find<QPushButton>("btnExit")->geometry().right(),
                 rightGap);
}

// Each row starts in a mode other than its target, so choosing the target is a real change. Across
// the rows, each mode is left once and entered once.
void MainWindowControlsTest::modeButtonsEnableTheirFields_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("slice size") << "rdoSingle"
                                << "rdoMaxSize" << QStringList{"txtMaxSize"};
    QTest::newRow("number of slices") << "rdoMaxSize"
                                      << "rdoCount" << QStringList{"txtCount"};
    QTest::newRow("single slice") << "rdoCount"
                                  << "rdoSingle" << QStringList{"txtStartOffset", "txtEndOffset"};
}

void MainWindowControlsTest::modeButtonsEnableTheirFields() {
    QFETCH(QString, before);
    QFETCH(QString, radio);
    QFETCH(QStringList, enabled);
    Session s;
    s.Choose(before.toUtf8());
    // Only the fields of the starting mode are filled. After the switch all four must be empty, so
    // this text has to be cleared by the mode change.
    for (const QString& name : kNumberFields)
        if (s.Find<QLineEdit>(name.toUtf8())->isEnabled()) s.Set(name.toUtf8(), "12");
    s.Choose(radio.toUtf8());
    for (const QString& name : kNumberFields) {
        auto* field = s.Find<QLineEdit>(name.toUtf8());
        QCOMPARE(field->isEnabled(), enabled.contains(name));
        QCOMPARE(field->text(), QString());
    }
    // Focus must land on the first field of the new mode. For a single slice that is
    // txtStartOffset, so the order within the row's list matters.
    QCOMPARE(s.w.focusWidget()->objectName(), enabled.first());
}

// Leaves a mode and comes back to it: the typed 12 must not reappear on return.
void MainWindowControlsTest::modeChangeEmptiesLeftFields() {
    Session s;
    s.Choose("rdoCount");
    TypeKeys(s.Find<QLineEdit>("txtCount"), "12");
    s.Choose("rdoMaxSize");
    s.Choose("rdoCount");
    QCOMPARE(s.Find<QLineEdit>("txtCount")->text(), QString());
}

void MainWindowControlsTest::clickingChosenModeChangesNothing() {
    Session s;
    s.Choose("rdoSingle");
    s.Set("txtStartOffset", "7");
    s.Set("txtEndOffset", "8");
    // Focus is put on the second field on purpose. A real mode change would empty both fields and
    // move focus to txtStartOffset, so handling the repeated click as a change would show up in
    // the checks below.
    s.Find<QLineEdit>("txtEndOffset")->setFocus();
    s.Choose("rdoSingle");
    QCOMPARE(s.Find<QLineEdit>("txtStartOffset")->text(), QString("7"));
    QCOMPARE(s.Find<QLineEdit>("txtEndOffset")->text(), QString("8"));
    QCOMPARE(s.w.focusWidget(), static_cast<QWidget*>(s.Find<QLineEdit>("txtEndOffset")));
}

void MainWindowControlsTest::numberFieldsTakeDigitsOnly_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("letters, minus, blank") << "txtMaxSize"
                                           << "1a-2 3"
                                           << "123";
    QTest::newRow("accented letter") << "txtMaxSize" << QString::fromUtf8("4\u00e95") << "45";
    QTest::newRow("backspace") << "txtMaxSize"
                               << "123\b"
                               << "12";
    QTest::newRow("five digits at most") << "txtCount"
                                         << "1234567"
                                         << "12345";
    QTest::newRow("first byte") << "txtStartOffset"
                                << "9+8.7"
                                << "987";
    // Eleven digits, a number beyond the 32-bit range, must all stay in the field, unlike txtCount
    // with its limit of five.
    QTest::newRow("last byte, no limit") << "txtEndOffset"
                                         << "12345678901"
                                         << "12345678901";
}

void MainWindowControlsTest::numberFieldsTakeDigitsOnly() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    Session s;
    // A disabled field takes no typing, so modes are tried until the row's field is enabled.
    // txtCount stops at the first, the offset fields at the second and txtMaxSize at the third.
    for (const char* radio : {"rdoCount", "rdoSingle", "rdoMaxSize"}) {
        s.Choose(radio);
        if (s.Find<QLineEdit>(field.toUtf8())->isEnabled()) break;
    }
    auto* edit = s.Find<QLineEdit>(field.toUtf8());
    TypeKeys(edit, keys);
    QCOMPARE(edit->text(), text);
}

// Typing "-1x" would leave just 1, but pasting must keep all three characters, so the digit rule
// applies to typed keys and not to the field's content. No mode is chosen first because txtMaxSize
// is enabled and focused at the start.
void MainWindowControlsTest::pasteIsNotFiltered() {
    Session s;
    QApplication::clipboard()->setText("-1x");
    QTest::keyClick(s.Find<QLineEdit>("txtMaxSize"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(s.Find<QLineEdit>("txtMaxSize")->text(), QString("-1x"));
}

// Supplies main() with the application object the widgets and clipboard need. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(MainWindowControlsTest)
#include "MainWindowControlsTest.moc"
