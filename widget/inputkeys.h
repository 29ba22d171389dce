#pragma once
// How the cell input line takes a key press before its text edit does: the
// keys that end the editing or go on to a neighbouring cell, and the keys whose
// text is never typed. Pure rules; the window applies them.

#include <QtCore/qnamespace.h>

#include <QString>

#include <optional>

namespace inputkeys {

enum class KeyRole {
    Text,           // the text edit's own key (or one of the table's keys)
    LineBreak,      // Alt+Return, Alt+Enter: a line break at the cursor
    EndEdit,        // Escape, Ctrl+Return: the focus leaves the line
    NextRow,        // Return, Enter: on to the cell below
    PreviousRow,    // Shift+Return, Shift+Enter: on to the cell above
    NextColumn,     // Tab: on to the cell to the right
    PreviousColumn, // Shift+Tab: on to the cell to the left
};

// The role of `key` pressed with `modifiers` (the keypad flag plays no part).
KeyRole keyRole(int key, Qt::KeyboardModifiers modifiers);

// With Alt or Ctrl held a key is a command, never a character: its text must
// not reach the cell.
bool typesNoText(Qt::KeyboardModifiers modifiers);

// Whether a key pressed with `modifiers`, typing `text`, types it into a cell:
// no chord's text, and none holding a control character (Return, Tab,
// Backspace, Delete and Escape carry one).
bool typesCellText(const QString &text, Qt::KeyboardModifiers modifiers);

// Whether a key keeps its plain meaning while the input line shows a freshly
// linked cell: typing, Backspace, arrows and the other keys without Ctrl, Alt
// or Meta. Every other key (Ctrl+Backspace, Ctrl+K, Ctrl+X, Shift+Del,
// Shift+Ins ...) is a command of the text edit that must not change the shown
// text before the user has typed or placed the cursor.
bool keepsPlainMeaning(int key, Qt::KeyboardModifiers modifiers);

struct Cell
{
    int row = 0;
    int col = 0;
    friend bool operator==(const Cell &, const Cell &) = default;
};

// The cell that `role` goes on to from `from`: none for the roles that stay
// and before the first row or column. It may lie one past the table's last
// row or column; the caller makes it.
std::optional<Cell> neighbour(const Cell &from, KeyRole role);

} // namespace inputkeys
