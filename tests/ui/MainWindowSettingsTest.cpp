#include "Help.h"
#include "ModalDriver.h"
#include "SelectDialog.h"
#include "Settings.h"
#include "SettingsStore.h"
#include "TempDir.h"
#include "WindowCommon.h"
#include "frmParvex.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <optional>

using namespace parvex;

// The main window's stored settings: first start, restore, and the paths that never save.
class MainWindowSettingsTest : public QObject {
    Q_OBJECT

    struct Window : TfrmSlc {
        QStringList boxes;
        int quits = 0;
        explicit Window(const std::string& root) {
            settingsRoot = root;
            quitApplication = [this] { ++quits; };
            host().answerBox = [this](const HostBox& box) {
                boxes << QString::fromStdString(box.caption + "|" + box.text);
                return int(mrOk);
            };
        }
    };

    static constexpr int kNoModalWaitMs = 250;

    static std::string KeyFolder(const test::TempDir& root) { return root / kSettingsKey; }

    // Shows the window and returns the licence flag of a Help window opened during the show,
    // or -1 when none opened. The Help window opens inside show(), so the look for it that
    // runs after show() needs no long wait.
    static int ShowAndSeeHelp(Window& w) {
        int seen = -1;
        test::OnNextModal(
            [&](QWidget* modal) {
                if (auto* help = qobject_cast<TfrmHelp*>(modal)) seen = help->showLicense;
            },
            kNoModalWaitMs);
        w.show();
        QTest::qWait(50);
        return seen;
    }

  private slots:
    void firstStartShowsTheLicenceAndTheCloseCreatesTheKey() {
        test::TempDir root;
        {
            Window w(root.path());
            QCOMPARE(ShowAndSeeHelp(w), 1);
            QVERIFY(!std::filesystem::exists(KeyFolder(root) + "/Settings"));
            QVERIFY(w.close());
        }
        QVERIFY(std::filesystem::exists(KeyFolder(root) + "/Settings"));
        Window again(root.path());
        QCOMPARE(ShowAndSeeHelp(again), -1);
    }

    void fileExitNeverSaves() {
        test::TempDir root;
        Window w(root.path());
        ShowAndSeeHelp(w);
        w.OnOnFileExit();
        QCOMPARE(w.quits, 1);
        QVERIFY(!std::filesystem::exists(KeyFolder(root) + "/Settings"));
    }

    // A first start that ended by File, Exit after an option was chosen: the choice is kept,
    // and the next start is still the first one.
    void licenceAfterAFirstStartThatChoseAnOption() {
        test::TempDir root;
        {
            Window w(root.path());
            QCOMPARE(ShowAndSeeHelp(w), 1);
            w.findChild<QAction*>("mnuChecksums")->trigger();
            w.OnOnFileExit();
        }
        QVERIFY(std::filesystem::exists(KeyFolder(root) + "/Options"));
        Window again(root.path());
        QCOMPARE(ShowAndSeeHelp(again), 1);
        QVERIFY(!again.findChild<QAction*>("mnuChecksums")->isChecked());
    }

    // The values of an earlier version's folder come back once.
    void oldSettingsFolderIsAdopted() {
        test::TempDir root;
        const std::string old = root / kOldSettingsKey;
        std::filesystem::create_directories(old);
        SettingsStore store(root / "made");
        QCOMPARE(WriteSettings(store, "", "", {30, 40, 640, 560}), std::string());
        std::filesystem::rename(root / ("made/" + std::string(kSettingsKey) + "/Settings"),
                                old + "/Settings");
        test::WriteFile(old + "/Options", "checksumFile=0\njoinScript=1\n");
        Window w(root.path());
        QCOMPARE(ShowAndSeeHelp(w), -1);
        QVERIFY(!w.findChild<QAction*>("mnuChecksums")->isChecked());
        QTRY_COMPARE(w.frameGeometry().size(), QSize(640, 560));
        QVERIFY(std::filesystem::exists(KeyFolder(root) + "/Settings"));
    }

