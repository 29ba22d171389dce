// Keys of the cell input line: Return and Tab go on to the neighbouring cell,
// so a column or a row of numbers can be typed one after another; while the
// line shows a freshly linked cell the table's command keys act on the table,
// as its context menu shows them; and no key with Alt or Ctrl types its
// letter into a cell.
#include "widget/widget.h"

#include "widget/inputkeys.h"
#include "widget/widget_form.h"

#include "sheetgrid/clevertablewidget.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTextCursor>

#include <algorithm>

using inputkeys::KeyRole;

bool Widget::onInputEditKeyPressEvent(QKeyEvent *event)
{
    // The text-less copy sent below: the text edit's own.
    if (m_forwardingKey)
        return false;

    const KeyRole role = inputkeys::keyRole(event->key(), event->modifiers());
    switch (role) {
    case KeyRole::LineBreak: {
        QTextCursor cursor = ui->inputEdit->textCursor();
        cursor.insertText(QStringLiteral("\n"));
        ui->inputEdit->setTextCursor(cursor);
        event->accept();
        return true;
    }
    case KeyRole::EndEdit:
        // The text is already in the cell; this only ends the editing.
        ui->inputEdit->clearFocus();
        event->accept();
        return true;
    case KeyRole::NextRow:
    case KeyRole::PreviousRow:
    case KeyRole::NextColumn:
    case KeyRole::PreviousColumn:
        if (!link_row || !link_col) {
            // Nothing to go on from: Return ends the editing, Tab moves the focus.
            if (role == KeyRole::NextColumn || role == KeyRole::PreviousColumn)
                return false;
            ui->inputEdit->clearFocus();
            event->accept();
            return true;
        }
        // The text is already in the cell.
        linkNeighbour(role);
        event->accept();
        return true;
    case KeyRole::Text:
        break;
    }

    // A click on a cell leaves the focus here, yet the keys that the table's
    // menu shows must act on the table's selection, not on the shown text.
    if (m_freshLink && ui->inputTable->run_shortcut_key(event->keyCombination())) {
        event->accept();
        return true;
    }

    if (!event->text().isEmpty() && inputkeys::typesNoText(event->modifiers())) {
        // The text edit still gets the key for its own commands (select all,
        // undo, copy ...), but without the letter it would type.
        QKeyEvent bare(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                       event->nativeVirtualKey(), event->nativeModifiers(), QString(), event->isAutoRepeat(),
                       event->count(), event->device());
        const QScopedValueRollback<bool> forwarding(m_forwardingKey, true);
        QCoreApplication::sendEvent(ui->inputEdit, &bare);
        event->setAccepted(bare.isAccepted());
        return true;
    }
    return false;
}

void Widget::onInputEditPressed()
{
    m_freshLink = false;
}

void Widget::linkNeighbour(KeyRole step)
{
    CleverTableWidget *table = ui->inputTable;
    const auto target = inputkeys::neighbour({*link_row, *link_col}, step);
    if (!target)
        return; // before the first row or column: the line stays where it is

    const int rows = table->rowCount();
    const int cols = table->columnCount();
    const bool grow = target->row >= rows || target->col >= cols;
    if (grow) {
        // The growing grid adds its next row or column only when scrolled to
        // the end; the cell to go on to is made here, one beyond the end.
        if (!table->is_infinite() || target->row > rows || target->col > cols)
            return;
        if (!table->_may_grow_to(std::max(rows, target->row + 1), std::max(cols, target->col + 1)))
            return;
    }
    {
        // The new row or column stays blank until the user types: the grid
        // must not give it back before it is selected.
        const auto bulk = table->bulk_change();
        if (target->row >= rows) {
            table->_add_rows_at_end();
            table->renumber_header_row();
        }
        if (target->col >= cols) {
            table->_add_columns_at_end();
            table->renumber_header_col();
        }
        // Shift may still be held (Shift+Return): the selection is replaced, not extended.
        table->setCurrentCell(target->row, target->col, QItemSelectionModel::ClearAndSelect);
    }
    // The selection change links the cell; a link set by an in-place edit
    // elsewhere may have left the selection on that cell already.
    if (link_row != target->row || link_col != target->col)
        onItemSelected();
}
