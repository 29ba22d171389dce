/*
 * Tests how a cell item evaluates text that begins with "=": each case builds a QTableWidget,
 * fills the referenced cells through putCell, then sets the formula and checks what the item gives
 * back as text, display, raw and edit text, and formula result. An integer-valued expression
 * prints with no decimal point, while a value read from a referenced cell or produced by division
 * prints as a real. A failure becomes "#ERR: " plus a message. A formula is evaluated when its
 * text is set, against cells already in the same table, and is not recomputed when those cells
 * change. evaluatorMessage asks the evaluator directly, so expected error texts come from the
 * evaluator itself.
 */
#include <QtTest>

#include <cmath>
#include <string>

#include "cellfixture.h"
#include "fitcore/errors.h"
#include "fitcore/evaluator.h"
#include "sheetgriditem/clevertablewidgetitem.h"

using Item = CleverTableWidgetItem;
using fitcore::Number;

namespace {

// The evaluator's own message for a text, to compare a cell's error text with.
QString evaluatorMessage(const std::string &text)
{
    // Returns the evaluator's exception text, or a marker when evaluation succeeds; callers check
    // for the marker so that an expression which unexpectedly passes fails the test instead of
    // being compared.
    try {
        fitcore::ExpressionEvaluator(text).evaluate();
    } catch (const fitcore::ExpressionError &error) {
        return QString::fromStdString(error.what());
    }
    return QStringLiteral("<no error>");
}

} // namespace

class TestCellFormula : public QObject
{
    Q_OBJECT
private slots:
    // Cells prepared for most rows: A1 3, A10 5, AA1 10, A2 -3, B1 abc,
    // B2 an error, B3 blank, B4 empty, C1 inf, C2 -inf, C3 nan, C4 padded 4,
    // C5 2_5, D1 a plain Qt item 4, D2 a plain Qt item =1+2, E1 5, F1 a
    // formatted 3.14159. Each row puts its formula at H8.
    void results_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("result");

        // An integer sum stays an integer ("3"), but "=4/2" gives "2.0": division yields a real
        // even when exact.
        QTest::newRow("integer") << "=1+2" << "3";
        QTest::newRow("real quotient") << "=7/2" << "3.5";
        QTest::newRow("integral quotient") << "=4/2" << "2.0";
        QTest::newRow("blanks around") << "  =  1 + 2 " << "3";
        // A1 holds the text "3", yet reading it through a reference gives the real 3.0.
        QTest::newRow("reference is a real") << "=A1" << "3.0";
        QTest::newRow("reference times two") << "=A1*2" << "6.0";
        QTest::newRow("small letters") << "=a1*2" << "6.0";
        QTest::newRow("both cases") << "=A1+a1" << "6.0";
        QTest::newRow("longer labels") << "=A1+A10" << "8.0";
        // AA1 is column 26 and still inside the 30-column table, so 3 + 10 gives 13.0.
        QTest::newRow("double letters") << "=A1+AA1" << "13.0";
        QTest::newRow("padded cell") << "=C4" << "4.0";
        // C5 holds "2_5"; the underscore is skipped when the cell is read, giving 25.
        QTest::newRow("underscore cell") << "=C5" << "25.0";
        // D1 is a plain QTableWidgetItem holding "4"; it is read by its text, so 4 * 2 gives 8.0.
        QTest::newRow("plain qt item") << "=D1*2" << "8.0";
        // F1 shows 3.14 under its two-decimal format, but a reference reads its raw text 3.14159.
        QTest::newRow("formatted cell reads its text") << "=F1" << "3.14159";
        QTest::newRow("function") << "=sqrt(A1+1)" << "2.0";
        QTest::newRow("pi call") << "=pi()" << "3.141592653589793";
        // X1 is column 23, inside the table but holding no item, so it is empty; the label is
        // reported in capitals.
        QTest::newRow("capital X reference") << "=X1" << "#ERR: X1 is empty";

