#pragma once
// Helpers for the structural-editing tests: tables built from texts, the
// state of their cells and scripted message boxes. Real modal dialogs and
// popup menus are driven with commandtest::DialogDriver (commandfixture.h).

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgriditem/celltext.h"

#include "commandfixture.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace structtest {

// Marks a cell without an item, both in the texts a table is built from and
// in the states read back.
inline const QString kNoItem = QStringLiteral("-");

// A table of rows x cols; `cells` row by row, kNoItem for no item (missing
// trailing cells have no item either).
inline std::unique_ptr<CleverTableWidget> makeTable(int rows, int cols, const QStringList &cells = {},
                                                    bool editable = true)
{
    auto table = std::make_unique<CleverTableWidget>(nullptr, rows, cols, editable);
    for (int i = 0; i < cells.size() && i < rows * cols; ++i) {
        if (cells[i] != kNoItem)
            table->setItem(i / cols, i % cols, new CleverTableWidgetItem(cells[i]));
    }
    return table;
}

// Every cell labelled with its own name: "A1" ... in a rows x cols table.
inline std::unique_ptr<CleverTableWidget> labelledTable(int rows, int cols)
{
    QStringList cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            cells << CleverTableWidget::num_to_letters(c + 1) + celltext::intText(r + 1);
    auto table = makeTable(rows, cols, cells);
    table->renumber_header();
    return table;
}

inline QString cellState(const QTableWidget &table, int row, int col)
{
    const QTableWidgetItem *item = table.item(row, col);
    return item == nullptr ? kNoItem : CleverTableWidgetItem::itemText(item);
}

// The states of all cells, row by row.
inline QStringList cellStates(const QTableWidget &table)
{
    QStringList states;
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 0; c < table.columnCount(); ++c)
            states << cellState(table, r, c);
    return states;
}

inline QStringList rowStates(const QTableWidget &table, int row)
{
    QStringList states;
    for (int c = 0; c < table.columnCount(); ++c)
        states << cellState(table, row, c);
    return states;
}

inline QStringList colStates(const QTableWidget &table, int col)
{
    QStringList states;
    for (int r = 0; r < table.rowCount(); ++r)
        states << cellState(table, r, col);
    return states;
}

inline QStringList headerTexts(const QTableWidget &table, Qt::Orientation orientation)
{
    QStringList texts;
    const int count = orientation == Qt::Horizontal ? table.columnCount() : table.rowCount();
    for (int i = 0; i < count; ++i)
        texts << table.model()->headerData(i, orientation, Qt::DisplayRole).toString();
    return texts;
}

inline void selectBlock(QTableWidget &table, int top, int left, int bottom, int right)
{
    table.clearSelection();
    table.setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

// Records every message box asked for through the seam and answers OK.
class Boxes
{
public:
    Boxes()
    {
        dialogseam::setMessageHandler([this](QWidget *parent, const dialogseam::MessageRequest &request) {
            parents << parent;
            titles << request.title;
            texts << request.text;
            return QMessageBox::Ok;
        });
    }
    ~Boxes() { dialogseam::setMessageHandler({}); }
    Boxes(const Boxes &) = delete;
    Boxes &operator=(const Boxes &) = delete;

    QList<QWidget *> parents;
    QStringList titles;
    QStringList texts;
};

} // namespace structtest
