// The cell input line and the data columns: the line mirrors the selected
// cell and writes every change into it; the column choosers follow the table's
// extent; the data lists are read from the chosen columns.
#include "widget/widget.h"

#include "widget/inputlinelimit.h"
#include "widget/slotguard.h"
#include "widget/widget_form.h"
#include "widget/widget_logic.h"

#include "sheetgrid/clevertablewidget.h"
#include "sheetgriditem/clevertablewidgetitem.h"

#include <QApplication>
#include <QDebug>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>

using widgetlogic::intText;

namespace {

constexpr int kDelayMs = 100;
constexpr int kCollapsedHeight = 32;
constexpr int kExpandedHeight = 96;

QString itemTypeName(const QTableWidgetItem *item)
{
    if (item == nullptr)
        return QStringLiteral("None");
    if (dynamic_cast<const CleverTableWidgetItem *>(item) != nullptr)
        return QStringLiteral("CleverTableWidgetItem");
    return QStringLiteral("QTableWidgetItem");
}

// The label of a cell: its column header text and its row number.
QString cellLabel(const QTableWidget &table, int row, int col)
{
    if (const QTableWidgetItem *header = table.horizontalHeaderItem(col))
        return CleverTableWidgetItem::itemText(header) + intText(std::int64_t(row) + 1);
    return CleverTableWidgetItem::index2label(row, col).value_or(QString());
}

// What the input line shows for a cell: what was typed into it, a formula's
// raw text rather than its result.
QString lineText(const QTableWidgetItem *item)
{
    if (const auto *cell = dynamic_cast<const CleverTableWidgetItem *>(item))
        return cell->rawText();
    return item != nullptr ? item->text() : QString();
}

} // namespace

// ---- Cell input line --------------------------------------------------------

std::optional<std::pair<int, int>> Widget::selectionLinkCell() const
{
    const auto ranges = ui->inputTable->selectedRanges();
    if (ranges.isEmpty())
        return std::nullopt;
    return std::make_pair(ranges.first().topRow(), ranges.first().leftColumn());
}

bool Widget::linkIsSelectionCell() const
{
    const auto cell = selectionLinkCell();
    return cell && link_row == cell->first && link_col == cell->second;
}

void Widget::onItemSelected()
{
    CleverTableWidget *table = ui->inputTable;
    const auto cell = selectionLinkCell();
    if (!cell) {
        showNoCell();
        return;
    }

    link_row = cell->first;
    link_col = cell->second;
    const QTableWidgetItem *item = link_item();

    const QString label = cellLabel(*table, *link_row, *link_col);
    qDebug().noquote() << QStringLiteral("Item selected: ") + label + QStringLiteral(", Row: ")
                              + intText(std::int64_t(*link_row) + 1) + QStringLiteral(", Column: ")
                              + intText(std::int64_t(*link_col) + 1);
    qDebug().noquote() << QStringLiteral("Item type: ") + itemTypeName(item);

    ui->inputLabel->setText(label + QStringLiteral(" : "));

    const QString text = lineText(item);

    // Plain text only: a cell holding "<b>1</b>" must come back unchanged.
    // The change handler writes the text back into the cell, which evaluates a
    // formula again.
    ui->inputEdit->setPlainText(text);
    ui->inputEdit->setReadOnly(false);
    // A selection made with keys in the table leaves the keyboard there, so
    // the next arrow moves the selection again (typing still reaches the
    // line); after a click, or the line's own Return and Tab, the line has it.
    if (!m_tableByKeys || QApplication::focusWidget() != table)
        ui->inputEdit->setFocus();
    // Every keystroke is written at once: typing must replace the cell's
    // content, not slip in before it. Arrows, Home/End or a click edit inside.
    ui->inputEdit->selectAll();
    m_freshLink = true;
}

void Widget::showNoCell()
{
    // Unlink first: the emptied line must not empty the cell it showed.
    unlink();
    ui->inputLabel->setText(QString());
    ui->inputEdit->setPlainText(QString());
    ui->inputEdit->setReadOnly(true);
}

