#pragma once

#include "TempDir.h"
#include "frmParvex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <deque>
#include <functional>
#include <vector>

namespace parvex::test {

// The main window with what a session must not reach replaced: the stored settings, the
// licence window and the end of the program.
class SessionWindow : public TfrmSlc {
  public:
    int formCloseCalls = 0;
    int quitCalls = 0;

    SessionWindow() {
        quitApplication = [this] { ++quitCalls; };
    }
    void FormShow() override {}
    void FormClose() override { ++formCloseCalls; }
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
    void Go() { QTest::mouseClick(w.btnSlice, Qt::LeftButton); }
    QStringList Report() const { return w.txtStats->toPlainText().split('\n'); }
    QString Path(const QString& name) const {
        return QString::fromStdString(dir / name.toStdString());
    }
    // Runs action once, from inside the run, when the report first shows text.
    void WhenReportShows(const QString& text, std::function<void()> action) {
        QObject::connect(w.txtStats, &QPlainTextEdit::textChanged, &w,
                         [this, text, action, fired = false]() mutable {
                             if (fired || !w.txtStats->toPlainText().contains(text)) return;
                             fired = true;
                             action();
                         });
    }
};

inline QString Pad(int blanks) {
    return QString(blanks, ' ');
}

} // namespace parvex::test
