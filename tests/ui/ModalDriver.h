#pragma once

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace parvex::test {

// Runs inspect inside the event loop of the next modal window, then closes that window if
// inspect left it open, so a failing test can never hang on a modal loop. Call it just
// before the call that opens the window; inspect only records what it sees. A test that
// expects no window at all gives a short waitMs: the wait for a window that never comes
// holds up the test's next pass of the event loop that long.
inline void OnNextModal(std::function<void(QWidget*)> inspect, int waitMs = 5000) {
    QTimer::singleShot(0, [inspect = std::move(inspect), waitMs] {
        QPointer<QWidget> modal;
        if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()); }, waitMs))
            return;
        inspect(modal);
        if (modal && QApplication::activeModalWidget() == modal) modal->close();
    });
}

// Presses Enter where the user's keyboard focus is.
inline void PressEnter(QWidget* window) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Return);
}

} // namespace parvex::test
