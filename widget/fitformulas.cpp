/*
 * Builds the result texts of a fit: for each model kind a FormulaTexts in which one or two
 * notations are made by putting the fitted values' display texts into a template, and the formula,
 * Python or C and PowerShell notations are then derived from them by string replacement.
 * fourSections joins them under fixed headings after the R² line, so r2Line must be set first.
 * valueText formats every number with the shared NumberFormat, and readValueText reads such texts
 * back so a term whose shown value is near zero can be dropped. Custom expressions take a separate
 * word-by-word pass and write only the R² and formula sections.
 */
#include "widget/fitformulas.h"

#include "fitcore/numtext.h"

#include <charconv>
#include <cmath>
#include <string>

namespace fitformulas {

namespace {

const QString r2Heading = QStringLiteral("[R²]\n");

QString r2LineOf(double r2, const NumberFormat &format)
{
    return QStringLiteral("r2 = ") + valueText(r2, format);
}

bool isNearZero(const QString &text)
{
    // Reads the shown text, not the raw double, so a coefficient that rounds to zero at the chosen
    // decimals counts as zero; a text that does not parse is never near zero.
    const auto value = readValueText(text);
    return value && std::fabs(*value) < nearZero;
}

// "+-" and "+ -" after a negative value inserted behind a plus.
void tidyPlusMinus(QString &text)
{
    // After a negative value lands behind a plus, "1 + -2 * x" becomes "1 -2 * x".
    text.replace(QStringLiteral("+-"), QStringLiteral("-"));
    text.replace(QStringLiteral("+ -"), QStringLiteral("-"));
}

// The shared tail of the three exponential and logarithmic notations, built
// from the C text.
void finishExponential(FormulaTexts &t)
{
    t.python = QString(t.c).replace(QStringLiteral("exp"), QStringLiteral("math.exp"));
    t.formula = QString(t.c).replace(QStringLiteral("exp"), QStringLiteral("e^"));
    // Replacing x after exp was renamed turns [math]::exp into [math]::e$xp; the next replace
    // restores it, so these steps must keep this order.
    t.powershell = QString(t.python)
                       .replace(QStringLiteral("math.exp"), QStringLiteral("[math]::exp"))
                       .replace(QStringLiteral("x"), QStringLiteral("$x"))
                       .replace(QStringLiteral("[math]::e$xp"), QStringLiteral("[math]::exp"))
                       .replace(QStringLiteral("y"), QStringLiteral("$y"));
}

QString fourSections(const FormulaTexts &t, const QString &pythonHeading, const QString &cHeading)
{
    // Section order is fixed as R², Formula, Python, C, PowerShell; callers choose only the Python
    // and C headings.
    return r2Heading + t.r2Line + QStringLiteral("\n[Formula]\n") + t.formula + pythonHeading + t.python + cHeading
           + t.c + QStringLiteral("\n[PowerShell]\n") + t.powershell + QStringLiteral("\n");
}

QString exponentialSections(const FormulaTexts &t)
{
    // Logarithmic and exponential models put Fortran with C, while polynomial and power models put
    // it with Python.
    return fourSections(t, QStringLiteral("\n[Python]\n"), QStringLiteral("\n[C/C++/Fortran]\n"));
}

bool isWordCodePoint(char32_t cp)
{
    return cp == U'_' || QChar::isLetterOrNumber(cp);
}

// Code point at `i` and its length in UTF-16 units.
std::pair<char32_t, int> codePointAt(const QString &s, qsizetype i)
{
    const QChar c = s.at(i);
    // A surrogate pair is joined into one code point so letters beyond the basic plane count as
    // word characters; a lone surrogate is taken as one unit.
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, s.at(i + 1)), 2};
    return {c.unicode(), 1};
}

bool powerFollows(const QString &s, qsizetype i)
{
    // Spaces between a name and its power are skipped, so "b ^2" and "b **2" both count.
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    if (i >= s.size())
        return false;
    if (s.at(i) == QLatin1Char('^'))
        return true;
    return s.at(i) == QLatin1Char('*') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('*');
}

} // namespace

QString valueText(double value, const NumberFormat &format)
{
    return QString::fromStdString(fitcore::displayText(value, format.decimals, format.scientific));
}