void Widget::followLinkedCell()
{
    // The line's own write is being announced: the line already shows it.
    if (m_writingCell || !link_row || !link_col)
        return;
    CleverTableWidget *table = ui->inputTable;
    if (*link_row >= table->rowCount() || *link_col >= table->columnCount()) {
        showNoCell(); // the cell went away with its row or column
        return;
    }
    // Moves, deletes, inserts and transpositions put other content into the
    // linked position: the line shows it, selected as after a selection,
    // without writing it back.
    ui->inputLabel->setText(cellLabel(*table, *link_row, *link_col) + QStringLiteral(" : "));
    const QString text = lineText(link_item());
    if (ui->inputEdit->toPlainText() != text) {
        const QSignalBlocker blocker(ui->inputEdit);
        ui->inputEdit->setPlainText(text);
        ui->inputEdit->selectAll();
        m_freshLink = true;
    }
}

void Widget::onInputEditTextChanged()
{
    m_freshLink = false;
    // What a cell cannot hold never reaches it, not even for a moment.
    inputlinelimit::fitToCell(*ui->inputEdit);
    if (!link_row || !link_col)
        return;
    writeCellText(*link_row, *link_col, ui->inputEdit->toPlainText());
}

void Widget::writeCellText(int row, int col, const QString &text)
{
    CleverTableWidget *table = ui->inputTable;
    if (row < 0 || col < 0 || row >= table->rowCount() || col >= table->columnCount())
        return; // the cell went away (rows or columns removed since it was linked)
    const QScopedValueRollback<bool> writing(m_writingCell, true);

    const QString position = QStringLiteral("Row: ") + intText(std::int64_t(row) + 1) + QStringLiteral(", Column: ")
                             + intText(std::int64_t(col) + 1) + QStringLiteral(", Text: ") + text;
    QTableWidgetItem *item = table->item(row, col);
    if (item == nullptr) {
        // A blank text never creates a cell.
        if (celltext::isBlankText(text))
            return;
        table->setItem(row, col, std::make_unique<CleverTableWidgetItem>(text).release());
        qDebug().noquote() << QStringLiteral("Item created new: ") + position;
    } else {
        // Also a blank text: emptying the line empties the cell.
        CleverTableWidgetItem::setItemText(item, text);
        qDebug().noquote() << QStringLiteral("Item text changed: ") + position;
    }
    table->_max_content_pos();
}

void Widget::onCellTextFinished(CleverTableWidgetItem *item, const QString &text)
{
    if (item == nullptr || item->tableWidget() != ui->inputTable)
        return;
    const int row = item->row();
    const int col = item->column();
    if (row < 0 || col < 0)
        return;

    link_row = row;
    link_col = col;
    // The line shows another cell's text until the relay: no table keys.
    m_freshLink = false;

    // A newer edit replaces a relay that is still pending.
    if (_delay_timer) {
        _delay_timer->stop();
        _delay_timer->disconnect();
        _delay_timer->deleteLater();
    }
    _delay_timer = new QTimer(this);
    _delay_timer->setSingleShot(true);
    const std::uint64_t commands = ui->inputTable->bulk_change_count();
    connect(_delay_timer, &QTimer::timeout, this, [this, row, col, text, commands] {
        runGuarded("onCellTextFinished", [&] { relayFinishedEdit(row, col, text, commands); });
    });
    _delay_timer->start(kDelayMs);
}

void Widget::relayFinishedEdit(int row, int col, const QString &text, std::uint64_t commands)
{
    // A command that ran meanwhile (a paste, a load, a move, an insert) has
    // the last word on the cell: the older edit must not overwrite it. The
    // table counts its commands; an item's address could be the new item's.
    if (ui->inputTable->bulk_change_count() != commands)
        return;
    // The text belongs to the cell that was edited, wherever the selection has
    // gone meanwhile; the line shows it only while that cell is still linked.
    if (link_row == row && link_col == col) {
        const QSignalBlocker blocker(ui->inputEdit);
        ui->inputEdit->setPlainText(text);
    }
    writeCellText(row, col, text);
}

