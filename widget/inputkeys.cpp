/*
 * Sorts a key press of the cell input line into a role, tells whether its text may reach a cell or
 * it keeps its plain meaning, and turns a moving role into the neighbouring cell. keyRole masks
 * the modifiers to the chord keys before any test; neighbour takes the role keyRole gave and steps
 * once. The functions share no state.
 */
#include "widget/inputkeys.h"

#include <algorithm>

namespace inputkeys {

namespace {

// The modifiers that make a chord; the keypad flag only tells where a key sits.
constexpr Qt::KeyboardModifiers kChordKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

KeyRole keyRole(int key, Qt::KeyboardModifiers modifiers)
{
    // Masking first makes keypad Enter with the keypad flag read as plain Enter.
    const Qt::KeyboardModifiers held = modifiers & kChordKeys;
    if (key == Qt::Key_Escape)
        return KeyRole::EndEdit;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Alt is tested before the exact matches, so Alt+Shift+Return is still a line break; any
        // other chord left over, such as Ctrl+Return, ends the edit.
        if (held.testFlag(Qt::AltModifier))
            return KeyRole::LineBreak;
        if (held == Qt::NoModifier)
            return KeyRole::NextRow;
        if (held == Qt::ShiftModifier)
            return KeyRole::PreviousRow;
        return KeyRole::EndEdit;
    }
    if (key == Qt::Key_Tab && held == Qt::NoModifier)
        return KeyRole::NextColumn;
    // Shift+Tab arrives as Backtab, on some keyboards still with Shift.
    if ((key == Qt::Key_Backtab && (held == Qt::NoModifier || held == Qt::ShiftModifier))
        || (key == Qt::Key_Tab && held == Qt::ShiftModifier))
        return KeyRole::PreviousColumn;
    // Other keys, Ctrl+Tab included, stay with the text edit.
    return KeyRole::Text;
}

bool typesNoText(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & (Qt::ControlModifier | Qt::AltModifier)) != Qt::NoModifier;
}

bool typesCellText(const QString &text, Qt::KeyboardModifiers modifiers)
{
    if (text.isEmpty() || typesNoText(modifiers))
        return false;
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool keepsPlainMeaning(int key, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != Qt::NoModifier)
        return false;
    // Shift+Del cuts and Shift+Ins pastes on some platforms.
    return key != Qt::Key_Delete && key != Qt::Key_Insert;
}

std::optional<Cell> neighbour(const Cell &from, KeyRole role)
{
    Cell to = from;
    switch (role) {
    case KeyRole::NextRow:
        ++to.row;
        break;
    case KeyRole::PreviousRow:
        --to.row;
        break;
    case KeyRole::NextColumn:
        ++to.col;
        break;
    case KeyRole::PreviousColumn:
        --to.col;
        break;
    case KeyRole::Text:
    case KeyRole::LineBreak:
    case KeyRole::EndEdit:
        return std::nullopt;
    }
    // Up from row 0 or left from column 0 gives -1, so no cell; no upper bound is checked.
    if (to.row < 0 || to.col < 0)
        return std::nullopt;
    return to;
}

} // namespace inputkeys