std::optional<double> readValueText(const QString &text)
{
    // Surrounding spaces are dropped; an empty or all-space text has no value.
    const std::string s = text.trimmed().toStdString();
    if (s.empty())
        return std::nullopt;
    const char *first = s.data();
    const char *last = s.data() + s.size();
    // from_chars takes no leading plus, so one is skipped here; "+" alone and "+-3" stay
    // unreadable.
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Anything left after the number, as in "2 x", makes the whole text unreadable.
    if (ptr != last)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Beyond a double: an infinity of its sign, or a zero of its sign.
        const bool negative = *first == '-';
        const std::string_view digits(first, static_cast<std::size_t>(last - first));
        const auto epos = digits.find_first_of("eE");
        // A minus after the exponent marks an underflow: "1e-400" gives 0.0 and "-1e-400" gives
        // -0.0, while "1e400" gives positive infinity.
        const bool tiny = epos != std::string_view::npos && digits.find('-', epos) != std::string_view::npos;
        if (tiny)
            return negative ? -0.0 : 0.0;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

FormulaTexts polynomialTexts(const std::vector<double> &coefficients, double r2, const NumberFormat &format)
{
    FormulaTexts t;
    t.c = QStringLiteral("y = ");
    t.python = QStringLiteral("y = ");
    const QString separator = QStringLiteral(" + ");
    // Constant first, so the index of a text is the power of x it multiplies.
    for (std::size_t power = 0; power < coefficients.size(); ++power) {
        // Coefficients arrive highest power first, so size-1-power reads them backward: {2, -3, 1}
        // puts 1 at power 0 and 2 at power 2.
        const QString s = valueText(coefficients[coefficients.size() - 1 - power], format);
        // A dropped term adds no separator; if every text is near zero, both texts stay just "y =
        // ".
        if (isNearZero(s))
            continue;
        if (power == 0) {
            t.c += s + separator;
            t.python += s + separator;
        } else if (power == 1) {
            t.c += s + QStringLiteral(" * x") + separator;
            t.python += s + QStringLiteral(" * x") + separator;
        } else {
            const QString exponent = QString::fromStdString(fitcore::numberText(static_cast<std::int64_t>(power)));
            t.c += s + QStringLiteral(" * pow(x, ") + exponent + QStringLiteral(")") + separator;
            t.python += s + QStringLiteral(" * x**") + exponent + separator;
        }
    }
    // Every kept term ends with the separator, so only the last needs chopping.
    if (t.c.endsWith(separator))
        t.c.chop(separator.size());
    if (t.python.endsWith(separator))
        t.python.chop(separator.size());
    tidyPlusMinus(t.c);
    tidyPlusMinus(t.python);
    t.formula = QString(t.python).replace(QStringLiteral("**"), QStringLiteral("^"));
    // Derived from the C text so its pow calls become [math]::pow; that name holds no x or y for
    // the next two replaces to hit.
    t.powershell = QString(t.c)
                       .replace(QStringLiteral("pow"), QStringLiteral("[math]::pow"))
                       .replace(QStringLiteral("x"), QStringLiteral("$x"))
                       .replace(QStringLiteral("y"), QStringLiteral("$y"));
    t.r2Line = r2LineOf(r2, format);
    // r2Line was set just above because fourSections reads it.
    t.output = fourSections(t, QStringLiteral("\n[Python/Fortran]\n"), QStringLiteral("\n[C/C++]\n"));
    return t;
}

FormulaTexts powerTexts(const QString &modelText, double a, double b, double r2, const NumberFormat &format)
{
    FormulaTexts t;
    t.python = QStringLiteral("y = ") + modelText;
    // x**b becomes pow(x, b) while b is still a letter; once the values are in, the pattern could
    // no longer be found.
    t.c = QString(t.python).replace(QStringLiteral("x**b"), QStringLiteral("pow(x, b)"));
    const QString at = valueText(a, format);
    const QString bt = valueText(b, format);
    t.r2Line = r2LineOf(r2, format);
    // The a pass runs before the b pass, so a b value text holding the letter a, such as nan, is
    // never rewritten.
    for (QString *s : {&t.python, &t.c}) {
        s->replace(QStringLiteral("a"), at);
        s->replace(QStringLiteral("b"), bt);
    }
    t.formula = QString(t.python).replace(QStringLiteral("**"), QStringLiteral("^"));
    t.powershell = QString(t.c)
                       .replace(QStringLiteral("pow"), QStringLiteral("[math]::pow"))
                       .replace(QStringLiteral("x"), QStringLiteral("$x"))
                       .replace(QStringLiteral("y"), QStringLiteral("$y"));
    t.output = fourSections(t, QStringLiteral("\n[Python/Fortran]\n"), QStringLiteral("\n[C/C++]\n"));
    return t;
}

FormulaTexts logarithmicTexts(const QString &modelText, double a, double b, double r2, const NumberFormat &format)
{
    FormulaTexts t;
    t.c = QString(QStringLiteral("y = ") + modelText).replace(QStringLiteral("np.log"), QStringLiteral("log"));
    const QString at = valueText(a, format);
    const QString bt = valueText(b, format);
    t.r2Line = r2LineOf(r2, format);
    // When a shows as zero, the "a + b" term collapses to b, so no zero addend is written.
    if (isNearZero(at)) {
        t.c.replace(QStringLiteral("a + b"), QStringLiteral("b"));
        t.c.replace(QStringLiteral("b"), bt);
    } else {
        t.c.replace(QStringLiteral("a"), at);
        t.c.replace(QStringLiteral("b"), bt);
    }
    tidyPlusMinus(t.c);
    t.python = QString(t.c).replace(QStringLiteral("log"), QStringLiteral("math.log"));
    t.formula = QString(t.c).replace(QStringLiteral("log"), QStringLiteral("ln"));
    t.powershell = QString(t.python)
                       .replace(QStringLiteral("math.log"), QStringLiteral("[math]::log"))
                       .replace(QStringLiteral("x"), QStringLiteral("$x"))
                       .replace(QStringLiteral("y"), QStringLiteral("$y"));
    t.output = exponentialSections(t);
    return t;
}

FormulaTexts exponentialTexts(const QString &modelText, double a, double b, double c, double r2,
                              const NumberFormat &format)
{
    FormulaTexts t;
    t.c = QString(QStringLiteral("y = ") + modelText).replace(QStringLiteral("np.exp"), QStringLiteral("exp"));
    const QString at = valueText(a, format);
    const QString bt = valueText(b, format);
    const QString ct = valueText(c, format);
    t.r2Line = r2LineOf(r2, format);
    // Same zero rule as the logarithmic model; b and c are put in after it either way.
    if (isNearZero(at))
        t.c.replace(QStringLiteral("a + b"), QStringLiteral("b"));
    else
        t.c.replace(QStringLiteral("a"), at);
    t.c.replace(QStringLiteral("b"), bt);
    t.c.replace(QStringLiteral("c"), ct);
    tidyPlusMinus(t.c);
    finishExponential(t);
    t.output = exponentialSections(t);
    return t;
}

FormulaTexts exponential2Texts(double a, double b, double r2, const NumberFormat &format)
{
    FormulaTexts t;
    // Fixed text: the letter a stands here also when a was not fitted.
    t.c = QStringLiteral("y = a * exp(b * x)");
    const QString at = valueText(a, format);
    const QString bt = valueText(b, format);
    t.r2Line = r2LineOf(r2, format);
    t.c.replace(QStringLiteral("a"), at);
    t.c.replace(QStringLiteral("b"), bt);
    tidyPlusMinus(t.c);
    finishExponential(t);
    t.output = exponentialSections(t);
    return t;
}

FormulaTexts customTexts(const QString &expression, const QStringList &names, const std::vector<double> &values,
                         double r2, const NumberFormat &format)
{
    FormulaTexts t;
    QStringList texts;
    // Only as many parameters as both lists cover get a text; any name beyond that is written as
    // it stands.
    for (std::size_t i = 0; i < values.size() && i < static_cast<std::size_t>(names.size()); ++i)
        texts.append(valueText(values[i], format));
    t.r2Line = r2LineOf(r2, format);

    // One pass over the user's text: every whole name whose X → x form (the
    // form the engine named the parameters by) is a parameter gets its value.
    // Inserted value texts are never searched again, so the "e" of an
    // exponent or a value "nan" cannot be taken for a name.
    QString formula = QStringLiteral("y = ");
    qsizetype i = 0;
    while (i < expression.size()) {
        const auto [cp, len] = codePointAt(expression, i);
        // Operators, spaces and brackets are copied one code point at a time.
        if (!isWordCodePoint(cp)) {
            formula += expression.mid(i, len);
            i += len;
            continue;
        }
        qsizetype end = i;
        while (end < expression.size()) {
            const auto [c2, l2] = codePointAt(expression, end);
            if (!isWordCodePoint(c2))
                break;
            end += l2;
        }
        const QString word = expression.mid(i, end - i);
        QString normalised = word;
        // Only the lookup copy is normalised; a word that is not a parameter is written back
        // exactly as typed, capital X included.
        normalised.replace(QLatin1Char('X'), QLatin1Char('x'));
        const qsizetype k = names.indexOf(normalised);
        // Whole words only: with a parameter named a, the a inside "tan" belongs to another word
        // and stays.
        if (k >= 0 && k < texts.size()) {
            const QString &value = texts.at(k);
            // A negative base keeps its sign under the power: (-2.000)^2.
            if (value.startsWith(QLatin1Char('-')) && powerFollows(expression, end))
                formula += QLatin1Char('(') + value + QLatin1Char(')');
            else
                formula += value;
        } else {
            formula += word;
        }
        i = end;
    }

    // Sign clean-up once all values are in: names {a, b} with texts 2 and -2 turn "a*x - b" into
    // "y = 2*x - -2", which the "- -" rule makes "y = 2*x +2".
    formula.replace(QStringLiteral("--"), QStringLiteral("+"));
    formula.replace(QStringLiteral("- -"), QStringLiteral("+"));
    formula.replace(QStringLiteral("+-"), QStringLiteral("-"));
    formula.replace(QStringLiteral("+ -"), QStringLiteral("-"));
    // A plus left right after the equals sign, by the expression or a value, is dropped.
    formula.replace(QStringLiteral("= +"), QStringLiteral("="));
    formula.replace(QStringLiteral("=+"), QStringLiteral("="));
    t.formula = formula;
    // Custom fits set only r2Line, formula and output; the C, Python and PowerShell texts are not
    // filled here.
    t.output = r2Heading + t.r2Line + QStringLiteral("\n[Formula]\n") + t.formula + QStringLiteral("\n");
    return t;
}

} // namespace fitformulas
