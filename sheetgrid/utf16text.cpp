#include "sheetgrid/utf16text.h"

#include "sheetgrid/tablefile.h"

#include <algorithm>
#include <charconv>

namespace tablefile {

namespace {

// Position of the first unpaired surrogate at or after `from`; -1 for none.
qsizetype unpairedFrom(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // a pair
            continue;
        }
        return i;
    }
    return -1;
}

} // namespace

qsizetype unpairedSurrogateAt(QStringView text)
{
    return unpairedFrom(text, 0);
}

QString withoutUnpairedSurrogates(QString text)
{
    for (qsizetype at = unpairedFrom(text, 0); at >= 0; at = unpairedFrom(text, at + 1))
        text[at] = QChar::ReplacementCharacter;
    return text;
}

void requireWellFormed(const QString &text, qsizetype row, qsizetype col)
{
    const qsizetype at = unpairedSurrogateAt(text);
    if (at < 0)
        return;
    throw FileError("the text of cell " + cellLabel(int(row), int(col)).toStdString()
                    + " holds half a character (the UTF-16 surrogate U+" + unitHex(text[at].unicode())
                    + " without its partner), which no file can store");
}

std::string unitHex(char16_t unit)
{
    char digits[4] = {'0', '0', '0', '0'};
    char buffer[4];
    const auto end = std::to_chars(buffer, buffer + 4, unsigned(unit), 16).ptr;
    const auto length = end - buffer;
    std::copy(buffer, end, digits + (4 - length));
    std::string out(digits, 4);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'a' ? char(c - 'a' + 'A') : c; });
    return out;
}

} // namespace tablefile
