#pragma once
// Shared by the widget tests: one QApplication for the test program, and
// key events sent the way the window system delivers them.

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "foundation_ui_test";
            static char *argv[] = {name, nullptr};
            new QApplication(argc, argv);
            QApplication::setApplicationName(QStringLiteral("Testprogramm"));
        }
    }
};

// The widget that gets the keys of a window: its focus widget, else itself.
inline QWidget *keyTarget(QWidget *window)
{
    QWidget *f = window->focusWidget();
    return f ? f : window;
}

inline void sendKey(QWidget *window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = keyTarget(window);
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(keyTarget(window), &release);
}

// Runs `step` on the modal window once the modal loop has started.
inline void whenModal(std::function<void(QWidget *)> step)
{
    QTimer::singleShot(0, [step] {
        QWidget *m = QApplication::activeModalWidget();
        if (m)
            step(m);
    });
}

} // namespace testsupport
