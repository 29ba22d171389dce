// The sixteen widget shortcuts of CleverTableWidget: made on first use, then
// switched on and off as one group. They act only while the table itself has
// the keyboard focus, never while an in-place editor has it; a widget that
// takes the keys in the table's place can run them with run_shortcut_key.

#include "sheetgrid/clevertablewidget.h"

#include <QKeySequence>
#include <QShortcut>

#include <array>

namespace {

// The sixteen in creation order; all null before the first enable_shortcut.
std::array<QShortcut *, 16> allShortcuts(const CleverTableWidget &table)
{
    return {table.short_a_up, table.short_a_down, table.short_a_left, table.short_a_right,
            table.short_a_a,  table.short_a_d,    table.short_a_r,    table.short_a_v,
            table.short_a_u,  table.short_c_c,    table.short_c_v,    table.short_c_0,
            table.short_del,  table.short_c_l,    table.short_c_r,    table.short_c_e};
}

} // namespace

QShortcut *CleverTableWidget::initial_shortcut(const QString &key, Command func, Qt::ShortcutContext context)
{
    auto *made = new QShortcut(QKeySequence(key), this);
    connect(made, &QShortcut::activated, this, func);
    made->setContext(context);
    return made;
}

void CleverTableWidget::enable_shortcut()
{
    if (!shortcut)
        shortcut = true;
    if (!shortcut_init) {
        short_a_up = initial_shortcut(QStringLiteral("Alt+Up"), &CleverTableWidget::move_up);
        short_a_down = initial_shortcut(QStringLiteral("Alt+Down"), &CleverTableWidget::move_down);
        short_a_left = initial_shortcut(QStringLiteral("Alt+Left"), &CleverTableWidget::move_left);
        short_a_right = initial_shortcut(QStringLiteral("Alt+Right"), &CleverTableWidget::move_right);
        short_a_a = initial_shortcut(QStringLiteral("Alt+A"), &CleverTableWidget::sort_col_ascending);
        short_a_d = initial_shortcut(QStringLiteral("Alt+D"), &CleverTableWidget::sort_col_descending);
        short_a_r = initial_shortcut(QStringLiteral("Alt+R"), &CleverTableWidget::reverse_col);
        short_a_v = initial_shortcut(QStringLiteral("Alt+V"), &CleverTableWidget::paste_col);
        short_a_u = initial_shortcut(QStringLiteral("Alt+U"), &CleverTableWidget::float_col);
        short_c_c = initial_shortcut(QStringLiteral("Ctrl+C"), &CleverTableWidget::copy_selection);
        short_c_v = initial_shortcut(QStringLiteral("Ctrl+V"), &CleverTableWidget::paste_selection);
        short_c_0 = initial_shortcut(QStringLiteral("Ctrl+0"), &CleverTableWidget::clear_selection);
        short_del = initial_shortcut(QStringLiteral("Del"), &CleverTableWidget::delete_selection);
        short_c_l = initial_shortcut(QStringLiteral("Ctrl+L"), &CleverTableWidget::align_left);
        short_c_r = initial_shortcut(QStringLiteral("Ctrl+R"), &CleverTableWidget::align_right);
        short_c_e = initial_shortcut(QStringLiteral("Ctrl+E"), &CleverTableWidget::align_center);
        shortcut_init = true;
        return;
    }
    for (QShortcut *each : allShortcuts(*this))
        each->setEnabled(true);
}

void CleverTableWidget::disable_shortcut()
{
    if (shortcut)
        shortcut = false;
    if (!shortcut_init)
        return;
    for (QShortcut *each : allShortcuts(*this))
        each->setEnabled(false);
}

bool CleverTableWidget::run_shortcut_key(QKeyCombination keys)
{
    if (!shortcut_init)
        return false;
    // The keypad flag tells where a key sits, not which key it is: the arrows
    // and Del of the keypad are the same keys.
    const QKeySequence pressed(QKeyCombination(keys.keyboardModifiers() & ~Qt::KeypadModifier, keys.key()));
    for (QShortcut *each : allShortcuts(*this)) {
        if (each->isEnabled() && each->key() == pressed) {
            // Through the shortcut's own signal, so the key runs whatever the
            // shortcut is bound to and nothing is mapped a second time.
            emit each->activated();
            return true;
        }
    }
    return false;
}
