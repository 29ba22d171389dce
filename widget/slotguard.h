#pragma once
// Qt must never see an exception leave a slot or an event handler: every
// handler of the main window runs its body through runGuarded(), and every
// command the user starts through runCommandGuarded().

#include <functional>

class QWidget;

// Runs `body`; an exception that it lets pass is written to Qt's warning
// output together with `where` and goes no further.
void runGuarded(const char *where, const std::function<void()> &body) noexcept;

// As runGuarded, and the user is told in an error box on `window` that the
// command failed and why (in practice: memory ran out).
void runCommandGuarded(QWidget *window, const char *where, const std::function<void()> &body) noexcept;
