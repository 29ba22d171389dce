// The load and save procedure every file format shares, shown through CSV
// files and through readers and writers given to it directly: one bulk change,
// grow never shrink, clear, the blank rule, formulas evaluated once all cells
// are in place, limits, boxes and debug lines, and saves that never lose the
// old file. Also the sheet chooser, driven through its real dialog.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/freedmemory.h"
#include "sheetgrid/tablefileframe.h"
#include "sheetgrid/tablelimits.h"

#include "filefixture.h"
#include "tablefixture.h"

#include "sheetgriditem/celltext.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using filetest::BoxLog;
using filetest::ChooserDriver;
using filetest::cell;
using filetest::put;
using tablefile::LoadedSheet;
using tablefile::Rows;

namespace {

// Collects the header texts along one orientation, with "-" for any position without a header
// item, so that tests can compare whole header lists before and after a load.
QStringList headers(const CleverTableWidget &table, Qt::Orientation orientation)
{
    QStringList texts;
    const int n = orientation == Qt::Horizontal ? table.columnCount() : table.rowCount();
    for (int i = 0; i < n; ++i) {
        const QTableWidgetItem *item =
            orientation == Qt::Horizontal ? table.horizontalHeaderItem(i) : table.verticalHeaderItem(i);
        texts.append(item != nullptr ? item->text() : QStringLiteral("-"));
    }
    return texts;
}

// `count` rows of three texts, each row's its own: a number, its negative and "text".
Rows distinctRows(int count)
{
    // Each row gets its own freshly made strings rather than copies of one list. With Qt's
    // implicit sharing, copies would share their data, and a large table of them would take far
    // less memory than one filled from a real file.
    Rows rows;
    rows.reserve(count);
    for (int r = 0; r < count; ++r)
        rows.append(QStringList{celltext::intText(r), celltext::intText(-r), QStringLiteral("text")});
    return rows;
}

// Builds a reader that ignores the path it is given and hands back the given rows and optional
// sheet title. The lambda captures both by value, so the reader stays valid after the caller's
// rows go away.
tablefile::SheetReader giving(const Rows &rows, std::optional<QString> title = std::nullopt)
{
    return [rows, title](const QString &) { return std::optional<LoadedSheet>(LoadedSheet{rows, title}); };
}

} // namespace

