// The extent the table keeps through its changes, against a search of every
// cell: random edits, clears, pastes, inserts, deletes, moves, transpositions,
// loads and sorts, each followed by the extent the table answers and every
// ContentsChangeSignal on the way compared with the search.
#include "sheetgrid/clevertablewidget.h"
#include "structfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using structtest::selectBlock;

namespace {

// The extent by its definition: the last row and column holding a cell whose
// text is neither "" nor a single space; 0 where nothing lies beyond the
// first, -1 for a dimension without rows (columns).
MaxContentPos searched(const QTableWidget &table)
{
    // A dimension that has rows or columns starts at 0, so a table with only blank cells answers
    // (0, 0). A dimension with none answers -1.
    MaxContentPos pos{table.rowCount() > 0 ? 0 : -1, table.columnCount() > 0 ? 0 : -1};
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int col = 0; col < table.columnCount(); ++col) {
            const QTableWidgetItem *cell = table.item(row, col);
            if (cell == nullptr)
                continue;
            const QString text = CleverTableWidgetItem::itemText(cell);
            // "" and a single space are blank, while two spaces are content.
            if (text.isEmpty() || text == QLatin1String(" "))
                continue;
            pos.row = std::max(pos.row, row);
            pos.col = std::max(pos.col, col);
        }
    }
    return pos;
}

QString posText(const MaxContentPos &pos)
{
    return QStringLiteral("(%1, %2)").arg(pos.row).arg(pos.col);
}

// Random changes of a table, as its user and its commands make them.
class Changes
{
public:
    // The table must outlive this object. A fixed seed makes the generator repeat the same
    // sequence of changes, so a failing run can be reproduced.
    Changes(CleverTableWidget &table, quint32 seed, const QString &folder)
        : m_table(table), m_rng(seed), m_folder(folder)
    {
    }

    // One random change; returns what it was, for the failure message.
    QString step()
    {
        // Blank texts come often, so cells on the extent's edge get emptied.
        static const QStringList texts{"", " ", "", "x", "7", "  ", "=1+1", " ", "y"};
        const auto text = [&] { return texts[pick(int(texts.size()))]; };
        // Shape and position are read before the change. For a dimension without rows or columns
        // pick() gives 0.
        const int rows = m_table.rowCount();
        const int cols = m_table.columnCount();
        const int row = pick(rows);
        const int col = pick(cols);
        // Cases 0–24 are chosen explicitly and 25 falls to default. New items weigh 6 of 26, set
        // texts 3 of 26, and each other case 1 or 2 of 26.
        switch (pick(26)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: {
            const QString t = text();
            m_table.setItem(row, col, new CleverTableWidgetItem(t));
            return QStringLiteral("new item '%1' at %2").arg(t, posText({row, col}));
        }
        case 6:
        case 7:
        case 8: {
            const QString t = text();
            // Only an existing item gets new text. An empty cell is left as it is, though the step
            // still reports the change.
            if (QTableWidgetItem *cell = m_table.item(row, col))
                CleverTableWidgetItem::setItemText(cell, t);
            return QStringLiteral("text '%1' at %2").arg(t, posText({row, col}));
        }
        case 9:
            // takeItem hands over the item, which is deleted here. An empty cell yields null, and
            // deleting null does nothing.
            delete m_table.takeItem(row, col);
            return QStringLiteral("item taken at ") + posText({row, col});
        case 10:
            selectRandomBlock();
            m_table.clear_selection();
            return QStringLiteral("block cleared");
        case 11:
        case 12: {
            // The clipboard holds 1–5 lines of 1–5 tab-separated fields, each line ending in a
            // newline, so pasted rows are ragged.
            QString clip;
            const int lines = 1 + pick(5);
            for (int l = 0; l < lines; ++l) {
                const int fields = 1 + pick(5);
                for (int f = 0; f < fields; ++f)
                    clip += (f > 0 ? QStringLiteral("\t") : QString()) + text();
                clip += QLatin1Char('\n');
            }
            QApplication::clipboard()->setText(clip);
            selectBlock(m_table, row, col, row, col);
            m_table.paste_selection();
            return QStringLiteral("paste at ") + posText({row, col});
        }
        case 13:
            selectRandomBlock();
            m_table._insert_operations(pick(2) == 0 ? QStringLiteral("Insert Rows Above")
                                                    : QStringLiteral("Insert Cols Left"));
            return QStringLiteral("rows or columns inserted");
        case 14:
            // Below 3 x 3 this case skips the delete, keeping tables from being emptied by line
            // deletes.
            if (rows < 3 || cols < 3)
                return QStringLiteral("nothing");
            selectRandomBlock();
            m_table._delete_operations(pick(2) == 0 ? QStringLiteral("Delete Selected Rows")
                                                    : QStringLiteral("Delete Selected Cols"));
            return QStringLiteral("rows or columns deleted");
        case 15:
            selectRandomBlock();
            m_table._delete_operations(pick(2) == 0 ? QStringLiteral("Move Left") : QStringLiteral("Move Up"));
            return QStringLiteral("cells deleted");
        case 16:
            selectRandomBlock();
            m_table._insert_operations(pick(2) == 0 ? QStringLiteral("Move Right") : QStringLiteral("Move Down"));
            return QStringLiteral("cells inserted");
        case 17: {
            selectRandomBlock();
            using Move = void (CleverTableWidget::*)();
            static constexpr Move moves[] = {&CleverTableWidget::move_up, &CleverTableWidget::move_down,
                                             &CleverTableWidget::move_left, &CleverTableWidget::move_right};
            (m_table.*moves[pick(4)])();
            return QStringLiteral("block moved");
        }
        case 18:
            m_table.transpose_table();
            return QStringLiteral("transposed");
        case 19:
            return load();
        case 20: {
            // The whole column `col` is selected, so the sort or reversal acts on the entire
            // column.
            selectBlock(m_table, 0, col, rows - 1, col);
            using Sort = void (CleverTableWidget::*)();
            static constexpr Sort sorts[] = {&CleverTableWidget::sort_col_ascending,
                                             &CleverTableWidget::sort_col_descending, &CleverTableWidget::reverse_col};
            (m_table.*sorts[pick(3)])();
            return QStringLiteral("column sorted");
        }
        case 21:
            // Ctrl+0 over everything.
            m_table.selectAll();
            m_table.clear_action->trigger();
            return QStringLiteral("all cleared");
        case 22:
            // Trims and deletions shrink the table; this brings back room.
            if (pick(2) == 0)
                m_table.setRowCount(2 + pick(16));
            else
                m_table._set_column_count(2 + pick(10));
            return QStringLiteral("resized");
        case 23: {
            // Anywhere, also beyond the content, as the growing grid adds them.
            const int at = pick(2) == 0 ? pick(rows + 1) : rows;
            const int count = 1 + pick(3);
            if (pick(2) == 0)
                m_table.model()->insertRows(at, count);
            else
                m_table._insert_columns(pick(2) == 0 ? pick(cols + 1) : cols, count);
            return QStringLiteral("%1 rows or columns added").arg(count);
        }
        case 24: {
            // The last ones, as the growing grid gives them back, or any.
            const int count = 1 + pick(2);
            // Rows are removed only while more than `count` remain, so at least one row is kept.
            // Otherwise columns are removed when enough exist, and if neither applies nothing
            // happens.
            if (pick(2) == 0 && rows > count)
                m_table.model()->removeRows(pick(2) == 0 ? rows - count : pick(rows - count + 1), count);
            else if (cols > count)
                m_table._remove_columns(pick(2) == 0 ? cols - count : pick(cols - count + 1), count);
            return QStringLiteral("%1 rows or columns removed").arg(count);
        }
        default:
            m_table.clear_empty_space();
            return QStringLiteral("blank space cleared");
        }
    }

private:
    // pick() returns a value from 0 to n-1, and 0 when n is 0 or negative.
    int pick(int n) { return n > 0 ? int(m_rng.bounded(quint32(n))) : 0; }

