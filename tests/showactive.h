#pragma once
// Shows a top-level widget and waits until it is the active window, as the
// user's click on it would leave it. On a bare X server (no window manager)
// nothing activates a new window by itself, so the test asks for it; keys go
// to the focus widget only in the active window.

#include <QTest>
#include <QWidget>

namespace testdisplay {

[[nodiscard]] inline bool showActive(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

} // namespace testdisplay