void Widget::onInputBtnToggled(bool checked)
{
    if (checked) {
        ui->inputEdit->setMaximumHeight(kExpandedHeight);
        ui->inputEdit->setMinimumHeight(kExpandedHeight);
        ui->inputBtn->setMaximumHeight(kExpandedHeight);
        ui->inputBtn->setMinimumHeight(kExpandedHeight);
        ui->inputBtn->setText(tr("折叠"));
        ui->inputBtn->setToolTip(tr("折叠输入框"));
    } else {
        ui->inputEdit->setMinimumHeight(kCollapsedHeight);
        ui->inputEdit->setMaximumHeight(kCollapsedHeight);
        ui->inputBtn->setMinimumHeight(kCollapsedHeight);
        ui->inputBtn->setMaximumHeight(kCollapsedHeight);
        ui->inputBtn->setText(tr("展开"));
        ui->inputBtn->setToolTip(tr("展开输入框"));
    }
}

// ---- Data columns and lists -------------------------------------------------

void Widget::inputTableChanged(std::optional<int> max_row, std::optional<int> max_col)
{
    if (!max_row || !max_col) {
        const MaxContentPos pos = ui->inputTable->get_max_content_pos();
        max_row = pos.row;
        max_col = pos.col;
    }
    qDebug().noquote() << QStringLiteral("input_max_content_pos: ") + intText(*max_row) + QStringLiteral(", ")
                              + intText(*max_col);

    const int column_num = *max_col + 1;
    const auto headerText = [this](int c) {
        return CleverTableWidgetItem::itemText(ui->inputTable->horizontalHeaderItem(c));
    };
    // What the choosers list is unchanged: they keep their items and choices.
    // Rebuilding thousands of entries at every change of the selection took
    // most of a key's time on a wide table.
    bool unchanged = m_chooserHeaders && m_chooserHeaders->size() == column_num;
    for (int c = 0; unchanged && c < column_num; ++c)
        unchanged = headerText(c) == m_chooserHeaders->at(c);
    if (unchanged)
        return;

    QComboBox *xBox = ui->xDataBox;
    QComboBox *yBox = ui->yDataBox;
    const int previousX = xBox->currentIndex();
    const int previousY = yBox->currentIndex();

    xBox->clear();
    yBox->clear();
    m_chooserHeaders.reset();
    QStringList headers;
    headers.reserve(column_num);
    const QString format = tr("第{}列 : {}");
    for (int c = 0; c < column_num; ++c) {
        headers.append(headerText(c));
        const QString label = widgetlogic::fillPlaceholders(format, {intText(std::int64_t(c) + 1), headers.back()});
        xBox->addItem(label);
        yBox->addItem(label);
    }
    m_chooserHeaders = std::move(headers);

    xBox->setCurrentIndex(previousX < column_num ? previousX : 0);
    yBox->setCurrentIndex(previousY < column_num ? previousY : column_num - 1);

    // A chooser that fell back to another column shows that column: the lists
    // must hold its numbers, not those of the column that went away.
    if (xBox->currentIndex() != previousX || yBox->currentIndex() != previousY) {
        readDataLists();
        qDebug().noquote() << QStringLiteral("X data: ") + widgetlogic::listText(xList);
        qDebug().noquote() << QStringLiteral("Y data: ") + widgetlogic::listText(yList);
    }
}

void Widget::readDataLists()
{
    // X and Y are taken row by row, so a pair never mixes two rows.
    auto lists = widgetlogic::readDataPairs(*ui->inputTable, ui->xDataBox->currentIndex(), ui->yDataBox->currentIndex());
    xList = std::move(lists.x);
    yList = std::move(lists.y);
}

void Widget::onXDataBoxChanged()
{
    readDataLists();
    qDebug().noquote() << QStringLiteral("X data: ") + widgetlogic::listText(xList);
}

void Widget::onYDataBoxChanged()
{
    readDataLists();
    qDebug().noquote() << QStringLiteral("Y data: ") + widgetlogic::listText(yList);
}

void Widget::onRefreshBtnClicked()
{
    ui->inputTable->clearSelection();
    inputTableChanged();
    onXDataBoxChanged();
    onYDataBoxChanged();
}
