// Header letters and numbers, and the header title dialogs (answered through
// the dialog seam).

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgrid/tabletext.h"
#include "structfixture.h"
#include "tablefixture.h"

#include <QTest>

#include <memory>

// Tests how CleverTableWidget labels its headers with column letters and row numbers, and how the
// header title dialogs read and store a title. Before every test, init installs a text handler on
// the dialog seam. The handler records each request in asked and returns answer. A test therefore
// sets answer, calls a change_*_header method, then inspects asked and the header item; cleanup
// removes the handler. An unset answer acts as a cancelled dialog, while an empty QString is an
// accepted empty title.
class TestTableHeaders : public QObject
{
    Q_OBJECT

private:
    // Every request the handler received in the current test, in order; tests that expect no
    // dialog check that it stays empty.
    QList<dialogseam::TextRequest> asked;
    // What the handler returns: the unset value init leaves is the cancel case, while a present
    // but empty QString is an entered empty title.
    std::optional<QString> answer;

private slots:
    void init()
    {
        asked.clear();
        answer.reset();
        // Reinstalled before each test so every test starts with an empty asked and an unset
        // answer.
        dialogseam::setTextHandler([this](QWidget *, const dialogseam::TextRequest &request) {
            asked << request;
            return answer;
        });
    }
    // Clears the handler so it does not carry over past the test.
    void cleanup() { dialogseam::setTextHandler({}); }

