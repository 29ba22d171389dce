/*
 * Checks that CleverTableWidgetItem::formulaOffset moves every cell reference in a formula by a
 * row and column count and leaves all other text as written. Each shift row builds an item from a
 * formula and requires that formula to pass its check. It then compares the shifted text and
 * confirms that rawText is unchanged afterwards. The remaining functions cover plain text, an
 * empty item, a failed formula, a failed check that falls back on the last passing references, and
 * the evaluation of a shifted broken reference.
 */
#include <QtTest>

#include <limits>
#include <string>

#include "sheetgriditem/clevertablewidgetitem.h"

using Item = CleverTableWidgetItem;

namespace {

// "=B<first>+B<first+1>+…", 2000 references: long formulas come from files too.
QString manyReferences(int first)
{
    QString text = QStringLiteral("=");
    // Makes 2000 terms joined by '+': with first = 1 the text runs B1 to B2000, and
    // manyReferences(2) is exactly what a one-row shift of it must give.
    for (int i = 0; i < 2000; ++i) {
        if (i)
            text += u'+';
        text += u'B';
        text += QString::fromStdString(std::to_string(first + i));
    }
    return text;
}

} // namespace

class TestFormulaOffset : public QObject
{
    Q_OBJECT
private slots:
    void shift_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QString>("shifted");

        // With a zero shift the text comes back unchanged, lower case and blanks included; any
        // moved label is written in capitals, as the down one row shows.
        QTest::newRow("no shift keeps case") << "=a1*2" << 0 << 0 << "=a1*2";
        QTest::newRow("no shift keeps blanks") << "  = a1 *2 " << 0 << 0 << "  = a1 *2 ";
        QTest::newRow("down one") << "=a1*2" << 1 << 0 << "=A2*2";
        QTest::newRow("up, in order") << "=A2+A3" << -1 << 0 << "=A1+A2";
        QTest::newRow("down, in order") << "=A1+A2" << 1 << 0 << "=A2+A3";
        // A9 becomes A10, one character longer, and the A10 after it must still move exactly once,
        // to A11, not twice.
        QTest::newRow("digits grow") << "=A9+A10" << 1 << 0 << "=A10+A11";
        // Column letters carry like digits: Z plus one column is AA, and AA becomes AB.
        QTest::newRow("letters grow") << "=Z1+AA1" << 0 << 1 << "=AA1+AB1";
        QTest::newRow("every occurrence") << "=A1*A1" << 2 << 1 << "=B3*B3";
        QTest::newRow("both cases move together") << "=a1+A1" << 1 << 0 << "=A2+A2";
        // In 1E1 the E1 is part of a number in exponent form, so only the standalone E1 is a
        // reference and moves.
        QTest::newRow("inside a number") << "=1E1+E1" << 1 << 0 << "=1E1+E2";
        QTest::newRow("small e inside a number") << "=1e1+e1" << 1 << 0 << "=1e1+E2";
        QTest::newRow("row zero down") << "=A0+1" << 1 << 0 << "=A1+1";
        // With only a column shift, A0 stays exactly as written instead of becoming B0.
        QTest::newRow("row zero sideways") << "=A0+1" << 0 << 1 << "=A0+1";
        QTest::newRow("not a label") << "=abc+A1" << 1 << 0 << "=abc+A2";
        QTest::newRow("function names stay") << "=sqrt(B2)+max(A1)" << 1 << 1 << "=sqrt(C3)+max(B2)";
        QTest::newRow("blanks and layout kept") << "  = b2 *  2 " << 1 << 1 << "  = C3 *  2 ";
        QTest::newRow("capital X") << "=X1+1" << 0 << 1 << "=Y1+1";
        QTest::newRow("far right") << "=ZZ1" << 0 << 1 << "=AAA1";
        QTest::newRow("large shift") << "=A1" << 2147483646 << 0 << "=A2147483647";
        // The row 2 + 2147483647 = 2147483649 lies past int, and it is still written out in full.
        QTest::newRow("past int") << "=A2" << 2147483647 << 0 << "=A2147483649";
        // Moving off the top or the left edge breaks the reference visibly.
        QTest::newRow("left of column A") << "=A1+B1" << 0 << -1 << "=#REF!+A1";
        QTest::newRow("above row 1") << "=A1+A2" << -1 << 0 << "=#REF!+A1";
        QTest::newRow("row zero further up") << "=A0+1" << -1 << 0 << "=#REF!+1";
        QTest::newRow("row zero to the left") << "=A0+B0" << 0 << -1 << "=#REF!+B0";
        // Row 5 plus the smallest int falls far below row 1, so both references turn into #REF!.
        QTest::newRow("far up") << "=B5*B5" << std::numeric_limits<int>::min() << 0 << "=#REF!*#REF!";
        // Labels beyond every table stay as written.
        QTest::newRow("huge row") << "=A99999999999999999999+A1" << 1 << 0 << "=A99999999999999999999+A2";
        QTest::newRow("huge column") << "=AAAAAAAAAAAAAAAAAAAAAAAA1+A1" << 0 << 1 << "=AAAAAAAAAAAAAAAAAAAAAAAA1+B1";
        // "_" is no letter or digit: a label may begin right after one.
        QTest::newRow("label after underscore") << "=b_A1+A1" << 1 << 0 << "=b_A2+A2";
        // A01 and a001 read as row 1 and are written back as B1, without their leading zeros.
        QTest::newRow("leading zeros") << "=A01+A1*a001" << 0 << 1 << "=B1+B1*B1";
        QTest::newRow("many references") << manyReferences(1) << 1 << 0 << manyReferences(2);
    }
    void shift()
    {
        QFETCH(QString, formula);
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(QString, shifted);
        Item item(formula);
        // Every shift row needs a formula that passes the check; on failure the item's shown text
        // is printed.
        QVERIFY2(item.args().has_value(), qPrintable(item.text()));
        QCOMPARE(item.formulaOffset(rows, cols), std::optional<QString>(shifted));
        // formulaOffset only returns the new text and never rewrites the item's own raw text.
        QCOMPARE(item.rawText(), formula);
    }

    void noFormula()
    {
        Item plain("A1+1");
        // Text without a leading '=' is no formula, so there is no result even with a nonzero
        // shift.
        QVERIFY(!plain.formulaOffset(1, 0));
        Item empty;
        QVERIFY(!empty.formulaOffset(0, 0));
        Item failed("=A1+*2");
        QVERIFY(!failed.args());
        QVERIFY(!failed.formulaOffset(1, 0));
        // A formula that failed its check, with no earlier passing one, gives no result even for a
        // zero shift.
        QVERIFY(!failed.formulaOffset(0, 0));
    }

    // After a failed check the references of the last passing formula are shifted
    // in the new raw text.
    void previousArgsAfterFailedCheck()
    {
        Item item("=A1+1");
        item.setText("=A1+*2");
        // "=A1+*2" fails, but the references of "=A1+1" are still found and shifted in the new
        // text "=A1+*2".
        QCOMPARE(item.formulaOffset(1, 0), std::optional<QString>("=A2+*2"));
    }

    // A shifted broken reference shows an error once evaluated.
    void brokenReferenceEvaluates()
    {
        Item item("=A1+B1");
        // value() throws if there is no result; shifting A1 one column left gives #REF!, which
        // then evaluates to a text starting with "#ERR: ".
        Item shifted(item.formulaOffset(0, -1).value());
        QVERIFY(shifted.text().startsWith("#ERR: "));
    }
};

// Runs without any application object.
QTEST_APPLESS_MAIN(TestFormulaOffset)
#include "test_formulaoffset.moc"
