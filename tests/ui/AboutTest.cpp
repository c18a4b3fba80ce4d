/*
 * Checks the about box in three ways: its fixed texts and the look of its link, a click on the web
 * address, and a modal run that Enter ends. The tests that build the box themselves pass it a
 * FakeHost, whose list of boxes tells whether an error was reported. The click test points PATH,
 * which belongs to the whole process, at a temporary folder; init and cleanup therefore give each
 * test a new folder and put the saved PATH back afterwards.
 */
#include "About.h"

#include "FakeHost.h"
#include "ModalDriver.h"
#include "TempDir.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>

namespace parvex {

using test::FakeHost;
using test::TempDir;

class AboutTest : public QObject {
    Q_OBJECT

  private:
    QByteArray savedPath;
    std::unique_ptr<TempDir> dir;

  private slots:
    void init() {
        savedPath = qgetenv("PATH");
        dir = std::make_unique<TempDir>();
    }
    void cleanup() {
        qputenv("PATH", savedPath);
        dir.reset();
    }

    void showsTheProgramAndTheMaker() {
        FakeHost host;
        TAboutBox box(host);
        QCOMPARE(box.windowTitle(), QString("About"));
        QCOMPARE(box.findChild<QLabel*>("lblProductName")->text(), QString("Parvex"));
        QCOMPARE(box.findChild<QLabel*>("lblVersion")->text(), QString("Version 1.0.0.1"));
        QCOMPARE(box.findChild<QLabel*>("lblCopyright")->text(), QString(kCopyrightLine));
        QLabel* link = box.findChild<QLabel*>("lblWebLink");
        QCOMPARE(link->text(), QString(kMakerWebAddress));
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(box.findChild<QLabel*>("ProgramIcon")->pixmap().size(), QSize(130, 101));
        QVERIFY(box.findChild<QPushButton*>("OKButton")->isDefault());
    }

    // The fake opener writes its argument count and first argument where the test looks.
    void clickOnTheAddressOpensIt_data() {
        QTest::addColumn<bool>("openerOnPath");
        QTest::newRow("opener found") << true;
        QTest::newRow("no opener") << false;
    }
    void clickOnTheAddressOpensIt() {
        QFETCH(bool, openerOnPath);
        const std::string out = *dir / "opened";
        if (openerOnPath) {
            const std::string opener = *dir / "xdg-open";
            // The script writes "1:" and the address when it gets the address as a single
            // argument. It names its shell by absolute path, so it starts although PATH holds
            // nothing but the test folder.
            test::WriteFile(opener, "#!/bin/sh\nprintf '%s:%s' \"$#\" \"$1\" > '" + out + "'\n");
            std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        }
        // PATH is replaced, not extended: an xdg-open installed on the machine would otherwise be
        // found in the row without an opener.
        qputenv("PATH", QByteArray::fromStdString(dir->path()));
        FakeHost host;
        TAboutBox box(host);
        box.show();
        QTest::mouseClick(box.lblWebLink, Qt::LeftButton);
        QVERIFY(box.isVisible());
        if (openerOnPath) {
            QVERIFY(host.boxes.empty());
            // The opener is a process of its own and may write late, so the file is polled; until
            // it exists an empty string is compared.
            QTRY_COMPARE(QString::fromStdString(test::Exists(out) ? test::ReadFile(out) : ""),
                         QString("1:") + kMakerWebAddress);
        } else {
            QCOMPARE(host.boxes.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(host.boxes[0].caption), QString("System Error"));
            QVERIFY(host.boxes[0].icon == MsgIcon::Error);
            QVERIFY(host.boxes[0].buttons == MsgButtons::Ok);
            QVERIFY(!host.boxes[0].text.empty());
        }
    }

    void openedModallyEnterClosesAndReleasesIt() {
        FakeHost host;
        QPointer<QWidget> seen;
        QString version;
        bool closedByEnter = false;
        // Registered before ShowAboutBox, because the results are compared as soon as that call
        // returns.
        test::OnNextModal([&](QWidget* w) {
            seen = qobject_cast<TAboutBox*>(w);
            if (!seen) return;
            version = w->findChild<QLabel*>("lblVersion")->text();
            test::PressEnter(w);
            closedByEnter = !w->isVisible();
        });
        ShowAboutBox(nullptr, host);
        QCOMPARE(version, QString("Version 1.0.0.1"));
        QVERIFY(closedByEnter);
        // The QPointer turns null when the box is destroyed; retrying leaves the event loop time
        // for a deferred deletion.
        QTRY_VERIFY(seen.isNull());
    }
};

} // namespace parvex

QTEST_MAIN(parvex::AboutTest)
#include "AboutTest.moc"
