// Construction, actions, editing modes, the content extent, cell changes and
// the bulk-change guard of CleverTableWidget.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/freedmemory.h"
#include "sheetgrid/tableselectionmodel.h"
#include "sheetgrid/tabletext.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>
#include <exception>

using sheetgrid::debugLine;
using sheetgrid::isBlankItem;
using sheetgrid::pairText;

CleverTableWidget::CleverTableWidget(QWidget *parent, int rowCount, int columnCount, bool editable,
                                     bool shortcut, bool infinite)
    : QTableWidget(parent)
{
    // What any command of the program frees goes back to the system as the
    // program waits for the user again.
    sheetgrid::watchFreedMemory();
    install_selection_model();
    setRowCount(rowCount);
    setColumnCount(columnCount);

    this->editable = editable;
    this->infinite = infinite;
    this->shortcut = shortcut;

    copy_action = make_action(tr("复制"), &CleverTableWidget::copy_selection);
    paste_action = make_action(tr("粘贴"), &CleverTableWidget::paste_selection);
    clear_action = make_action(tr("清空"), &CleverTableWidget::clear_selection);
    delete_action = make_action(tr("删除"), &CleverTableWidget::delete_selection);
    align_left_action = make_action(tr("左对齐"), &CleverTableWidget::align_left);
    align_right_action = make_action(tr("右对齐"), &CleverTableWidget::align_right);
    align_center_action = make_action(tr("居中对齐"), &CleverTableWidget::align_center);
    // Each factory call makes a slot of its own, bound to its choice.
    highlight_action = make_action(tr("高亮"), highlight_background(QStringLiteral("Y")));
    cancle_highlight_action = make_action(tr("取消高亮"), highlight_background(QStringLiteral("T")));
    bold_action = make_action(tr("加粗"), bold_text(QStringLiteral("Y")));
    cancle_bold_action = make_action(tr("取消加粗"), bold_text(QStringLiteral("N")));

    move_up_action = make_action(tr("上移"), &CleverTableWidget::move_up);
    move_down_action = make_action(tr("下移"), &CleverTableWidget::move_down);
    move_left_action = make_action(tr("左移"), &CleverTableWidget::move_left);
    move_right_action = make_action(tr("右移"), &CleverTableWidget::move_right);
    move_up_action->setShortcut(QKeySequence(QStringLiteral("Alt+Up")));
    move_down_action->setShortcut(QKeySequence(QStringLiteral("Alt+Down")));
    move_left_action->setShortcut(QKeySequence(QStringLiteral("Alt+Left")));
    move_right_action->setShortcut(QKeySequence(QStringLiteral("Alt+Right")));

    ascending_col_action = make_action(tr("列升序"), &CleverTableWidget::sort_col_ascending);
    descending_col_action = make_action(tr("列降序"), &CleverTableWidget::sort_col_descending);
    reverse_col_action = make_action(tr("列逆序"), &CleverTableWidget::reverse_col);
    paste_col_action = make_action(tr("粘贴替换列"), &CleverTableWidget::paste_col);
    float_col_action = make_action(tr("上浮数字"), &CleverTableWidget::float_col);
    ascending_col_action->setShortcut(QKeySequence(QStringLiteral("Alt+A")));
    descending_col_action->setShortcut(QKeySequence(QStringLiteral("Alt+D")));
    reverse_col_action->setShortcut(QKeySequence(QStringLiteral("Alt+R")));
    paste_col_action->setShortcut(QKeySequence(QStringLiteral("Alt+V")));
    float_col_action->setShortcut(QKeySequence(QStringLiteral("Alt+U")));

    digital_format_action = make_action(tr("设置数字格式"), &CleverTableWidget::digital_format);
    expand_formula_action = make_action(tr("拓展公式"), &CleverTableWidget::expand_formula);
    transpose_action = make_action(tr("列表转置"), &CleverTableWidget::transpose_table);

    copy_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    paste_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    clear_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
    delete_action->setShortcut(QKeySequence(QStringLiteral("Del")));
    align_left_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    align_right_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    align_center_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));

    // The keys are only shown in the context menu; on the table itself they act
    // through the widget shortcuts, so the actions are added to no widget.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CleverTableWidget::showContextMenu);
    hh = horizontalHeader();
    hh->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(hh, &QWidget::customContextMenuRequested, this, &CleverTableWidget::showContextMenu);
    selected_col.reset();
    vh = verticalHeader();
    vh->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(vh, &QWidget::customContextMenuRequested, this, &CleverTableWidget::showContextMenu);
    selected_row.reset();

    if (!editable)
        setEditTriggers(QAbstractItemView::NoEditTriggers);

    shortcut_init = false;
    if (shortcut)
        enable_shortcut();

    max_content_row = 0;
    max_content_col = 0;
    connect(this, &QTableWidget::cellChanged, this, &CleverTableWidget::_cell_change_);
    watch_model();

    whole_rows = QList<int>();
    whole_cols = QList<int>();
    selected_corner_cols = QList<int>();
    selected_corner_rows = QList<int>();
    connect(this, &QTableWidget::itemSelectionChanged, this, &CleverTableWidget::_item_selection_changed);
    connect(this, &QTableWidget::cellDoubleClicked, this, &CleverTableWidget::_cell_double_clicked_);

    install_cell_delegate();
}

