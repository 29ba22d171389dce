#include "numtext.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace fitcore {

namespace {

std::string nonFiniteText(double value)
{
    if (std::isnan(value))
        return "nan"; // the sign of a NaN carries no meaning for the user
    return value < 0 ? "-inf" : "inf";
}

template <typename... Args>
std::string toChars(double value, Args... args)
{
    // Large enough for any double in fixed form with up to 340 decimals.
    std::array<char, 700> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, args...);
    if (ec != std::errc())
        return nonFiniteText(value);
    return std::string(buf.data(), end);
}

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

std::string numberText(double value)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    const std::string sci = toChars(value, std::chars_format::scientific);
    const auto epos = sci.find('e');
    int exponent = 0;
    std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+'), sci.data() + sci.size(), exponent);
    if (exponent < -4 || exponent > 15)
        return sci;
    std::string fixed = toChars(value, std::chars_format::fixed);
    if (fixed.find('.') == std::string::npos)
        fixed += ".0";
    return fixed;
}

std::string numberText(std::int64_t value)
{
    std::array<char, 24> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    (void)ec;
    return std::string(buf.data(), end);
}

std::string displayText(double value, int decimals, bool scientific)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    if (decimals < 0)
        decimals = 0;
    if (decimals > 340)
        decimals = 340;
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
