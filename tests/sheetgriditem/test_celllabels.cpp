/*
 * Tests the static conversions between labels and zero-based CellIndex values. The letters give
 * the column in bijective base 26 (A is 0, Z is 25, AA is 26), and the number, minus one, gives
 * the row. A row or column past int becomes LabelBeyond. A label must start with ASCII letters
 * followed by a decimal digit, and anything after the number is ignored. index2label gives no
 * label for a negative row or column.
 */
#include <QtTest>

#include "sheetgriditem/clevertablewidgetitem.h"

using Item = CleverTableWidgetItem;
// Stands for any row or column beyond int; debugLines in test_cellformula shows it as 2147483647.
constexpr int beyond = CleverTableWidgetItem::LabelBeyond;

class TestCellLabels : public QObject
{
    Q_OBJECT
private slots:
    void label2index_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        // Adds a row for a valid label; the none helper adds an invalid one, whose row and column
        // are never read.
        auto at = [](const char *label, int row, int col) {
            QTest::newRow(label) << QString::fromUtf8(label) << true << row << col;
        };
        auto none = [](const char *name, const QString &label) { QTest::newRow(name) << label << false << 0 << 0; };
        at("A1", 0, 0);
        at("a1", 0, 0);
        at("Z10", 9, 25);
        at("AA1", 0, 26);
        // Letter values are A=1, B=2, so AB is 1*26 + 2 = 28, and minus one gives column 27; ZZ is
        // 26*26 + 26 = 702, giving column 701.
        at("aB3", 2, 27);
        at("AZ1", 0, 51);
        at("BA1", 0, 52);
        at("ZZ1", 0, 701);
        at("AAA1", 0, 702);
        // Leading zeros are allowed, and the text after the first number is ignored.
        at("A01", 0, 0);
        at("A1xyz", 0, 0);
        at("A1+B2", 0, 0);
        // Row number 0 is accepted and converts to -1.
        at("A0", -1, 0);
        at("A00", -1, 0);
        // XFD is 24*676 + 6*26 + 4 = 16384, giving column 16383.
        at("XFD1048576", 1048575, 16383);
        at("A2147483647", 2147483646, 0);
        // Row or column numbers past an int name a cell beyond every table.
        at("A2147483648", beyond, 0);
        at("A99999999999999999999", beyond, 0);
        at("A999999999999999999999999999999999999999", beyond, 0);
        // FXSHRXW counts to 2147483647, giving column 2147483646; FXSHRXX counts one further, past
        // int.
        at("FXSHRXW1", 0, 2147483646);
        at("FXSHRXX1", 0, beyond);
        at("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA5", 4, beyond);
        at("ZZZZZZZZZZZZZZZZZZZZ99999999999999999999", beyond, beyond);
        // Decimal digits of any script are read by their values.
        at("A\uff11\uff10", 9, 0);
        at("B\u0663", 2, 1);
        at("C\U0001D7D0", 1, 2);
        none("digit first", "1A");
        none("letters only", "A");
        none("empty", "");
        // Blanks, signs, underscores, non-ASCII letters and superscript digits make a label
        // invalid.
        none("leading blank", " A1");
        none("sign", "-A1");
        none("underscore", "_A1");
        none("letter then blank", "A 1");
        none("non-ascii letter", QString::fromUtf8("\u00c41"));
        none("full-width letter", QString::fromUtf8("\uff211"));
        none("superscript digit", QString::fromUtf8("A\u00b9"));
    }
    void label2index()
    {
        QFETCH(QString, label);
        QFETCH(bool, valid);
        QFETCH(int, row);
        QFETCH(int, col);
        const std::optional<CellIndex> got = Item::label2index(label);
        QCOMPARE(got.has_value(), valid);
        if (valid) {
            QCOMPARE(got->row, row);
            QCOMPARE(got->col, col);
        }
    }

    void index2label_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("label");
        QTest::newRow("A1") << 0 << 0 << "A1";
        QTest::newRow("Z1") << 0 << 25 << "Z1";
        QTest::newRow("AA1") << 0 << 26 << "AA1";
        QTest::newRow("ZZ1") << 0 << 701 << "ZZ1";
        QTest::newRow("AAA1") << 0 << 702 << "AAA1";
        QTest::newRow("B10") << 9 << 1 << "B10";
        // The largest index within int on both axes gives column FXSHRXW and row number
        // 2147483647.
        QTest::newRow("largest") << 2147483646 << 2147483646 << "FXSHRXW2147483647";
        // A row of LabelBeyond prints as one past int.
        QTest::newRow("int max") << beyond << 0 << "A2147483648";
        QTest::newRow("negative row") << -1 << 0 << "";
        QTest::newRow("negative column") << 0 << -1 << "";
        QTest::newRow("most negative") << std::numeric_limits<int>::min() << 0 << "";
    }
    void index2label()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, label);
        const std::optional<QString> got = Item::index2label(row, col);
        // An empty expected label means index2label must return nothing.
        QCOMPARE(got.has_value(), !label.isEmpty());
        if (got)
            QCOMPARE(*got, label);
    }

    // The two conversions undo each other on every written label.
    void roundTrip()
    {
        // The columns sit on both sides of each change in letter count: 25/26 (Z/AA), 701/702
        // (ZZ/AAA) and 18277/18278 (ZZZ/AAAA).
        for (int col : {0, 1, 25, 26, 27, 51, 52, 675, 676, 701, 702, 703, 18277, 18278, 16383})
            for (int row : {0, 1, 9, 99, 1048575}) {
                const QString label = Item::index2label(row, col).value();
                const CellIndex back = Item::label2index(label).value();
                QCOMPARE(back.row, row);
                QCOMPARE(back.col, col);
                QCOMPARE(Item::index2label(back.row, back.col).value(), label);
                // Lower-case labels convert to the same index, so they print back as the
                // upper-case label.
                QCOMPARE(Item::index2label(Item::label2index(label.toLower())->row,
                                           Item::label2index(label.toLower())->col)
                             .value(),
                         label);
            }
    }

    // Labels and the column letters agree with a plain bijective base-26 count.
    void lettersCountUp()
    {
        QString letters = "A";
        for (int col = 0; col < 20000; ++col) {
            QCOMPARE(Item::index2label(0, col).value(), letters + "1");
            // increment the letters as a bijective base-26 number
            int i = int(letters.size()) - 1;
            // Trailing Zs wrap to A and carry leftward; if every letter was Z, an A is prepended,
            // as Z becomes AA and ZZ becomes AAA.
            while (i >= 0 && letters[i] == u'Z') {
                letters[i] = u'A';
                --i;
            }
            if (i < 0)
                letters.prepend(u'A');
            else
                letters[i] = QChar(letters[i].unicode() + 1);
        }
    }
};

QTEST_APPLESS_MAIN(TestCellLabels)
#include "test_celllabels.moc"
