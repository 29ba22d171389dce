// Cell labels (A1 <-> zero-based row and column) and shifting the references
// of a formula to another place.
#include "sheetgriditem/clevertablewidgetitem.h"

#include <QChar>
#include <QHash>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::int64_t beyond = CleverTableWidgetItem::LabelBeyond;

bool isAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isAsciiAlnum(char16_t c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// Only ASCII letters change: labels are ASCII, and other scripts must not
// turn into ASCII letters (QString::toUpper would).
QString asciiUpperText(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(asciiUpper(text[i].unicode()));
    return out;
}

// Letters for a zero-based column: 0 -> A, 25 -> Z, 26 -> AA.
QString columnLetters(std::int64_t col)
{
    QString letters;
    while (col >= 0) {
        letters.prepend(QChar(char16_t(u'A' + col % 26)));
        col = col / 26 - 1;
    }
    return letters;
}

QString labelOf(std::int64_t row, std::int64_t col)
{
    // Decimal text of a row number; std::to_chars would need a detour through
    // std::string, and this is an integer, not a real.
    QString digits;
    std::int64_t n = row + 1;
    do {
        digits.prepend(QChar(char16_t(u'0' + n % 10)));
        n /= 10;
    } while (n > 0);
    return columnLetters(col) + digits;
}

} // namespace

std::optional<CellIndex> CleverTableWidgetItem::label2index(const QString &label)
{
    const qsizetype n = label.size();
    qsizetype pos = 0;

    // Bijective base 26, saturating once the number passes an int.
    std::int64_t column = 0;
    while (pos < n && isAsciiLetter(label[pos].unicode())) {
        if (column <= beyond)
            column = column * 26 + (asciiUpper(label[pos].unicode()) - u'A' + 1);
        ++pos;
    }
    if (pos == 0)
        return std::nullopt;

    // Decimal digits of any script, read by their values; leading zeros allowed.
    std::int64_t rowNumber = 0;
    qsizetype digitCount = 0;
    while (pos < n) {
        char32_t c = label[pos].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && pos + 1 < n && label[pos + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(label[pos].unicode(), label[pos + 1].unicode());
            width = 2;
        }
        if (QChar::category(c) != QChar::Number_DecimalDigit)
            break;
        if (rowNumber <= beyond)
            rowNumber = rowNumber * 10 + QChar::digitValue(c);
        ++digitCount;
        pos += width;
    }
    if (digitCount == 0)
        return std::nullopt;

    CellIndex index;
    index.col = static_cast<int>(std::min(column - 1, beyond));
    index.row = static_cast<int>(std::min(rowNumber - 1, beyond));
    return index;
}

std::optional<QString> CleverTableWidgetItem::index2label(int row, int col)
{
    if (row < 0 || col < 0)
        return std::nullopt;
    return labelOf(row, col);
}

std::optional<QString> CleverTableWidgetItem::formulaOffset(int row, int col) const
{
    const std::optional<QStringList> &formulaArgs = args();
    if (!formulaArgs) // a plain cell, or a formula that never passed the check
        return std::nullopt;
    if (row == 0 && col == 0)
        return m_raw_data;

    struct Entry
    {
        QString name;
        QString replacement;
    };
    QStringList names = *formulaArgs;
    std::sort(names.begin(), names.end());
    std::vector<Entry> entries;
    for (const QString &name : names) {
        const std::optional<CellIndex> position = label2index(name);
        if (!position)
            continue;
        // A label beyond every table names no cell that could move.
        if (position->row == beyond || position->col == beyond)
            continue;
        const std::int64_t newRow = std::int64_t{position->row} + row;
        const std::int64_t newCol = std::int64_t{position->col} + col;
        // Moving a reference off the top or the left edge would silently aim it
        // at another cell: mark it broken instead.
        if ((row != 0 && newRow < 0) || (col != 0 && newCol < 0)) {
            entries.push_back({name, QStringLiteral("#REF!")});
            continue;
        }
        if (newRow < 0 || newCol < 0)
            continue; // row 0 that is not moved vertically cannot be written: stays
        entries.push_back({name, labelOf(newRow, newCol)});
    }

    // Each place is looked up by the lengths of the names instead of trying
    // every name there, so a long formula with many references stays linear.
    // A match is not preceded or followed by an ASCII letter or digit and equals
    // the name in either case; where several match, the greatest name wins.
    QHash<QString, std::size_t> byName; // name in capitals -> its last entry
    std::vector<qsizetype> lengths;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        byName.insert(asciiUpperText(entries[i].name), i);
        lengths.push_back(entries[i].name.size());
    }
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());

    const QString &raw = m_raw_data;
    const qsizetype n = raw.size();
    auto entryAt = [&](qsizetype pos) -> const Entry * {
        if (pos > 0 && isAsciiAlnum(raw[pos - 1].unicode()))
            return nullptr;
        const Entry *hit = nullptr;
        for (const qsizetype len : lengths) {
            if (pos + len > n)
                break;
            if (pos + len < n && isAsciiAlnum(raw[pos + len].unicode()))
                continue;
            const auto it = byName.constFind(asciiUpperText(QStringView(raw).mid(pos, len)));
            if (it != byName.cend() && (!hit || &entries[*it] > hit))
                hit = &entries[*it];
        }
        return hit;
    };

    QString out;
    out.reserve(n + 8);
    qsizetype pos = 0;
    while (pos < n) {
        if (const Entry *hit = entryAt(pos)) {
            out += hit->replacement;
            pos += hit->name.size();
        } else {
            out += raw[pos];
            ++pos;
        }
    }
    return out;
}
