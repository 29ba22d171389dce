#pragma once
// Well-formed UTF-16 in the table's value texts. A surrogate belongs to a
// pair (high, then low) that makes one character beyond the basic plane; one
// without its partner is half a character that no file format can hold. The
// readers turn it into U+FFFD, as other programs' text decoders do, and the
// writers refuse a text holding one (only typing or the clipboard brings it),
// rather than write a "?" in its place or a string other readers fail on.

#include <QString>
#include <QStringView>

#include <string>

namespace tablefile {

// Position of the first surrogate without its partner in `text`; -1 for none.
qsizetype unpairedSurrogateAt(QStringView text);

// `text` with every surrogate without its partner replaced by U+FFFD (the
// same string, not copied, when it holds none).
QString withoutUnpairedSurrogates(QString text);

// Throws FileError when the text of cell (`row`, `col`) holds a surrogate
// without its partner.
void requireWellFormed(const QString &text, qsizetype row, qsizetype col);

// The four upper-case hexadecimal digits of a UTF-16 unit: "D83D".
std::string unitHex(char16_t unit);

} // namespace tablefile
