#include "sheetgrid/xlswriter.h"

#include "sheetgrid/xlsbiff.h"
#include "sheetgrid/utf16text.h"
#include "sheetgrid/xlscontainer.h"
#include "sheetgriditem/celltext.h"

#include <QHash>

#include <algorithm>
#include <string>
#include <vector>

namespace xls {

namespace {

void putRecord(QByteArray &out, std::uint16_t id, const QByteArray &body)
{
    putU16(out, id);
    putU16(out, static_cast<std::uint16_t>(body.size()));
    out.append(body);
}

QByteArray bof(std::uint16_t type)
{
    QByteArray b;
    putU16(b, kBiff8Version);
    putU16(b, type);
    putU16(b, 0x0DBB); // build
    putU16(b, 0x07CC); // year
    putU32(b, 0);      // file history flags
    putU32(b, 0x0006); // lowest BIFF version that can read the file: BIFF8
    return b;
}

QByteArray window1()
{
    QByteArray b;
    putU16(b, 0x0000); // left
    putU16(b, 0x0000); // top
    putU16(b, 0x4000); // width
    putU16(b, 0x2000); // height
    putU16(b, 0x0038); // horizontal and vertical scroll bars, sheet tabs
    putU16(b, 0);      // active sheet
    putU16(b, 0);      // first visible tab
    putU16(b, 1);      // selected tabs
    putU16(b, 0x0258); // tab bar width ratio 600/1000
    return b;
}

QByteArray font()
{
    QByteArray b;
    putU16(b, 200);    // 10 pt in twips
    putU16(b, 0);      // no bold, italic, strike-out
    putU16(b, 0x7FFF); // system text colour
    putU16(b, 400);    // normal weight
    putU16(b, 0);      // no super- or subscript
    putU8(b, 0);       // no underline
    putU8(b, 0);       // family
    putU8(b, 0);       // character set
    putU8(b, 0);
    putU8(b, 5); // name "Arial", 8-bit characters
    putU8(b, 0);
    b.append("Arial");
    return b;
}

// An XF record: font, protection/type/parent word, and which attribute groups it sets.
QByteArray xf(std::uint16_t fontIndex, std::uint16_t typeAndParent, std::uint8_t usedAttributes)
{
    QByteArray b;
    putU16(b, fontIndex);
    putU16(b, 0); // number format "General"
    putU16(b, typeAndParent);
    putU8(b, 0x20); // aligned to the bottom
    putU8(b, 0);    // no rotation
    putU8(b, 0);    // no indent or shrink
    putU8(b, usedAttributes);
    putU32(b, 0); // no borders
    putU32(b, 0);
    putU16(b, 64 | (65 << 7)); // default pattern colours
    return b;
}

// Built-in style "Normal" on XF 0.
QByteArray normalStyle()
{
    QByteArray b;
    putU16(b, 0x8000);
    putU8(b, 0);
    putU8(b, 0xFF);
    return b;
}

QByteArray window2()
{
    QByteArray b;
    putU16(b, 0x06B6); // grid, headers, zeros, default header colour, outline, selected, page view
    putU16(b, 0);      // top row
    putU16(b, 0);      // left column
    putU16(b, 64);     // header colour
    putU16(b, 0);
    putU16(b, 0); // zoom of page-break preview
    putU16(b, 0); // zoom of normal view
    putU32(b, 0);
    return b;
}

// The shared-string table: record bodies of at most kMaxRecordBody bytes.
// A string's header never ends a record without its first character; where
// the characters continue in a CONTINUE record, it starts with the width flag.
class SharedStrings
{
public:
    // `count`: how many strings will be added (sets the EXTSST bucket size).
    explicit SharedStrings(qsizetype count) : m_bucketSize(std::max<qsizetype>(8, (count + 127) / 128))
    {
        m_bodies.emplace_back(8, '\0');
    }