        // B9 holds no item at all ("is empty"), while B3 holds a blank text and B4 an empty one
        // ("is not a value").
        QTest::newRow("empty") << "=B9" << "#ERR: B9 is empty";
        QTest::newRow("blank is no value") << "=B3" << "#ERR: B3 is not a value";
        QTest::newRow("empty text is no value") << "=B4" << "#ERR: B4 is not a value";
        QTest::newRow("letters") << "=B1+1" << "#ERR: B1 is not a value";
        QTest::newRow("error text") << "=B2+1" << "#ERR: B2 is not a value";
        // D2 is a plain Qt item whose text "=1+2" is never evaluated, so it is not a number.
        QTest::newRow("plain item formula") << "=D2" << "#ERR: D2 is not a value";
        // The self reference is written "h8" but reported as "H8".
        QTest::newRow("self") << "=h8+1" << "#ERR: H8 is self-referencing";
        // A0 converts to row -1 and A21 to row 20; neither exists in a 20-row table. AE1 is column
        // 30, one past the last column AD.
        QTest::newRow("row zero") << "=A0" << "#ERR: A0 is empty";
        QTest::newRow("past last row") << "=A21" << "#ERR: A21 is empty";
        QTest::newRow("past last column") << "=AE1" << "#ERR: AE1 is empty";
        // A name that is not a cell label is reported in capitals as invalid, as is "pi" without
        // its call brackets.
        QTest::newRow("invalid name") << "=abc" << "#ERR: ABC is invalid";
        QTest::newRow("pi without call") << "=pi" << "#ERR: PI is invalid";
        // Both cells are empty, but the message names A0 although B9 is written first; references
        // are checked in the sorted order that debugLines shows, where A0 comes before B9.
        QTest::newRow("first failure decides") << "=B9+A0" << "#ERR: A0 is empty";
        // The body "A11+" is incomplete, yet the empty reference is reported: references are
        // resolved before the expression is evaluated.
        QTest::newRow("references before evaluation") << "=A11+" << "#ERR: A11 is empty";
        // A failed check reports the checker's message, and debugLines shows it happens before any
        // parsing.
        QTest::newRow("check failure")
            << "=2*/3" << "#ERR: Illegal operator combination: '*/' (Multiplication operator cannot be followed by other operators)";
        QTest::newRow("forbidden word") << "=import" << "#ERR: Illegal character or keyword: 'import'";

