// The load and save procedure shared by every table file format.

#include "sheetgrid/tablefileframe.h"

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/commandfailure.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgrid/tablecommand.h"
#include "sheetgrid/tablefileio.h"
#include "sheetgrid/tablesizecheck.h"
#include "sheetgrid/tabletext.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

using sheetgrid::debugLine;
using sheetgrid::isBlankText;

namespace tablefile {

namespace {

// The translated fixed text with the run-time description in place of "%s".
QString withDescription(QString text, const QString &description)
{
    return text.replace(QStringLiteral("%s"), description);
}

void reportLoadFailure(CleverTableWidget &table, const QString &description)
{
    dialogseam::critical(&table, CleverTableWidget::tr("加载错误"),
                         withDescription(CleverTableWidget::tr("加载文件失败\n\n%s"), description));
    debugLine(QStringLiteral("Error loading file: ") + description);
}

void reportSaveFailure(CleverTableWidget &table, const QString &description)
{
    dialogseam::critical(&table, CleverTableWidget::tr("保存错误"),
                         withDescription(CleverTableWidget::tr("保存文件时出现错误\n\n%s"), description));
    debugLine(QStringLiteral("Error saving file: ") + description);
}

quint64 cellKey(int row, int col)
{
    return (quint64(quint32(row)) << 32) | quint32(col);
}

struct PendingFormula
{
    int row = 0;
    int col = 0;
    QString text;
    enum class State { Pending, Running, Done } state = State::Pending;
    bool readsLaterFormula = false;
};

// Evaluates loaded formulas once every cell is in place. A formula that refers
// to another loaded formula is evaluated after it (depth first, without
// recursion, so long chains cannot exhaust the stack); a cycle is cut where it
// closes and then shows whatever the cell item makes of it.
void evaluateFormulas(CleverTableWidget &table, std::vector<PendingFormula> &formulas)
{
    QHash<quint64, qsizetype> byCell;
    byCell.reserve(qsizetype(formulas.size()));
    for (qsizetype i = 0; i < qsizetype(formulas.size()); ++i)
        byCell.insert(cellKey(formulas[i].row, formulas[i].col), i);

    auto cellItem = [&table](const PendingFormula &f) {
        return dynamic_cast<CleverTableWidgetItem *>(table.item(f.row, f.col));
    };

    std::vector<qsizetype> stack;
    for (qsizetype start = 0; start < qsizetype(formulas.size()); ++start) {
        if (formulas[start].state != PendingFormula::State::Pending)
            continue;
        stack.push_back(start);
        while (!stack.empty()) {
            PendingFormula &f = formulas[stack.back()];
            CleverTableWidgetItem *item = cellItem(f);
            if (f.state == PendingFormula::State::Done || item == nullptr) {
                f.state = PendingFormula::State::Done;
                stack.pop_back();
                continue;
            }
            if (f.state == PendingFormula::State::Running) {
                // Everything it reads is evaluated now.
                if (f.readsLaterFormula)
                    item->setText(f.text);
                f.state = PendingFormula::State::Done;
                stack.pop_back();
                continue;
            }
            f.state = PendingFormula::State::Running;
            item->setText(f.text); // also learns which cells the formula reads
            const qsizetype self = stack.back();
            for (const QString &name : item->args().value_or(QStringList())) {
                const auto position = CleverTableWidgetItem::label2index(name.toUpper());
                if (!position)
                    continue;
                const auto found = byCell.constFind(cellKey(position->row, position->col));
                if (found == byCell.constEnd() || *found == self)
                    continue;
                if (formulas[*found].state == PendingFormula::State::Pending) {
                    formulas[self].readsLaterFormula = true;
                    stack.push_back(*found);
                }
            }
        }
    }
}

void fillTable(CleverTableWidget &table, const Rows &rows)
{
    const qsizetype rowNum = rows.size();
    qsizetype colNum = 0;
    for (const QStringList &row : rows)
        colNum = std::max(colNum, row.size());
    // Refused before anything changes: the table keeps its content. The data
    // are judged alone: the load empties the table, and its selection and
    // current cell with it, and the blank rows and columns the grid holds for
    // its view give way.
    requireTableSize(rowNum, colNum, Counted::All);
    const sheetgrid::RoomNeed need = table._room_need({{.filled = rowNum}, {.filled = colNum}}, false);
    const std::optional<sheetgrid::TableShape> held = sheetgrid::sectionsToHold(need);
    if (!held) {
        const sheetgrid::TableShape least = sheetgrid::leastTable(need);
        refuseKeptTableSize(rowNum, colNum, least.rows, least.columns);
    }

    // One extent computation and one ContentsChangeSignal for the whole load;
    // open editors are closed before their items go.
    const auto bulk = table.bulk_change();
    // The new content is shown from A1, wherever the view stood; and the grid
    // fits the loaded table to its view once, when the change ends, as after
    // a scroll, whether or not a cell was current.
    table.horizontalScrollBar()->setValue(0);
    table.verticalScrollBar()->setValue(0);
    if (table.is_infinite())
        table._fill_visible_area();
    if (held->rows < table.rowCount() || held->columns < table.columnCount()) {
        // Emptied first: what is given back is then blank, as anywhere else.
        table.clearContents();
        table._give_back_to(*held);
    }
    if (table.columnCount() < colNum) {
        table._set_column_count(int(colNum));
        table.renumber_header_col();
    }
    if (table.rowCount() < rowNum) {
        table.setRowCount(int(rowNum));
        table.renumber_header_row();
    }
    sheetgrid::requireShape(table, rowNum, colNum);
    table.clearContents();
    // The emptying took the selection with it, and what it kept for the
    // grid goes too: a cell selected in the content replaced (Ctrl+End on a
    // long table) must not hold the new table at the old one's length.
    table.selected_corner_rows.clear();
    table.selected_corner_cols.clear();

    std::vector<PendingFormula> formulas;
    bool placed = false;
    {
        // Every setItem makes the model announce its cell, answered by the view,
        // both headers and the table's cell-change handler: most of the time of a
        // large load. The filled block is announced once instead. (A sorting
        // table moves items as they arrive and must announce each move.)
        const QSignalBlocker quiet(table.isSortingEnabled() ? nullptr : table.model());
        for (qsizetype i = 0; i < rowNum; ++i) {
            const QStringList &row = rows[i];
            for (qsizetype j = 0; j < row.size(); ++j) {
                const QString &text = row[j];
                if (isBlankText(text))
                    continue;
                placed = true;
                if (CleverTableWidgetItem::isFormulaText(text)) {
                    // Placed empty; evaluated once the cells it reads are all in place.
                    table.setItem(int(i), int(j), std::make_unique<CleverTableWidgetItem>().release());
                    formulas.push_back({int(i), int(j), text});
                } else {
                    table.setItem(int(i), int(j), std::make_unique<CleverTableWidgetItem>(text).release());
                }
            }
        }
    }
    if (placed && !table.isSortingEnabled()) {
        QAbstractItemModel *model = table.model();
        emit model->dataChanged(model->index(0, 0), model->index(int(rowNum) - 1, int(colNum) - 1));
    }
    evaluateFormulas(table, formulas);
    // Inside the bulk change: announced once when it ends, a blank file's
    // empty table too. Nothing lies beyond the cells filled (a sorting table
    // may have moved them), so only they are read; and the grid's fit then
    // gives the blank rows beyond them back unread.
    const bool sorted = table.isSortingEnabled();
    table._max_content_pos_within(sorted ? table.rowCount() : int(rowNum), sorted ? table.columnCount() : int(colNum));
}

// Runs a save and reports its outcome.
void runSave(CleverTableWidget &table, const QString &path, const std::function<void(const Rows &)> &save)
{
    if (path.isEmpty())
        return;
    try {
        save(contentRows(table));
    } catch (const std::exception &error) {
        reportSaveFailure(table, sheetgrid::failureReason(&error));
        return;
    } catch (...) {
        reportSaveFailure(table, sheetgrid::failureReason(nullptr));
        return;
    }
    dialogseam::information(&table, CleverTableWidget::tr("保存成功"), CleverTableWidget::tr("文件已保存至：") + path);
    debugLine(QStringLiteral("Saved file: ") + path);
}

} // namespace

void loadIntoTable(CleverTableWidget &table, const QString &path, const QString &emptyText, const SheetReader &read)
{
    if (path.isEmpty())
        return;
    try {
        const std::optional<LoadedSheet> sheet = read(path);
        if (!sheet)
            return; // the user closed the sheet chooser: nothing to say
        if (sheet->rows.isEmpty()) {
            dialogseam::critical(&table, CleverTableWidget::tr("加载错误"), emptyText);
            return;
        }
        fillTable(table, sheet->rows);
        debugLine(QStringLiteral("Loaded file: ") + path);
        if (sheet->title)
            debugLine(QStringLiteral("Loaded sheet: ") + *sheet->title);
    } catch (const std::exception &error) {
        reportLoadFailure(table, sheetgrid::failureReason(&error));
    } catch (...) {
        reportLoadFailure(table, sheetgrid::failureReason(nullptr));
    }
}

void saveBytesFromTable(CleverTableWidget &table, const QString &path, const ByteWriter &write)
{
    runSave(table, path, [&](const Rows &rows) { writeAtomically(path, write(rows)); });
}

void saveFileFromTable(CleverTableWidget &table, const QString &path, const FileWriter &write)
{
    runSave(table, path, [&](const Rows &rows) {
        writeThroughTemporary(path, [&](const QString &temporaryPath) { return write(rows, temporaryPath, path); });
    });
}

Rows contentRows(const CleverTableWidget &table)
{
    return sheetgrid::cellTexts(table, 0, 0, table.max_content_row, table.max_content_col);
}

} // namespace tablefile
