/*
 * Tests the cell item apart from formula results: how it keeps typed text, shown text and a number
 * format, and how it behaves under Qt's roles, model, data stream, clone, change signal and
 * sorting. text() and rawText() give the typed text, while displayText() holds what Qt shows; a
 * format or an outside role write changes the shown text without touching the typed text. A format
 * set by setFormat stays across later setText calls until clearFormat. The static itemText and
 * setItemText read and write any QTableWidgetItem, and treat a cell item by its typed text.
 */
#include <QDataStream>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "cellfixture.h"
#include "sheetgriditem/clevertablewidgetitem.h"

using Item = CleverTableWidgetItem;

class TestCellItem : public QObject
{
    Q_OBJECT
private slots:
    // A default item has null texts, no format, and no formula state.
    void emptyItem()
    {
        Item item;
        QCOMPARE(item.text(), QString());
        QCOMPARE(item.rawText(), QString());
        QCOMPARE(item.displayText(), QString());
        QVERIFY(!item.is_formula());
        QVERIFY(!item.format());
        QVERIFY(!item.sci());
        QVERIFY(!item.dec());
        QVERIFY(!item.args());
    }

    void plainText()
    {
        Item item("abc");
        QCOMPARE(item.text(), "abc");
        QCOMPARE(item.rawText(), "abc");
        QCOMPARE(item.editText(), "abc");
        QCOMPARE(item.displayText(), "abc");
        QVERIFY(!item.formulaText());
        QVERIFY(!item.formulaResult());
        QVERIFY(!item.is_formula());
    }

