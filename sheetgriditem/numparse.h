#pragma once
// Reading a cell's text as a number. Shared by the cell item, the table and
// the main window so that every place agrees on what counts as a number.

#include <QStringView>

#include <optional>

// The number a text holds, or no value when it is not a number.
//
// White space of any script around the text is dropped. Then: an optional
// sign and either inf, infinity or nan in any letter case, or decimal digits
// of any script (read by their values) with an optional point (digits on at
// least one side) and an optional exponent (e or E, optional sign, digits).
// A single "_" may stand between two digits, also in the fraction and the
// exponent. A value too large for a double reads as +-infinity, one too small
// as +-0.0. Hexadecimal forms, a decimal comma, lone points and stray "_" are
// not numbers.
std::optional<double> parseNumber(QStringView text);

// True when parseNumber() gives a value.
inline bool isNumber(QStringView text)
{
    return parseNumber(text).has_value();
}