    void foldersAndSizeComeBack() {
        test::TempDir root;
        test::TempDir folders;
        std::filesystem::create_directories(folders / "in");
        std::filesystem::create_directories(folders / "out");
        QSize saved;
        {
            Window w(root.path());
            ShowAndSeeHelp(w);
            QStringList picked{QString::fromStdString(folders / "in/a.bin"),
                               QString::fromStdString(folders / "out/part")};
            w.findChild<SelectDialog*>("dlgSelect")->runner = [&](const SelectDialog&) {
                return std::optional<QString>(picked.takeFirst());
            };
            w.OnBtnSelectClick();
            w.OnBtnTargetClick();
            w.resize(w.minimumSize() + QSize(123, 77));
            QTest::qWait(20);
            saved = w.frameGeometry().size();
            QVERIFY(w.close());
        }
        Window w(root.path());
        ShowAndSeeHelp(w);
        QTRY_COMPARE(w.frameGeometry().size(), saved);
        QCOMPARE(w.LastSourceDir().toStdString(), folders / "in/");
        QCOMPARE(w.LastTargetDir().toStdString(), folders / "out/");
    }

    // A stored position whose title bar is on no screen (one unplugged since) gives way to
    // the design position; the stored size stays either way.
    void lostPositionTakesTheDesignPlace_data() {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("shown");
        QTest::newRow("on the screen") << QPoint(30, 40) << QPoint(30, 40);
        QTest::newRow("screen on the right gone") << QPoint(5000, 300) << QPoint(200, 200);
        QTest::newRow("screen above gone") << QPoint(100, -900) << QPoint(200, 200);
        QTest::newRow("screen on the left gone") << QPoint(-2000, 100) << QPoint(200, 200);
    }
    void lostPositionTakesTheDesignPlace() {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, shown);
        // With settings stored there is no licence page to wait for.
        struct NoHelpWindow : Window {
            using Window::Window;
            int helpPages = 0;
            void ShowHelpWindow(int) override { ++helpPages; }
        };
        test::TempDir root;
        NoHelpWindow w(root.path());
        const QSize size = w.minimumSize() + QSize(123, 77);
        SettingsStore store(root.path());
        QCOMPARE(
            WriteSettings(store, "", "", {stored.x(), stored.y(), size.width(), size.height()}),
            std::string());
        w.show();
        QCOMPARE(w.helpPages, 0);
        QTRY_COMPARE(w.frameGeometry().size(), size);
        QCOMPARE(w.frameGeometry().topLeft(), shown);
    }

    // A size stored on a larger screen would put GO and Exit out of reach.
    void storedSizeLargerThanTheScreenIsFitted() {
        struct NoHelpWindow : Window {
            using Window::Window;
            void ShowHelpWindow(int) override {}
        };
        test::TempDir root;
        SettingsStore store(root.path());
        QCOMPARE(WriteSettings(store, "", "", {100, 100, 3000, 2500}), std::string());
        NoHelpWindow w(root.path());
        w.show();
        const QRect area = w.screen()->availableGeometry();
        // Fitted before it shows with a title bar guessed, and again once the frame is known:
        // as large as the screen allows.
        QTRY_COMPARE(w.frameGeometry(), area);
    }

    // Placed before the window manager framed it, a window's title bar may end up above the
    // screen; fitting brings it down to where the mouse can take hold of it.
    void titleBarAboveTheScreenComesDown() {
        QWidget w;
        w.resize(300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.move(50, -400);
        QTRY_COMPARE(w.frameGeometry().top(), -400);
        FitOnScreen(w);
        QTRY_COMPARE(w.frameGeometry().top(), w.screen()->availableGeometry().top());
        QCOMPARE(w.frameGeometry().left(), 50);
        QCOMPARE(w.size(), QSize(300, 200));
    }

    void tooLongValueIsShownAndNothingIsRestored() {
        test::TempDir root;
        std::filesystem::create_directories(KeyFolder(root));
        test::WriteFile(KeyFolder(root) + "/Settings", std::string(533, '\1'));
        Window w(root.path());
        QCOMPARE(ShowAndSeeHelp(w), -1);
        QCOMPARE(w.boxes, QStringList{"Parvex|Invalid data type for 'Settings'"});
        QVERIFY(w.LastSourceDir().isEmpty());
    }
};

QTEST_MAIN(MainWindowSettingsTest)
#include "MainWindowSettingsTest.moc"
