/*
 * Table-driven tests pin down what parse_expression accepts and rejects. Accepted rows give the
 * input, whether x is required, the expected rewritten function text and the variable list.
 * Rejected rows give the exact InvalidArgument message. Further slots check that texts reaching
 * the evaluator come out non-empty, that invalid UTF-8 is replaced rather than crashing, that very
 * long inputs finish, and how exponent-number masking shapes the variable list. Each _data slot
 * feeds the slot of the same name one row at a time through QFETCH.
 */
#include <QtTest>

#include "fitcore/errors.h"
#include "fitcore/expression.h"

using fitcore::parse_expression;

namespace {

// Flattens a variable list into one comma-separated QString so a whole list is checked by a single
// QCOMPARE. An empty list gives an empty string, which the rows with no variables expect.
QString joined(const std::vector<std::string> &names)
{
    QStringList list;
    for (const auto &n : names)
        list << QString::fromStdString(n);
    return list.join(',');
}

} // namespace

class TestExpression : public QObject
{
    Q_OBJECT
private slots:
    // Texts that pass: rewritten text and variable list (joined with ",").
    void accepted_data()
    {
        // haveX is passed as the second argument of parse_expression; the variables column holds
        // the expected names in order, joined with ",".
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("haveX");
        QTest::addColumn<QString>("functionText");
        QTest::addColumn<QString>("variables");

        QTest::newRow("worked 1") << "a * sin(x^2) + 1.73e+6 * x + c" << true
                                  << "a * np.sin(x**2) + 1.73e+6 * x + c" << "x,a,c";
        QTest::newRow("worked 2") << "a * x^2 + 66e-6 * x + c" << true << "a * x**2 + 66e-6 * x + c" << "x,a,c";
        QTest::newRow("worked 3") << "a * x**2 + b * x + c" << true << "a * x**2 + b * x + c" << "x,a,b,c";
        QTest::newRow("worked 4") << "aa + ba * x + (-27e+6) * x**2" << true << "aa + ba * x + (-27e+6) * x**2"
                                  << "x,aa,ba";
        QTest::newRow("worked 5") << "aa + ba * x" << true << "aa + ba * x" << "x,aa,ba";
        QTest::newRow("cos passes step 1") << "cos(x)" << true << "np.cos(x)" << "x";
        QTest::newRow("os2") << "os2*x" << true << "os2*x" << "x,os2";
        QTest::newRow("my_os") << "my_os*x" << true << "my_os*x" << "x,my_os";
        // A semicolon with a blank next to it passes; the rejected row "a;b*x" shows the same
        // character refused when it has no blank on either side.
        QTest::newRow("semicolon next to blank") << "a; b*x" << true << "a; b*x" << "x,a,b";
        // Capital X is lowered to x in the function text and counted as the variable x.
        QTest::newRow("capital X") << "2*X*X" << true << "2*x*x" << "x";
        // The letter x inside "exp" satisfies the x requirement, so x still heads the list
        // although no variable x is used; "max(a)" below relies on the same thing.
        QTest::newRow("x inside a call") << "a*exp(b)" << true << "a*np.exp(b)" << "x,a,b";
        QTest::newRow("max(a)") << "max(a)" << true << "np.max(a)" << "x,a";
        QTest::newRow("scientific times x") << "1e5*x" << true << "1e5*x" << "x";
        QTest::newRow("caret with parentheses") << "x^(-2)" << true << "x**(-2)" << "x";
        QTest::newRow("percent run") << "a%-b*x" << true << "a%-b*x" << "x,a,b";
        QTest::newRow("blank before parenthesis") << "sin (x)" << true << "np.sin(x)" << "x";
        QTest::newRow("pi call") << "2*pi()*x" << true << "2*pi()*x" << "x";
        // The blank between a name and its opening parenthesis is removed from the output.
        QTest::newRow("pi call blank") << "pi () * x" << true << "pi() * x" << "x";
        QTest::newRow("e as variable") << "e*x" << true << "e*x" << "x,e";
        // Function rewriting is case-sensitive: SIN is not given the np. prefix and is not taken
        // as a variable.
        QTest::newRow("other case kept") << "SIN(x)" << true << "SIN(x)" << "x";
        // Lowering X to x applies inside names too, so MAX turns into MAx.
        QTest::newRow("MAX becomes MAx") << "MAX(x)" << true << "MAx(x)" << "x";
        // Names after x are sorted by character code, so B (66) comes before _ (95) and b (98).
        QTest::newRow("character-code order") << "b*x + B + _c" << true << "b*x + B + _c" << "x,B,_c,b";
        // The sort compares text, not numbers: a10 precedes a2 because '1' sorts before '2' at the
        // second character.
        QTest::newRow("a10 before a2") << "a2*x + a10" << true << "a2*x + a10" << "x,a10,a2";
        QTest::newRow("x alone") << "x" << true << "x" << "x";
        // Every listed function gets the np. prefix; abs is the one whose name changes, to
        // np.absolute.
        QTest::newRow("all functions")
            << "exp(x)+pow(x,2)+abs(x)+sqrt(x)+cbrt(x)+log(x)+log10(x)+log2(x)+min(x)+max(x)" << true
            << "np.exp(x)+np.pow(x,2)+np.absolute(x)+np.sqrt(x)+np.cbrt(x)+np.log(x)+np.log10(x)+np.log2(x)"
               "+np.min(x)+np.max(x)"
            << "x";
        QTest::newRow("trig functions")
            << "sin(x)+cos(x)+tan(x)+asin(x)+acos(x)+atan(x)+sinh(x)+cosh(x)+tanh(x)+asinh(x)+acosh(x)+atanh(x)"
            << true
            << "np.sin(x)+np.cos(x)+np.tan(x)+np.asin(x)+np.acos(x)+np.atan(x)+np.sinh(x)+np.cosh(x)+np.tanh(x)"
               "+np.asinh(x)+np.acosh(x)+np.atanh(x)"
            << "x";
        // e followed by a call is not listed as a variable, unlike bare e above.
        QTest::newRow("e call") << "e()*x" << true << "e()*x" << "x";
        // A name used as a call anywhere is left out of the variables, even where it also appears
        // without parentheses.
        QTest::newRow("unknown call is no variable") << "foo(x) + foo" << true << "foo(x) + foo" << "x";
        // The np. prefix is added after a dot as well, and the np before the dot becomes a
        // variable.
        QTest::newRow("name after dot rewritten") << "np.sin(x)" << true << "np.np.sin(x)" << "x,np";
        QTest::newRow("number then name") << "2 a*x" << true << "2 a*x" << "x,a";
        QTest::newRow("percent percent") << "a%%b*x" << true << "a%%b*x" << "x,a,b";
        // Exponent numbers are masked before names are scanned, so the E or e inside them never
        // turns into a variable.
        QTest::newRow("masked 5.E3") << "5.E3*x" << true << "5.E3*x" << "x";
        QTest::newRow("masked .5e3") << ".5e3*x" << true << ".5e3*x" << "x";
        // A non-ASCII decimal digit counts as a digit, so it neither forms a name nor trips the
        // digit-letter checks.
        QTest::newRow("unicode digits are digits") << "x*\u0663" << true << "x*\u0663" << "x";
        // With haveX false, cell-style names such as A1 are allowed and x is not required.
        QTest::newRow("cells") << "A1+B2" << false << "A1+B2" << "A1,B2";
        // X is lowered even in cell mode, giving x1.
        QTest::newRow("cell X1") << "X1*2" << false << "x1*2" << "x1";
        // In cell mode x is left out of the variable list although it appears in the text.
        QTest::newRow("x dropped") << "x+A1" << false << "x+A1" << "A1";
        QTest::newRow("empty without x") << "" << false << "" << "";
        QTest::newRow("numbers only") << "1+2" << false << "1+2" << "";
    }
    void accepted()
    {
        QFETCH(QString, expression);
        QFETCH(bool, haveX);
        QFETCH(QString, functionText);
        QFETCH(QString, variables);
        // parse_expression returns the rewritten function_text and the ordered variables list.
        const auto parsed = parse_expression(expression.toStdString(), haveX);
        QCOMPARE(QString::fromStdString(parsed.function_text), functionText);
        QCOMPARE(joined(parsed.variables), variables);
    }

