// Numbers in a free text (see numberextract.h).

#include "sheetgrid/numberextract.h"

#include "sheetgriditem/numparse.h"

#include <QChar>

namespace sheetgrid {

namespace {

// True when a decimal digit starts at `pos`; `width` is then its length in
// UTF-16 units (2 for a digit beyond the basic plane). An unpaired surrogate
// is no digit.
bool digitAt(QStringView s, qsizetype pos, qsizetype &width)
{
    if (pos >= s.size())
        return false;
    char32_t c = s[pos].unicode();
    width = 1;
    if (QChar::isHighSurrogate(c) && pos + 1 < s.size() && s[pos + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(s[pos].unicode(), s[pos + 1].unicode());
        width = 2;
    }
    return QChar::category(c) == QChar::Number_DecimalDigit;
}

// The position after the run of digits that starts at `pos`.
qsizetype skipDigits(QStringView s, qsizetype pos)
{
    qsizetype width = 1;
    while (digitAt(s, pos, width))
        pos += width;
    return pos;
}

bool isSign(QStringView s, qsizetype pos)
{
    return pos < s.size() && (s[pos] == u'+' || s[pos] == u'-');
}

bool isChar(QStringView s, qsizetype pos, char16_t c)
{
    return pos < s.size() && s[pos] == c;
}

// The end of the number that starts at `start`, or `start` when none does.
qsizetype numberEnd(QStringView s, qsizetype start)
{
    qsizetype pos = isSign(s, start) ? start + 1 : start;
    qsizetype end = skipDigits(s, pos);
    if (end > pos) {
        if (isChar(s, end, u'.'))
            end = skipDigits(s, end + 1);
    } else if (isChar(s, pos, u'.')) {
        // A leading point: ".5" is a half, not 5.
        end = skipDigits(s, pos + 1);
        if (end == pos + 1)
            return start;
    } else {
        return start;
    }
    if (isChar(s, end, u'e') || isChar(s, end, u'E')) {
        const qsizetype digits = isSign(s, end + 1) ? end + 2 : end + 1;
        const qsizetype after = skipDigits(s, digits);
        if (after > digits)
            end = after;
    }
    return end;
}

} // namespace

NumberScan scanNumbers(QStringView text, qsizetype maxCount, qsizetype maxLength)
{
    NumberScan scan;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype end = numberEnd(text, pos);
        if (end == pos) {
            ++pos;
            continue;
        }
        if (end - pos > maxLength) {
            scan.longRun = end - pos;
            break;
        }
        if (scan.numbers.size() >= maxCount) {
            scan.tooMany = true;
            break;
        }
        // Every run found above is a number by the cell rule.
        if (const std::optional<double> value = parseNumber(text.mid(pos, end - pos)))
            scan.numbers.append(*value);
        pos = end;
    }
    return scan;
}

QList<double> extractNumbers(QStringView text)
{
    return scanNumbers(text, text.size(), text.size()).numbers;
}

} // namespace sheetgrid
