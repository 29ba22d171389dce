// The room a growing command makes in the self-growing grid: the shape to
// hold, for the cases of long and wide data in a wide view, and against a
// search through every shape under small limits.

#include "sheetgrid/tableroom.h"
#include "sheetgrid/tabletext.h"

#include <QStringList>
#include <QTest>

#include <optional>

using sheetgrid::intText;
using sheetgrid::RoomNeed;
using sheetgrid::SectionNeed;
using sheetgrid::TableLimits;
using sheetgrid::TableShape;

Q_DECLARE_METATYPE(SectionNeed)
Q_DECLARE_METATYPE(std::optional<TableShape>)

namespace {

// The shape to hold found by trying each: the most columns with every row,
// else the most rows with the fewest columns.
std::optional<TableShape> searched(const RoomNeed &need, const TableLimits &limits)
{
    const SectionNeed &rows = need.rows;
    const SectionNeed &columns = need.columns;
    const auto fits = [&](std::int64_t r, std::int64_t c) { return limits.fit(rows.after(r), columns.after(c)); };
    for (std::int64_t c = columns.count; c >= columns.fewest(); --c)
        if (fits(rows.count, c))
            return TableShape{rows.count, c};
    for (std::int64_t r = rows.count; r >= rows.fewest(); --r)
        if (fits(r, columns.fewest()))
            return TableShape{r, columns.fewest()};
    return std::nullopt;
}

QString text(const SectionNeed &need)
{
    return QStringList{intText(need.count), intText(need.kept), intText(need.filled), intText(need.added)}.join(u' ');
}

} // namespace

class TestTableRoom : public QObject
{
    Q_OBJECT

private slots:
    void cases_data()
    {
        QTest::addColumn<SectionNeed>("rows");
        QTest::addColumn<SectionNeed>("columns");
        QTest::addColumn<std::optional<TableShape>>("held");
        // {count, kept, filled, added}; the grid of a 1900 x 1040 window holds 29 x 19.
        QTest::newRow("600,000 x 2 loaded") << SectionNeed{29, 2, 600'000, 0} << SectionNeed{19, 2, 2, 0}
                                            << std::optional(TableShape{29, 16});
        QTest::newRow("100,000 rows inserted into 500,000 x 18")
            << SectionNeed{500'000, 500'000, 0, 100'000} << SectionNeed{18, 2, 0, 0}
            << std::optional(TableShape{500'000, 16});
        QTest::newRow("fits as it stands") << SectionNeed{29, 2, 300, 0} << SectionNeed{19, 2, 2, 0}
                                           << std::optional(TableShape{29, 19});
        QTest::newRow("data beyond the limits") << SectionNeed{29, 2, 600'000, 0} << SectionNeed{19, 2, 17, 0}
                                                << std::optional<TableShape>();
        QTest::newRow("kept columns beyond the limits") << SectionNeed{29, 2, 600'000, 0}
                                                        << SectionNeed{19, 18, 2, 0} << std::optional<TableShape>();
        // Rows scrolled into give way once the columns are down to the content.
        QTest::newRow("rows after the columns") << SectionNeed{1'000'000, 600'000, 0, 0}
                                                << SectionNeed{14, 14, 0, 1} << std::optional(TableShape{666'666, 14});
        QTest::newRow("one row beyond the last") << SectionNeed{1'048'576, 1'048'576, 0, 1}
                                                 << SectionNeed{2, 1, 0, 0} << std::optional<TableShape>();
    }
    void cases()
    {
        QFETCH(SectionNeed, rows);
        QFETCH(SectionNeed, columns);
        QFETCH(std::optional<TableShape>, held);
        QCOMPARE(sheetgrid::sectionsToHold({rows, columns}), held);
        QCOMPARE(sheetgrid::sectionsToHold({rows, columns}), searched({rows, columns}, TableLimits{}));
    }

    // Every need under limits of 6 rows, 5 columns and 12 cells.
    void everyShapeUnderSmallLimits()
    {
        const TableLimits limits{6, 5, 12};
        const auto needs = [](std::int64_t most) {
            QList<SectionNeed> all;
            for (std::int64_t count = 0; count <= most + 1; ++count)
                for (std::int64_t kept = 0; kept <= count + 1; ++kept)
                    for (std::int64_t filled = 0; filled <= most + 1; ++filled)
                        for (std::int64_t added = 0; added <= 2; ++added)
                            all.append(SectionNeed{count, kept, filled, added});
            return all;
        };
        const QList<SectionNeed> rowNeeds = needs(limits.rows);
        const QList<SectionNeed> columnNeeds = needs(limits.columns);
        for (const SectionNeed &rows : rowNeeds) {
            for (const SectionNeed &columns : columnNeeds) {
                const RoomNeed need{rows, columns};
                const std::optional<TableShape> held = sheetgrid::sectionsToHold(need, limits);
                if (held != searched(need, limits))
                    QFAIL(qPrintable(QStringLiteral("rows ") + text(rows) + QStringLiteral(", columns ")
                                     + text(columns)));
                // Refused only where the least table is beyond the limits.
                const TableShape least = sheetgrid::leastTable(need);
                QCOMPARE(held.has_value(), limits.fit(least.rows, least.columns));
            }
        }
    }
};

QTEST_MAIN(TestTableRoom)
#include "test_tableroom.moc"
