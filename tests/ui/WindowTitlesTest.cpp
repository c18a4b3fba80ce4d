// Every window shows exactly its caption: what the window manager draws is the title of the
// platform window, to which the platform appends the application's display name when one is
// set. The program's own set-up runs first, as in the program.
#include "About.h"
#include "Application.h"
#include "FakeHost.h"
#include "Help.h"
#include "JoinWindow.h"
#include "MainWindowSession.h"
#include "ModalDriver.h"
#include "QtHost.h"

#include <QGuiApplication>
#include <QWindow>

using namespace parvex;
using namespace parvex::test;

namespace {

// Whether the application's display name is fixed rather than following its name; only a
// fixed one is appended to window titles.
bool DisplayNameFixed() {
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name + "-probe");
    const bool fixed = QGuiApplication::applicationDisplayName() != name + "-probe";
    QCoreApplication::setApplicationName(name);
    return fixed;
}

// The title the platform hands the window manager for a window, by the platform's rule:
// the window's own title, then " — " and the display name when one is fixed and the title
// does not end with it already.
QString DrawnTitle(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (!handle) return "(no platform window)";
    const QString title = handle->title();
    const QString displayName = QGuiApplication::applicationDisplayName();
    if (!DisplayNameFixed() || title.endsWith(displayName)) return title;
    return title.isEmpty() ? displayName : title + QString::fromUtf8(" \u2014 ") + displayName;
}

} // namespace

class WindowTitlesTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { SetUpApplication(); }

    void dialogsShowExactlyTheirCaption_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("caption");
        for (const char* caption : {"Warning", "Error", "Canceled", "System Error"})
            QTest::newRow(caption) << "box" << caption;
        QTest::newRow("About") << "about"
                               << "About";
        QTest::newRow("Help") << "help"
                              << "Parvex";
        QTest::newRow("source browse") << "source"
                                       << "Select file to slice";
        QTest::newRow("slice name browse") << "target"
                                           << "Enter file name for slice(s)";
    }
    void dialogsShowExactlyTheirCaption() {
        QFETCH(QString, opener);
        QFETCH(QString, caption);
        SessionWindow w;
        FakeHost fake;
        QtHost host(&w);
        QString own, drawn;
        OnNextModal([&](QWidget* modal) {
            own = modal->windowTitle();
            drawn = DrawnTitle(modal);
        });
        if (opener == "box") host.MessageBox("text", caption.toStdString(), MsgButtons::Ok);
        if (opener == "about") ShowAboutBox(&w, fake);
        if (opener == "help") ShowHelpWindow(&w, 0);
        if (opener == "source") w.OnBtnSelectClick();
        if (opener == "target") w.OnBtnTargetClick();
        QCOMPARE(own, caption);
        QCOMPARE(drawn, caption);
    }

    // The set-up ties the windows to the desktop entry, which must not reach the titles the
    // way a display name does.
    void setUpNamesTheDesktopEntryAndTheIcon() {
        QCOMPARE(QGuiApplication::desktopFileName(), QString("example.morrowfen.Parvex"));
        QVERIFY(!QGuiApplication::windowIcon().isNull());
        QVERIFY(!DisplayNameFixed());
    }

    void mainWindowShowsTheProgramsName() {
        Session s;
        QCOMPARE(DrawnTitle(&s.w), QString("Parvex"));
    }

    void joinWindowShowsItsMode() {
        Session s;
        QCOMPARE(DrawnTitle(s.w.OpenJoinWindow(false)), QString("Join slices"));
        QCOMPARE(DrawnTitle(s.w.OpenJoinWindow(true)), QString("Verify slices"));
    }
};

QTEST_MAIN(WindowTitlesTest)
#include "WindowTitlesTest.moc"
