#include "Help.h"
#include "ModalDriver.h"
#include "SelectDialog.h"
#include "Settings.h"
#include "TempDir.h"
#include "frmParvex.h"

#include <QLineEdit>
#include <QPlainTextEdit>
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

    static std::string KeyFolder(const test::TempDir& root) { return root / kSettingsKey; }

    // Shows the window and returns the licence flag of a Help window opened during the show,
    // or -1 when none opened.
    static int ShowAndSeeHelp(Window& w) {
        int seen = -1;
        test::OnNextModal([&](QWidget* modal) {
            if (auto* help = qobject_cast<TfrmHelp*>(modal)) seen = help->showLicense;
        });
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
            QVERIFY(!std::filesystem::exists(KeyFolder(root)));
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
        QVERIFY(!std::filesystem::exists(KeyFolder(root)));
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
