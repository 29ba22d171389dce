// In-place editing of CleverTableWidget. A double click makes sure the cell
// holds a cell item, opens the editor on the cell's raw text (a formula is
// edited as its "=" text, not as its result) and relays the editor's changes
// through ItemTextChangedSignal and ItemTextFinishedSignal.
//
// Committing goes through the cell item: Qt's own commit writes only the
// display role, which would show text that text(), formulas, saving and
// fitting never see. The table-wide delegate below commits with setItemText.
// Its editors take no more than a cell holds (celltextlimit.h).

#include "sheetgrid/celltextlimit.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tabletext.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

#include <exception>

using sheetgrid::debugLine;
using sheetgrid::pairText;

namespace {

// Set on an editor whose edit was cancelled (Escape): it commits nothing and
// reports no finished edit.
constexpr char revertedProperty[] = "kurvix_edit_reverted";
// Set on an editor once it holds its first text; see setEditorData.
constexpr char filledProperty[] = "kurvix_editor_filled";
// Name of the object that carries the two relays of one editor; it lives as
// a child of the editor, so the relays end with the editor.
constexpr char relayName[] = "kurvix_editor_relay";
// Set on an editor ended by Return (1: on to the cell below) or Shift+Return
// (-1: above); Qt closes such an editor a moment later.
constexpr char goesOnProperty[] = "kurvix_edit_goes_on";

bool wasReverted(const QWidget *editor)
{
    return editor != nullptr && editor->property(revertedProperty).toBool();
}

} // namespace