    void selectRandomBlock()
    {
        const int top = pick(m_table.rowCount());
        const int left = pick(m_table.columnCount());
        // Extra height and width are each 0–2 but never run past the table's last row or column.
        selectBlock(m_table, top, left, top + pick(std::min(3, m_table.rowCount() - top)),
                    left + pick(std::min(3, m_table.columnCount() - left)));
    }

    QString load()
    {
        QByteArray csv;
        const int lines = 1 + pick(12);
        for (int l = 0; l < lines; ++l) {
            const int fields = 1 + pick(8);
            for (int f = 0; f < fields; ++f)
                csv += (f > 0 ? "," : "") + QByteArray(pick(3) == 0 ? "" : "5");
            csv += "\r\n";
        }
        const QString path = m_folder + QStringLiteral("/load.csv");
        QFile file(path);
        // A file that cannot be written skips the load. The step only reports it, and the run
        // continues.
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
            return QStringLiteral("no load (file not written)");
        file.close();
        m_table.load_csv(path);
        return QStringLiteral("loaded");
    }

    CleverTableWidget &m_table;
    QRandomGenerator m_rng;
    QString m_folder;
};

} // namespace

class TestTableExtent : public QObject
{
    Q_OBJECT

private slots:
    void keptExtentIsTheSearchedOne_data()
    {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {1U, 2U, 3U, 4U})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    void keptExtentIsTheSearchedOne()
    {
        QFETCH(quint32, seed);
        constexpr int kSteps = 1000;
        // The boxes are held for the whole run, so each warning at the table's edges is captured.
        const structtest::Boxes boxes; // the commands' warnings at the table's edges
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        auto table = std::make_unique<CleverTableWidget>(nullptr, 10, 6);
        Changes changes(*table, seed, folder.path());

        QStringList wrongSignals;
        // Each ContentsChangeSignal is compared with a fresh search at the moment it is emitted.
        // Using the table as the context object ends the connection together with the table.
        QObject::connect(table.get(), &CleverTableWidget::ContentsChangeSignal, table.get(), [&](int row, int col) {
            const MaxContentPos truth = searched(*table);
            if (truth != MaxContentPos{row, col})
                wrongSignals << QStringLiteral("signalled ") + posText({row, col}) + QStringLiteral(", not ")
                                    + posText(truth);
        });
        for (int i = 0; i < kSteps; ++i) {
            // The shape is taken before the step so the failure message shows the table the change
            // was applied to.
            const QString shape = posText({table->rowCount(), table->columnCount()});
            const QString step = QStringLiteral("step %1, %2 table, %3").arg(i).arg(shape, changes.step());
            // A wrong signal from this step fails the test here, with the step and every mismatch
            // in the message.
            QVERIFY2(wrongSignals.isEmpty(), qPrintable(step + QStringLiteral(": ") + wrongSignals.join(QStringLiteral("; "))));
            const MaxContentPos truth = searched(*table);
            // The extent the table keeps must equal the searched one after every step. The message
            // prints the kept row and column beside the searched pair.
            QVERIFY2(table->get_max_content_pos() == truth,
                     qPrintable(step + QStringLiteral(": kept ")
                                + posText({table->max_content_row, table->max_content_col})
                                + QStringLiteral(", searched ") + posText(truth)));
        }
    }
};

QTEST_MAIN(TestTableExtent)
#include "test_table_extent.moc"
