// Header labels of CleverTableWidget: lettered columns (A, B, ..., Z, AA, ...)
// and numbered rows, the same texts as the cell labels of formulas, and the
// modal dialogs that give one header a title of its own.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgrid/tabletext.h"

#include <exception>

using sheetgrid::intText;

QString CleverTableWidget::num_to_letters(std::int64_t n)
{
    QString letters;
    while (n > 0) {
        n -= 1;
        letters.prepend(QChar(static_cast<char16_t>(u'A' + n % 26)));
        n /= 26;
    }
    return letters;
}

void CleverTableWidget::renumber_header_col()
{
    if (!editable)
        return;
    for (int col = 0; col < columnCount(); ++col) {
        QTableWidgetItem *header = horizontalHeaderItem(col);
        if (header == nullptr) {
            setHorizontalHeaderItem(col, new CleverTableWidgetItem(QString()));
            header = horizontalHeaderItem(col);
        }
        CleverTableWidgetItem::setItemText(header, num_to_letters(std::int64_t{col} + 1));
    }
}

void CleverTableWidget::renumber_header_row()
{
    if (!editable)
        return;
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem *header = verticalHeaderItem(row);
        if (header == nullptr) {
            setVerticalHeaderItem(row, new CleverTableWidgetItem(QString()));
            header = verticalHeaderItem(row);
        }
        CleverTableWidgetItem::setItemText(header, intText(std::int64_t{row} + 1));
    }
}

void CleverTableWidget::renumber_header()
{
    renumber_header_col();
    renumber_header_row();
}

namespace {

// The steps both title dialogs share; `get`/`set` reach the header item of
// the section in the chosen orientation.
template <typename Get, typename Set>
void askHeaderTitle(CleverTableWidget *table, int index, Qt::Orientation orientation, Get get, Set set,
                    const QString &title, QString label)
{
    QTableWidgetItem *header = get(index);
    if (header == nullptr) {
        const QString shown = table->model()->headerData(index, orientation, Qt::DisplayRole).toString();
        set(index, new CleverTableWidgetItem(shown));
        header = get(index);
        if (header == nullptr)
            return;
    }
    const QString current = CleverTableWidgetItem::itemText(header);
    label.replace(QStringLiteral("%s"), intText(std::int64_t{index} + 1));
    const std::optional<QString> answer = dialogseam::text(table, dialogseam::TextRequest{title, label, current});
    if (!answer)
        return;
    // The dialog ran its own event loop: look the item up again rather than trust the old pointer.
    if (QTableWidgetItem *still = get(index))
        CleverTableWidgetItem::setItemText(still, *answer);
}

} // namespace

void CleverTableWidget::change_horizontal_header(int index)
{
    if (!editable)
        return;
    if (index < 0 || index >= columnCount())
        return;
    try {
        askHeaderTitle(
            this, index, Qt::Horizontal, [this](int i) { return horizontalHeaderItem(i); },
            [this](int i, QTableWidgetItem *it) { setHorizontalHeaderItem(i, it); }, tr("设置列标题"),
            tr("请输入第%s列标题"));
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: column title dialog failed: %s", e.what());
    }
}

void CleverTableWidget::change_vertical_header(int index)
{
    if (!editable)
        return;
    if (index < 0 || index >= rowCount())
        return;
    try {
        askHeaderTitle(
            this, index, Qt::Vertical, [this](int i) { return verticalHeaderItem(i); },
            [this](int i, QTableWidgetItem *it) { setVerticalHeaderItem(i, it); }, tr("设置行标题"),
            tr("请输入第%s行标题"));
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: row title dialog failed: %s", e.what());
    }
}