class CellCommitDelegate : public QStyledItemDelegate
{
public:
    explicit CellCommitDelegate(CleverTableWidget *table) : QStyledItemDelegate(table), m_table(table)
    {
        // Connected before the view connects its own handler, so the mark is
        // set before the view closes the editor.
        connect(this, &QAbstractItemDelegate::closeEditor, this,
                [](QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
                    if (editor != nullptr && hint == QAbstractItemDelegate::RevertModelCache)
                        editor->setProperty(revertedProperty, true);
                });
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_lastEditor = editor;
        m_lastIndex = index;
        if (editor != nullptr)
            m_openEditors.append(editor);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            sheetgrid::limitCellEditor(*line);
        return editor;
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        m_openEditors.removeAll(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The view fills an editor when it opens and again each time its cell
        // changes, also by the commit of the editor's own text while it is
        // still open. An open editor keeps what the user typed: a refill would
        // put a formula's result in place of the formula, and the editor's
        // later end-of-edit report would carry that result.
        if (editor == nullptr || editor->property(filledProperty).toBool())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
        editor->setProperty(filledProperty, true);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (line == nullptr) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        if (wasReverted(editor) || !index.isValid())
            return;
        // An editor the user never typed into still holds what the view put
        // there: a formula's result or a formatted number. Writing that back
        // would replace the formula or the exact number, so nothing is stored.
        if (!line->isModified())
            return;
        try {
            const int row = index.row();
            const int col = index.column();
            const QString text = line->text();
            QTableWidgetItem *cell = m_table->item(row, col);
            if (cell == nullptr) {
                m_table->setItem(row, col, new CleverTableWidgetItem(QString()));
                cell = m_table->item(row, col);
            }
            if (cell != nullptr)
                CleverTableWidgetItem::setItemText(cell, text);
        } catch (const std::exception &e) {
            qWarning("CleverTableWidget: committing an edit failed: %s", e.what());
        }
    }

    // The editor this delegate made for `index` and that is still open, or null.
    QLineEdit *openLineEditFor(const QModelIndex &index) const
    {
        if (m_lastEditor.isNull() || m_lastIndex != index)
            return nullptr;
        return qobject_cast<QLineEdit *>(m_lastEditor.data());
    }

    QList<QPointer<QWidget>> openEditors() const { return m_openEditors; }

    // The cell of an editor this delegate made, where it stands now; invalid
    // for any other widget.
    QModelIndex cellOf(const QWidget *editor) const
    {
        if (editor == nullptr || m_lastEditor.data() != editor)
            return {};
        return m_lastIndex;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            auto *editor = qobject_cast<QWidget *>(object);
            if (editor != nullptr && key->matches(QKeySequence::Cancel))
                editor->setProperty(revertedProperty, true);
            // Return goes on to the next cell as it does in the input line;
            // with Ctrl or Alt it only ends the edit.
            const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (editor != nullptr && isReturn && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                editor->setProperty(goesOnProperty, key->modifiers() & Qt::ShiftModifier ? -1 : 1);
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    CleverTableWidget *m_table;
    mutable QPointer<QWidget> m_lastEditor;
    mutable QPersistentModelIndex m_lastIndex;
    mutable QList<QPointer<QWidget>> m_openEditors;
};

void CleverTableWidget::install_cell_delegate()
{
    m_cell_delegate = new CellCommitDelegate(this);
    setItemDelegate(m_cell_delegate);
}

bool CleverTableWidget::item_is_alive(const QTableWidgetItem *cell, const QPersistentModelIndex &where) const
{
    // Compares pointers only: a replaced or removed item is never touched.
    return cell != nullptr && where.isValid() && item(where.row(), where.column()) == cell;
}

void CleverTableWidget::drop_editor_relays()
{
    if (m_cell_delegate == nullptr)
        return;
    for (const QPointer<QWidget> &editor : m_cell_delegate->openEditors()) {
        if (editor.isNull())
            continue;
        const QList<QObject *> relays = editor->findChildren<QObject *>(QLatin1String(relayName));
        qDeleteAll(relays);
    }
}

void CleverTableWidget::close_open_editors()
{
    if (m_cell_delegate == nullptr)
        return;
    for (const QPointer<QWidget> &editor : m_cell_delegate->openEditors()) {
        if (editor.isNull())
            continue;
        editor->setProperty(revertedProperty, true);
        closeEditor(editor.data(), QAbstractItemDelegate::RevertModelCache);
    }
}

void CleverTableWidget::_cell_double_clicked_(int row, int col)
{
    // A read-only table (the result table) opens no editor at all.
    if (!editable)
        return;
    try {
        QTableWidgetItem *found = item(row, col);
        const QString oldText = found != nullptr ? CleverTableWidgetItem::itemText(found) : QString();
        if (dynamic_cast<CleverTableWidgetItem *>(found) == nullptr) {
            setItem(row, col, new CleverTableWidgetItem(QString()));
            if (auto *placed = dynamic_cast<CleverTableWidgetItem *>(item(row, col)))
                placed->setText(oldText);
            debugLine(QStringLiteral("Replace item ") + pairText(row, col) + QStringLiteral(" with CTWItem"));
        }
        auto *cell = dynamic_cast<CleverTableWidgetItem *>(item(row, col));
        if (cell == nullptr)
            return;

        editItem(cell);
        if (!isPersistentEditorOpen(cell))
            return;
        const QModelIndex index = indexFromItem(cell);
        // The editor the delegate made for this very cell, never some other
        // (possibly dying) line edit among the table's children.
        QLineEdit *editor = m_cell_delegate != nullptr ? m_cell_delegate->openLineEditFor(index) : nullptr;
        debugLine(QStringLiteral("Editor is open for item ") + pairText(cell->row(), cell->column()));
        if (editor == nullptr)
            return;
        editor->setText(cell->rawText());

        const QPersistentModelIndex where(index);
        const QPointer<QLineEdit> guard(editor);
        auto *relay = new QObject(editor);
        relay->setObjectName(QLatin1String(relayName));
        connect(editor, &QLineEdit::textChanged, relay, [this, cell, where, guard] {
            if (guard.isNull() || !item_is_alive(cell, where))
                return;
            try {
                emit ItemTextChangedSignal(cell, guard->text());
            } catch (const std::exception &e) {
                qWarning("CleverTableWidget: relaying an edit failed: %s", e.what());
            }
        });
        connect(editor, &QLineEdit::editingFinished, relay, [this, cell, where, guard] {
            if (guard.isNull() || wasReverted(guard.data()) || !item_is_alive(cell, where))
                return;
            try {
                emit ItemTextFinishedSignal(cell, guard->text());
            } catch (const std::exception &e) {
                qWarning("CleverTableWidget: relaying an edit failed: %s", e.what());
            }
        });
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: opening the editor at (%d, %d) failed: %s", row, col, e.what());
    }
}

void CleverTableWidget::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    try {
        int rowStep = 0;
        int colStep = 0;
        if (hint == QAbstractItemDelegate::EditNextItem)
            colStep = 1;
        else if (hint == QAbstractItemDelegate::EditPreviousItem)
            colStep = -1;
        else if (hint == QAbstractItemDelegate::SubmitModelCache && editor != nullptr)
            rowStep = editor->property(goesOnProperty).toInt(); // Return's close
        const QModelIndex cell = m_cell_delegate != nullptr ? m_cell_delegate->cellOf(editor) : QModelIndex();
        const bool goOn = (rowStep != 0 || colStep != 0) && cell.isValid() && !wasReverted(editor);
        const int row = cell.row() + rowStep;
        const int col = cell.column() + colStep;
        // Qt itself would open an editor on the next cell for Tab.
        QTableWidget::closeEditor(editor, colStep != 0 ? QAbstractItemDelegate::NoHint : hint);
        if (goOn)
            go_to_cell(row, col);
    } catch (const std::exception &e) {
        qWarning("CleverTableWidget: ending the edit failed: %s", e.what());
    }
}
