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
    // Shortest digits fit 32 characters in scientific form, and in fixed form
    // for the exponents that use it; readers of whole files call this per cell,
    // so no large buffer is cleared and no temporary string is built.
    char buf[32];
    const auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (sci.ec != std::errc())
        return toChars(value, std::chars_format::scientific);
    const char *e = std::find(buf, sci.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), sci.ptr, exponent);
    if (exponent < -4 || exponent > 15)
        return std::string(buf, sci.ptr);
    const auto fixed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (fixed.ec != std::errc())
        return toChars(value, std::chars_format::fixed);
    std::string text(buf, fixed.ptr);
    if (std::find(buf, fixed.ptr, '.') == fixed.ptr)
        text += ".0";
    return text;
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
