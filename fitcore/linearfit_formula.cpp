// LinearFit: the fitted polynomial written as one line of text.
#include "linearfit.h"

#include <cctype>
#include <cstdint>

#include "errors.h"
#include "fitshared.h"
#include "numtext.h"

namespace fitcore {

namespace {

// The search resumes after the inserted text, so a replacement that itself contains `from` is not
// rescanned and cannot loop.
void replaceAll(std::string &text, const std::string &from, const std::string &to)
{
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// "x**1" not followed by a further digit becomes "x".
void dropFirstPower(std::string &text)
{
    const std::string key = "x**1";
    std::size_t pos = 0;
    while ((pos = text.find(key, pos)) != std::string::npos) {
        const std::size_t after = pos + key.size();
        // A digit after "x**1" means a higher power such as x**12, which is skipped.
        if (after < text.size() && std::isdigit(static_cast<unsigned char>(text[after]))) {
            pos = after;
            continue;
        }
        // Keeps the "x" and erases "**1", so "2.00 * x**1 + 3.00" becomes "2.00 * x + 3.00".
        text.erase(pos + 1, 3);
        pos += 1;
    }
}

} // namespace

std::string LinearFit::formula(const std::string &x, int decimal, bool scientific) const
{
    if (params.empty())
        throwNotFitted();
    if (decimal < 0)
        throw InvalidArgument("The number of decimals must not be negative.");
    std::string text;
    const std::size_t count = params.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Coefficients are highest power first; with three params the powers are 2, 1, 0.
        const std::size_t power = count - 1 - i;
        const double c = params[i];
        // Every non-constant term is written, even with a zero coefficient, and each one ends in "
        // + ".
        if (power > 0) {
            text += displayText(c, decimal, scientific);
            text += " * ";
            text += x;
            text += "**";
            text += numberText(static_cast<std::int64_t>(power));
            text += " + ";
        } else if (c != 0.0) {
            text += displayText(c, decimal, scientific);
        } else if (text.size() >= 3) {
            text.erase(text.size() - 3);
        }
    }
    // A negative coefficient turns "+ -3.00" into "- 3.00".
    replaceAll(text, "+ -", "- ");
    replaceAll(text, "+-", "- ");
    if (x == "x")
        dropFirstPower(text);
    return text;
}

} // namespace fitcore
