#pragma once
// The selection model of CleverTableWidget. Qt's selection model keeps its
// selection in two parts: ranges fixed earlier, and the current part, which
// the next Shift step (arrow, page key, Shift+click, a drag) replaces. When
// rows or columns are inserted or removed, Qt merges the current part into
// the fixed ranges; the next Shift step then adds a range instead of
// replacing one, and the selection is no longer one rectangle. This model
// remembers both parts as Qt set them, the fixed ranges as they stood when
// the current part began and the current part, each moved and cut by every
// change of the row or column count exactly as Qt moves and cuts its own
// selection, and puts both back once the table's change has ended: the fixed
// ranges as they were, then the part, selecting, deselecting or toggling as
// the command that set it did. (The merge takes from the fixed ranges
// the cells the part overlaps; taking the part out of the merged selection
// would lose those cells once the part moves on.) What is selected stays as
// it is; only the split into the two parts is mended, so putting it back
// shows nothing and signals nothing.
//
// The table brackets each of its own changes (a bulk change, a step of the
// self-growing grid) with begin_change() and end_change(); the part is put
// back once, where the outermost bracket ends, and not amid a command, whose
// own bookkeeping follows the selection. A change made outside any bracket
// has it put back as that change ends. The cost grows with the number of
// selected ranges, not with the number of rows.

#include <QItemSelectionModel>

class TableSelectionModel : public QItemSelectionModel
{
    Q_OBJECT

public:
    explicit TableSelectionModel(QAbstractItemModel *model, QObject *parent = nullptr);

    using QItemSelectionModel::select;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;

    void begin_change();
    // Never throws: it runs where a bracket ends, in destructors too.
    void end_change() noexcept;

    // A bracket for the life of the object.
    class [[nodiscard]] Change
    {
    public:
        explicit Change(TableSelectionModel &model) : m_model(model) { m_model.begin_change(); }
        ~Change() { m_model.end_change(); }
        Change(const Change &) = delete;
        Change &operator=(const Change &) = delete;

    private:
        TableSelectionModel &m_model;
    };

private:
    void watch_count_changes(QAbstractItemModel *model);
    void count_change_begins();
    // Both run where Qt reports a change or a bracket ends: they never throw.
    void count_change_ends() noexcept;
    void put_back_current_part() noexcept;
    // Where Qt has merged the current part into the fixed ranges since it
    // last set one, makes it the current part again.
    void put_back_merged_part();

    // The fixed ranges and the current part as Qt set them, each in a
    // selection model of its own on the same table, so that Qt moves and cuts
    // them with inserted and removed rows and columns as it does the table's
    // selection.
    QItemSelectionModel m_fixed;
    QItemSelectionModel m_part;
    // The command that set the part: select, deselect or toggle.
    QItemSelectionModel::SelectionFlags m_part_command;
    // Qt merged the part into the fixed ranges and no later command has begun a new one.
    bool m_merged = false;
    // Qt is moving the selection along with a change of the row or column count.
    bool m_count_changing = false;
    bool m_putting_back = false;
    int m_change_depth = 0;
};
