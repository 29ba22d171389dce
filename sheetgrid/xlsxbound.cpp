/*
 * Estimates how many bytes the writer's sheet XML spends on row and cell elements, and refuses a
 * table whose workbook a bounded load would not read again. Each non-blank cell costs its fixed
 * element bytes, its column letters, its row digits and its escaped text in UTF-8; each row with a
 * written cell adds its own element.
 */
#include "sheetgrid/xlsxbound.h"

#include "sheetgrid/tabletext.h"
#include "sheetgrid/xlsxescapes.h"

#include "fitcore/numtext.h"

namespace xlsxfile {

namespace {

// Keeps the header's derived bound equal to the figure its comment states.
static_assert(kMaxReadBytes == 784'182'784);

std::int64_t digits(std::int64_t n)
{
    std::int64_t count = 1;
    for (; n >= 10; n /= 10)
        ++count;
    return count;
}

// Letters of a column, zero-based: A..Z, AA..ZZ, AAA..XFD.
std::int64_t letters(std::int64_t col)
{
    // Column 25 (Z) gives 1, 26 (AA) gives 2, 702 (AAA) gives 3.
    return col < 26 ? 1 : col < 26 + 26 * 26 ? 2 : 3;
}

bool blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// The bytes of `handed` (a text as the library is handed it) in the sheet:
// UTF-8 with &, < and > written as entities and the controls the library
// escapes as _xHHHH_.
std::int64_t storedBytes(const QString &handed)
{
    // Starts at one byte per UTF-16 unit and adds the rest: "&amp;" is 5 (+4), "&lt;" is 4 (+3),
    // and a control's _xHHHH_ is 7 (+6).
    std::int64_t bytes = handed.size();
    for (const QChar c : handed) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            if (u == u'&')
                bytes += 4;
            else if (u == u'<' || u == u'>')
                bytes += 3;
            else if (u < 0x20 && u != u'\t' && u != u'\n')
                bytes += 6;
        } else if (u < 0x800 || c.isSurrogate()) {
            bytes += 1; // a surrogate pair is 4 bytes for its two units
        } else {
            // Units from U+0800 upward, other than surrogates, take 3 bytes in UTF-8.
            bytes += 2;
        }
    }
    if (!handed.isEmpty() && (blank(handed.front()) || blank(handed.back())))
        bytes += kPreservedBlankBytes;
    return bytes;
}

} // namespace

std::int64_t writtenCellBytes(const tablefile::Rows &rows)
{
    std::int64_t bytes = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // The same row digits appear in each cell reference and in the row element.
        const std::int64_t rowNumber = digits(std::int64_t(r) + 1);
        bool written = false;
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QString &text = rows[r][c];
            if (sheetgrid::isBlankText(text))
                continue;
            written = true;
            // The text is measured after libraryText, since its added escapes lengthen it.
            bytes += kCellElementBytes + letters(c) + rowNumber + storedBytes(libraryText(text));
        }
        if (written)
            bytes += kRowElementBytes + rowNumber;
    }
    return bytes;
}

std::int64_t requireLoadsAgain(const tablefile::Rows &rows, std::int64_t maxReadBytes)
{
    const std::int64_t cells = writtenCellBytes(rows);
    // The cells get only what the bound leaves after the other parts.
    const std::int64_t room = maxReadBytes - kOtherPartsBytes;
    if (cells <= room)
        return cells;
    throw tablefile::FileError("the workbook would not load again: its cells would take "
                               + fitcore::numberText(cells) + " bytes in the sheet, more than the "
                               + fitcore::numberText(room) + " bytes that a load's bound of "
                               + fitcore::numberText(maxReadBytes)
                               + " unpacked bytes leaves them beside the other parts");
}

} // namespace xlsxfile