// QtTest runs the private slots in the order they are declared. Each slot with a `_data` twin runs
// once per row that the twin adds. All slots share one temporary folder, which QTemporaryDir
// removes when the object is destroyed.
class TestTableFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Names a file inside the shared temporary folder. Rows that reuse a name overwrite the file
    // written by the row before.
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    // If the temporary folder could not be made, the whole test case stops here, before any slot
    // writes into it.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // ---- loading ------------------------------------------------------------------

    void emptyPathDoesNothing()
    {
        // While they live, BoxLog records the message boxes shown and DebugCapture records the
        // debug lines. The assertions below read these records.
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 2, 2);
        put(table, 0, 0, QStringLiteral("kept"));
        SignalLog signal(&table);
        // All six load and save commands are given an empty path. None of them may show a box, log
        // a line, emit a signal or touch the cell put at A1.
        table.load_csv(QString());
        table.load_excel(QString());
        table.load_excel03(QString());
        table.save_csv(QString());
        table.save_excel(QString());
        table.save_excel03(QString());
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(debug.lines.isEmpty());
        QVERIFY(signal.entries.isEmpty());
        QCOMPARE(cell(table, 0, 0), QStringLiteral("kept"));
    }

    void loadGrowsNeverShrinks_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("wantRows");
        QTest::addColumn<int>("wantCols");
        QTest::addColumn<QStringList>("wantColHeaders");
        QTest::addColumn<QStringList>("wantRowHeaders");
        // An empty expected header list means "unchanged from before the load". A 20×10 table with
        // a 3×2 file keeps 20 rows, 10 columns and its old headers.
        QTest::newRow("larger table keeps its size and headers")
            << 20 << 10 << QByteArray("1,2\r\n3,4\r\n5,6\r\n") << 20 << 10 << QStringList() << QStringList();
        // A 5×2 table meets a file 4 fields wide and 3 records long. The table grows to 4 columns
        // with headers A to D. It keeps its 5 rows and their headers.
        QTest::newRow("wider file letters the new columns only")
            << 5 << 2 << QByteArray("a,b,c,d\nx\ny,z\n") << 5 << 4 << QStringList{"A", "B", "C", "D"}
            << QStringList();
        // A 1×3 table meets three one-field records. It grows to 3 rows numbered 1 to 3 and keeps
        // its columns.
        QTest::newRow("longer file numbers the rows")
            << 1 << 3 << QByteArray("1\n2\n3\n") << 3 << 3 << QStringList() << QStringList{"1", "2", "3"};
    }

    void loadGrowsNeverShrinks()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QByteArray, file);
        BoxLog boxes;
        CleverTableWidget table(nullptr, rows, cols);
        // Content everywhere, also outside the area the file fills.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                put(table, r, c, QStringLiteral("old"));
        const QStringList colsBefore = headers(table, Qt::Horizontal);
        const QStringList rowsBefore = headers(table, Qt::Vertical);
        // `writeFile` returns false on failure. Wrapping it in QVERIFY stops the row before it
        // loads a stale or missing file.
        QVERIFY(filetest::writeFile(path("grow.csv"), file));
        table.load_csv(path("grow.csv"));
        QVERIFY(boxes.boxes.isEmpty());
        QTEST(table.rowCount(), "wantRows");
        QTEST(table.columnCount(), "wantCols");
        QFETCH(QStringList, wantColHeaders);
        QFETCH(QStringList, wantRowHeaders);
        QCOMPARE(headers(table, Qt::Horizontal), wantColHeaders.isEmpty() ? colsBefore : wantColHeaders);
        QCOMPARE(headers(table, Qt::Vertical), wantRowHeaders.isEmpty() ? rowsBefore : wantRowHeaders);
        // Every cell in the grown table must have lost "old", also those outside the area the file
        // fills. This shows that a load clears the whole table rather than overwriting only the
        // file's rectangle.
        for (int r = 0; r < table.rowCount(); ++r)
            for (int c = 0; c < table.columnCount(); ++c)
                QVERIFY(cell(table, r, c) != QStringLiteral("old"));
    }

    void csvValuesLandInPlace_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Each inner list is one table row as `read_table_context` returns it, padded with empty
        // strings to the widest row.
        QTest::addColumn<QList<QStringList>>("want"); // table content after the load
        using T = QList<QStringList>;
        QTest::newRow("middle field empty") << QByteArray("a,,b\r\n") << T{{"a", "", "b"}};
        // A field that is exactly one space counts as blank and places nothing. Two spaces are
        // kept as text.
        QTest::newRow("one blank skipped, two kept") << QByteArray(" ,  ,x\n") << T{{"", "  ", "x"}};
        QTest::newRow("empty line dropped") << QByteArray("1,2\r\n\r\n3,4\r\n") << T{{"1", "2"}, {"3", "4"}};
        // Records of 1, 3 and 2 fields give a table 3 wide, with the short rows read back as empty
        // strings.
        QTest::newRow("ragged records") << QByteArray("1\n1,2,3\n1,2\n") << T{{"1", "", ""}, {"1", "2", "3"}, {"1", "2", ""}};
        QTest::newRow("quoted commas, breaks, quotes")
            << QByteArray("\"a,b\",\"l1\r\nl2\",\"q\"\"q\"\n") << T{{"a,b", "l1\r\nl2", "q\"q"}};
        // The three bytes before "3" are the byte-order mark named in the row title. They must not
        // end up in A1.
        QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF" "3,x\n") << T{{"3", "x"}};
        QTest::newRow("CJK text") << QByteArray("数据,值\n") << T{{"数据", "值"}};
        QTest::newRow("last record without break") << QByteArray("1\n2") << T{{"1"}, {"2"}};
    }

    void csvValuesLandInPlace()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<QStringList>, want);
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 1, 1);
        QVERIFY(filetest::writeFile(path("values.csv"), file));
        table.load_csv(path("values.csv"));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(table.read_table_context(), want);
        // A successful load logs exactly one debug line: the fixed prefix followed by the path.
        QCOMPARE(debug.lines, QStringList{QStringLiteral("Loaded file: ") + path("values.csv")});
    }

    void emptyCsvIsReported_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("no bytes") << QByteArray();
        // Only line breaks, mixing CRLF, LF and a lone CR, count as empty, the same as no bytes at
        // all.
        QTest::newRow("empty lines only") << QByteArray("\r\n\n\r\r\n");
        QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF");
    }

    void emptyCsvIsReported()
    {
        QFETCH(QByteArray, file);
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 2, 2);
        put(table, 1, 1, QStringLiteral("kept"));
        SignalLog signal(&table);
        QVERIFY(filetest::writeFile(path("empty.csv"), file));
        table.load_csv(path("empty.csv"));
        // Exactly one critical box, parented to the table, with a fixed title and text. There is
        // no debug line and no signal, and the cell put before the load is still there.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.parents.first(), &table);
        QCOMPARE(boxes.boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("加载错误"));
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("CSV文件没有内容"));
        QVERIFY(debug.lines.isEmpty());
        QVERIFY(signal.entries.isEmpty());
        QCOMPARE(cell(table, 1, 1), QStringLiteral("kept"));
    }

    void failedLoadLeavesTheTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file"); // not written when empty
        QTest::addColumn<QString>("reason");  // part of the description
        // Empty bytes mean the file is never written. "missing.csv" is never created by any row,
        // so the open fails.
        QTest::newRow("missing file") << "missing.csv" << QByteArray() << "cannot open";
        QTest::newRow("Latin-1 text") << "latin1.csv" << QByteArray("caf\xE9,1\n") << "not UTF-8";
        QTest::newRow("cut-off sequence") << "cut.csv" << QByteArray("1,\xE6\x95") << "not UTF-8";
        QTest::newRow("encoded surrogate") << "surrogate.csv" << QByteArray("\xED\xA0\x80") << "not UTF-8";
        QTest::newRow("overlong slash") << "overlong.csv" << QByteArray("\xC0\xAF") << "not UTF-8";
        // A run of `kMaxTableColumns` commas is one record of `kMaxTableColumns + 1` empty fields,
        // one column over the limit.
        QTest::newRow("too many columns")
            << "wide.csv" << QByteArray(int(sheetgrid::kMaxTableColumns), ',') << "a table holds at most";
    }

    void failedLoadLeavesTheTable()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        // Only rows with bytes write their file. The missing-file row must find nothing at its
        // path.
        if (!file.isEmpty())
            QVERIFY(filetest::writeFile(path(name), file));
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 2, 2);
        put(table, 0, 1, QStringLiteral("kept"));
        SignalLog signal(&table);
        table.load_csv(path(name));
        QCOMPARE(boxes.boxes.size(), 1);
        const auto &box = boxes.boxes.first();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("加载错误"));
        QVERIFY2(box.text.startsWith(QStringLiteral("加载文件失败\n\n")), qPrintable(box.text));
        // The fixed prefix is six characters plus two line breaks, eight UTF-16 units in all. What
        // follows is the description that the debug line must repeat word for word.
        const QString description = box.text.mid(8);
        QVERIFY2(description.contains(reason), qPrintable(description));
        QCOMPARE(debug.lines, QStringList{QStringLiteral("Error loading file: ") + description});
        QVERIFY(signal.entries.isEmpty());
        // The refused load leaves the whole 2×2 table as it was, including the empty cells around
        // "kept".
        QCOMPARE(table.read_table_context(), (QList<QStringList>{{"", "kept"}, {"", ""}}));
    }

    void limitsCountTheTableAlreadyThere()
    {
        // 1000 columns already there: 10,001 rows of one value would make 10,001,000 cells.
        BoxLog boxes;
        CleverTableWidget table(nullptr, 1, 1000);
        put(table, 0, 0, QStringLiteral("kept"));
        // 10,001 rows of one value each. Alone they fit, but the width of the table already there
        // counts too.
        const Rows tall(10001, QStringList{QStringLiteral("1")});
        // Calls the shared procedure directly with a reader from `giving`, so the limits are
        // tested apart from any file format. The fourth argument is passed unchanged by every
        // direct call in this file.
        tablefile::loadIntoTable(table, QStringLiteral("tall"), QStringLiteral("empty"), giving(tall));
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY2(boxes.boxes.first().text.contains(
                     QStringLiteral("the data hold 10,001 rows and 1 column, which with the rows and columns already "
                                    "there need a table of 10,001 rows and 1,000 columns; a table holds at most")),
                 qPrintable(boxes.boxes.first().text));
        // The refused load does not grow the table: it still has 1 row and keeps A1.
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(cell(table, 0, 0), QStringLiteral("kept"));

        // Within the limits the same rows load.
        CleverTableWidget narrow(nullptr, 1, 1);
        tablefile::loadIntoTable(narrow, QStringLiteral("tall"), QStringLiteral("empty"), giving(tall));
        // The box count is still 1, so the load into the 1×1 table showed no box of its own.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(narrow.rowCount(), 10001);
        QCOMPARE(cell(narrow, 10000, 0), QStringLiteral("1"));
    }

    // The refusal of data beyond the limits names what the file holds, or,
    // where the reader stopped at the limits, as much as it read.
    void refusalNamesTheDataSize_data()
    {
        QTest::addColumn<bool>("readWhole");
        QTest::addColumn<QString>("size");
        // 10,000,000 cells ÷ 11 columns is 909,090.9. At 909,091 rows the data need 10,000,001
        // cells, so a reader that stops at the limits reports "at least" that many.
        QTest::newRow("a CSV file, read up to the limits") << false << "at least 909,091 rows of 11 columns";
        // 1,000,000 rows × 11 columns is 11,000,000 cells. The row count stays under 1,048,576, so
        // only the cell limit is passed.
        QTest::newRow("data read whole") << true << "1,000,000 rows and 11 columns";
    }

    void refusalNamesTheDataSize()
    {
        QFETCH(bool, readWhole);
        QFETCH(QString, size);
        BoxLog boxes;
        CleverTableWidget table(nullptr, 2, 2);
        put(table, 0, 0, QStringLiteral("kept"));
        if (readWhole) {
            // 1,000,000 rows, one of them 11 values wide.
            Rows rows(1'000'000);
            rows.first() = QStringList(11, QStringLiteral("1"));
            tablefile::loadIntoTable(table, QStringLiteral("f"), QStringLiteral("empty"), giving(rows));
        } else {
            // Each line has 10 commas, so 11 empty fields. 1,000,000 lines would give the same
            // 11,000,000 cells as the case above.
            QVERIFY(filetest::writeFile(path("wide.csv"), QByteArray(",,,,,,,,,,\n").repeated(1'000'000)));
            table.load_csv(path("wide.csv"));
        }
        QCOMPARE(boxes.boxes.size(), 1);
        // The box text is compared whole: the load-failure prefix, the data size, then the three
        // limits written with thousands separators.
        QCOMPARE(boxes.boxes.first().text,
                 QStringLiteral("加载文件失败\n\nthe data hold ") + size
                     + QStringLiteral("; a table holds at most 1,048,576 rows, 16,384 columns and 10,000,000 cells"));
        QCOMPARE(cell(table, 0, 0), QStringLiteral("kept"));
    }

    void declinedSheetChoiceChangesNothing()
    {
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 2, 2);
        put(table, 0, 0, QStringLiteral("kept"));
        SignalLog signal(&table);
        tablefile::loadIntoTable(table, QStringLiteral("book"), QStringLiteral("empty"),
                                 [](const QString &) { return std::optional<LoadedSheet>(); });
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(debug.lines.isEmpty());
        QVERIFY(signal.entries.isEmpty());
        QCOMPARE(cell(table, 0, 0), QStringLiteral("kept"));
    }

    void sheetTitleIsLogged()
    {
        DebugCapture debug;
        CleverTableWidget table(nullptr, 1, 1);
        tablefile::loadIntoTable(table, QStringLiteral("/data/book"), QStringLiteral("empty"),
                                 giving({{QStringLiteral("1")}}, QStringLiteral("数据 2")));
        // With a sheet title, a second debug line names the sheet after the line naming the file.
        QCOMPARE(debug.lines, (QStringList{"Loaded file: /data/book", "Loaded sheet: 数据 2"}));
    }

    // A load that frees a large table hands the memory the allocator then
    // holds free back to the system once, as it ends; loads that free little
    // leave it be.
    void loadAfterALargeTableGivesMemoryBack()
    {
        int giveBacks = 0;
        // The give-back hook is replaced by a counter. The scope guard puts back the empty hook
        // when the slot ends, also when a check fails midway.
        sheetgrid::setMemoryGiveBack([&giveBacks] { ++giveBacks; });
        const auto restore = qScopeGuard([] { sheetgrid::setMemoryGiveBack({}); });
        // Two columns per row give `2 × largeRows` items, which is one row's worth more than
        // `kItemsFreedForGiveBack`. If the constant were 1000, this would be 501 rows and 1002
        // items.
        const int largeRows = int(sheetgrid::kItemsFreedForGiveBack / 2) + 1;
        const Rows large(largeRows, QStringList{QStringLiteral("1"), QStringLiteral("2")});
        const Rows small(16, QStringList{QStringLiteral("3"), QStringLiteral("4")});
        CleverTableWidget table(nullptr, 1, 1);
        QSignalSpy contents(&table, &CleverTableWidget::ContentsChangeSignal);
        tablefile::loadIntoTable(table, QStringLiteral("/data/large"), QStringLiteral("empty"), giving(large));
        // The first load frees only the 1×1 table's items, far below the threshold, so there is no
        // give-back.
        QCOMPARE(giveBacks, 0);
        tablefile::loadIntoTable(table, QStringLiteral("/data/small"), QStringLiteral("empty"), giving(small));
        // The second load frees the large table's items, over the threshold, so the hook runs
        // exactly once.
        QCOMPARE(giveBacks, 1);
        // Each of the two loads emitted one contents signal.
        QCOMPARE(contents.count(), 2);
        QCOMPARE(cell(table, 15, 1), QStringLiteral("4"));
        tablefile::loadIntoTable(table, QStringLiteral("/data/small"), QStringLiteral("empty"), giving(small));
        // The third load frees only the small table's 32 items, so the count stays at 1.
        QCOMPARE(giveBacks, 1);
    }

    // The same with the allocator's own give-back, as the program runs: the
    // memory a large table took goes back to the system once a small one
    // replaces it, within a few seconds (a thread of its own may hand it
    // back). The sanitizers keep what is freed for themselves, so it runs
    // only in builds without them, as the program is shipped.
    void loadAfterALargeTableShrinksTheProcess()
    {
#if defined(__SANITIZE_ADDRESS__)
        // QSKIP ends the slot and reports it as skipped, not failed.
        QSKIP("the sanitizers keep freed memory for themselves; this runs in the build without them");
#endif
        const int largeRows = int(sheetgrid::kItemsFreedForGiveBack);
        // Distinct strings make the large table really occupy memory, so the later drop in
        // resident size can be measured.
        Rows large = distinctRows(largeRows);
        const Rows small(16, QStringList{QStringLiteral("3"), QStringLiteral("4")});
        BoxLog boxes;
        CleverTableWidget table(nullptr, 1, 1);
        const long before = sheetgrid::residentKilobytes();
        QVERIFY(before > 0);
        tablefile::loadIntoTable(table, QStringLiteral("/data/large"), QStringLiteral("empty"), giving(large));
        // Drops the test's own copy of the rows, so after the next load the table held the only
        // references.
        large.clear();
        const long holding = sheetgrid::residentKilobytes();
        tablefile::loadIntoTable(table, QStringLiteral("/data/small"), QStringLiteral("empty"), giving(small));
        QCOMPARE(cell(table, 15, 1), QStringLiteral("4"));
        QVERIFY(boxes.boxes.isEmpty());
        // Counts as given back when the growth over `before` is under half of the growth measured
        // while the large table was held.
        const auto givenBack = [&] { return sheetgrid::residentKilobytes() - before < (holding - before) / 2; };
        // QTRY re-evaluates the check until it holds or 10,000 ms pass. On failure, the message
        // gives the three resident sizes in kilobytes.
        QTRY_VERIFY2_WITH_TIMEOUT(givenBack(), qPrintable(QStringLiteral("kB before, holding, after: ")
                                                          + celltext::intText(before) + QStringLiteral(", ")
                                                          + celltext::intText(holding) + QStringLiteral(", ")
                                                          + celltext::intText(sheetgrid::residentKilobytes())),
                                  10000);
    }

    // A command that frees many bytes and destroys no cell item, here a save
    // of a large table: what it freed goes back to the system once the
    // program waits for the user again, in an event loop, so that saves one
    // after another leave the process no larger than it was before them. As
    // above, only in builds without sanitizers.
    void saveGivesItsMemoryBack_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rowCount");
        QTest::newRow("csv") << QStringLiteral("csv") << 600'000;
        QTest::newRow("xlsx") << QStringLiteral("xlsx") << 200'000;
    }
    void saveGivesItsMemoryBack()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizers keep freed memory for themselves; this runs in the build without them");
