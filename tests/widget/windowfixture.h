#pragma once
// The main window of a test, opened with every box and file dialog answered by
// a recorder (tests of the table alone use windowtestsupport.h without it).

#include "windowtestsupport.h"

#include "mainpanel/mainpanel.h"
#include "sheetgrid/clevertablewidget.h"
#include "widget/widget.h"

#include <memory>

namespace windowtest {

// Opens a main window whose boxes and file dialogs `seam` answers, with room
// beyond the sample data, as the self-growing grid gives a shown window.
inline void openWindow(std::unique_ptr<SeamRecorder> &seam, std::unique_ptr<Widget> &w)
{
    seam = std::make_unique<SeamRecorder>();
    w = std::make_unique<Widget>();
    CleverTableWidget *table = w->ui->inputTable;
    table->setRowCount(20);
    table->setColumnCount(8);
    table->renumber_header_col();
}

// Closes the window before the recorder, so nothing it shows on the way out
// reaches a real dialog.
inline void closeWindow(std::unique_ptr<SeamRecorder> &seam, std::unique_ptr<Widget> &w)
{
    w.reset();
    seam.reset();
}

} // namespace windowtest
