#pragma once
// CleverTableWidget: the spreadsheet-like table of the program. Its cells are
// CleverTableWidgetItem cells with A1 labels and "=" formulas; it tracks how
// far its content reaches, grows with scrolling, letters its column headers,
// offers context-menu actions and keyboard shortcuts, and reports in-place
// edits through its signals.
//
// One class, several source files, one per job:
//   table_core.cpp          construction, actions, modes, extent, cell changes, bulk changes
//   table_shortcuts.cpp     the sixteen widget shortcuts
//   table_selection.cpp     selection bookkeeping and selection queries; the selection
//                           model that keeps a Shift extension through count changes
//   table_headers.cpp       header letters and numbers, header title dialogs
//   table_growing.cpp       the self-growing grid and trailing row/column removal
//   table_column_rebuild.cpp column insertion and removal in one pass over the items
//   table_inplace_edit.cpp  double-click editing, editor relays, committing edits
//   table_navigation.cpp    going on to a neighbouring cell (Return, Tab), growing the grid;
//                           the current cell set as the view sets it; what the keys select
//   table_queries.cpp       cell labels and content queries, bulk fill
//   table_blank_removal.cpp removal of all-blank rows and columns
//   table_context_menu.cpp  the right-click menu: header hit test, construction, display
//   table_clipboard.cpp     copy, paste and clear (text format in clipboardtext.h)
//   table_block_moves.cpp   moving the selected block by one row or column (tablelines.h)
//   table_empty_fill.cpp    empty cell items for the item-less cells of the selection
//   table_delete_insert.cpp deleting and inserting cells, rows and columns (chooser: deleteinsertdialog.h)
//   table_transpose.cpp     transposition
//   table_growth_limits.cpp the refusal of commands that would outgrow the table limits, judged
//                           by what they keep (room arithmetic: tableroom.h)
//   table_files_frame.cpp   the load and save procedure shared by all file formats
//   table_files_chooser.cpp the sheet chooser of the workbook loaders
//   table_files_csv.cpp     CSV files (codec: csvcodec.cpp)
//   table_files_xlsx.cpp    .xlsx workbooks
//   table_files_xls.cpp     .xls workbooks (codec: xlsreader.cpp, xlswriter.cpp, xlscontainer.cpp)
//   table_column_commands.cpp column sort (ascending, descending) and reverse
//   table_paste_float.cpp   column paste-replace from the clipboard, float-up of numbers
//   table_row_filter.cpp    hiding rows by a list of texts
//   table_number_format.cpp number formats through FormatDialog (formatdialog.h)
//   table_formula_fill.cpp  formula fill through FormulaExpander (formulaexpander.h)
//   table_alignment_style.cpp alignment, highlight and bold of the selected cells

#include "sheetgrid/tableroom.h"
#include "sheetgriditem/clevertablewidgetitem.h"

#include <QItemSelectionModel>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QAction;
class QLineEdit;
class QHeaderView;
class QMenu;
class QResizeEvent;
class QShortcut;

// Within the table's code the cell item goes by this shorter name.
using CTWItem = CleverTableWidgetItem;

// The table's extent: zero-based index of the last row and of the last column
// holding a non-blank cell; 0 when nothing lies beyond the first row (column),
// -1 for a dimension without rows (columns).
struct MaxContentPos
{
    int row = 0;
    int col = 0;
    friend bool operator==(const MaxContentPos &, const MaxContentPos &) = default;
};

// A value for write_dim2_list_to_table: a text, an integer or a real.
using CellValue = std::variant<QString, std::int64_t, double>;
using Dim2List = QList<QList<CellValue>>;

// The sheet a user picked in the sheet chooser: its name and its position.
struct SheetChoice
{
    QString sheet_name;
    int sheet_number = 0;
};

class CellCommitDelegate;
class TableSelectionModel;

class CleverTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    // A command of the table that takes no arguments (actions, shortcuts).
    using Command = void (CleverTableWidget::*)();
    // A slot bound to a choice (highlight_background, bold_text,
    // insert_whole_base_on_selection); it reads the selection when it runs.
    using BoundSlot = std::function<void()>;

    explicit CleverTableWidget(QWidget *parent = nullptr, int rowCount = 0, int columnCount = 0,
                               bool editable = true, bool shortcut = true, bool infinite = false);
    ~CleverTableWidget() override;

    // ---- Bulk changes --------------------------------------------------------
    // A change of many cells at once (bulk fill, file load, paste, a command)
    // holds a BulkChange for its whole duration:
    //
    //     { const auto bulk = table->bulk_change();  ...setItem / removeRow ... }
    //
    // While one (or several nested ones) is alive, open in-place editors have
    // been closed without committing (the guard closes them when it is made),
    // cell changes no longer recompute the extent, _max_content_pos() stores
    // the extent but does not emit, and the selection bookkeeping and
    // ItemSelectionSignal are held back. When the last guard ends, the extent
    // is recomputed and ContentsChangeSignal is emitted exactly once, followed
    // by one ItemSelectionSignal if the selection or the current cell stands
    // elsewhere than before (also where Qt moved them silently, along with
    // inserted or removed rows and columns), after the bookkeeping is redone
    // for where they stand. A bulk change in
    // which no cell changed, no selection changed and _max_content_pos() was
    // not called emits nothing; a command that only removes or inserts rows
    // or columns calls _max_content_pos() inside the guard to be announced.
    // Plain items put into cells are still replaced by cell items at once.
    // A change that destroyed many cell items gives the memory they held
    // back to the system as it ends (freedmemory.h), as a grid step does.
    class [[nodiscard]] BulkChange
    {
    public:
        BulkChange(BulkChange &&other) noexcept;
        BulkChange &operator=(BulkChange &&) = delete;
        BulkChange(const BulkChange &) = delete;
        BulkChange &operator=(const BulkChange &) = delete;
        ~BulkChange();

    private:
        friend class CleverTableWidget;
        explicit BulkChange(CleverTableWidget *table);
        CleverTableWidget *m_table;
    };
    BulkChange bulk_change();
    bool in_bulk_change() const { return m_bulk_depth > 0; }
    // How many bulk changes have begun (nested ones count with their outermost):
    // taken before and compared after, it tells whether a command, load or
    // paste ran in between. It never repeats a value.
    std::uint64_t bulk_change_count() const { return m_bulk_count; }

    // ---- Modes (editing, shortcuts, self-growing grid) -------------------------
    bool is_shortcut() const;
    bool is_infinite() const;
    bool is_editable() const;
    void disable_editing();
    void enable_editing();

    // ---- Blank cells and extent ---------------------------------------------
    // A cell is blank when it has no item or its text is "" or " ".
    bool row_is_empty(int row) const;
    bool col_is_empty(int col) const;
    // Stores the extent and emits ContentsChangeSignal. A change of a cell
    // outside a bulk change moves the extent along (content extends it; only
    // a cell emptied on its last row or column reads the band next to that
    // edge), and so do blank rows and columns that come or go beyond it; it
    // is found anew only after a bulk change or another change of the rows,
    // the columns, the layout or the whole model.
    void _max_content_pos();
    MaxContentPos get_max_content_pos();
    // The same for a table whose cells beyond its first `rows` x `columns`
    // are all blank (a load that emptied it and filled those): where the
    // extent must be found, only they are read.
    void _max_content_pos_within(int rows, int columns);
    // The last row (column) holding content where the extent stored is the
    // table's, so every one beyond it is blank; no value where it would have
    // to be found.
    std::optional<int> known_content_end(Qt::Orientation orientation) const;

    // ---- Selection ------------------------------------------------------------
    void _get_selected_items_right_down_corner();
    QList<int> get_selected_columns_list() const;
    bool _judge_rectangular_selected() const;
    std::optional<QList<int>> _is_whole_row_selected() const;
    std::optional<QList<int>> _is_whole_column_selected() const;

    // ---- Headers --------------------------------------------------------------
    // Label the columns (rows) from `first` on, all by default.
    void renumber_header_col(int first = 0);
    void renumber_header_row(int first = 0);
    void renumber_header();
    // Letters of the 1-based column number n (1 -> A, 27 -> AA); "" for n <= 0.
    static QString num_to_letters(std::int64_t n);
    // Modal title dialogs for one column or row header (only while editing is on).
    void change_horizontal_header(int index);
    void change_vertical_header(int index);

    // ---- Self-growing grid ----------------------------------------------------
    void enable_infinite();
    void disable_infinite();
    void _fill_visible_area();
    void _add_rows_at_end();
    void _add_columns_at_end();
    void _remove_rows_at_end();
    void _remove_columns_at_end();

    // ---- Column count changes -------------------------------------------------
    // Qt's table model inserts or removes a column row by row in one flat item
    // array, which costs time by the square of the row count (seconds to
    // minutes on a long table). These change a long table's columns in one pass
    // over its cells, under the same model notifications as Qt's own change, so
    // the table ends exactly as Qt's insertColumns/removeColumns leave it; the
    // items of removed columns are deleted.
    void _insert_columns(int at, int count);
    void _remove_columns(int at, int count);
    void _set_column_count(int count);

    // ---- Going on to a neighbouring cell ----------------------------------------
    // Selects the cell (row, col) alone and makes it current, as Return or Tab
    // going on to it does. A cell one past the last row or column of the
    // self-growing grid is made first (within the table limits), and the grid
    // then stands as after a scroll to the cell. False, and nothing changes,
    // for a cell before the first row or column or farther beyond the end, or
    // one the limits refuse.
    bool go_to_cell(int row, int col);
    // Makes (row, col) the current cell the way the view itself does on a
    // click, so the view takes it as where the next Shift extension (arrows,
    // page keys, Shift+click) starts. `selection` says what becomes of the
    // selection meanwhile, whatever modifier keys are held: ClearAndSelect
    // selects the cell alone, NoUpdate leaves the selection as it is (never
    // with Current, under which the view keeps the old start).
    void make_current(int row, int col, QItemSelectionModel::SelectionFlags selection);

    // ---- Shortcuts ------------------------------------------------------------
    QShortcut *initial_shortcut(const QString &key, Command func,
                                Qt::ShortcutContext context = Qt::WidgetShortcut);
    void enable_shortcut();
    void disable_shortcut();
    // Runs what the enabled widget shortcut with the key `keys` runs, as if the
    // table had the focus (for a widget that takes the keys in its place);
    // false when no enabled shortcut has that key.
    bool run_shortcut_key(QKeyCombination keys);

    // ---- Labels and content queries -----------------------------------------
    // The item at the cell an A1 label names (possibly a plain item), or null.
    QTableWidgetItem *get_item_from_label(const QString &label) const;
    // The A1 label of an item's cell in its table; no value for null or an item in no table.
    std::optional<QString> get_label_from_item(const QTableWidgetItem *item) const;
    int get_first_empty_row_id() const;
    QList<QStringList> read_table_context() const;

    // Writes a two-level list into a table: texts unchanged, numbers as number
    // texts, every cell item centred; values beyond the table are dropped.
    // On a CleverTableWidget it runs as one bulk change.
    static void write_dim2_list_to_table(const Dim2List &dim2_list, QTableWidget *tablewidget_object);

    // ---- File import and export ------------------------------------------------
    std::optional<SheetChoice> _dialog_choose_sheet(const QStringList &sheetnames,
                                                    const std::optional<QString> &active_names = std::nullopt,
                                                    int active_index = 0);
    void load_csv(const QString &path);
    void load_excel03(const QString &path);
    void load_excel(const QString &path);
    void save_csv(const QString &path);
    void save_excel(const QString &path);
    void save_excel03(const QString &path);

    // ---- Context menu -------------------------------------------------------------
    // The header hit test of a right-click that `source` (the table, hh or vh)
    // reported at `pos`, in the coordinates of that widget's viewport.
    void _context_menu_hit_test(const QWidget *source, const QPoint &pos);
    // A new menu for the current editing state, selection and header choice,
    // owned by the caller; null when editing is on and the selection is not
    // exactly one range (no menu is shown then).
    std::unique_ptr<QMenu> _build_context_menu();

    // ---- Structural editing -----------------------------------------------------
    // True when the table may grow to `rows` x `columns`; otherwise the warning
    // about the table limits is shown and the caller changes nothing.
    bool _may_grow_to(std::int64_t rows, std::int64_t columns);
    // A command that may grow the table is judged by what it keeps, never by
    // the blank rows and columns the self-growing grid holds for its view
    // (tableroom.h). `wanted` says what the command fills and adds; the
    // table's counts and what it keeps are filled in here: the content, the
    // current cell's row and column and the one beyond each, and the
    // selection, less the columns (rows) of a range across all of them (whole
    // rows selected to insert before). Without `tableKept` (a load, which
    // empties the table and so its selection and current cell) nothing is
    // kept. A table that does not grow by itself keeps everything.
    sheetgrid::RoomNeed _room_need(sheetgrid::RoomNeed wanted, bool tableKept = true);
    // The rows and columns to hold before a command that keeps the content;
    // no value, after the warning of _may_grow_to, where the limits refuse.
    std::optional<sheetgrid::TableShape> _room_for(const sheetgrid::RoomNeed &wanted);
    // Gives back the trailing rows and columns beyond `held`, each
    // dimension in one change; inside the command's bulk change, so the grid
    // refills its view only within the limits once the command is done.
    void _give_back_to(const sheetgrid::TableShape &held);
    // True when a cell may hold a text of `units` UTF-16 units; otherwise the
    // warning about the text limit is shown and the caller changes nothing.
    bool _may_hold_text(std::int64_t units);
    void clear_empty_row();
    void clear_empty_col();
    void clear_empty_space();
    int _insert_add_row_helper(int selected_left, int selected_right);
    int _insert_add_col_helper(int selected_top, int selected_bottom);
    BoundSlot insert_whole_base_on_selection(const QString &insert_type);
    void _set_null_item();

    // ---- Column, format and formula commands ----------------------------------
    static QList<double> filter_string_to_float_list(const QString &input_str);
    BoundSlot highlight_background(const QString &choice);
    BoundSlot bold_text(const QString &choice);
    void filter_operation(int col, const QStringList &filter_list);

    // ---- Data members -------------------------------------------------------------
    bool editable = true;
    bool infinite = false;
    bool shortcut = true;

    QAction *copy_action = nullptr;
    QAction *paste_action = nullptr;
    QAction *clear_action = nullptr;
    QAction *delete_action = nullptr;
    QAction *align_left_action = nullptr;
    QAction *align_right_action = nullptr;
    QAction *align_center_action = nullptr;
    QAction *highlight_action = nullptr;
    QAction *cancle_highlight_action = nullptr;
    QAction *bold_action = nullptr;
    QAction *cancle_bold_action = nullptr;
    QAction *move_up_action = nullptr;
    QAction *move_down_action = nullptr;
    QAction *move_left_action = nullptr;
    QAction *move_right_action = nullptr;
    QAction *ascending_col_action = nullptr;
    QAction *descending_col_action = nullptr;
    QAction *reverse_col_action = nullptr;
    QAction *paste_col_action = nullptr;
    QAction *float_col_action = nullptr;
    QAction *digital_format_action = nullptr;
    QAction *expand_formula_action = nullptr;
    QAction *transpose_action = nullptr;

    QHeaderView *hh = nullptr;
    std::optional<int> selected_col;
    QHeaderView *vh = nullptr;
    std::optional<int> selected_row;

    bool shortcut_init = false;
    QShortcut *short_a_up = nullptr;
    QShortcut *short_a_down = nullptr;
    QShortcut *short_a_left = nullptr;
    QShortcut *short_a_right = nullptr;
    QShortcut *short_a_a = nullptr;
    QShortcut *short_a_d = nullptr;
    QShortcut *short_a_r = nullptr;
    QShortcut *short_a_v = nullptr;
    QShortcut *short_a_u = nullptr;
    QShortcut *short_c_c = nullptr;
    QShortcut *short_c_v = nullptr;
    QShortcut *short_c_0 = nullptr;
    QShortcut *short_del = nullptr;
    QShortcut *short_c_l = nullptr;
    QShortcut *short_c_r = nullptr;
    QShortcut *short_c_e = nullptr;

    int max_content_row = 0;
    int max_content_col = 0;

    // No value: no selection range spans all columns (rows). Empty only before
    // the first selection change.
    std::optional<QList<int>> whole_rows = QList<int>();
    std::optional<QList<int>> whole_cols = QList<int>();
    QList<int> selected_corner_cols;
    QList<int> selected_corner_rows;

