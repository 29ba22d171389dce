#pragma once
// The result texts of a fit: the R² line and the fitted formula in several
// notations, built from the fitted values alone so they can be checked
// without a window or a fit.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace fitformulas {

// How result values are shown: `decimals` digits after the point, in exponent
// form when `scientific` is set.
struct NumberFormat
{
    int decimals = 6;
    bool scientific = true;
};

// The value text of a result (display rule: ties to even, "nan", "inf").
QString valueText(double value, const NumberFormat &format);

// Reads a value text made by valueText back as a number; nullopt for
// anything else.
std::optional<double> readValueText(const QString &text);

// A constant term whose value text reads back below this magnitude is left out.
inline constexpr double nearZero = 1e-12;

// The sections of a result text. `output` is what the output box shows.
struct FormulaTexts
{
    QString r2Line;     // "r2 = ..."
    QString formula;    // mathematical notation
    QString python;     // Python (Python/Fortran for polynomial and power)
    QString c;          // C/C++ (C/C++/Fortran for exponential and logarithmic)
    QString powershell; // PowerShell
    QString output;     // the whole text, sections with their headings
};

// Polynomial; `coefficients` highest power first, as the fit returns them.
FormulaTexts polynomialTexts(const std::vector<double> &coefficients, double r2, const NumberFormat &format);

// y = a·x^b; `modelText` is the rewritten model text ("a * x**b").
FormulaTexts powerTexts(const QString &modelText, double a, double b, double r2, const NumberFormat &format);

// y = a + b·ln(x); `modelText` is the rewritten model text ("a + b * np.log(x)").
FormulaTexts logarithmicTexts(const QString &modelText, double a, double b, double r2,
                              const NumberFormat &format);

// y = a + b·e^(c·x); `modelText` is the rewritten model text ("a + b * np.exp(c * x)").
FormulaTexts exponentialTexts(const QString &modelText, double a, double b, double c, double r2,
                              const NumberFormat &format);

// y = a·e^(b·x); a may be the user's fixed value.
FormulaTexts exponential2Texts(double a, double b, double r2, const NumberFormat &format);

// A custom expression: the user's text with each parameter, matched as a whole
// name after X → x, replaced by its value text, then the signs tidied. Only
// `r2Line`, `formula` and `output` are filled.
FormulaTexts customTexts(const QString &expression, const QStringList &names, const std::vector<double> &values,
                         double r2, const NumberFormat &format);

} // namespace fitformulas
