#pragma once
// Qt must never see an exception leave a slot or an event handler: every
// handler of the main window runs its body through runGuarded().

#include <functional>

// Runs `body`; an exception that it lets pass is written to Qt's warning
// output together with `where` and goes no further.
void runGuarded(const char *where, const std::function<void()> &body) noexcept;
