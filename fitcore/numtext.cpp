/*
 * Converts doubles and integers to locale-free text with std::to_chars. numberChars finds the
 * shortest round-trip digits once in exponent form and, for decimal exponents -4..15, moves them
 * around the point to give fixed form; numberText wraps it in a string. displayText prints a set
 * count of decimals instead. The sequence and pair helpers join these element texts. Non-finite
 * values are spelled the same way everywhere through nonFiniteText.
 */
#include "numtext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace fitcore {

namespace {

std::string nonFiniteText(double value)
{
    // Both signs of NaN give the same text.
    if (std::isnan(value))
        return "nan"; // the sign of a NaN carries no meaning for the user
    return value < 0 ? "-inf" : "inf";
}

template <typename... Args>
std::string toChars(double value, Args... args)
{
    // Large enough for any double in fixed form with up to 340 decimals.
    std::array<char, 700> buf; // to_chars fills what is read back
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, args...);
    if (ec != std::errc())
        return nonFiniteText(value);
    return std::string(buf.data(), end);
}

// item turns one element into text; an empty vector gives "[]".
template <typename T, typename F>
std::string joinSequence(const std::vector<T> &values, F &&item)
{
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ", ";
        out += item(values[i]);
    }
    out += ']';
    return out;
}

} // namespace

std::size_t numberChars(double value, char (&out)[kNumberCharsMax])
{
    if (!std::isfinite(value)) {
        const std::string text = nonFiniteText(value);
        std::copy(text.begin(), text.end(), out);
        return text.size();
    }
    // The shortest digits once, in exponent form; the fixed form of the
    // exponents -4..15 is the same digits moved around the point (below 10^16
    // every padded digit string is the exact value, so nothing rounds apart).
    char sci[kNumberCharsMax];
    // Shortest round-trip digits in exponent form: 1234.5 gives "1.2345e+03".
    const auto end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char *e = std::find(sci, end, 'e');
    int exponent = 0;
    // from_chars does not take a leading '+', so it is skipped: "e+03" reads as 3, "e-05" as -5.
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
    // Outside -4..15 the exponent form is kept as it is: 1e-5 stays "1e-05".
    if (exponent < -4 || exponent > 15)
        return std::size_t(std::copy(sci, end, out) - out);

    const bool negative = sci[0] == '-';
    char digits[kNumberCharsMax];
    int count = 0;
    // Sign and point are dropped, so "1.2345" leaves the digits "12345" and a count of 5.
    for (const char *p = sci + (negative ? 1 : 0); p != e; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    char *p = out;
    if (negative)
        *p++ = '-';
    // The first exponent + 1 digits go before the point, padded with zeros: digits "12345" with
    // exponent 3 give "1234.5"; "1" with exponent 3 gives "1000.0".
    if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            *p++ = i < count ? digits[i] : '0';
        *p++ = '.';
        if (count > exponent + 1)
            p = std::copy(digits + exponent + 1, digits + count, p);
        else
            *p++ = '0';
    } else {
        *p++ = '0';
        *p++ = '.';
        // Zeros fill the gap after "0.": digits "15" with exponent -3 give "0.0015".
        p = std::fill_n(p, -exponent - 1, '0');
        p = std::copy(digits, digits + count, p);
    }
    return std::size_t(p - out);
}

std::string numberText(double value)
{
    char buf[kNumberCharsMax];
    return std::string(buf, numberChars(value, buf));
}

std::string numberText(std::int64_t value)
{
    // 24 characters hold any int64, which needs at most 20 with its sign.
    std::array<char, 24> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    (void)ec;
    return std::string(buf.data(), end);
}

std::string displayText(double value, int decimals, bool scientific)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    // Decimals are clamped to 0..340.
    if (decimals < 0)
        decimals = 0;
    if (decimals > 340)
        decimals = 340;
    // displayText(2.5, 2, false) gives "2.50"; with scientific it gives "2.50e+00".
    return toChars(value, scientific ? std::chars_format::scientific : std::chars_format::fixed, decimals);
}

std::string quotedText(std::string_view text)
{
    std::string out = "'";
    out += text;
    out += '\'';
    return out;
}

std::string sequenceText(const std::vector<double> &values)
{
    return joinSequence(values, [](double v) { return numberText(v); });
}

std::string sequenceText(const std::vector<std::int64_t> &values)
{
    return joinSequence(values, [](std::int64_t v) { return numberText(v); });
}

std::string sequenceText(const std::vector<std::string> &values)
{
    // {"a", "b"} gives "['a', 'b']".
    return joinSequence(values, [](const std::string &v) { return quotedText(v); });
}

std::string pairText(std::int64_t first, std::int64_t second)
{
    std::string out = "(";
    out += numberText(first);
    out += ", ";
    out += numberText(second);
    out += ')';
    return out;
}

} // namespace fitcore