    // Texts that fail: the exact message.
    void rejected_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("haveX");
        QTest::addColumn<QString>("message");

        // Each %1 or %2 is filled in per row through QString::arg.
        const QString keyword = "Illegal character or keyword: '%1'";
        const QString consecutive = "The expression contains consecutive 'x', please use operators to separate";
        const QString needX = "The expression must contain the independent variable x";
        const QString sciGlued = "Scientific notation must be followed by an operator, not directly by a variable";
        const QString badName = "Invalid variable name: %1 - Variable names must start with a letter";
        const QString glued = "Numbers and variables must be separated by operators";
        const QString combo = "Illegal operator combination: '%1' (%2)";
        const QString mul = "Multiplication operator cannot be followed by other operators";
        const QString plus = "Plus operator cannot be followed by other operators";
        const QString div = "Division operator cannot be followed by other operators";
        const QString minus = "Minus operator must be wrapped in parentheses for negative numbers";
        const QString negative = "Negative numbers must be enclosed in parentheses, e.g., (-a) instead of *-a";
        const QString missing = "Missing operator between variables";

        QTest::newRow("import") << "import" << true << keyword.arg("import");
        // Keywords are matched case-insensitively, but the message reports the entry as listed:
        // lowercase import here, None below.
        QTest::newRow("IMPORT") << "IMPORT" << true << keyword.arg("import");
        QTest::newRow("None") << "None" << true << keyword.arg("None");
        QTest::newRow("none") << "none" << true << keyword.arg("None");
        QTest::newRow("if") << "x + if" << true << keyword.arg("if");
        QTest::newRow("os+x") << "os+x" << true << keyword.arg("os");
        QTest::newRow("(OS)") << "(OS)*x" << true << keyword.arg("os");
        QTest::newRow("a;b") << "a;b*x" << true << keyword.arg(";");
        QTest::newRow("1:2") << "1:2*x" << true << keyword.arg(":");
        QTest::newRow("quote") << "x'y" << true << keyword.arg("'");
        QTest::newRow("double quote") << "x\"y" << true << keyword.arg("\"");
        QTest::newRow("backquote") << "x`y" << true << keyword.arg("`");
        QTest::newRow("backslash") << "x\\y" << true << keyword.arg("\\");
        // With two listed words present, os is reported although lambda comes first in the text.
        QTest::newRow("first entry wins") << "lambda + os" << true << keyword.arg("os");
        // Non-ASCII letters count as word characters next to the semicolon, so this is refused
        // like "a;b".
        QTest::newRow("unicode word neighbours") << "\u00e9;\u00e9*x" << true << keyword.arg(";");
        // Two x in a row are refused in any letter case, inside longer names such as maxx, and in
        // cell mode.
        QTest::newRow("xx") << "xx+a" << true << consecutive;
        QTest::newRow("maxx") << "a*maxx" << true << consecutive;
        QTest::newRow("XX cells") << "XX1+A1" << false << consecutive;
        QTest::newRow("Xx") << "Xx" << true << consecutive;
        QTest::newRow("a+b") << "a+b" << true << needX;
        QTest::newRow("empty") << "" << true << needX;
        // The message lists every token that starts with a digit, in order of appearance, as a
        // bracketed list of quoted names.
        QTest::newRow("2x") << "2x" << true << badName.arg("['2x']");
        QTest::newRow("2a 3b") << "2a+3b*x" << true << badName.arg("['2a', '3b']");
        QTest::newRow("3_c") << "3_c*x" << true << badName.arg("['3_c']");
        QTest::newRow("1e5x") << "1e5x" << true << sciGlued;
        QTest::newRow("1E5_") << "1E5_*x" << true << sciGlued;
        // Two exponent numbers glued together count as an exponent number followed directly by
        // something other than an operator.
        QTest::newRow("exponent numbers back to back") << "x*1e5.5e3" << true << sciGlued;
        // A digit run with letters on both sides counts as a number glued to a name.
        QTest::newRow("a2b") << "a2b*x" << true << glued;
        QTest::newRow("2ab3") << "2ab3*x" << true << glued;
        QTest::newRow("k1_x") << "k1_x" << true << glued;
        QTest::newRow("*-") << "a*-b*x" << true << combo.arg("*-", mul);
        // ** counts as multiplication when it is followed by a minus sign.
        QTest::newRow("**-") << "x**-2" << true << combo.arg("**-", mul);
        QTest::newRow("+-") << "a+-b*x" << true << combo.arg("+-", plus);
        QTest::newRow("/-") << "a/-b*x" << true << combo.arg("/-", div);
        // The blanks are dropped before the combination is reported, so "- -" appears as "--".
        QTest::newRow("- -") << "a - - b*x" << true << combo.arg("--", minus);
        // "* *" with a blank between is not a refused combination; the later "*-" is what fails.
        QTest::newRow("* * allowed, then *-") << "a * * b + x*-1" << true << combo.arg("*-", mul);
        // A minus after ^ gets its own message, also when a parenthesis follows it.
        QTest::newRow("^-") << "x^-2" << true << negative;
        QTest::newRow("^-(") << "x^-(2)" << true << negative;
        QTest::newRow("a b x") << "a b x" << true << missing;
        QTest::newRow("sin x") << "sin x" << true << missing;
        QTest::newRow("A1 B2") << "A1 B2" << false << missing;
        // A tab separates names like a blank, so it also counts as a missing operator.
        QTest::newRow("tab") << "a\tx" << true << missing;
    }
    void rejected()
    {
        QFETCH(QString, expression);
        QFETCH(bool, haveX);
        QFETCH(QString, message);
        // Only InvalidArgument is caught; any other exception escapes the slot and fails the test.
        try {
            parse_expression(expression.toStdString(), haveX);
            QFAIL("no error");
        } catch (const fitcore::InvalidArgument &error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    // Texts that pass here but are not expressions: left for the evaluator.
    void leftForEvaluator()
    {
        // These texts use the default haveX and pass the checks; only a non-empty result is
        // required, since the evaluator judges them later.
        for (const char *text : {"a; b*x", "x,1", "x=1", "x<1", "2 a*x", "1e5 b*x", "a%%b*x", "x^*2"})
            QVERIFY2(!parse_expression(text).function_text.empty(), text);
    }

    // Invalid UTF-8 (formulas also come from files) never crashes the checks.
    void invalidUtf8()
    {
        // Each byte that is not valid UTF-8 becomes one U+FFFD, including both bytes of the
        // truncated sequence at the end, and no variable comes from them.
        const auto parsed = parse_expression("x+\xff\xfe+\xe2\x82", true);
        QCOMPARE(parsed.variables, std::vector<std::string>{"x"});
        QCOMPARE(parsed.function_text, std::string("x+\uFFFD\uFFFD+\uFFFD\uFFFD"));
        // Valid multi-byte text is kept as it is.
        QCOMPARE(parse_expression("x+\u00e9\u20ac\U0001F600").function_text, std::string("x+\u00e9\u20ac\U0001F600"));
    }

    // Long texts (formulas also come from files) are checked in linear time;
    // a slow pattern would show here as a test that never ends.
    void longInput()
    {
        // 200000 digits, then the same run glued to a letter, which must be refused just as
        // quickly.
        const std::string digits(200000, '7');
        QCOMPARE(parse_expression("x+" + digits).function_text, "x+" + digits);
        QVERIFY_THROWS_EXCEPTION(fitcore::InvalidArgument, parse_expression("x+" + digits + "a"));
        std::string names = "x";
        // Each pass adds one variable aN and one call fN; calls are not variables, so 20000 names
        // plus x give 20001 entries.
        for (int i = 0; i < 20000; ++i)
            names += "+a" + std::to_string(i) + "+f" + std::to_string(i) + "(x)";
        const auto parsed = parse_expression(names);
        QCOMPARE(parsed.variables.size(), std::size_t{20001});
        // Text ordering puts a10 right after a1, before a2.
        QCOMPARE(parsed.variables[1], std::string("a0"));
        QCOMPARE(parsed.variables[2], std::string("a1"));
        QCOMPARE(parsed.variables[3], std::string("a10"));
    }

    // Masking finds exponent numbers wherever they start.
    void masking_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("variables");
        // The mask takes ".5e3" whole, so the name runs into it.
        QTest::newRow("after a name and dot") << "a.5e3*x" << "x,aSCINOT";
        // In "1..5e3" the mask takes ".5e3", and the "1." left before it produces no name.
        QTest::newRow("double dot") << "x+1..5e3" << "x";
        QTest::newRow("trailing point") << "x+12.e5" << "x";
        QTest::newRow("capital E") << "x+1E-5" << "x";
        QTest::newRow("no exponent digits") << "x*2e" << "x";
    }
    void masking()
    {
        QFETCH(QString, expression);
        QFETCH(QString, variables);
        // This row expects an exception instead of a list, so it is picked out by its data tag.
        if (QByteArray(QTest::currentDataTag()) == "no exponent digits") {
            // "2e" is not masked, so the digit glued to a letter is found.
            QVERIFY_THROWS_EXCEPTION(fitcore::InvalidArgument, parse_expression(expression.toStdString()));
            return;
        }
        QCOMPARE(joined(parse_expression(expression.toStdString()).variables), variables);
    }

    void defaultHasX()
    {
        // The second argument defaults to true: without x, "a+b" is refused.
        QVERIFY_THROWS_EXCEPTION(fitcore::InvalidArgument, parse_expression("a+b"));
    }
};

// The test object runs without a QApplication instance.
QTEST_APPLESS_MAIN(TestExpression)
#include "test_expression.moc"