CleverTableWidget::~CleverTableWidget()
{
    // The base table outlives this part of the object while it tears down its
    // model and editors: nothing it reports then may reach the handlers here.
    blockSignals(true);
    drop_editor_relays();
    for (const QMetaObject::Connection &connection : m_grid_connections)
        disconnect(connection);
    for (const QMetaObject::Connection &connection : m_model_watch)
        disconnect(connection);
}

QAction *CleverTableWidget::make_action(const QString &text, Command slot)
{
    auto *action = new QAction(text, this);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

QAction *CleverTableWidget::make_action(const QString &text, const BoundSlot &slot)
{
    auto *action = new QAction(text, this);
    // Every bound slot runs its body through runCommand, so nothing passes through here.
    connect(action, &QAction::triggered, this, [slot] {
        if (slot)
            slot();
    });
    return action;
}

// ---- Modes -----------------------------------------------------------------

bool CleverTableWidget::is_shortcut() const
{
    return shortcut;
}

bool CleverTableWidget::is_infinite() const
{
    return infinite;
}

bool CleverTableWidget::is_editable() const
{
    return editable;
}

void CleverTableWidget::disable_editing()
{
    editable = false;
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CleverTableWidget::enable_editing()
{
    editable = true;
    setEditTriggers(QAbstractItemView::DoubleClicked);
}

// ---- Blank cells and extent ------------------------------------------------

bool CleverTableWidget::row_is_empty(int row) const
{
    return last_content_col(row, columnCount() - 1, -1) < 0;
}

bool CleverTableWidget::col_is_empty(int col) const
{
    return col_is_blank_up_to(col, rowCount() - 1);
}

void CleverTableWidget::watch_model()
{
    using Model = QAbstractItemModel;
    Model *source = model();
    const auto opens = [this] {
        ++m_model_changes_open;
        m_extent_known = false;
    };
    const auto ends = [this] {
        m_model_changes_open = std::max(m_model_changes_open - 1, 0);
        m_extent_known = false;
    };
    // Rows (columns) that came, went or moved leave the labels from the
    // first of them on wrong. A reset (the cells emptied) keeps every label.
    // Blank rows (columns) that come or go beyond the extent leave it as it
    // is: the grid adds and gives back only such rows and columns, and a
    // search of a long table at each of its steps took long.
    const auto watchSections = [&](int &labelsFrom, const int &edge, auto aboutToInsert, auto inserted,
                                   auto aboutToRemove, auto removed, auto aboutToMove, auto moved) {
        const auto countOpens = [this, &edge](const QModelIndex &, int first) {
            ++m_model_changes_open;
            m_sections_beyond_extent = m_extent_known && edge >= 0 && first > edge;
            if (!m_sections_beyond_extent)
                m_extent_known = false;
        };
        const auto countChanged = [this, &labelsFrom](const QModelIndex &, int first) {
            m_model_changes_open = std::max(m_model_changes_open - 1, 0);
            if (!m_sections_beyond_extent)
                m_extent_known = false;
            m_sections_beyond_extent = false;
            labelsFrom = std::min(labelsFrom, first);
        };
        m_model_watch.push_back(connect(source, aboutToInsert, this, countOpens));
        m_model_watch.push_back(connect(source, inserted, this, countChanged));
        m_model_watch.push_back(connect(source, aboutToRemove, this, countOpens));
        m_model_watch.push_back(connect(source, removed, this, countChanged));
        m_model_watch.push_back(connect(source, aboutToMove, this, opens));
        m_model_watch.push_back(connect(
            source, moved, this, [ends, &labelsFrom](const QModelIndex &, int start, int, const QModelIndex &, int to) {
                ends();
                labelsFrom = std::min(labelsFrom, std::min(start, to));
            }));
    };
    watchSections(m_row_labels_from, max_content_row, &Model::rowsAboutToBeInserted, &Model::rowsInserted,
                  &Model::rowsAboutToBeRemoved, &Model::rowsRemoved, &Model::rowsAboutToBeMoved, &Model::rowsMoved);
    watchSections(m_col_labels_from, max_content_col, &Model::columnsAboutToBeInserted, &Model::columnsInserted,
                  &Model::columnsAboutToBeRemoved, &Model::columnsRemoved, &Model::columnsAboutToBeMoved,
                  &Model::columnsMoved);
    m_model_watch.push_back(connect(source, &Model::dataChanged, this,
                                    [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                        follow_changed_cells(topLeft, bottomRight);
                                    }));
    m_model_watch.push_back(connect(source, &Model::modelAboutToBeReset, this, opens));
    m_model_watch.push_back(connect(source, &Model::modelReset, this, ends));
    m_model_watch.push_back(connect(source, &Model::layoutAboutToBeChanged, this, opens));
    m_model_watch.push_back(connect(source, &Model::layoutChanged, this, ends));
}

void CleverTableWidget::find_extent(int rowsHeld, int columnsHeld)
{
    const int rows = std::min(rowCount(), rowsHeld);
    const int cols = std::min(columnCount(), columnsHeld);
    // Row 0 and column 0 are never tested: with nothing beyond them the
    // extent is 0, or -1 where the table has no row (column).
    int r = rowCount() > 0 ? std::max(rows - 1, 0) : -1;
    int c = columnCount() > 0 ? 0 : -1;
    // Rows are read from the right, so the last one with content also gives
    // its rightmost content.
    for (; r >= 1; --r) {
        const int last = last_content_col(r, cols - 1, -1);
        if (last >= 0) {
            c = std::max(c, last);
            break;
        }
    }
    // The rows below r are blank. The others are read from the bottom up,
    // where a user last typed, and only right of the columns known to hold
    // something: a pass over every row for each blank column took long on a
    // long table.
    for (int row = r >= 1 ? r - 1 : r; row >= 0 && c < cols - 1; --row)
        c = last_content_col(row, cols - 1, c);
    max_content_row = r;
    max_content_col = c;
    m_extent_known = m_model_changes_open == 0;
}

int CleverTableWidget::last_content_col(int row, int from, int after) const
{
    for (int col = from; col > after; --col) {
        if (!isBlankItem(item(row, col)))
            return col;
    }
    return after;
}

void CleverTableWidget::follow_cell(int row, int col)
{
    if (!m_extent_known)
        return;
    // A change of many cells finds the extent once when it ends: following
    // each cell of a clear down the last column would read that column once
    // a cell.
    if (m_bulk_depth > 0 || m_model_changes_open > 0) {
        m_extent_known = false;
        return;
    }
    if (!isBlankItem(item(row, col))) {
        max_content_row = std::max(max_content_row, row);
        max_content_col = std::max(max_content_col, col);
        return;
    }
    // A blank cell beyond the extent was blank before. Only an edge the cell
    // lies on can move: a last row that goes blank held nothing in the last
    // column but that cell. Only the band inside it is read, up to the first
    // row and the first column that hold something.
    if (row > max_content_row || col > max_content_col)
        return;
    if (row == max_content_row) {
        while (max_content_row >= 1 && last_content_col(max_content_row, max_content_col, -1) < 0)
            --max_content_row;
    }
    if (col == max_content_col) {
        while (max_content_col >= 1 && col_is_blank_up_to(max_content_col, max_content_row))
            --max_content_col;
    }
}

bool CleverTableWidget::col_is_blank_up_to(int col, int lastRow) const
{
    for (int row = lastRow; row >= 0; --row) {
        if (!isBlankItem(item(row, col)))
            return false;
    }
    return true;
}

void CleverTableWidget::follow_changed_cells(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // The cell-change handler, which the model tells first, has followed this one.
    const bool followed = m_cell_followed == std::make_pair(topLeft.row(), topLeft.column());
    m_cell_followed.reset();
    if (!topLeft.isValid() || !bottomRight.isValid()) {
        m_extent_known = false;
        return;
    }
    const std::int64_t cells = (std::int64_t{bottomRight.row()} - topLeft.row() + 1)
                               * (std::int64_t{bottomRight.column()} - topLeft.column() + 1);
    if (followed && cells == 1)
        return;
    // A few cells are followed one by one; for a block, one search costs less.
    constexpr std::int64_t kFollowedCells = 64;
    if (cells > kFollowedCells) {
        m_extent_known = false;
        return;
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int col = topLeft.column(); col <= bottomRight.column(); ++col)
            follow_cell(row, col);
    }
}

void CleverTableWidget::_max_content_pos()
{
    _max_content_pos_within(rowCount(), columnCount());
}

void CleverTableWidget::_max_content_pos_within(int rows, int columns)
{
    if (!m_extent_known)
        find_extent(rows, columns);
    if (m_bulk_depth > 0) {
        m_bulk_dirty = true; // announced once when the bulk change ends
        return;
    }
    emit ContentsChangeSignal(max_content_row, max_content_col);
}

std::optional<int> CleverTableWidget::known_content_end(Qt::Orientation orientation) const
{
    if (!m_extent_known)
        return std::nullopt;
    return orientation == Qt::Vertical ? max_content_row : max_content_col;
}

MaxContentPos CleverTableWidget::get_max_content_pos()
{
    _max_content_pos();
    return MaxContentPos{max_content_row, max_content_col};
}

void CleverTableWidget::_cell_change_(int row, int col)
{
    try {
        m_cell_followed.reset();
        QTableWidgetItem *changed = item(row, col);
        if (changed == nullptr)
            return; // an item taken out: the watch follows the emptied cell
        if (dynamic_cast<CleverTableWidgetItem *>(changed) == nullptr) {
            // Take the text first: setItem deletes the plain item.
            const QString text = CleverTableWidgetItem::itemText(changed);
            setItem(row, col, new CleverTableWidgetItem(QString()));
            if (auto *replacement = dynamic_cast<CleverTableWidgetItem *>(item(row, col)))
                replacement->setText(text);
            debugLine(QStringLiteral("Replace item ") + pairText(row, col) + QStringLiteral(" with CTWItem"));
        }
        // The model announces the change to the table before the watch hears
        // of it; the watch then leaves the extent as followed here.
        follow_cell(row, col);
        m_cell_followed = std::make_pair(row, col);
        if (m_bulk_depth > 0) {
            m_bulk_dirty = true; // the extent is recomputed once at the end of the bulk change
            return;
        }
        _max_content_pos();
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: cell change at (%d, %d) failed: %s", row, col, e.what());
    }
}

// ---- Bulk changes ------------------------------------------------------------

CleverTableWidget::BulkChange::BulkChange(CleverTableWidget *table) : m_table(table)
{
    if (m_table->m_bulk_depth == 0) {
        ++m_table->m_bulk_count;
        m_table->m_bulk_dirty = false;
        m_table->m_bulk_selection_changed = false;
        // An open editor would commit into, or report, an item the change replaces.
        m_table->close_open_editors();
        // Closing an editor can make a cell current; that is not the command's doing.
        m_table->m_bulk_selection_before = m_table->selection_place();
        m_table->m_selection_model->begin_change();
    }
    ++m_table->m_bulk_depth;
}

CleverTableWidget::BulkChange::BulkChange(BulkChange &&other) noexcept : m_table(other.m_table)
{
    other.m_table = nullptr;
}

CleverTableWidget::BulkChange::~BulkChange()
{
    if (m_table != nullptr)
        m_table->end_bulk_change();
}

CleverTableWidget::BulkChange CleverTableWidget::bulk_change()
{
    return BulkChange(this);
}

CleverTableWidget::SelectionPlace CleverTableWidget::selection_place() const
{
    SelectionPlace place;
    const QModelIndex current = currentIndex();
    place.current = current.isValid() ? std::make_pair(current.row(), current.column()) : std::make_pair(-1, -1);
    for (const QItemSelectionRange &range : selectionModel()->selection())
        place.ranges.push_back({range.top(), range.left(), range.bottom(), range.right()});
    return place;
}

void CleverTableWidget::end_bulk_change()
{
    if (m_bulk_depth <= 0 || --m_bulk_depth > 0)
        return;
    // Where the change merged a Shift extension into the fixed selection, it
    // is the extension again before anyone looks at the selection.
    m_selection_model->end_change();
    try {
        // Qt moves the selection and the current cell along with inserted and
        // removed rows and columns without a word: the bookkeeping and whoever
        // follows the selection must hear of that as of any other change.
        const bool selectionMoved = m_bulk_selection_changed || selection_place() != m_bulk_selection_before;
        m_bulk_selection_changed = false;
        // First, since the grid keeps the selected trailing rows and columns.
        if (selectionMoved)
            note_selection();
        // The grid's share of the change, held back while it ran: the table
        // now has its final shape and content.
        if (m_grid_fit_pending && infinite)
            _fill_visible_area();
        if (selectionMoved || m_bulk_dirty) {
            m_bulk_dirty = false;
            _max_content_pos();
        }
        if (selectionMoved)
            emit ItemSelectionSignal();
        // The items of a table emptied, replaced or cut down are freed by now.
        sheetgrid::giveBackFreedMemory();
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: ending a bulk change failed: %s", e.what());
    }
}
