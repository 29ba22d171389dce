#pragma once
// The program's entry: command line, application object with its catalogue,
// main window, event loop.

#include <functional>

class Widget;

namespace kurvixapp {

// Runs the whole program and gives the process's exit status: 0 after help,
// 2 after a command-line error (both before any application object exists),
// else the event loop's return value. `argc` must outlive the call.
int run_app(int &argc, char **argv);

// Called once the main window is shown and its chart view fitted; lets a
// program that embeds run_app (a test harness) act on the running window.
using ShownHook = std::function<void(Widget &)>;
void setShownHook(ShownHook hook);

} // namespace kurvixapp
