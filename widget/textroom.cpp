#include "widget/textroom.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>

#include <algorithm>
#include <optional>

namespace textroom {

namespace {

// QLineEdit's own inner margin on each side, and room for the cursor.
constexpr int kInnerMargin = 2;
constexpr int kCursorRoom = 1;

// The box layout that holds `widget` directly, if any.
QBoxLayout *rowOf(const QWidget &widget)
{
    const QWidget *parent = widget.parentWidget();
    if (parent == nullptr)
        return nullptr;
    const auto layouts = parent->findChildren<QBoxLayout *>();
    for (QBoxLayout *layout : layouts) {
        if (layout->indexOf(&widget) >= 0)
            return layout;
    }
    return nullptr;
}

// The most `widget` can be given in its row: the row's width less what the
// other items need at least. No value before the row has been laid out.
std::optional<int> widestInRow(const QWidget &widget)
{
    QBoxLayout *row = rowOf(widget);
    if (row == nullptr || !row->geometry().isValid())
        return std::nullopt;
    const QMargins margins = row->contentsMargins();
    int others = margins.left() + margins.right();
    int shown = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *item = row->itemAt(i);
        if (item->isEmpty())
            continue;
        ++shown;
        if (item->widget() != &widget)
            others += item->minimumSize().width();
    }
    others += std::max(0, row->spacing()) * std::max(0, shown - 1);
    return row->geometry().width() - others;
}

} // namespace

int lineEditWidth(const QLineEdit &edit, const QString &text)
{
    const QMargins text_margins = edit.textMargins();
    const QMargins contents = edit.contentsMargins();
    const int inner = edit.fontMetrics().horizontalAdvance(text) + text_margins.left() + text_margins.right()
                      + contents.left() + contents.right() + 2 * kInnerMargin + kCursorRoom;
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.contentsRect();
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, edit.height()), &edit).width();
}

void fitLineEdit(QLineEdit &edit, const QString &text)
{
    const int needed = lineEditWidth(edit, text);
    if (needed <= edit.sizeHint().width()) {
        edit.setMinimumWidth(0); // the form's own width serves
        return;
    }
    const std::optional<int> room = widestInRow(edit);
    if (room)
        edit.setMinimumWidth(std::max(0, std::min(needed, *room)));
}

void fitColumn(QTableView &table, int column)
{
    table.resizeColumnToContents(column);
    const int standard = table.horizontalHeader()->defaultSectionSize();
    if (table.columnWidth(column) < standard)
        table.setColumnWidth(column, standard);
}

int titleWidth(const QWidget &window)
{
    // The desktop's title-bar font where it names one, bold, as most window
    // managers draw titles.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // The bar holds the window's icon and up to four buttons (help, minimise,
    // maximise, close), each about as wide as the bar is high, with some
    // margin around them.
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 6 * bar;
}

void fitTitle(QWidget &window)
{
    // A window not yet resized takes its size hint as it is shown; this one
    // takes the same height, and the wider of the two widths.
    const QSize hint = window.sizeHint();
    window.resize(QSize(std::max(hint.width(), titleWidth(window)), hint.height()).expandedTo(window.minimumSize()));
}

} // namespace textroom