    // Letters count in bijective base 26 with A as 1 and Z as 26, so there is no zero digit: 27 is
    // 1*26+1 giving AA, 702 is 26*26+26 giving ZZ, and 16384 is 24*676+6*26+4 giving XFD. Zero and
    // negative numbers have no letters.
    void numToLetters_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("letters");
        QTest::newRow("0") << qint64(0) << "";
        QTest::newRow("-3") << qint64(-3) << "";
        QTest::newRow("1") << qint64(1) << "A";
        QTest::newRow("26") << qint64(26) << "Z";
        QTest::newRow("27") << qint64(27) << "AA";
        QTest::newRow("52") << qint64(52) << "AZ";
        QTest::newRow("53") << qint64(53) << "BA";
        QTest::newRow("702") << qint64(702) << "ZZ";
        QTest::newRow("703") << qint64(703) << "AAA";
        QTest::newRow("16384") << qint64(16384) << "XFD";
    }
    void numToLetters()
    {
        QFETCH(qint64, n);
        QFETCH(QString, letters);
        // num_to_letters takes the 1-based column number, while index2label below takes a 0-based
        // row and then a 0-based column.
        QCOMPARE(CleverTableWidget::num_to_letters(n), letters);
        // Header letters and cell labels always agree.
        if (n >= 1)
            QCOMPARE(CleverTableWidgetItem::index2label(0, int(n - 1)), std::optional<QString>(letters + "1"));
    }

    void renumberBoth()
    {
        // Constructor arguments are parent, rows, columns: 2 rows and 3 columns here.
        CleverTableWidget table(nullptr, 2, 3);
        table.renumber_header();
        QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("A"));
        QCOMPARE(table.horizontalHeaderItem(2)->text(), QStringLiteral("C"));
        QCOMPARE(table.verticalHeaderItem(0)->text(), QStringLiteral("1"));
        QCOMPARE(table.verticalHeaderItem(1)->text(), QStringLiteral("2"));
        // Headers created by renumbering are CleverTableWidgetItem, not plain QTableWidgetItem.
        QVERIFY(dynamic_cast<CleverTableWidgetItem *>(table.horizontalHeaderItem(1)) != nullptr);
    }

    void wideAndTallTables()
    {
        // 703 columns reach the first three-letter header at index 702, and 10 rows check a
        // two-digit row number.
        CleverTableWidget table(nullptr, 10, 703);
        table.renumber_header();
        QCOMPARE(table.horizontalHeaderItem(26)->text(), QStringLiteral("AA"));
        QCOMPARE(table.horizontalHeaderItem(702)->text(), QStringLiteral("AAA"));
        QCOMPARE(table.verticalHeaderItem(9)->text(), QStringLiteral("10"));
    }

    void existingItemReusedAndOverwritten()
    {
        CleverTableWidget table(nullptr, 2, 2);
        // An existing plain item is kept as it is: renumbering rewrites only its text and leaves
        // other settings such as alignment untouched.
        auto *plain = new QTableWidgetItem(QStringLiteral("Title"));
        plain->setTextAlignment(Qt::AlignRight);
        table.setHorizontalHeaderItem(1, plain);
        table.renumber_header_col();
        QCOMPARE(table.horizontalHeaderItem(1), plain);
        QCOMPARE(plain->text(), QStringLiteral("B"));
        QCOMPARE(plain->textAlignment(), int(Qt::AlignRight));

        // Whole rows inserted and deleted above it: a row's item goes with it
        // and is relabelled in place, and every row reads its number.
        auto *row = new QTableWidgetItem(QStringLiteral("Title"));
        row->setTextAlignment(Qt::AlignRight);
        table.setRowCount(4);
        table.setVerticalHeaderItem(2, row);
        table.renumber_header_row();
        // Selecting rows 0 and 1 and inserting whole rows adds two rows above row 2, so the 4 rows
        // become 6 and the item moves from row 2 to row 4.
        structtest::selectBlock(table, 0, 0, 1, 1);
        // insert_whole_base_on_selection returns a callable, which is invoked at once here.
        table.insert_whole_base_on_selection(QStringLiteral("R"))();
        QCOMPARE(structtest::headerTexts(table, Qt::Vertical), (QStringList{"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(table.verticalHeaderItem(4), row);
        QCOMPARE(row->textAlignment(), int(Qt::AlignRight));
        // Deleting rows 0 to 2 leaves 3 rows and brings the item from row 4 to row 1, where it now
        // reads 2.
        structtest::selectBlock(table, 0, 0, 2, 1);
        table.delete_selection();
        QCOMPARE(structtest::headerTexts(table, Qt::Vertical), (QStringList{"1", "2", "3"}));
        QCOMPARE(table.verticalHeaderItem(1), row);
        QCOMPARE(row->text(), QStringLiteral("2"));
    }

    void editingOffChangesNothing()
    {
        CleverTableWidget table(nullptr, 3, 3);
        // With editing off, renumbering creates no header items at all; once editing is back on,
        // the same call labels them.
        table.disable_editing();
        table.renumber_header();
        QVERIFY(table.horizontalHeaderItem(0) == nullptr);
        QVERIFY(table.verticalHeaderItem(0) == nullptr);
        table.enable_editing();
        table.renumber_header();
        QCOMPARE(table.horizontalHeaderItem(2)->text(), QStringLiteral("C"));
    }

    void emptyTablesChangeNothing()
    {
        // A 0 by 0 table: renumbering must neither fail nor add rows or columns.
        CleverTableWidget table(nullptr, 0, 0);
        table.renumber_header();
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.columnCount(), 0);
    }

    void titleDialogTexts_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        // The dialog label carries the 1-based index, so index 0 shows 1 and index 9 shows 10, for
        // column and row titles alike.
        QTest::newRow("column 1") << true << 0 << "设置列标题" << "请输入第1列标题";
        QTest::newRow("row 10") << false << 9 << "设置行标题" << "请输入第10行标题";
    }
    void titleDialogTexts()
    {
        QFETCH(bool, horizontal);
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, label);
        CleverTableWidget table(nullptr, 10, 4);
        // Set before the call, because the handler returns answer at the moment the dialog is
        // asked.
        answer = QStringLiteral("Mass");
        horizontal ? table.change_horizontal_header(index) : table.change_vertical_header(index);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].title, title);
        QCOMPARE(asked[0].label, label);
        QCOMPARE(asked[0].text, sheetgrid::intText(index + 1)); // the number the header showed
        QTableWidgetItem *header = horizontal ? table.horizontalHeaderItem(index) : table.verticalHeaderItem(index);
        QCOMPARE(CleverTableWidgetItem::itemText(header), QStringLiteral("Mass"));
    }

    void cancelKeepsInstalledItem()
    {
        CleverTableWidget table(nullptr, 3, 3);
        // answer is still unset, so the dialog is cancelled; the header item installed before
        // asking stays and shows the column number 3.
        table.change_horizontal_header(2);
        QTableWidgetItem *header = table.horizontalHeaderItem(2);
        QVERIFY(dynamic_cast<CleverTableWidgetItem *>(header) != nullptr);
        QCOMPARE(header->text(), QStringLiteral("3"));
    }

    void currentTitleOfferedAndEmptyAccepted()
    {
        CleverTableWidget table(nullptr, 3, 3);
        table.renumber_header_col();
        // A present but empty QString is an accepted answer, unlike the unset value, which
        // cancels.
        answer = QString();
        table.change_horizontal_header(1);
        // The dialog is offered the header's current text, which is B after renumbering.
        QCOMPARE(asked[0].text, QStringLiteral("B"));
        QCOMPARE(table.horizontalHeaderItem(1)->text(), QString());
    }

    void formulaTitleIsEvaluated()
    {
        CleverTableWidget table(nullptr, 3, 3);
        // The leading space does not stop evaluation: text() shows the result 3, while rawText()
        // keeps the entry as typed.
        answer = QStringLiteral(" =1+2");
        table.change_vertical_header(0);
        auto *header = dynamic_cast<CleverTableWidgetItem *>(table.verticalHeaderItem(0));
        QCOMPARE(header->text(), QStringLiteral("3"));
        QCOMPARE(header->rawText(), QStringLiteral(" =1+2"));
    }

    void editingOffOpensNoDialog()
    {
        CleverTableWidget table(nullptr, 3, 3);
        // With editing off, neither change method asks anything or installs a header item.
        table.disable_editing();
        table.change_horizontal_header(0);
        table.change_vertical_header(0);
        QVERIFY(asked.isEmpty());
        QVERIFY(table.horizontalHeaderItem(0) == nullptr);
        QVERIFY(table.verticalHeaderItem(0) == nullptr);
    }

    void indexOutsideReturnsAtOnce_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("index");
        // The table has 5 rows and 3 columns, so column 3 and row 5 are one past the end. answer
        // is set, so an empty asked proves no dialog opened, and the size must stay unchanged.
        QTest::newRow("column -1") << true << -1;
        QTest::newRow("column past end") << true << 3;
        QTest::newRow("row -1") << false << -1;
        QTest::newRow("row past end") << false << 5;
    }
    void indexOutsideReturnsAtOnce()
    {
        QFETCH(bool, horizontal);
        QFETCH(int, index);
        CleverTableWidget table(nullptr, 5, 3);
        answer = QStringLiteral("x");
        horizontal ? table.change_horizontal_header(index) : table.change_vertical_header(index);
        QVERIFY(asked.isEmpty());
        QCOMPARE(table.rowCount(), 5);
        QCOMPARE(table.columnCount(), 3);
    }
};

QTEST_MAIN(TestTableHeaders)
#include "test_table_headers.moc"
