// Header labels of CleverTableWidget: lettered columns (A, B, ..., Z, AA, ...)
// and numbered rows, the same texts as the cell labels of formulas, and the
// modal dialogs that give one header a title of its own.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgrid/tablecommand.h"
#include "sheetgrid/tabletext.h"

#include <QAbstractItemModel>
#include <QSignalBlocker>

#include <algorithm>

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

namespace {

// The header items of one orientation of the table.
struct Headers
{
    QTableWidget *table;
    Qt::Orientation orientation;

    QTableWidgetItem *get(int index) const
    {
        return orientation == Qt::Horizontal ? table->horizontalHeaderItem(index) : table->verticalHeaderItem(index);
    }

    int count() const { return orientation == Qt::Horizontal ? table->columnCount() : table->rowCount(); }

    QTableWidgetItem *take(int index) const
    {
        return orientation == Qt::Horizontal ? table->takeHorizontalHeaderItem(index)
                                             : table->takeVerticalHeaderItem(index);
    }

    void set(int index, QTableWidgetItem *item) const
    {
        if (orientation == Qt::Horizontal)
            table->setHorizontalHeaderItem(index, item);
        else
            table->setVerticalHeaderItem(index, item);
    }
};

// Gives every section from `first` on the label `label(number)`, numbered
// from 1, making the header items that are missing.
void renumber(const Headers &headers, QString (*label)(std::int64_t), int first)
{
    QAbstractItemModel *model = headers.table->model();
    const int count = headers.count();
    first = std::max(first, 0);
    if (first >= count)
        return;
    // One announcement for all sections afterwards: the header view would
    // otherwise redo its work for each of the thousands of rows a file adds.
    QSignalBlocker quiet(model);
    for (int index = first; index < count; ++index) {
        const QTableWidgetItem *header = headers.get(index);
        const QString text = label(std::int64_t{index} + 1);
        if (header == nullptr) {
            // Made with its label: Qt looks a header item up by a linear search
            // whenever its text changes, so labelling it afterwards would take
            // quadratic time over the rows a long file adds.
            headers.set(index, new CleverTableWidgetItem(text));
            continue;
        }
        // A label already right is left alone.
        if (CleverTableWidgetItem::itemText(header) == text)
            continue;
        // The same search would follow a new text on every row below a
        // whole-row insert or delete. The item is labelled while taken out,
        // where no table looks for it, and put back in its place.
        QTableWidgetItem *taken = headers.take(index);
        CleverTableWidgetItem::setItemText(taken, text);
        headers.set(index, taken);
    }
    quiet.unblock();
    emit model->headerDataChanged(headers.orientation, first, count - 1);
}

// The steps both title dialogs share; true when a title was set.
bool askHeaderTitle(const Headers &headers, int index, const QString &title, QString label)
{
    QTableWidget *table = headers.table;
    QTableWidgetItem *header = headers.get(index);
    if (header == nullptr) {
        const QString shown = table->model()->headerData(index, headers.orientation, Qt::DisplayRole).toString();
        headers.set(index, new CleverTableWidgetItem(shown));
        header = headers.get(index);
        if (header == nullptr)
            return false;
    }
    const QString current = CleverTableWidgetItem::itemText(header);
    label.replace(QStringLiteral("%s"), intText(std::int64_t{index} + 1));
    const std::optional<QString> answer = dialogseam::text(table, dialogseam::TextRequest{title, label, current});
    if (!answer)
        return false;
    // The dialog ran its own event loop: look the item up again rather than trust the old pointer.
    QTableWidgetItem *still = headers.get(index);
    if (still == nullptr)
        return false;
    CleverTableWidgetItem::setItemText(still, *answer);
    return true;
}

} // namespace

void CleverTableWidget::renumber_header_col(int first)
{
    if (!editable)
        return;
    renumber(Headers{this, Qt::Horizontal}, num_to_letters, first);
    if (first <= m_col_labels_from)
        m_col_labels_from = columnCount();
}

void CleverTableWidget::renumber_header_row(int first)
{
    if (!editable)
        return;
    renumber(Headers{this, Qt::Vertical}, intText, first);
    if (first <= m_row_labels_from)
        m_row_labels_from = rowCount();
}

void CleverTableWidget::renumber_changed_headers(Qt::Orientation orientation)
{
    if (orientation == Qt::Vertical) {
        if (m_row_labels_from < rowCount())
            renumber_header_row(m_row_labels_from);
    } else if (m_col_labels_from < columnCount()) {
        renumber_header_col(m_col_labels_from);
    }
}

void CleverTableWidget::renumber_header()
{
    renumber_header_col();
    renumber_header_row();
}

void CleverTableWidget::change_horizontal_header(int index)
{
    if (!editable)
        return;
    if (index < 0 || index >= columnCount())
        return;
    sheetgrid::runCommand(*this, "column title", [this, index] {
        // Announced as a change of the table: whoever lists the column titles
        // (the main window's X and Y choosers) shows the new one at once.
        if (askHeaderTitle(Headers{this, Qt::Horizontal}, index, tr("设置列标题"), tr("请输入第%s列标题")))
            _max_content_pos();
    });
}

void CleverTableWidget::change_vertical_header(int index)
{
    if (!editable)
        return;
    if (index < 0 || index >= rowCount())
        return;
    sheetgrid::runCommand(*this, "row title", [this, index] {
        askHeaderTitle(Headers{this, Qt::Vertical}, index, tr("设置行标题"), tr("请输入第%s行标题"));
    });
}
