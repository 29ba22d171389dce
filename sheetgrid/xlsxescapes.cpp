#include "sheetgrid/xlsxescapes.h"

#include "sheetgrid/utf16text.h"

#include <algorithm>

namespace xlsxfile {

namespace {

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The unit of the "_xHHHH" at `at` when a seventh character follows it; -1
// where there is none.
int unitAt(QStringView text, qsizetype at)
{
    if (at + 6 >= text.size() || text[at] != u'_' || text[at + 1] != u'x')
        return -1;
    int unit = 0;
    for (qsizetype k = at + 2; k < at + 6; ++k) {
        const int digit = hexValue(text[k]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// The unit of the _xHHHH_ at `at`; -1 where there is none.
int escapeAt(QStringView text, qsizetype at)
{
    const int unit = unitAt(text, at);
    return unit >= 0 && text[at + 6] == u'_' ? unit : -1;
}

// Characters written as an escape here, which the library would not escape.
bool escapedHere(QChar c)
{
    return c == u'\0' || c == QChar(0xFFFE) || c == QChar(0xFFFF);
}

// Characters whose stored form is an escape: those escaped here and the
// controls the library escapes.
bool storedAsEscape(QChar c)
{
    return escapedHere(c) || (c.unicode() < 0x20 && c != u'\t' && c != u'\n');
}

// True where the "_" at `at` would begin an escape in the stored string, by
// the format's rule or by the lax one that also takes one to three digits:
// "_x", one to four hexadecimal digits (no more follow), then a "_" or a
// character stored as an escape (which begins with "_").
bool opensEscape(QStringView text, qsizetype at)
{
    if (text[at] != u'_' || at + 1 >= text.size() || text[at + 1] != u'x')
        return false;
    qsizetype end = at + 2;
    while (end < text.size() && end < at + 7 && hexValue(text[end]) >= 0)
        ++end;
    const qsizetype digits = end - (at + 2);
    return digits >= 1 && digits <= 4 && end < text.size() && (text[end] == u'_' || storedAsEscape(text[end]));
}

} // namespace

QString decodeEscapes(const QString &stored)
{
    if (!stored.contains(QStringLiteral("_x")))
        return tablefile::withoutUnpairedSurrogates(stored);
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size();) {
        const int unit = escapeAt(stored, i);
        if (unit >= 0) {
            out.append(QChar(char16_t(unit)));
            i += 7;
        } else {
            out.append(stored[i]);
            ++i;
        }
    }
    return tablefile::withoutUnpairedSurrogates(std::move(out));
}

QString libraryText(const QString &text)
{
    if (!text.contains(QStringLiteral("_x")) && std::none_of(text.cbegin(), text.cend(), escapedHere))
        return text;
    QString out;
    out.reserve(text.size() + 14);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (escapedHere(c) || opensEscape(text, i))
            out += QStringLiteral("_x") + QString::fromStdString(tablefile::unitHex(c.unicode())) + u'_';
        else
            out.append(c);
    }
    return out;
}

} // namespace xlsxfile
