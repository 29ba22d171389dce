#pragma once
// The generated form of the main window (Ui::Widget, built from mainpanel/widget.ui).
#include "mainpanel/mainpanel.h"