        // References are values: the sign, inf, nan and number literals stay intact.
        QTest::newRow("negative squared") << "=A2^2" << "9.0";
        // A2 is -3, so the reference must keep its sign: (-3)^2 = 9.0, 2^-3 = 0.125, 1 - (-3) =
        // 4.0.
        QTest::newRow("negative power") << "=2^A2" << "0.125";
        QTest::newRow("minus negative") << "=1-A2" << "4.0";
        QTest::newRow("inf") << "=C1" << "inf";
        QTest::newRow("minus inf") << "=C2" << "-inf";
        // C1 and C2 are inf and -inf, so their sum is nan.
        QTest::newRow("inf arithmetic") << "=C1+C2" << "nan";
        QTest::newRow("nan") << "=C3+1" << "nan";
        // "1.E1" is the literal 10 and must not be read as cell E1; only the separate "E1" is a
        // reference to 5, giving 15.0.
        QTest::newRow("literal beside reference") << "=1.E1+E1" << "15.0";
        QTest::newRow("literal beside small reference") << "=1.e1+e1" << "15.0";
        // 1e1 is 10 and E1 is 5, so the product is 50.0.
        QTest::newRow("exponent literal") << "=1e1*E1" << "50.0";
        // A label beyond every table is simply empty, whatever its size.
        QTest::newRow("huge row") << "=A99999999999999999999" << "#ERR: A99999999999999999999 is empty";
        QTest::newRow("huge column") << "=AAAAAAAAAAAAAAAAAAAAAAAAAAAA1" << "#ERR: AAAAAAAAAAAAAAAAAAAAAAAAAAAA1 is empty";
    }
    void results()
    {
        QFETCH(QString, formula);
        QFETCH(QString, result);
        // 20 rows and 30 columns: these bounds decide the A21 and AE1 cases.
        QTableWidget table(20, 30);
        const std::pair<const char *, const char *> cells[] = {
            {"A1", "3"}, {"A10", "5"}, {"A2", "-3"}, {"B1", "abc"}, {"B2", "=1/0"}, {"B3", " "}, {"B4", ""},
            {"C1", "inf"}, {"C2", "-inf"}, {"C3", "nan"}, {"C4", " 4 "}, {"C5", "2_5"}, {"E1", "5"}};
        for (const auto &[label, text] : cells)
            putCell(table, label, text);
        putCell(table, "AA1", "10");
        // Row 0, column 3 is D1 and row 1, column 3 is D2; both are plain Qt items, not cell
        // items.
        table.setItem(0, 3, new QTableWidgetItem("4"));
        table.setItem(1, 3, new QTableWidgetItem("=1+2"));
        // F1 gets a two-decimal format, so the reference must read its raw text and not what it
        // displays.
        putCell(table, "F1", "3.14159")->setFormat(2);

        // The formula cell is put last so that every cell it references is already in the table.
        auto *item = putCell(table, "H8", formula);
        QVERIFY(item->is_formula());
        // With no format set, the result is both the text and what is shown and edited, while
        // rawText keeps the formula exactly as typed, blanks included.
        QCOMPARE(item->text(), result);
        QCOMPARE(item->displayText(), result);
        QCOMPARE(item->rawText(), formula);
        QCOMPARE(item->editText(), result);
        const auto pair = item->formulaResult();
        QVERIFY(pair);
        QCOMPARE(pair->first, result);
        // The numeric value is present exactly when the result is not an error text.
        QCOMPARE(pair->second.has_value(), !result.startsWith("#ERR: "));
    }

    // The kind of the value shows: integer 3, real 3.5.
    void valueKinds()
    {
        QTableWidget table(3, 3);
        putCell(table, "A1", "3");
        auto *sum = putCell(table, "B1", "=1+2");
        // A constant expression gives an integer Number, while a reference gives a real one, even
        // for the same 3.
        QCOMPARE(sum->formulaResult()->second, std::optional<Number>(Number::integer(3)));
        auto *ref = putCell(table, "B2", "=A1");
        QCOMPARE(ref->formulaResult()->second, std::optional<Number>(Number::real(3.0)));
        auto *bad = putCell(table, "B3", "=A3");
        // An empty reference leaves the result with no Number.
        QVERIFY(!bad->formulaResult()->second);
    }

    // Failures that only the evaluator sees carry its own message.
    void evaluatorMessages_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("evaluated");
        // The "evaluated" column is the formula body after "=", with references replaced by their
        // values. A1 holds "0", so "1/A1" reaches the evaluator as "1/0.0", and a body of only
        // blanks reaches it as "".
        QTest::newRow("undefined x") << "=x+1" << "x+1";
        QTest::newRow("equals alone") << "=" << "";
        QTest::newRow("equals and blanks") << "=   " << "";
        QTest::newRow("division by zero") << "=1/0" << "1/0";
        QTest::newRow("zero cell divisor") << "=1/A1" << "1/0.0";
        QTest::newRow("stray character") << "=1<2" << "1<2";
    }
    void evaluatorMessages()
    {
        QFETCH(QString, formula);
        QFETCH(QString, evaluated);
        QTableWidget table(3, 3);
        putCell(table, "A1", "0");
        auto *item = putCell(table, "C3", formula);
        const QString message = evaluatorMessage(evaluated.toStdString());
        QVERIFY(message != "<no error>");
        // The cell's text is the evaluator's own message with the "#ERR: " prefix in front.
        QCOMPARE(item->text(), "#ERR: " + message);
        QVERIFY(!item->formulaResult()->second);
    }

    // An error text quotes the formula; what a cell shows never outgrows the
    // 32,767 units any load takes back.
    void longErrorTextsFitACell_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("length");

        // 6 characters of "#ERR: ", 20 capital letters and 11 of " is invalid" give 37.
        QTest::newRow("short name") << "=" + QString(20, u'a') << "#ERR: " + QString(20, u'A') + " is invalid"
                                    << 37;
        // The whole message would be 6 + 32766 + 11 = 32783 characters; the shown text is cut to
        // 32767 and starts as usual.
        QTest::newRow("name as long as a cell allows") << "=" + QString(32766, u'a') << "#ERR: AAAA" << 32767;
        // "=1" followed by 32765 pluses makes a 32767-character formula, and its operator-check
        // message is cut to the same limit.
        QTest::newRow("operator run") << "=1" + QString(32765, u'+') << "#ERR: Illegal operator combination: '++"
                                      << 32767;
    }
    void longErrorTextsFitACell()
    {
        QFETCH(QString, formula);
        QFETCH(QString, start);
        QFETCH(int, length);
        QTableWidget table(3, 3);
        auto *item = putCell(table, "C3", formula);
        QVERIFY(item->text().startsWith(start));
        QCOMPARE(item->text().size(), qsizetype(length));
        // Only the shown text is cut; the raw text keeps the full formula.
        QVERIFY(item->rawText() == formula);
    }

    // A failed check keeps the previous passing formula; anything else replaces it.
    void formulaKeptAfterFailedCheck()
    {
        QTableWidget table(3, 3);
        auto *item = putCell(table, "A1", "=1+2");
        // formulaText is the body without "=".
        QCOMPARE(item->formulaText(), std::optional<QString>("1+2"));
        item->setText("=2*/3");
        QVERIFY(item->text().startsWith("#ERR: Illegal operator combination"));
        // After a failed check, formulaText still holds the last passing body, but args is an
        // empty list.
        QCOMPARE(item->formulaText(), std::optional<QString>("1+2"));
        QCOMPARE(item->args(), std::optional<QStringList>(QStringList{}));
        item->setText("=B9+c2^2");
        QCOMPARE(item->text(), "#ERR: B9 is empty");
        // "^" is stored as "**", and args keep the case in which they were typed, sorted so that
        // "B9" precedes "c2".
        QCOMPARE(item->formulaText(), std::optional<QString>("B9+c2**2"));
        QCOMPARE(item->args(), std::optional<QStringList>(QStringList{"B9", "c2"}));
        // Plain text clears the body, the args and the result.
        item->setText("plain");
        QVERIFY(!item->formulaText());
        QVERIFY(!item->args());
        QVERIFY(!item->formulaResult());
        // With no earlier passing formula, a failed check leaves nothing to keep.
        item->setText("=2*/3");
        QVERIFY(!item->formulaText());
        QVERIFY(!item->args());

        // A failing formula given to the constructor also leaves no body.
        Item fresh("=2*/3");
        QVERIFY(!fresh.formulaText());
    }

    // A copy carries the formula, its result, format and roles, and lives on its
    // own: changing either item leaves the other as it was.
    void copies()
    {
        QTableWidget table(3, 3);
        putCell(table, "A1", "4");
        auto *formula = putCell(table, "B1", "=A1*2");
        formula->setFormat(2);
        // The copy constructor takes the result, raw text, body, args and format. The copy is in
        // no table, so tableWidget() is null.
        Item copy(*formula);
        QCOMPARE(copy.text(), "8.0");
        QCOMPARE(copy.rawText(), "=A1*2");
        QCOMPARE(copy.displayText(), "8.00");
        QCOMPARE(copy.formulaText(), std::optional<QString>("A1*2"));
        QCOMPARE(copy.args(), std::optional<QStringList>(QStringList{"A1"}));
        QCOMPARE(copy.dec(), std::optional<int>(2));
        QVERIFY(copy.tableWidget() == nullptr);

        // Turning the original into plain text leaves the copy's result untouched.
        formula->setText("plain");
        QVERIFY(!formula->args());
        QCOMPARE(copy.formulaResult()->first, "8.0");

        Item assigned("x");
        // Assignment takes everything from copy; changing copy afterwards does not reach assigned.
        assigned = copy;
        copy.setText("=1+1");
        QCOMPARE(assigned.text(), "8.0");
        QCOMPARE(assigned.formulaText(), std::optional<QString>("A1*2"));
        QCOMPARE(copy.formulaText(), std::optional<QString>("1+1"));
        // Assigning a plain-text item clears the formula state that was there before.
        assigned = Item("y");
        QVERIFY(!assigned.is_formula());
        QVERIFY(!assigned.args());
        QCOMPARE(assigned.displayText(), "y");
    }

    // Evaluated once: later changes of the referenced cells are not seen until
    // the formula's own setText or clearFormat.
    void noAutomaticRecalculation()
    {
        QTableWidget table(3, 3);
        auto *a1 = putCell(table, "A1", "3");
        auto *b1 = putCell(table, "B1", "=A1*2");
        // B1 keeps 6.0, computed when A1 was 3.
        a1->setText("4");
        QCOMPARE(b1->text(), "6.0");
        // clearFormat re-evaluates the formula, so B1 now reads A1's 4 and gives 8.0.
        b1->clearFormat();
        QCOMPARE(b1->text(), "8.0");
        a1->setText("5");
        // Setting the same raw text again also re-evaluates, giving 5 * 2 = 10.0.
        b1->setText(b1->rawText());
        QCOMPARE(b1->text(), "10.0");
    }

    // A formula set up before its item is in a table finds no cells.
    void evaluatedInConstructor()
    {
        QTableWidget table(3, 3);
        putCell(table, "A1", "1");
        putCell(table, "B2", "2");
        // The item is in no table when the constructor evaluates, so the first reference in sorted
        // order, A1, is empty.
        auto *item = new Item("=B2+A1");
        QCOMPARE(item->text(), "#ERR: A1 is empty");
        // Putting the item into the table does not re-evaluate it.
        table.setItem(2, 2, item);
        QCOMPARE(item->text(), "#ERR: A1 is empty");
        // A formula without references needs no table.
        Item constant("=1+2");
        QCOMPARE(constant.text(), "3");
    }

    // A chain reads what each cell last computed.
    void chains()
    {
        QTableWidget table(5, 2);
        putCell(table, "A1", "2");
        // A2 computes 4.0 when it is set, and A3 reads that result: 4.0 + 1 = 5.0.
        putCell(table, "A2", "=A1*2");
        auto *a3 = putCell(table, "A3", "=A2+1");
        QCOMPARE(a3->text(), "5.0");
    }

    void formatOfFormulas()
    {
        QTableWidget table(3, 3);
        putCell(table, "A1", "3");
        auto *b1 = putCell(table, "B1", "=A1*2");
        QCOMPARE(b1->displayText(), "6.0");
        b1->setFormat(3, true);
        // The scientific format with 3 decimals changes only the display; text and rawText keep
        // the result and the formula.
        QCOMPARE(b1->displayText(), "6.000e+00");
        QCOMPARE(b1->text(), "6.0");
        QCOMPARE(b1->rawText(), "=A1*2");

        auto *sum = putCell(table, "B2", "=1+2");
        // The integer result shows "3" with no format and "3.00" with two decimals.
        QCOMPARE(sum->displayText(), "3");
        sum->setFormat(2);
        QCOMPARE(sum->displayText(), "3.00");
        QCOMPARE(sum->text(), "3");

        auto *bad = putCell(table, "B3", "=C3");
        bad->setFormat(1);
        // An error text is shown unformatted, but the format stays set.
        QCOMPARE(bad->displayText(), "#ERR: C3 is empty");
        QVERIFY(bad->format());

        // The format is applied to a later formula too.
        bad->setText("=A1/4");
        // The kept one-decimal format rounds the new result 0.75 to "0.8" on display only.
        QCOMPARE(bad->displayText(), "0.8");
        QCOMPARE(bad->text(), "0.75");
        bad->clearFormat();
        QCOMPARE(bad->displayText(), "0.75");
    }

    void debugLines()
    {
        QTableWidget table(5, 5);
        putCell(table, "A1", "1");
        putCell(table, "C2", "2");
        // The capture starts after A1 and C2 are filled, so only the formula cells' debug lines
        // are recorded.
        DebugCapture capture;
        putCell(table, "E5", "=B3-c2+A1");
        // The body is printed with its args sorted and quoted. Each reference is then resolved in
        // that order, but resolution stops at B3, which is empty, so c2 is never converted. Labels
        // appear in capitals in the label2index lines.
        QCOMPARE(capture.lines(), QStringList({"Parsed formula: B3-c2+A1, args: ['A1', 'B3', 'c2']",
                                               "label2index(A1) = (0, 0)", "label2index(B3) = (2, 1)"}));
        capture.clear();
        putCell(table, "E4", "= a1 + C2");
        // The body keeps its leading blank. "C2" sorts before "a1", so it is converted first.
        QCOMPARE(capture.lines(), QStringList({"Parsed formula:  a1 + C2, args: ['C2', 'a1']",
                                               "label2index(C2) = (1, 2)", "label2index(A1) = (0, 0)"}));
        capture.clear();
        putCell(table, "E3", "=1+2");
        QCOMPARE(capture.lines(), QStringList({"Parsed formula: 1+2, args: []"}));
        capture.clear();
        putCell(table, "E2", "=e2+1");
        // The self reference "e2" is caught without any label2index line.
        QCOMPARE(capture.lines(), QStringList({"Parsed formula: e2+1, args: ['e2']"}));
        capture.clear();
        putCell(table, "E1", "=2*/3");
        // A failed check writes nothing, so it runs before the formula is parsed.
        QCOMPARE(capture.lines(), QStringList());
        capture.clear();
        putCell(table, "D1", "=A99999999999999999999");
        // The oversized row is reported as 2147483647, the int maximum, and that cell is then
        // empty.
        QCOMPARE(capture.lines(), QStringList({"Parsed formula: A99999999999999999999, args: ['A99999999999999999999']",
                                               "label2index(A99999999999999999999) = (2147483647, 0)"}));
    }
};

QTEST_MAIN(TestCellFormula)
#include "test_cellformula.moc"
