#pragma once

#include "TempDir.h"
#include "frmParvex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

namespace parvex::test {

// The main window with what a session must not reach replaced: the stored settings, the
// licence window and the end of the program.
class SessionWindow : public TfrmSlc {
  public:
    int formCloseCalls = 0;
    int quitCalls = 0;
    bool closeCompletes = true;

    SessionWindow() {
        quitApplication = [this] { ++quitCalls; };
    }
    void FormShow() override {}
    bool FormClose() override {
        ++formCloseCalls;
        return closeCompletes;
    }
};

// A shown and activated main window whose message boxes are answered from a script and
// recorded as "Caption|Text".
class Session {
  public:
    TempDir dir;
    SessionWindow w;
    QStringList boxes;
    std::deque<int> answers; // Yes/No questions; No when empty

    Session() {
        // Every message reaches the event loop, as with a slow copy, so that a test can act
        // at an exact point of a run; runsEachMode runs with the spaced passes instead.
        w.host().pumpIntervalMs = 0;
        w.host().answerBox = [this](const HostBox& box) {
            boxes << QString::fromStdString(box.caption + "|" + box.text);
            if (box.buttons == MsgButtons::Ok) return int(mrOk);
            if (answers.empty()) return int(mrNo);
            int answer = answers.front();
            answers.pop_front();
            return answer;
        };
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w)) w.OnActivate();
    }

    template <typename T = QWidget> T* Find(const char* name) { return w.findChild<T*>(name); }
    void Set(const char* edit, const QString& text) { Find<QLineEdit>(edit)->setText(text); }
    void Choose(const char* radio) { Find<QAbstractButton>(radio)->click(); }
    void Go() { QTest::mouseClick(w.findChild<QPushButton*>("btnSlice"), Qt::LeftButton); }
    QStringList Report() const {
        return w.findChild<QPlainTextEdit*>("txtStats")->toPlainText().split('\n');
    }
    QString Path(const QString& name) const {
        return QString::fromStdString(dir / name.toStdString());
    }
    // Runs action once, from inside the run, when the report first shows text.
    void WhenReportShows(const QString& text, std::function<void()> action) {
        QObject::connect(
            w.findChild<QPlainTextEdit*>("txtStats"), &QPlainTextEdit::textChanged, &w,
            [this, text, action, fired = false]() mutable {
                if (fired ||
                    !w.findChild<QPlainTextEdit*>("txtStats")->toPlainText().contains(text))
                    return;
                fired = true;
                action();
            });
    }
};

inline QString Pad(int blanks) {
    return QString(blanks, ' ');
}

inline QString Grouped(qint64 n) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

inline QStringList FilesIn(const std::string& folder) {
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names << QString::fromStdString(entry.path().filename().string());
    names.sort();
    return names;
}

inline void ExpectIdle(Session& s) {
    QVERIFY(!s.w.Busy());
    QVERIFY(!s.Find<QTimer>("timer")->isActive());
    QCOMPARE(s.Find<QPushButton>("btnExit")->text(), QString("Exit"));
    QCOMPARE(s.Find<QPushButton>("btnExit")->property("tag").toInt(), 0);
    QCOMPARE(s.Find<QPushButton>("btnExit")->toolTip(), QString("Exit Parvex."));
    QVERIFY(s.Find<QPushButton>("btnSlice")->isEnabled());
}

// Five slices of 1.5 MiB, so that a cancel stops the third in the middle.
constexpr std::int64_t kFifthOfSource = 1572864;

inline void StartFiveSliceJob(Session& s, const std::string& source) {
    WriteFile(source, PatternBytes(5 * kFifthOfSource));
    s.Set("txtSelect", QString::fromStdString(source));
    s.Choose("rdoCount");
    s.Set("txtCount", "5");
    s.Set("txtSliceName", s.Path("part.dat"));
}

} // namespace parvex::test
