#pragma once
// Number texts shared by the whole program: how a number is written in
// messages and cells, and how it is shown with a fixed count of decimals.
// Locale-free: built on std::to_chars, never printf or QString::number.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fitcore {

// Shortest text that reads back to the same double; fixed form for decimal
// exponents -4..15 (always with a fractional digit), exponent form otherwise.
// -0.0, inf, -inf, nan.
std::string numberText(double value);
// The same text written into `out` without allocating, for readers that make
// one per cell; returns its length. Every number text fits.
inline constexpr std::size_t kNumberCharsMax = 32;
std::size_t numberChars(double value, char (&out)[kNumberCharsMax]);
// An integer in plain decimal digits.
std::string numberText(std::int64_t value);

// Exactly `decimals` digits after the point (none and no point for 0), fixed or
// in exponent form, rounded from the exact double with ties to even.
std::string displayText(double value, int decimals, bool scientific);

// Sequences in square brackets, ", " between elements; texts in single quotes.
std::string sequenceText(const std::vector<double> &values);
std::string sequenceText(const std::vector<std::int64_t> &values);
std::string sequenceText(const std::vector<std::string> &values);
// A pair in parentheses: (4, 1).
std::string pairText(std::int64_t first, std::int64_t second);
// A text as a sequence element: in single quotes.
std::string quotedText(std::string_view text);

} // namespace fitcore
