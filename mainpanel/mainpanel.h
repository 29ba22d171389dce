#pragma once
// The main window's form. Ui_Widget (and Ui::Widget) is compiled from
// mainpanel/widget.ui; include this header rather than the generated one.

#include "mainpanel/ui_widget.h"

// Registers the resource bundle that holds the window icon ":/image/curve.png".
// Loading this library registers it already; calling this before setupUi()
// makes sure of it and keeps the library (and so the icon) linked in.
// Calling it more than once is harmless.
void registerResourceBundle();

// Lets the form's theme icons resolve where the desktop names no usable icon
// theme (offscreen, a bare X session, a minimal window manager): Adwaita,
// installed with the program's packages, serves them then, and the bundle's
// ":/fallback-icons" the one it lacks. Call before setupUi(); harmless again.
void prepareThemeIcons();