#endif
        QFETCH(QString, format);
        QFETCH(int, rowCount);
        Rows large = distinctRows(rowCount);
        BoxLog boxes;
        CleverTableWidget table(nullptr, 1, 1);
        tablefile::loadIntoTable(table, QStringLiteral("/data/large"), QStringLiteral("empty"), giving(large));
        large.clear();
        // The baseline is taken after the large load and after dropping the rows, so only the
        // saves' own growth is measured.
        const long before = sheetgrid::settledResidentKilobytes();
        QVERIFY(before > 0);
        const QString file = dir.filePath(QStringLiteral("large.") + format);
        for (int save = 0; save < 3; ++save)
            (table.*filetest::formatMethods(format).save)(file);
        // Each save shows one box, and the last one is the success box.
        QCOMPARE(boxes.boxes.size(), 3);
        QCOMPARE(boxes.boxes.last().title, QStringLiteral("保存成功"));
        const long after = sheetgrid::settledResidentKilobytes();
        // Without the give-back the allocator keeps some 40 MB after the .csv saves, 170 MB after the .xlsx ones.
        QVERIFY2(after - before < 16 * 1024, qPrintable(QStringLiteral("kB before the saves, after them: ")
                                                        + celltext::intText(before) + QStringLiteral(", ")
                                                        + celltext::intText(after)));
    }

    void loadIsOneBulkChange()
    {
        BoxLog boxes;
        CleverTableWidget table(nullptr, 3, 3);
        // The table must be shown for an in-place editor to open. The load must then close that
        // editor.
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        put(table, 0, 0, QStringLiteral("old"));
        table.setCurrentCell(0, 0);
        table.editItem(table.item(0, 0));
        // Waits until the editor for A1 exists as a line edit in the viewport before the load
        // starts.
        QTRY_VERIFY(!table.viewport()->findChildren<QLineEdit *>().isEmpty());
        SignalLog signal(&table);
        QVERIFY(filetest::writeFile(path("bulk.csv"), "1,2\n3,4,5,6\n7\n"));
        table.load_csv(path("bulk.csv"));
        QVERIFY(boxes.boxes.isEmpty());
        // One announcement, carrying the extent after the load; the load's
        // emptying of the table took the current cell away, which is told too.
        QCOMPARE(signal.entries, (QStringList{QStringLiteral("contents(2,3)"), QStringLiteral("selection")}));
        QCOMPARE(table.max_content_row, 2);
        QCOMPARE(table.max_content_col, 3);
        bool editorOpen = false;
        for (QLineEdit *editor : table.viewport()->findChildren<QLineEdit *>())
            editorOpen = editorOpen || editor->isVisible();
        // Any line edit left over in the viewport must be hidden. The open editor was closed
        // rather than left over the new value.
        QVERIFY(!editorOpen);
        QCOMPARE(cell(table, 0, 0), QStringLiteral("1"));
    }

    // Whoever watches the table's model (the view, a proxy) learns of every
    // loaded cell, and the extent is announced also when A1 stays empty and
    // when the file places no cell at all.
    void loadReachesTheModelsObservers_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("contents");
        // contents(r,c) names the last row and column index holding content. Here B1 and A2 give
        // contents(1,1).
        QTest::newRow("A1 filled") << Rows{{"1", "2"}, {"3"}} << QStringLiteral("contents(1,1)");
        // The empty and one-space fields place nothing. "x" at C2 and "y" at B3 give
        // contents(2,2).
        QTest::newRow("A1 empty") << Rows{{"", " "}, {"", "", "x"}, {"", "y"}} << QStringLiteral("contents(2,2)");
        QTest::newRow("formula") << Rows{{"", "=1+1"}, {"1"}} << QStringLiteral("contents(1,1)");
        // Even a load that places no cell announces an extent, here contents(0,0).
        QTest::newRow("blanks only") << Rows{{"", " "}} << QStringLiteral("contents(0,0)");
    }

    void loadReachesTheModelsObservers()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, contents);
        BoxLog boxes;
        CleverTableWidget table(nullptr, 2, 2);
        // The spy is on the model, not the table's own signals, so it sees what a view or proxy
        // would see.
        QSignalSpy changed(table.model(), &QAbstractItemModel::dataChanged);
        SignalLog signal(&table);
        tablefile::loadIntoTable(table, QStringLiteral("f"), QStringLiteral("empty"), giving(rows));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(signal.entries, QStringList{contents});
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                // Cells that the load left without an item were never placed, and need no
                // announcement.
                if (table.item(r, c) == nullptr)
                    continue;
                bool announced = false;
                for (const QList<QVariant> &args : changed) {
                    const auto from = args.at(0).toModelIndex();
                    const auto to = args.at(1).toModelIndex();
                    // A cell counts as announced if any `dataChanged` range, from its top-left
                    // index to its bottom-right index, contains it.
                    announced = announced
                                || (from.row() <= r && r <= to.row() && from.column() <= c && c <= to.column());
                }
                QVERIFY2(announced, qPrintable(QStringLiteral("cell %1,%2").arg(r).arg(c)));
            }
        }
    }

    void formulasSeeTheLoadedCells_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<QStringList>>("want");
        using T = QList<QStringList>;
        // Formula results come back as "6.0", while plain numbers keep their text "3".
        QTest::newRow("formula below its cell") << Rows{{"3"}, {"=A1*2"}} << T{{"3"}, {"6.0"}};
        QTest::newRow("formula above its cell") << Rows{{"=A2*2"}, {"3"}} << T{{"6.0"}, {"3"}};
        // Evaluation order: A3 is 1, A2 = A3+1 = 2, A1 = A2+1 = 3, B2 = A1*10 = 30, B1 = B2+1 =
        // 31. B2's leading space and inner spaces still make it a formula.
        QTest::newRow("chain read backwards")
            << Rows{{"=A2+1", "=B2+1"}, {"=A3+1", " =A1 * 10"}, {"1", ""}} << T{{"3.0", "31.0"}, {"2.0", "30.0"}, {"1", ""}};
        QTest::newRow("lower-case reference") << Rows{{"=b1+1", "4"}} << T{{"5.0", "4"}};
        // A formula without references gives "8" here, without the ".0" that the referencing cases
        // show.
        QTest::newRow("no references") << Rows{{"=2**3"}} << T{{"8"}};
        // C1 lies beyond the loaded data. Its formula becomes an error text naming the empty
        // reference.
        QTest::newRow("empty reference") << Rows{{"=C1", "1"}} << T{{"#ERR: C1 is empty", "1"}};
    }

    void formulasSeeTheLoadedCells()
    {
        QFETCH(Rows, rows);
        QFETCH(QList<QStringList>, want);
        BoxLog boxes;
        CleverTableWidget table(nullptr, 1, 1);
        tablefile::loadIntoTable(table, QStringLiteral("f"), QStringLiteral("empty"), giving(rows));
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(table.read_table_context(), want);
    }

    void formulaCycleAndLongChainEnd()
    {
        // A cycle ends with error texts; a chain of 20,000 formulas read
        // backwards is evaluated in order without recursion.
        BoxLog boxes;
        CleverTableWidget cycle(nullptr, 1, 1);
        // A1 and B1 refer to each other. Both must end with an error text, not hang or recurse
        // forever.
        tablefile::loadIntoTable(cycle, QStringLiteral("c"), QStringLiteral("empty"), giving({{"=B1", "=A1"}}));
        QVERIFY(cell(cycle, 0, 0).startsWith(QStringLiteral("#ERR: ")));
        QVERIFY(cell(cycle, 0, 1).startsWith(QStringLiteral("#ERR: ")));

        constexpr int n = 20000;
        Rows chain;
        // Row r holds "=A(r+2)+1", so each formula refers to the row below it. The last row holds
        // 0.
        for (int r = 0; r < n - 1; ++r)
            chain.append({QStringLiteral("=A") + celltext::intText(r + 2) + QStringLiteral("+1")});
        chain.append({QStringLiteral("0")});
        CleverTableWidget table(nullptr, 1, 1);
        {
            // The formula debug lines would flood the log.
            DebugCapture quiet;
            tablefile::loadIntoTable(table, QStringLiteral("chain"), QStringLiteral("empty"), giving(chain));
        }
        QVERIFY(boxes.boxes.isEmpty());
        // 19,999 additions of 1 to the 0 in A20000 give A1 = 19999, shown with ".0" as a formula
        // result.
        QCOMPARE(cell(table, 0, 0), QStringLiteral("19999.0"));
    }

    // ---- saving ---------------------------------------------------------------------

    void csvBytes_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        // Cells given as "" are never put, so they stay without an item.
        QTest::addColumn<QList<QStringList>>("cells"); // texts put from A1 on; "" puts nothing
        QTest::addColumn<QByteArray>("want");
        using T = QList<QStringList>;
        QTest::newRow("example with a quoted field")
            << 3 << 2 << T{{"x", "y"}, {"1", "2,5"}, {"", "3"}} << QByteArray("x,y\r\n1,\"2,5\"\r\n ,3\r\n");
        QTest::newRow("content at C3:D4 only")
            << 5 << 5 << T{{}, {}, {"", "", "a", "b"}, {"", "", "c", "d"}}
            << QByteArray(" , , , \r\n , , , \r\n , ,a,b\r\n , ,c,d\r\n");
        // An empty table still saves one record holding a single space.
        QTest::newRow("no content") << 3 << 3 << T{} << QByteArray(" \r\n");
        QTest::newRow("blank, two spaces, spaces around")
            << 1 << 4 << T{{" ", "  ", " a ", "b"}} << QByteArray(" ,  , a ,b\r\n");
        QTest::newRow("quote, line feed, CR")
            << 1 << 3 << T{{"q\"q", "l1\nl2", "c\rr"}} << QByteArray("\"q\"\"q\",\"l1\nl2\",\"c\rr\"\r\n");
        QTest::newRow("formula result and raw number")
            << 2 << 1 << T{{"3"}, {"=A1*2"}} << QByteArray("3\r\n6.0\r\n");
        QTest::newRow("CJK") << 1 << 1 << T{{"拟合"}} << QByteArray("拟合\r\n");
    }

    void csvBytes()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QList<QStringList>, cells);
        QFETCH(QByteArray, want);
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, rows, cols);
        for (int r = 0; r < cells.size(); ++r)
            for (int c = 0; c < cells[r].size(); ++c)
                if (!cells[r][c].isEmpty())
                    put(table, r, c, cells[r][c]);
        // Formulas evaluated where they stand.
        for (int r = 0; r < cells.size(); ++r)
            for (int c = 0; c < cells[r].size(); ++c)
                if (auto *item = dynamic_cast<CleverTableWidgetItem *>(table.item(r, c)); item && item->is_formula())
                    item->setText(item->rawText());
        // Sets the stored extent that the save writes out. Without it, the puts above would not be
        // part of what is saved.
        table.get_max_content_pos();
        SignalLog signal(&table);
        // Drops debug lines from the setup, so that only the save's line remains to compare.
        debug.lines.clear();
        const QString file = path("bytes.csv");
        table.save_csv(file);
        QCOMPARE(filetest::readFile(file), want);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.parents.first(), &table);
        QCOMPARE(boxes.boxes.first().icon, QMessageBox::Information);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("保存成功"));
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("文件已保存至：") + file);
        QCOMPARE(debug.lines, QStringList{QStringLiteral("Saved file: ") + file});
        // The save must emit none of the signals that SignalLog records.
        QVERIFY(signal.entries.isEmpty()); // a save changes and announces nothing
    }

    void savedRectangleIsTheStoredExtent()
    {
        BoxLog boxes;
        CleverTableWidget table(nullptr, 2, 2);
        put(table, 1, 1, QStringLiteral("z"));
        put(table, 0, 0, QStringLiteral("123.456"));
        // A display format is set on A1, yet the saved text below is still "123.456".
        static_cast<CleverTableWidgetItem *>(table.item(0, 0))->setFormat(3, true);

        // With the stored extent at -1 rows, the save writes an empty file, but the file is still
        // created.
        table.max_content_row = -1; // no rows
        table.save_csv(path("none.csv"));
        QCOMPARE(filetest::readFile(path("none.csv")), QByteArray());
        QVERIFY(QFile::exists(path("none.csv")));

        // Row 0 with column -1 writes one record with no fields: a bare CRLF.
        table.max_content_row = 0; // rows without columns
        table.max_content_col = -1;
        table.save_csv(path("nocols.csv"));
        QCOMPARE(filetest::readFile(path("nocols.csv")), QByteArray("\r\n"));

        // An extent past the 2×2 table writes blanks for the cells outside it.
        table.max_content_row = 2; // beyond the table: blank
        table.max_content_col = 2;
        table.save_csv(path("beyond.csv"));
        QCOMPARE(filetest::readFile(path("beyond.csv")), QByteArray("123.456, , \r\n ,z, \r\n , , \r\n"));
        // All three saves succeeded, one box each.
        QCOMPARE(boxes.boxes.size(), 3);
    }

    void failedSaveKeepsTheOldFile()
    {
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 1, 1);
        put(table, 0, 0, QStringLiteral("new"));
        table.get_max_content_pos();
        const QString file = path("kept.csv");
        QVERIFY(filetest::writeFile(file, "old content\r\n"));
        // The folder listing, hidden entries included, is compared after the failed saves to show
        // that no temporary file was left behind.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        // The bytes-based writer throws before any file is touched.
        tablefile::saveBytesFromTable(table, file, [](const Rows &) -> QByteArray {
            throw tablefile::FileError("the writer refused");
        });
        // The file-based writer first writes part of its temporary file, then throws. The test
        // then checks that the old target is intact and the temporary file is gone.
        tablefile::saveFileFromTable(table, file, [](const Rows &, const QString &temporary, const QString &) -> QByteArray {
            // Half a file, then the writer gives up.
            throw tablefile::FileError(filetest::writeFile(temporary, "half") ? "the writer refused"
                                                                               : "no temporary file to write");
        });
        QCOMPARE(filetest::readFile(file), QByteArray("old content\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 before); // no temporary file left behind
        QCOMPARE(boxes.boxes.size(), 2);
        for (const auto &box : boxes.boxes) {
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.title, QStringLiteral("保存错误"));
            QCOMPARE(box.text, QStringLiteral("保存文件时出现错误\n\nthe writer refused"));
        }
        // Each failure logs the writer's message once with the fixed prefix, so two lines in all.
        QCOMPARE(debug.lines, QStringList(2, QStringLiteral("Error saving file: the writer refused")));
    }

    void saveIntoMissingFolderFails()
    {
        BoxLog boxes;
        DebugCapture debug;
        CleverTableWidget table(nullptr, 1, 1);
        // The parent folder does not exist, so the save must fail and show the error box.
        const QString file = path("no-such-folder/data.csv");
        table.save_csv(file);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("保存错误"));
        QVERIFY(boxes.boxes.first().text.startsWith(QStringLiteral("保存文件时出现错误\n\ncannot write")));
        QCOMPARE(debug.lines.size(), 1);
        QVERIFY(debug.lines.first().startsWith(QStringLiteral("Error saving file: cannot write")));
        // The failed save leaves no file at the target path.
        QVERIFY(!QFile::exists(file));
    }

    void fileWriterReplacesTheTargetAndKeepsItsMode()
    {
        BoxLog boxes;
        CleverTableWidget table(nullptr, 1, 1);
        put(table, 0, 0, QStringLiteral("v"));
        table.get_max_content_pos();
        const QString file = path("replaced.bin");
        QVERIFY(filetest::writeFile(file, "old"));
        // A mode other than the default, set on the target. The replacing file must take it over.
        const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                        | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(file, mode));
        QString seenTemporary;
        tablefile::saveFileFromTable(table, file, [&](const Rows &rows, const QString &temporary, const QString &) {
            // Records where the temporary name given to the writer points, so its folder can be
            // checked after the save.
            seenTemporary = QFile::symLinkTarget(temporary); // the file the writer's name means
            const QByteArray bytes = rows.first().first().toUtf8();
            return filetest::writeFile(temporary, bytes) ? bytes : QByteArray("no temporary file to write");
        });
        // In a folder of its own in the system's temporary folder, gone with
        // it; what the writer gave back took the target's place.
        const QString scratch = QFileInfo(seenTemporary).absolutePath();
        // The temporary file's folder must sit directly inside the system's temporary folder,
        // compared by canonical path.
        QCOMPARE(QFileInfo(scratch).absolutePath(), QDir(QDir::tempPath()).canonicalPath());
        // That scratch folder must be removed once the save ends.
        QVERIFY(!QFileInfo::exists(scratch));
        // The target now holds what the writer wrote to the temporary file, and no longer "old".
        QCOMPARE(filetest::readFile(file), QByteArray("v"));
        QCOMPARE(QFile::permissions(file), mode);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("保存成功"));
    }

    void csvRoundTrip()
    {
        BoxLog boxes;
        CleverTableWidget table(nullptr, 4, 4);
        // The cells cover a comma, a quote, a line break, two spaces, surrounding spaces, CJK text
        // and never-put cells. Each must survive a save and reload unchanged.
        const QList<QStringList> texts{{"x", "a,b", "q\"q", "l1\nl2"}, {"", "  ", " a ", "数据"}, {"3.5", "", "", ""}};
        for (int r = 0; r < texts.size(); ++r)
            for (int c = 0; c < texts[r].size(); ++c)
                if (!texts[r][c].isEmpty())
                    put(table, r, c, texts[r][c]);
        table.get_max_content_pos();
        table.save_csv(path("round.csv"));
        CleverTableWidget back(nullptr, 1, 1);
        back.load_csv(path("round.csv"));
        // The load adds no box, so the save's success box is the only one.
        QCOMPARE(boxes.boxes.size(), 1); // the success box only
        // The reloaded table is three rows by four columns: exactly the saved extent, not the 4×4
        // of the first table.
        QCOMPARE(back.read_table_context(), texts);
    }

    // ---- the sheet chooser ------------------------------------------------------------

    void chooserTooFewNamesShowsNothing()
    {
        CleverTableWidget table(nullptr, 1, 1);
        // The driver would pick a row if any dialog appeared. Here none must appear.
        ChooserDriver driver(filetest::pickRow(-1), 300);
        // With no names, or just one, no dialog is shown and no choice is returned.
        QVERIFY(!table._dialog_choose_sheet({}).has_value());
        QVERIFY(!table._dialog_choose_sheet({QStringLiteral("only")}, QStringLiteral("only")).has_value());
        // Gives a dialog time to appear, if one wrongly were shown, before checking that the
        // driver saw none.
        QTest::qWait(50);
        QVERIFY(!driver.seen);
    }

    void chooserStartRow_data()
    {
        QTest::addColumn<QStringList>("names");
        // "-" means the name argument is passed as nullopt.
        QTest::addColumn<QString>("active"); // "-" for none
        QTest::addColumn<int>("activeIndex");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("number"); // returned on OK at once
        const QStringList three{"Sheet1", "数据", "Sheet3"};
        QTest::newRow("active name") << three << "数据" << 0 << 1 << 1;
        QTest::newRow("no active name") << three << "-" << 0 << 0 << 0;
        QTest::newRow("unknown active name") << three << "gone" << 0 << 0 << 0;
        // With no name given, an index within range chooses the starting row.
        QTest::newRow("index without name") << three << "-" << 2 << 2 << 2;
        // When a name and an index are both given, the name decides.
        QTest::newRow("name wins over index") << three << "Sheet1" << 2 << 0 << 0;
        QTest::newRow("index out of range") << three << "-" << 7 << 0 << 0;
        // The starting row follows index 2, yet the returned number is 1. The number is the
        // position of the first sheet with the chosen name.
        QTest::newRow("equal names: first position") << QStringList{"a", "b", "b"} << "-" << 2 << 2 << 1;
    }

    void chooserStartRow()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, active);
        QFETCH(int, activeIndex);
        CleverTableWidget table(nullptr, 1, 1);
        // `pickRow(-1)` accepts the dialog without moving, so the returned choice is the starting
        // row.
        ChooserDriver driver(filetest::pickRow(-1));
        const auto choice = table._dialog_choose_sheet(
            names, active == QStringLiteral("-") ? std::nullopt : std::optional<QString>(active), activeIndex);
        QVERIFY(driver.seen);
        QVERIFY(!driver.timedOut);
        QCOMPARE(driver.title, QStringLiteral("选择工作表"));
        QCOMPARE(driver.label, QStringLiteral("请选择要加载的工作表:"));
        QCOMPARE(driver.parent, &table);
        QCOMPARE(driver.items, names);
        QTEST(driver.startRow, "startRow");
        QVERIFY(choice.has_value());
        // The returned name is the one shown in the starting row.
        QCOMPARE(choice->sheet_name, names.at(driver.startRow));
        QTEST(choice->sheet_number, "number");
    }

    void chooserTakesTheRowMovedTo()
    {
        CleverTableWidget table(nullptr, 1, 1);
        // The driver moves from starting row 0, the active sheet "a", to row 2 before accepting.
        ChooserDriver driver(filetest::pickRow(2));
        const auto choice = table._dialog_choose_sheet({"a", "b", "c"}, QStringLiteral("a"));
        QVERIFY(choice.has_value());
        QCOMPARE(choice->sheet_name, QStringLiteral("c"));
        QCOMPARE(choice->sheet_number, 2);
    }

    void chooserDeclined_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("cancel") << 0;
        QTest::newRow("escape") << 1;
        QTest::newRow("close button") << 2;
    }

    void chooserDeclined()
    {
        QFETCH(int, how);
        CleverTableWidget table(nullptr, 1, 1);
        // Before each way of declining, the driver moves the selection, so the checks below show
        // that a selected row is not taken when the dialog is declined.
        ChooserDriver driver([how](QDialog *dialog) {
            // Looks up the dialog's list by its object name "sheet_list".
            dialog->findChild<QListWidget *>(QStringLiteral("sheet_list"))->setCurrentRow(1);
            if (how == 0)
                QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                                  Qt::LeftButton);
            else if (how == 1)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
        // Cancel, Escape and closing the window all return no choice.
        QVERIFY(!table._dialog_choose_sheet({"a", "b"}).has_value());
        QVERIFY(driver.seen);
        QVERIFY(!driver.timedOut);
    }
};

// Creates the application object the widgets need, then runs every slot of the class.
QTEST_MAIN(TestTableFiles)
#include "test_table_files.moc"
