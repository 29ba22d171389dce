#pragma once
// The main window of a test, opened with every box and file dialog answered by
// a recorder (tests of the table alone use windowtestsupport.h without it).

#include "windowtestsupport.h"

#include "../showactive.h"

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

// Opens the window as openWindow does, shown, active and on the input tab, with
// an empty input table and nothing selected; false where it could not be
// shown active.
[[nodiscard]] inline bool openEmptyWindow(std::unique_ptr<SeamRecorder> &seam, std::unique_ptr<Widget> &w)
{
    openWindow(seam, w);
    if (!testdisplay::showActive(w.get()))
        return false;
    w->ui->tabWidget->setCurrentIndex(0);
    CleverTableWidget *table = w->ui->inputTable;
    table->clearSelection();
    table->clearContents();
    table->_max_content_pos();
    return true;
}

// Closes the window before the recorder, so nothing it shows on the way out
// reaches a real dialog.
inline void closeWindow(std::unique_ptr<SeamRecorder> &seam, std::unique_ptr<Widget> &w)
{
    w.reset();
    seam.reset();
}

} // namespace windowtest