    void add(const QString &text)
    {
        const bool wide = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
        const int unit = wide ? 2 : 1;
        const qsizetype count = text.size();
        if (current().size() + 3 + (count > 0 ? unit : 0) > kMaxRecordBody)
            m_bodies.emplace_back();
        if (m_count % bucketSize() == 0)
            m_buckets.push_back({m_bodies.size() - 1, current().size()});
        ++m_count;
        putU16(current(), static_cast<std::uint16_t>(count));
        putU8(current(), wide ? 1 : 0);
        for (qsizetype i = 0; i < count;) {
            const qsizetype room = (kMaxRecordBody - current().size()) / unit;
            if (room == 0) {
                m_bodies.emplace_back();
                putU8(current(), wide ? 1 : 0);
                continue;
            }
            qsizetype k = std::min(room, count - i);
            // A surrogate pair stays in one record: readers decode each record's part on its own.
            if (k < count - i && text[i + k - 1].isHighSurrogate())
                --k;
            if (k == 0) {
                m_bodies.emplace_back();
                putU8(current(), 1);
                continue;
            }
            QByteArray &body = current();
            const qsizetype at = body.size();
            body.resize(at + k * unit);
            char *dst = body.data() + at;
            for (qsizetype j = 0; j < k; ++j) {
                const char16_t c = text[i + j].unicode();
                dst[j * unit] = static_cast<char>(c & 0xFF);
                if (wide)
                    dst[j * unit + 1] = static_cast<char>(c >> 8);
            }
            i += k;
        }
    }

    // SST, its CONTINUE records and EXTSST, appended at the end of `out`.
    void write(QByteArray &out, std::uint32_t references)
    {
        QByteArray &head = m_bodies.front();
        QByteArray counts;
        putU32(counts, references);
        putU32(counts, static_cast<std::uint32_t>(m_count));
        head.replace(0, 8, counts);
        std::vector<qsizetype> starts;
        for (std::size_t i = 0; i < m_bodies.size(); ++i) {
            starts.push_back(out.size());
            putRecord(out, i == 0 ? kSst : kContinue, m_bodies[i]);
        }
        // EXTSST: where every bucket's first string lies, for readers that seek.
        QByteArray ext;
        putU16(ext, static_cast<std::uint16_t>(bucketSize()));
        for (const auto &[body, offset] : m_buckets) {
            putU32(ext, static_cast<std::uint32_t>(starts[body] + 4 + offset));
            putU16(ext, static_cast<std::uint16_t>(4 + offset));
            putU16(ext, 0);
        }
        putRecord(out, kExtSst, ext);
    }

private:
    QByteArray &current() { return m_bodies.back(); }
    qsizetype bucketSize() const { return m_bucketSize; }

    std::vector<QByteArray> m_bodies;
    std::vector<std::pair<std::size_t, qsizetype>> m_buckets;
    qsizetype m_count = 0;
    // Strings per EXTSST bucket; at most 128 buckets keep EXTSST in one record.
    qsizetype m_bucketSize;
};

struct TextCell
{
    std::uint16_t row;
    std::uint16_t col;
    std::uint32_t sst;
};

// Every non-blank cell within the sheet's limits, in row order.
std::vector<TextCell> textCells(const tablefile::Rows &rows, QStringList &unique)
{
    std::vector<TextCell> cells;
    QHash<QString, std::uint32_t> index;
    if (!rows.isEmpty())
        index.reserve(rows.size() * rows.front().size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString &text = row[c];
            if (celltext::isBlankText(text))
                continue;
            const auto label = [r, c] {
                return tablefile::cellLabel(static_cast<int>(r), static_cast<int>(c)).toStdString();
            };
            if (r >= kMaxRows)
                fail("cell " + label() + " lies below row " + num(kMaxRows) +
                     ", the last row of an .xls sheet");
            if (c >= kMaxColumns)
                fail("cell " + label() + " lies right of column IV (" + num(kMaxColumns) +
                     "), the last column of an .xls sheet");
            if (text.size() > kMaxTextUnits)
                fail("the text of cell " + label() + " has " + num(text.size()) +
                     " characters (UTF-16 units); an .xls cell holds at most " + num(kMaxTextUnits));
            // Written as it is, half a character makes a string other readers cannot decode.
            tablefile::requireWellFormed(text, r, c);
            const auto found = index.constFind(text);
            std::uint32_t sst = 0;
            if (found != index.constEnd()) {
                sst = *found;
            } else {
                sst = static_cast<std::uint32_t>(unique.size());
                index.insert(text, sst);
                unique.append(text);
            }
            cells.push_back(TextCell{static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c), sst});
        }
    }
    return cells;
}