    // Only a text whose first non-blank character is "=" is a formula.
    void formulaDetection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("formula");
        QTest::newRow("equals inside") << "x=1" << false;
        QTest::newRow("plain number") << "12" << false;
        QTest::newRow("leading equals") << "=1+2" << true;
        QTest::newRow("blanks first") << "  =1+2" << true;
        QTest::newRow("tab and newline first") << "\t\n=1+2" << true;
        // U+3000 counts as a blank before "=", but the full-width equals sign U+FF1D does not
        // start a formula.
        QTest::newRow("ideographic space first") << QString::fromUtf8("\u3000=1+2") << true;
        QTest::newRow("full-width equals") << QString::fromUtf8("\uff1d1+2") << false;
        // "=" alone is still a formula, and its evaluation gives an error text.
        QTest::newRow("equals alone") << "=" << true;
    }
    void formulaDetection()
    {
        QFETCH(QString, text);
        QFETCH(bool, formula);
        Item item(text);
        QCOMPARE(item.is_formula(), formula);
        QCOMPARE(item.rawText(), text);
        // A formula result exists exactly for formula texts, and a formula's text is its result,
        // never the typed text.
        QCOMPARE(item.formulaResult().has_value(), formula);
        if (formula)
            QVERIFY(item.text() != text);
        else
            QCOMPARE(item.text(), text);
    }

    // What a plain cell shows under each number format.
    void plainFormat_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("dec");
        QTest::addColumn<bool>("sci");
        QTest::addColumn<QString>("shown");
        QTest::newRow("integer two decimals") << "7" << 2 << false << "7.00";
        QTest::newRow("padded") << " 12.5 " << 2 << false << "12.50";
        QTest::newRow("exponent") << "123.456" << 3 << true << "1.235e+02";
        QTest::newRow("exponent six") << "6" << 3 << true << "6.000e+00";
        // 2.5 rounds half to even, giving "2". The double nearest 2.675 lies just below it, so it
        // rounds to "2.67".
        QTest::newRow("tie to even") << "2.5" << 0 << false << "2";
        QTest::newRow("exact double rounding") << "2.675" << 2 << false << "2.67";
        // Underscores between digits are skipped, and the full-width digit U+FF17 is read as 7.
        QTest::newRow("underscore digits") << "1_000" << 1 << false << "1000.0";
        QTest::newRow("full-width digits") << QString::fromUtf8("\uff17") << 1 << false << "7.0";
        QTest::newRow("negative") << "-0.5" << 1 << true << "-5.0e-01";
        // "-Infinity" is read as negative infinity and shown as "-inf"; nan stays "nan" even with
        // the scientific format.
        QTest::newRow("inf") << "-Infinity" << 2 << false << "-inf";
        QTest::newRow("nan") << "nan" << 2 << true << "nan";
        // Text that is not a number, including a blank or empty text, is shown unchanged.
        QTest::newRow("not a number") << "abc" << 2 << false << "abc";
        QTest::newRow("blank") << " " << 2 << false << " ";
        QTest::newRow("empty") << "" << 2 << false << "";
    }
    void plainFormat()
    {
        QFETCH(QString, raw);
        QFETCH(int, dec);
        QFETCH(bool, sci);
        QFETCH(QString, shown);
        Item item(raw);
        item.setFormat(dec, sci);
        QCOMPARE(item.displayText(), shown);
        // The format changes only displayText; text and rawText stay the typed text.
        QCOMPARE(item.text(), raw);
        QCOMPARE(item.rawText(), raw);
        QVERIFY(item.format());
        QCOMPARE(item.dec(), std::optional<int>(dec));
        QCOMPARE(item.sci(), sci);
    }

    // The format stays through later texts until cleared.
    void formatSurvivesText()
    {
        Item item("abc");
        // The format set on "abc" shows nothing yet but is kept, and applies once the text becomes
        // 1.5.
        item.setFormat(2);
        QCOMPARE(item.displayText(), "abc");
        QVERIFY(item.format());
        QCOMPARE(item.dec(), std::optional<int>(2));
        item.setText("1.5");
        QCOMPARE(item.displayText(), "1.50");
        QCOMPARE(item.text(), "1.5");
        item.clearFormat();
        QCOMPARE(item.displayText(), "1.5");
        QVERIFY(!item.format());
        QVERIFY(!item.sci());
        QVERIFY(!item.dec());
    }

    void negativeDecimalsShowNone()
    {
        Item item("2.5");
        // A negative decimal count is stored as 0, so 2.5 is shown as "2" (half to even).
        item.setFormat(-3);
        QCOMPARE(item.displayText(), "2");
        QCOMPARE(item.dec(), std::optional<int>(0));
    }

    void setRawTextChangesNothingElse()
    {
        Item item("5");
        item.setFormat(1);
        // setRawText replaces the typed text only; the shown "5.0" stays, and no formula check is
        // made.
        item.setRawText("abc");
        QCOMPARE(item.rawText(), "abc");
        QCOMPARE(item.text(), "abc");
        QCOMPARE(item.displayText(), "5.0");
        QVERIFY(!item.is_formula());
    }

    // A new item's roles read as its text wherever Qt looks (item, model,
    // stream); a raw text alone changes nothing shown and announces nothing,
    // and a role write is announced exactly when it changes the value.
    void rolesOfANewItem()
    {
        QTableWidget table(2, 2);
        auto *item = new Item("12");
        table.setItem(0, 1, item);
        // The display role holds the typed text as a QString, and both the model and the base
        // class's text() see it.
        QCOMPARE(item->data(Qt::DisplayRole), QVariant(QStringLiteral("12")));
        QCOMPARE(item->data(Qt::EditRole).typeId(), QMetaType::QString);
        QCOMPARE(table.model()->data(table.model()->index(0, 1)), QVariant(QStringLiteral("12")));
        QCOMPARE(item->QTableWidgetItem::text(), "12");

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // The stream carries the item's role data, which a plain QTableWidgetItem can read
            // back.
            out << *item;
        }
        QTableWidgetItem streamed;
        QDataStream in(bytes);
        in >> streamed;
        QCOMPARE(streamed.text(), "12");

        QSignalSpy spy(&table, &QTableWidget::cellChanged);
        // Writing a value equal to the current one, whether by role or by setText, emits no
        // cellChanged.
        item->setData(Qt::EditRole, QStringLiteral("12"));
        item->setText("12");
        QCOMPARE(spy.count(), 0);
        // setRawText changes neither the display nor the edit text, and emits nothing.
        item->setRawText("abc");
        QCOMPARE(spy.count(), 0);
        QCOMPARE(item->displayText(), "12");
        QCOMPARE(item->editText(), "12");
        QCOMPARE(item->text(), "abc");
        // The typed text is already "abc", but the display still shows "12", so setText changes
        // the display and emits one signal.
        item->setText("abc");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(item->displayText(), "abc");

        auto *typed = new Item("5");
        table.setItem(1, 0, typed);
        spy.clear();
        // An edit-role write changes what is shown and is announced, but leaves text() at "5".
        typed->setData(Qt::EditRole, QStringLiteral("6"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(typed->displayText(), "6");
        QCOMPARE(typed->text(), "5");
        // setText with the unchanged typed text still restores the display from "6" to "5", so it
        // counts as a change.
        typed->setText("5");
        QCOMPARE(spy.count(), 2);
        QCOMPARE(typed->displayText(), "5");

        // A null text stays null when an empty one is written, as in Qt's own items.
        Item empty;
        QVERIFY(empty.data(Qt::DisplayRole).toString().isNull());
        // The display stays null, as a plain QTableWidgetItem's does, but the typed text becomes a
        // non-null empty string.
        empty.setText(QStringLiteral(""));
        QVERIFY(empty.data(Qt::DisplayRole).toString().isNull());
        QVERIFY(!empty.rawText().isNull());
        QTableWidgetItem plain{QString()};
        plain.setText(QStringLiteral(""));
        QVERIFY(plain.data(Qt::DisplayRole).toString().isNull());

        // Comparisons for sorting read the shown texts.
        QVERIFY(Item("a") < Item("b"));
        QVERIFY(!(Item("b") < Item("a")));
    }

    // Qt's virtual copy gives a whole cell item: shown text, raw text, formula
    // state and format, for an unchanged plain cell as for a formula cell.
    void cloneKeepsTheCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("12");
        QTest::newRow("formula") << QStringLiteral("=1+2");
    }
    void cloneKeepsTheCell()
    {
        QFETCH(QString, text);
        Item item(text);
        item.setFormat(2, false);
        // clone() is called through the QTableWidgetItem interface; the unique_ptr owns the
        // result, and the cast checks that it is still a cell item.
        const std::unique_ptr<QTableWidgetItem> copy(item.clone());
        auto *cell = dynamic_cast<Item *>(copy.get());
        QVERIFY(cell);
        QCOMPARE(cell->rawText(), item.rawText());
        QCOMPARE(cell->text(), item.text());
        QCOMPARE(cell->displayText(), item.displayText());
        QCOMPARE(cell->data(Qt::DisplayRole), item.data(Qt::DisplayRole));
        QCOMPARE(cell->is_formula(), item.is_formula());
        QCOMPARE(cell->dec(), item.dec());
        QCOMPARE(cell->formulaText(), item.formulaText());
    }

    // The edit and display roles share one value; an outside write (such as an
    // editor committing) changes only what is shown.
    void rolesShareOneValue()
    {
        Item item("abc");
        // Writing either the edit or the display role changes both, but never the typed text.
        item.setEditText("typed");
        QCOMPARE(item.displayText(), "typed");
        item.setDisplayText("shown");
        QCOMPARE(item.editText(), "shown");
        QCOMPARE(item.text(), "abc");
        QCOMPARE(item.rawText(), "abc");
    }

    void delegateWriteLeavesText()
    {
        QTableWidget table(2, 2);
        auto *item = putCell(table, "A1", "12");
        // A model write in the edit role, as a delegate makes, changes only what is shown.
        table.model()->setData(table.model()->index(0, 0), "edited", Qt::EditRole);
        QCOMPARE(item->displayText(), "edited");
        QCOMPARE(item->text(), "12");
        QCOMPARE(item->rawText(), "12");
    }

    // Plain Qt items are read and written as they are, never evaluated.
    void plainQtItems()
    {
        QTableWidgetItem plain("=1+2");
        // A plain item's "=1+2" is read and written as it stands.
        QCOMPARE(Item::itemText(&plain), "=1+2");
        Item::setItemText(&plain, "=2+3");
        QCOMPARE(plain.text(), "=2+3");
        QCOMPARE(Item::itemText(&plain), "=2+3");

        // A null item reads as a null QString, and the test only requires that writing to null
        // returns without a crash.
        QCOMPARE(Item::itemText(nullptr), QString());
        Item::setItemText(nullptr, "ignored");
    }

    // Through a base pointer a cell item still evaluates and hides formats.
    void cellItemThroughBasePointer()
    {
        Item cell("7");
        cell.setFormat(2);
        QTableWidgetItem *base = &cell;
        QCOMPARE(base->text(), "7.00"); // what Qt's own text() would give
        // itemText finds the cell item behind the base pointer and returns its typed "7", not the
        // shown "7.00".
        QCOMPARE(Item::itemText(base), "7");
        // setItemText goes through the cell item's own setText, so the kept format shows "8.00".
        Item::setItemText(base, "8");
        QCOMPARE(cell.rawText(), "8");
        QCOMPARE(cell.displayText(), "8.00");
    }

    // Every changing role write is reported to the table; equal writes are not.
    void changeReports()
    {
        QTableWidget table(2, 2);
        auto *item = putCell(table, "A1", "1");
        QSignalSpy spy(&table, &QTableWidget::cellChanged);
        item->setText("2");
        QCOMPARE(spy.count(), 1);
        item->setText("2");
        QCOMPARE(spy.count(), 1);
        // setFormat changes the shown "2" to "2.0", so it is reported for row 0, column 0.
        item->setFormat(1);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.last().at(0).toInt(), 0);
        QCOMPARE(spy.last().at(1).toInt(), 0);
    }
};

QTEST_MAIN(TestCellItem)
#include "test_cellitem.moc"
