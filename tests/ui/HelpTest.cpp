/*
 * Checks the help window, which shows either the help or the license text and has a button to swap
 * them. Some tests drive TfrmHelp directly, through its showLicense selector and the button;
 * another opens it with ShowHelpWindow and reads it from a callback while that call is still
 * running. The rest search the help text for headings and passages. The widgets are found by
 * object name, so the names in the window and here must change together.
 */
#include "Help.h"

#include "ModalDriver.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace parvex {

class HelpTest : public QObject {
    Q_OBJECT

  private:
    static QString Memo(QWidget* w) {
        return w->findChild<QPlainTextEdit*>("mmoHelp")->toPlainText();
    }
    static QString Toggle(QWidget* w) { return w->findChild<QPushButton*>("btnLicense")->text(); }

  private slots:
    void selectorPicksTheText_data() {
        QTest::addColumn<int>("selector");
        QTest::addColumn<bool>("license");
        QTest::newRow("help") << 0 << false;
        QTest::newRow("license") << 1 << true;
        // Only 1 picks the license. Any other value shows the help and is set back to 0, so 7
        // reads as 0 afterwards.
        QTest::newRow("other value") << 7 << false;
    }
    void selectorPicksTheText() {
        QFETCH(int, selector);
        QFETCH(bool, license);
        TfrmHelp help;
        // Set before show(), so that the window comes up with the text the selector asks for.
        help.showLicense = static_cast<std::uint8_t>(selector);
        help.show();
        QCOMPARE(Memo(&help), QString(license ? kLicenseText : kHelpText));
        // The button names the text it would switch to, not the one on view.
        QCOMPARE(Toggle(&help), QString(license ? "Help" : "License"));
        QCOMPARE(help.showLicense, license ? 1 : 0);
        QCOMPARE(help.windowTitle(), QString("Parvex"));
        QVERIFY(help.findChild<QPlainTextEdit*>("mmoHelp")->isReadOnly());
    }

    void toggleSwapsTheTextsBackAndForth() {
        TfrmHelp help;
        help.show();
        QTest::mouseClick(help.btnLicense, Qt::LeftButton);
        QCOMPARE(Memo(&help), QString(kLicenseText));
        QCOMPARE(Toggle(&help), QString("Help"));
        QCOMPARE(help.showLicense, 1);
        QTest::mouseClick(help.btnLicense, Qt::LeftButton);
        QCOMPARE(Memo(&help), QString(kHelpText));
        QCOMPARE(Toggle(&help), QString("License"));
        QCOMPARE(help.showLicense, 0);
        QCOMPARE(help.windowTitle(), QString("Parvex"));
    }

    void helpTextCarriesTheHeadings() {
        const QString text = kHelpText;
        QVERIFY(text.startsWith("Parvex Help\n"));
        // The line feeds on both sides make the heading a line of its own; the same words inside a
        // sentence do not count.
        for (const char* heading :
             {"Usage:", "File selected for slicing:", "Select the slice mode:",
              "Name for Slice(s):", "Installation:"})
            QVERIFY2(text.contains(QString("\n") + heading + "\n"), heading);
        QVERIFY(text.contains("Parvex.exe"));
    }

    void helpTextTellsHowToJoinAndCheckElsewhere_data() {
        QTest::addColumn<QString>("passage");
        QTest::newRow("heading") << "\nLinux and macOS:\n";
        QTest::newRow("join") << "sh NAME.sh";
        QTest::newRow("check after a join") << "sha256sum -c NAME.sha256";
        QTest::newRow("check before a join") << "sha256sum -c --ignore-missing NAME.sha256";
        QTest::newRow("join in the window") << "\nJoining in Parvex:\nFile, Join slices";
        QTest::newRow("verify in the window") << "File, Verify slices";
        QTest::newRow("drop") << "A file dropped on the window";
        QTest::newRow("presets") << "common limits";
        QTest::newRow("keys") << "Keys: F1 Help, Ctrl+O";
    }

    void helpTextTellsHowToJoinAndCheckElsewhere() {
        QFETCH(QString, passage);
        // The passage is also the failure message, since the plain check would not say which text
        // is absent.
        QVERIFY2(QString(kHelpText).contains(passage), qPrintable(passage));
    }

    void openedModallyEnterClosesAndReleasesIt_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toggle");
        QTest::newRow("menu") << 0 << QString(kHelpText) << QString("License");
        QTest::newRow("first start") << 1 << QString(kLicenseText) << QString("Help");
    }
    void openedModallyEnterClosesAndReleasesIt() {
        QFETCH(int, page);
        QFETCH(QString, text);
        QFETCH(QString, toggle);
        QPointer<QWidget> seen;
        QString seenText, seenToggle;
        bool closedByEnter = false;
        // Must be in place before ShowHelpWindow, whose results are compared right after it
        // returns. If another kind of widget turns up, seen stays null and the empty texts fail
        // the comparisons.
        test::OnNextModal([&](QWidget* w) {
            seen = qobject_cast<TfrmHelp*>(w);
            if (!seen) return;
            seenText = Memo(w);
            seenToggle = Toggle(w);
            test::PressEnter(w);
            closedByEnter = !w->isVisible();
        });
        ShowHelpWindow(nullptr, page);
        QCOMPARE(seenText, text);
        QCOMPARE(seenToggle, toggle);
        QVERIFY(closedByEnter);
        // Null once the window has been destroyed, which may take another turn of the event loop.
        QTRY_VERIFY(seen.isNull());
    }
};

} // namespace parvex

QTEST_MAIN(parvex::HelpTest)
#include "HelpTest.moc"
