#include "sheetgriditem/numparse.h"

#include <QChar>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Decodes UTF-16 into code points; an unpaired surrogate stays as it is and
// is neither a digit nor white space, so it simply makes the text no number.
std::u32string codePoints(QStringView text)
{
    std::u32string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.push_back(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool isDecimalDigit(char32_t c)
{
    return QChar::category(c) == QChar::Number_DecimalDigit;
}

bool equalsAsciiNoCase(std::u32string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= U'A' && c <= U'Z')
            c += U'a' - U'A';
        if (c != static_cast<unsigned char>(lower[i]))
            return false;
    }
    return true;
}

// Reads a run of digits with single "_" between two digits, appending the
// ASCII digits to `out`. Returns the count of digits read (0: none there).
// Stops before a "_" that is not followed by a digit; the caller then finds
// the "_" unconsumed and rejects the text.
std::size_t readDigits(std::u32string_view s, std::size_t &pos, std::string &out)
{
    std::size_t count = 0;
    while (pos < s.size()) {
        if (isDecimalDigit(s[pos])) {
            out.push_back(static_cast<char>('0' + QChar::digitValue(s[pos])));
            ++pos;
            ++count;
        } else if (s[pos] == U'_' && count > 0 && pos + 1 < s.size() && isDecimalDigit(s[pos + 1])) {
            ++pos;
        } else {
            break;
        }
    }
    return count;
}

// from_chars leaves the value alone when the number is beyond a double: decide
// between infinity and zero from the decimal magnitude of the text itself.
double outOfRange(const std::string &intDigits, const std::string &fracDigits, const std::string &expDigits,
                  bool expNegative)
{
    // Exponent, saturated far beyond any double's range.
    std::int64_t exponent = 0;
    for (char c : expDigits) {
        exponent = exponent * 10 + (c - '0');
        if (exponent > 1'000'000'000)
            break;
    }
    if (expNegative)
        exponent = -exponent;
    // Decimal magnitude of the leading significant digit.
    std::int64_t magnitude = 0;
    const auto firstInt = intDigits.find_first_not_of('0');
    if (firstInt != std::string::npos) {
        magnitude = static_cast<std::int64_t>(intDigits.size() - firstInt) - 1;
    } else {
        const auto firstFrac = fracDigits.find_first_not_of('0');
        if (firstFrac == std::string::npos)
            return 0.0; // all zeros: never out of range, but be safe
        magnitude = -static_cast<std::int64_t>(firstFrac) - 1;
    }
    return magnitude + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

} // namespace

std::optional<double> parseNumber(QStringView text)
{
    const std::u32string all = codePoints(text);
    std::u32string_view s(all);
    while (!s.empty() && QChar::isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && QChar::isSpace(s.back()))
        s.remove_suffix(1);

    bool negative = false;
    if (!s.empty() && (s.front() == U'+' || s.front() == U'-')) {
        negative = s.front() == U'-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;

    if (equalsAsciiNoCase(s, "inf") || equalsAsciiNoCase(s, "infinity")) {
        const double inf = std::numeric_limits<double>::infinity();
        return negative ? -inf : inf;
    }
    if (equalsAsciiNoCase(s, "nan")) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return negative ? -nan : nan;
    }

    std::size_t pos = 0;
    std::string intDigits, fracDigits, expDigits;
    const std::size_t nInt = readDigits(s, pos, intDigits);
    std::size_t nFrac = 0;
    if (pos < s.size() && s[pos] == U'.') {
        ++pos;
        nFrac = readDigits(s, pos, fracDigits);
    }
    if (nInt == 0 && nFrac == 0)
        return std::nullopt;
    bool expNegative = false;
    if (pos < s.size() && (s[pos] == U'e' || s[pos] == U'E')) {
        ++pos;
        if (pos < s.size() && (s[pos] == U'+' || s[pos] == U'-')) {
            expNegative = s[pos] == U'-';
            ++pos;
        }
        if (readDigits(s, pos, expDigits) == 0)
            return std::nullopt;
    }
    if (pos != s.size())
        return std::nullopt;

    std::string ascii;
    ascii.reserve(intDigits.size() + fracDigits.size() + expDigits.size() + 4);
    ascii += intDigits.empty() ? std::string("0") : intDigits;
    if (!fracDigits.empty()) {
        ascii += '.';
        ascii += fracDigits;
    }
    if (!expDigits.empty()) {
        ascii += 'e';
        if (expNegative)
            ascii += '-';
        ascii += expDigits;
    }

    double value = 0.0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec == std::errc::result_out_of_range)
        value = outOfRange(intDigits, fracDigits, expDigits, expNegative);
    else if (ec != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt; // cannot happen for the text built above
    return negative ? -value : value;
}
