#pragma once
// How .xlsx cell values become the table's value texts: numbers, dates and
// times by their number format, and booleans (the escapes of stored strings
// are in xlsxescapes.h).
// Pure rules shared by the .xlsx reader and its tests.

#include <QString>
#include <QStringView>

#include <optional>

namespace xlsxfile {

// The text of a stored number: an integer lexical form (no ".", "e" or "E")
// as its decimal digits (leading zeros and "+" dropped, "-0" as 0), any other
// number as its shortest round-trip number text. No value when `stored` is no number.
std::optional<QString> numberValueText(const QString &stored);

// What a number format shows a number as.
enum class NumberKind { Number, DateTime };

// Built-in formats: 14-22 and 45, 47 are dates and times, and so are the East
// Asian date formats 27-36 and 50-58; the elapsed-time format 46 ([h]:mm:ss)
// shows a duration, not a point in time, and stays a number.
NumberKind builtinFormatKind(int numFmtId);
// A custom format code shows dates or times when its first section holds a
// date or time letter (d, m, y, h, s) outside quotes, escapes and brackets;
// an elapsed-time bracket ([h], [mm], [ss]) makes it a duration, a number.
NumberKind formatCodeKind(QStringView code);

// A day number as "YYYY-MM-DD HH:MM:SS" (the time of day alone for a value
// that is at least 0 and stays below 1 day once rounded), with ".ffffff" when
// there is a fraction of a second. Spreadsheet programs store a day number
// with 15 significant digits, which at today's dates resolve about nine
// microseconds: a time within half a unit of the 15th digit of a whole second
// is that second, else one within it of a whole millisecond is that
// millisecond; any other time is rounded to the microsecond. In the 1900
// date system day 60 is the fictitious 1900-02-29 and day 1 is 1900-01-01;
// in the 1904 system day 0 is 1904-01-01. No value for a negative day
// number, one beyond 9999-12-31 or one that is not finite.
std::optional<QString> serialDateText(double serial, bool date1904);

// "1"/"true" -> True, "0"/"false" -> False; no value otherwise.
std::optional<QString> booleanText(QStringView stored);

} // namespace xlsxfile
