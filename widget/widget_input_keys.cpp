// Keys of the cell input line: Return and Tab go on to the neighbouring cell,
// so a column or a row of numbers can be typed one after another; while the
// line shows a freshly linked cell the table's command keys act on the table,
// as its context menu shows them; and no key with Alt or Ctrl types its
// letter into a cell. While the table holds the keyboard its arrows move the
// selection, Return and Tab go on as in the line, and typing reaches the cell
// the line names.
#include "widget/widget.h"

#include "widget/inputkeys.h"
#include "widget/widget_form.h"

#include "sheetgrid/clevertablewidget.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTextCursor>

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
        // The text is already in the cell; this only ends the editing. The
        // keyboard goes to the table, so arrows and its keys act at once.
        ui->inputTable->setFocus();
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
            ui->inputTable->setFocus();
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
    // menu shows must act on the table's selection, not on the shown text. So
    // they do while the line shows, untouched, the cell the selection links.
    const bool fresh = m_freshLink && linkIsSelectionCell();
    if (fresh && ui->inputTable->run_shortcut_key(event->keyCombination())) {
        event->accept();
        return true;
    }

    if (fresh && !inputkeys::keepsPlainMeaning(event->key(), event->modifiers())) {
        // The text edit's own commands (word and line deletion, cut, paste,
        // undo) would change the wholly selected text, and so the cell, the
        // user has not yet worked on. It runs the key as a text that can only
        // be selected: cursor and selection keys still work.
        const Qt::TextInteractionFlags flags = ui->inputEdit->textInteractionFlags();
        ui->inputEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        sendWithoutText(event);
        ui->inputEdit->setTextInteractionFlags(flags);
        event->accept();
        return true;
    }

    if (!event->text().isEmpty() && inputkeys::typesNoText(event->modifiers())) {
        // The text edit still gets the key for its own commands (select all,
        // undo, copy ...), but without the letter it would type.
        sendWithoutText(event);
        return true;
    }
    return false;
}

void Widget::sendWithoutText(QKeyEvent *event)
{
    QKeyEvent bare(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), QString(), event->isAutoRepeat(),
                   event->count(), event->device());
    const QScopedValueRollback<bool> forwarding(m_forwardingKey, true);
    QCoreApplication::sendEvent(ui->inputEdit, &bare);
    event->setAccepted(bare.isAccepted());
}

void Widget::onInputEditPressed()
{
    m_freshLink = false;
}

void Widget::linkNeighbour(KeyRole step)
{
    const auto target = inputkeys::neighbour({*link_row, *link_col}, step);
    // Before the first row or column, or beyond what the table may grow to,
    // the line stays where it is.
    if (!target || !ui->inputTable->go_to_cell(target->row, target->col))
        return;
    // The selection change links the cell; a link set by an in-place edit
    // elsewhere may have left the selection on that cell already.
    if (link_row != target->row || link_col != target->col)
        onItemSelected();
}

// ---- Keys of the input table ------------------------------------------------

bool Widget::onInputTableKeyPressEvent(QKeyEvent *event)
{
    const KeyRole role = inputkeys::keyRole(event->key(), event->modifiers());
    switch (role) {
    case KeyRole::NextRow:
    case KeyRole::PreviousRow:
    case KeyRole::NextColumn:
    case KeyRole::PreviousColumn:
        // Without a linked cell Tab is the table's own (it moves the current
        // cell, which links it), Return does nothing.
        if (!link_row || !link_col)
            return false;
        linkNeighbour(role);
        event->accept();
        return true;
    case KeyRole::LineBreak:
    case KeyRole::EndEdit:
        return false;
    case KeyRole::Text:
        break;
    }
    if (!inputkeys::typesCellText(event->text(), event->modifiers()))
        return false;
    // The table would otherwise search its cells for the typed letters and
    // move the selection there.
    return typeIntoLinkedCell(event);
}

bool Widget::onInputTableInputMethodEvent(QInputMethodEvent *event)
{
    if (event->commitString().isEmpty() && event->preeditString().isEmpty())
        return false;
    // Composed text goes where typed text goes; the composing itself goes on
    // in the line.
    return typeIntoLinkedCell(event);
}

bool Widget::typeIntoLinkedCell(QEvent *event)
{
    // With no cell linked typing changes nothing.
    if (link_row && link_col) {
        ui->inputEdit->setFocus(Qt::OtherFocusReason);
        ui->inputEdit->selectAll();
        m_freshLink = true; // after selectAll, whose selection change ends the fresh state
        QCoreApplication::sendEvent(ui->inputEdit, event);
    }
    event->accept();
    return true;
}

void Widget::onInputTableKeys()
{
    m_tableByKeys = true;
}

void Widget::onInputTablePointer()
{
    m_tableByKeys = false;
}