signals:
    void ContentsChangeSignal(int max_content_row, int max_content_col);
    void ItemSelectionSignal();
    void ItemTextChangedSignal(CleverTableWidgetItem *item, const QString &text);
    void ItemTextFinishedSignal(CleverTableWidgetItem *item, const QString &text);

public slots:
    void _cell_change_(int row, int col);
    void _item_selection_changed();
    void _cell_double_clicked_(int row, int col);
    void _handle_horizontal_scroll(int value);
    void _handle_vertical_scroll(int value);

    // Structural editing commands.
    void showContextMenu(const QPoint &pos);
    void move_up();
    void move_down();
    void move_left();
    void move_right();
    void transpose_table();
    void copy_selection();
    void paste_selection();
    void clear_selection();
    void delete_selection();
    void _delete_operations(const QString &message);
    void insert_base_on_selection();
    void _insert_operations(const QString &message);

    // Column, format and formula commands.
    void expand_formula();
    void digital_format();
    void sort_col_ascending();
    void sort_col_descending();
    void reverse_col();
    void paste_col();
    void float_col();
    void align_right();
    void align_left();
    void align_center();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // An in-place edit ended by Return (Shift+Return) or Tab (Shift+Tab) goes
    // on to the cell below (above) or to the right (left), selected, as the
    // input line's keys do, instead of opening another editor there.
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    // The view asks this of every change of the current cell; while
    // make_current runs, the answer is its own. A key that moves the current
    // cell with Ctrl held (Ctrl+Home, Ctrl+End, Ctrl+arrows ...) selects as the
    // same key without Ctrl does; Ctrl+click still adds a block.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    friend class CellCommitDelegate;

    QAction *make_action(const QString &text, Command slot);
    QAction *make_action(const QString &text, const BoundSlot &slot);
    void install_cell_delegate();
    // The selection model that keeps the part a Shift step replaces through
    // changes of the row and column count (tableselectionmodel.h).
    void install_selection_model();
    void end_bulk_change();
    // The self-growing grid acts only outside bulk changes and outside its own
    // steps: a scroll bar or the viewport reports every change of the table's
    // size while a command or a step changes it, and acting then would remove
    // rows and columns the command is about to fill. What it had to let pass
    // it makes up for with one fill of the visible area afterwards.
    template <typename Step>
    void run_grid_step(Step &&step);
    void fill_visible_area_now();
    // The grid's step at the end of one direction: one more row (column)
    // where the view stands at the last; after a scroll (`scrolled`), else
    // the blank ones beyond the view given back. A change of the scroll
    // range alone only adds.
    void grid_end_step(Qt::Orientation orientation, bool scrolled);
    // Where the view stands, by its scroll bars' values.
    struct ScrollPlace
    {
        int horizontal = 0;
        int vertical = 0;
    };
    ScrollPlace scroll_place() const;
    // After a bulk change that moved the view: the grid's scroll step of each
    // bar that moved since `before`, which the change held off, as a scroll
    // there runs it.
    void catch_up_grid_steps(const ScrollPlace &before);
    // Labels the rows (columns) from the first one a change of the model may
    // have left with a wrong label or none on; nothing where none changed.
    void renumber_changed_headers(Qt::Orientation orientation);
    // Watches the model for what can change the extent or the header labels.
    void watch_model();
    // Finds the extent anew and stores it, reading no cell beyond the first
    // `rows` x `columns`, which the caller knows to be blank.
    void find_extent(int rows = std::numeric_limits<int>::max(), int columns = std::numeric_limits<int>::max());
    // The rightmost column from `from` down to beyond `after` that holds
    // content in `row`; `after` where none does.
    int last_content_col(int row, int from, int after) const;
    // Whether the column `col` is blank in the rows 0 to `lastRow`.
    bool col_is_blank_up_to(int col, int lastRow) const;
    // Keeps a known extent right after a change of the cell (row, col)
    // alone, reading no more than the band inside its edge; inside a bulk
    // change or a change of rows, columns or layout it marks it unknown.
    void follow_cell(int row, int col);
    // The model watch's share: the cells of a small range followed, a large
    // one leaving the extent to be found anew.
    void follow_changed_cells(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    // Whether the view's own key handling moves the current cell by `key`.
    static bool moves_current_cell(int key);
    // The selection bookkeeping of _item_selection_changed: whole_cols,
    // whole_rows and the corner lists, each with its debug line.
    void note_selection();
    void close_open_editors();
    void drop_editor_relays();
    // True when `item` still lies in the cell `where` follows; never dereferences it.
    bool item_is_alive(const QTableWidgetItem *item, const QPersistentModelIndex &where) const;

    // Where the selection and the current cell stand, by position.
    struct SelectionPlace
    {
        std::pair<int, int> current{-1, -1};
        std::vector<std::array<int, 4>> ranges; // top, left, bottom, right
        friend bool operator==(const SelectionPlace &, const SelectionPlace &) = default;
    };
    SelectionPlace selection_place() const;

    CellCommitDelegate *m_cell_delegate = nullptr;
    TableSelectionModel *m_selection_model = nullptr;
    std::optional<QItemSelectionModel::SelectionFlags> m_made_current_selection; // while make_current runs
    int m_bulk_depth = 0;
    std::uint64_t m_bulk_count = 0;
    SelectionPlace m_bulk_selection_before;
    bool m_grid_busy = false;
    bool m_grid_fit_pending = false;
    bool m_bulk_dirty = false;
    bool m_bulk_selection_changed = false;
    // The self-growing grid's watch on both scroll bars' values and ranges.
    std::array<QMetaObject::Connection, 4> m_grid_connections;
    // The extent stored is the table's: found, or followed through the cell
    // changes since, with no change of rows, columns or layout meanwhile. A
    // selection change or a typed character on a long table reuses it
    // instead of reading every row again.
    bool m_extent_known = false;
    // The cell the cell-change handler followed last, until the model watch
    // hears of the same change.
    std::optional<std::pair<int, int>> m_cell_followed;
    // Changes of rows, columns, layout or the whole model announced and not yet
    // ended: meanwhile the extent is found anew wherever it is asked for, since
    // handlers connected before the watch may ask once the model has changed.
    int m_model_changes_open = 0;
    // The rows or columns being inserted or removed lie beyond the extent
    // known as the change began, so they leave it as it is.
    bool m_sections_beyond_extent = false;
    // The first row (column) that rows (columns) inserted, removed or moved
    // since the last labelling may have left with a wrong label or none.
    int m_row_labels_from = 0;
    int m_col_labels_from = 0;
    // The watch on the model for the extent and the header labels.
    std::vector<QMetaObject::Connection> m_model_watch;
};