QByteArray dimensions(const std::vector<TextCell> &cells)
{
    std::uint32_t firstRow = 0, lastRow = 0;
    std::uint16_t firstCol = 0, lastCol = 0;
    if (!cells.empty()) {
        firstRow = cells.front().row;
        lastRow = cells.back().row + 1U;
        firstCol = 0xFFFF;
        for (const TextCell &cell : cells) {
            firstCol = std::min(firstCol, cell.col);
            lastCol = std::max<std::uint16_t>(lastCol, static_cast<std::uint16_t>(cell.col + 1));
        }
    }
    QByteArray b;
    putU32(b, firstRow);
    putU32(b, lastRow); // one past the last
    putU16(b, firstCol);
    putU16(b, lastCol); // one past the last
    putU16(b, 0);
    return b;
}

} // namespace

QByteArray writeBookStream(const tablefile::Rows &rows)
{
    QStringList unique;
    const std::vector<TextCell> cells = textCells(rows, unique);

    QByteArray out;
    putRecord(out, kBof, bof(kBofGlobals));
    QByteArray codePage;
    putU16(codePage, 1200); // UTF-16
    putRecord(out, kCodePage, codePage);
    putRecord(out, kWindow1, window1());
    // Font 4 does not exist in this format (indexes skip it), so readers expect at least four.
    for (int i = 0; i < 4; ++i)
        putRecord(out, kFont, font());
    // XF 0..14: style XFs (0 is "Normal"); XF 15: the cell XF every cell uses.
    putRecord(out, kXf, xf(0, 0xFFF5, 0x00));
    for (int i = 1; i < 15; ++i)
        putRecord(out, kXf, xf(0, 0xFFF5, 0xF4));
    putRecord(out, kXf, xf(0, 0x0001, 0x00));
    putRecord(out, kStyle, normalStyle());

    // BOUNDSHEET8 "Sheet1"; its offset is patched once the globals are complete.
    QByteArray sheet;
    putU32(sheet, 0);
    putU8(sheet, 0); // visible
    putU8(sheet, 0); // worksheet
    putU8(sheet, 6);
    putU8(sheet, 0);
    sheet.append("Sheet1");
    const qsizetype sheetOffsetAt = out.size() + 4;
    putRecord(out, kBoundSheet, sheet);

    SharedStrings strings(unique.size());
    for (const QString &text : std::as_const(unique))
        strings.add(text);
    strings.write(out, static_cast<std::uint32_t>(cells.size()));
    putRecord(out, kEof, {});

    QByteArray offset;
    putU32(offset, static_cast<std::uint32_t>(out.size()));
    out.replace(sheetOffsetAt, 4, offset);

    putRecord(out, kBof, bof(kBofWorksheet));
    putRecord(out, kDimensions, dimensions(cells));
    out.reserve(out.size() + static_cast<qsizetype>(cells.size()) * 14 + 256);
    for (const TextCell &cell : cells) {
        // LABELSST: header, row, column, the cell XF (15), shared-string index.
        char record[14];
        const auto put16 = [&record](int at, std::uint32_t v) {
            record[at] = static_cast<char>(v & 0xFF);
            record[at + 1] = static_cast<char>((v >> 8) & 0xFF);
        };
        put16(0, kLabelSst);
        put16(2, 10);
        put16(4, cell.row);
        put16(6, cell.col);
        put16(8, 15);
        put16(10, cell.sst & 0xFFFF);
        put16(12, cell.sst >> 16);
        out.append(record, 14);
    }
    putRecord(out, kWindow2, window2());
    putRecord(out, kEof, {});

    // Streams under 4096 bytes would go to the container's mini stream, which
    // some spreadsheet programs refuse for the workbook; zeros after the last EOF are never read.
    if (out.size() < 4096)
        out.append(4096 - out.size(), '\0');
    return out;
}

QByteArray writeBook(const tablefile::Rows &rows)
{
    return compoundFile(writeBookStream(rows));
}

} // namespace xls
