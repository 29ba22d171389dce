/*
 * Finds UTF-16 surrogates that lack a partner and deals with them in three ways. All three go
 * through one scan, unpairedFrom, which walks the text from a given position and steps over each
 * high-then-low pair. withoutUnpairedSurrogates calls it again and again, each time from just past
 * the last unit it replaced. requireWellFormed turns the first one found into a FileError that
 * names the cell and gives the unit in hex from unitHex.
 */
#include "sheetgrid/utf16text.h"

#include "sheetgrid/tablefile.h"

namespace tablefile {

namespace {

// Position of the first unpaired surrogate at or after `from`; -1 for none.
qsizetype unpairedFrom(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        // A low surrogate that comes first, or a high one at the end or followed by anything but a
        // low one, falls through here and counts as unpaired.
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
    // Searching again from at + 1 cannot find the same unit, because U+FFFD is not a surrogate.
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
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(4, '0');
    // Fills from the last digit leftward, four bits at a time: 0xD83D gives out[3] 'D', out[2]
    // '3', out[1] '8', out[0] 'D'.
    for (int i = 3; i >= 0; --i, unit >>= 4)
        out[std::size_t(i)] = kDigits[unit & 0xF];
    return out;
}

} // namespace tablefile
