/*
 * Reads a BIFF8 workbook stream into a Book, and later one sheet's cells into rows of value texts.
 * readBookStream walks the globals from the first BOF to its EOF. Along the way it collects the
 * shared-string table (SST plus its CONTINUE records, decoded by Continued) and each BOUNDSHEET
 * entry with its stream offset; the Book keeps the whole stream. sheetRows seeks to a sheet's
 * offset, where SheetReader turns its records into compact Cell entries; texts are only made when
 * the rows are laid out. Records bounds-checks every header against the stream, and each damaged
 * or unsupported input ends in a call to fail.
 */
#include "sheetgrid/xlsreader.h"

#include "fitcore/numtext.h"
#include "sheetgrid/tablelimits.h"
#include "sheetgrid/tablesizecheck.h"
#include "sheetgrid/tabletext.h"
#include "sheetgrid/utf16text.h"
#include "sheetgrid/xlsbiff.h"
#include "sheetgrid/xlscontainer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace xls {

namespace {

std::string hexId(std::uint16_t id)
{
    return "0x" + tablefile::unitHex(id);
}

// Wraps a sheet name in double quotes for messages; quotes inside the name are kept as they are.
std::string quoted(const QString &name)
{
    std::string text(1, '"');
    text += name.toStdString();
    text += '"';
    return text;
}

struct Record
{
    std::uint16_t id = 0;
    qsizetype offset = 0; // of the record header in the stream
    // Points at the body, just past the 4-byte header, inside the stream's own buffer, so the
    // stream must outlive every Record taken from it.
    const char *data = nullptr;
    qsizetype size = 0;
};

// The records of a stream from a given offset, each bounds-checked.
class Records
{
public:
    // Keeps a raw pointer and size of `stream`, which must stay alive and unchanged while records
    // are read.
    Records(const QByteArray &stream, qsizetype from) : m_data(stream.constData()), m_size(stream.size()), m_pos(from)
    {
    }
    bool atEnd() const { return m_pos >= m_size; }
    // Peeks without consuming; with fewer than 4 bytes left it answers false, so a cut-off header
    // is only reported by next().
    bool nextIs(std::uint16_t id) const { return m_size - m_pos >= 4 && u16At(m_data + m_pos) == id; }
    Record next()
    {
        // A header is a 16-bit id and a 16-bit body size; e.g. a header at offset 100 with size 10
        // has its body at 104..113, and the next header starts at 114.
        if (m_size - m_pos < 4)
            fail("the record header at offset " + num(m_pos) + " is cut off (damaged workbook)");
        Record r;
        r.id = u16At(m_data + m_pos);
        r.size = u16At(m_data + m_pos + 2);
        r.offset = m_pos;
        // The check is written as a subtraction from the remaining bytes so it cannot overflow;
        // the test above guarantees m_size - m_pos >= 4.
        if (r.size > m_size - m_pos - 4)
            fail("record " + hexId(r.id) + " at offset " + num(m_pos) + " runs past the end of the workbook stream");
        r.data = m_data + m_pos + 4;
        m_pos += 4 + r.size;
        return r;
    }
    // `first` and the CONTINUE records right after it: one logical body.
    std::vector<Record> continued(const Record &first)
    {
        // Only CONTINUE records directly after `first` count, and they are consumed here, so the
        // caller's record loop never sees them.
        std::vector<Record> parts{first};
        while (nextIs(kContinue))
            parts.push_back(next());
        return parts;
    }

private:
    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos;
};

// Reads across the parts of a continued body. Character data re-read their
// width flag at the start of every part they reach into; everything else
// flows across parts as plain bytes.
class Continued
{
public:
    // `skip` is where reading starts in the first part, e.g. 6 to pass a cell record's row, column
    // and XF words.
    Continued(std::vector<Record> parts, qsizetype skip) : m_parts(std::move(parts)), m_pos(skip) {}

    bool atEnd()
    {
        settle();
        return m_part >= m_parts.size();
    }
    std::uint8_t u8() { return u8At(bytes<1>()); }
    std::uint16_t u16() { return u16At(bytes<2>()); }
    std::uint32_t u32() { return u32At(bytes<4>()); }
    // Skipped bytes cross parts as plain bytes; running out of parts before `n` is reached is a
    // cut-off body.
    void skip(std::uint64_t n)
    {
        while (n > 0) {
            settle();
            if (m_part >= m_parts.size())
                cutOff();
            // settle() has just left a part with bytes, so each pass advances by at least one
            // byte.
            const auto k = std::min<std::uint64_t>(n, static_cast<std::uint64_t>(left()));
            m_pos += static_cast<qsizetype>(k);
            n -= k;
        }
    }
    // A string's characters: `count` UTF-16 units, one byte each (Latin-1)
    // while the flag's low bit is clear, two bytes each while it is set. A
    // surrogate without its partner (half a character) becomes U+FFFD.
    QString chars(int count, bool wide)
    {
        return tablefile::withoutUnpairedSurrogates(units(count, wide));
    }
    // A string's units as they are stored, also across records.
    QString units(int count, bool wide)
    {
        // Most strings lie within one part: one conversion, no flag to re-read.
        if (m_part < m_parts.size() && left() >= count * (wide ? 2 : 1) && count > 0) {
            const char *p = m_parts[m_part].data + m_pos;
            m_pos += count * (wide ? 2 : 1);
            if (!wide)
                return QString::fromLatin1(p, count);
            QString out(count, Qt::Uninitialized);
            QChar *dst = out.data();
            for (int i = 0; i < count; ++i)
                dst[i] = QChar(u16At(p + 2 * i));
            return out;
        }
        QString out;
        out.reserve(count);
        while (count > 0) {
            // An exhausted part is left, and the next part's first byte is the width flag for the
            // characters that go on there; an empty next part reads no flag and the loop moves on
            // again.
            if (m_part < m_parts.size() && left() == 0) {
                ++m_part;
                m_pos = 0;
                if (m_part < m_parts.size() && left() > 0)
                    wide = (u8() & 1) != 0;
                continue;
            }
            if (m_part >= m_parts.size())
                cutOff();
            const qsizetype unit = wide ? 2 : 1;
            // Only whole units are taken. E.g. wide, with 3 bytes left and 5 units wanted, k is 1;
            // the 1 byte left then gives k == 0 and the split-character failure.
            const int k = static_cast<int>(std::min<qsizetype>(count, left() / unit));
            if (k == 0)
                fail("a character is split between records at offset " + num(here()) + " (damaged workbook)");
            const char *p = m_parts[m_part].data + m_pos;
            if (wide) {
                const qsizetype start = out.size();
                out.resize(start + k);
                QChar *dst = out.data() + start;
                for (int i = 0; i < k; ++i)
                    dst[i] = QChar(u16At(p + 2 * i));
            } else {
                out.append(QLatin1StringView(p, k));
            }
            m_pos += k * unit;
            count -= k;
        }
        return out;
    }
    // A string in BIFF8's unicode form: 16-bit length, flags, characters and,
    // when flagged, rich-text runs and extension data (both skipped). A text
    // longer than a cell holds is refused before it is read; `where()` names it.
    template <typename Where>
    QString unicodeString(bool richAllowed, const Where &where)
    {
        // The length is checked before anything else is read, so an oversized text is refused
        // without reading its characters.
        const int count = u16();
        if (!sheetgrid::fitsCellText(count))
            tablefile::refuseCellText(where(), count);
        const std::uint8_t flags = u8();
        std::uint16_t runs = 0;
        std::uint32_t ext = 0;
        // The rich-text run count and extension size come between the flags and the characters, in
        // this order; with `richAllowed` false, these flag bits are ignored.
        if (richAllowed && (flags & 0x08) != 0)
            runs = u16();
        if (richAllowed && (flags & 0x04) != 0)
            ext = u32();
        QString text = chars(count, (flags & 0x01) != 0);
        // Each rich-text run takes 4 bytes; they and the extension data are stepped over so the
        // next string starts right.
        skip(4ULL * runs);
        skip(ext);
        return text;
    }

private:
    qsizetype left() const { return m_parts[m_part].size - m_pos; }
    // Offset in the whole stream of the current position (part header plus 4 plus position), or -1
    // past the last part.
    qsizetype here() const { return m_part < m_parts.size() ? m_parts[m_part].offset + 4 + m_pos : -1; }
    // Steps over exhausted parts (plain bytes carry no flag).
    void settle()
    {
        while (m_part < m_parts.size() && left() == 0) {
            ++m_part;
            m_pos = 0;
        }
    }
    // `N` bytes in place when the current part holds them, else gathered across parts.
    template <qsizetype N>
    const char *bytes()
    {
        // The returned pointer may point into m_gathered, which the next gathered read overwrites;
        // N is never more than its 4 bytes.
        if (m_part < m_parts.size() && left() >= N) {
            const char *p = m_parts[m_part].data + m_pos;
            m_pos += N;
            return p;
        }
        read(m_gathered, N);
        return m_gathered;
    }
    void read(char *out, qsizetype n)
    {
        while (n > 0) {
            settle();
            if (m_part >= m_parts.size())
                cutOff();
            const qsizetype k = std::min(n, left());
            std::copy_n(m_parts[m_part].data + m_pos, k, out);
            out += k;
            m_pos += k;
            n -= k;
        }
    }
    [[noreturn]] void cutOff() const
    {
        // Names the body's first record, the one its reader started from, rather than the CONTINUE
        // part that ran out.
        fail("record " + hexId(m_parts.front().id) + " at offset " + num(m_parts.front().offset) +
             " ends in the middle of its data (damaged workbook)");
    }

    std::vector<Record> m_parts;
    std::size_t m_part = 0;
    qsizetype m_pos;
    char m_gathered[4];
};

QStringList readSharedStrings(std::vector<Record> parts)
{
    // Total body size over all parts, used to cap the reservation below.
    qsizetype bytes = 0;
    for (const Record &r : parts)
        bytes += r.size;
    Continued in(std::move(parts), 0);
    in.u32(); // references in the workbook; not needed
    const std::uint32_t unique = in.u32();
    QStringList strings;
    // Every string takes at least three bytes, whatever the count claims.
    strings.reserve(static_cast<qsizetype>(std::min<std::uint64_t>(unique, static_cast<std::uint64_t>(bytes / 3))));
    // Reading stops early at the end of the data, so the list may hold fewer strings than claimed;
    // LABELSST indexes past its end are refused per cell.
    for (std::uint32_t i = 0; i < unique && !in.atEnd(); ++i)
        strings.append(in.unicodeString(true, [i] { return "shared string " + num(i); }));
    return strings;
}

Book::SheetEntry readBoundSheet(const Record &r, qsizetype streamSize)
{
    // Layout: 32-bit sheet offset at 0, type byte at 5, name length at 6, width flag at 7, name
    // characters from 8.
    if (r.size < 8)
        fail("the sheet entry at offset " + num(r.offset) + " is too short (damaged workbook)");
    Book::SheetEntry sheet;
    sheet.offset = u32At(r.data);
    const std::uint8_t type = u8At(r.data + 5);
    // Worksheets and macro sheets hold cells; chart sheets and code modules do not.
    sheet.hasCells = type == 0x00 || type == 0x01;
    const int count = u8At(r.data + 6);
    const bool wide = (u8At(r.data + 7) & 0x01) != 0;
    if (8 + count * (wide ? 2 : 1) > r.size)
        fail("the sheet name at offset " + num(r.offset) + " runs past its record (damaged workbook)");
    // The name bytes go through a one-part Continued, so sheet names get the same surrogate
    // handling as cell texts.
    Continued name({Record{r.id, r.offset, r.data + 8, r.size - 8}}, 0);
    sheet.name = name.chars(count, wide);
    // Only sheets with cells are ever sought to, so only their offsets must lie inside the stream.
    if (sheet.hasCells && sheet.offset >= static_cast<std::uint64_t>(streamSize))
        fail("sheet " + quoted(sheet.name) + " starts at offset " + num(sheet.offset) +
             ", beyond the end of the workbook stream (damaged workbook)");
    return sheet;
}

[[noreturn]] void refuseVersion(std::uint16_t bofId, std::uint16_t version)
{
    // Picks the message: a kBof record of version 0x0500 is BIFF5; another BOF id or a lower
    // version is older; anything else is an unknown version.
    if (bofId == kBof && version == 0x0500)
        fail("the file is an Excel 5.0/95 workbook (BIFF5); only Excel 97-2003 (BIFF8) .xls files are read");
    if (bofId != kBof || version < kBiff8Version)
        fail("the file is a workbook of an Excel version before Excel 97 (BIFF2-5); only Excel 97-2003 (BIFF8) "
             ".xls files are read");
    fail("the workbook has the unknown BIFF version " + hexId(version) + "; only Excel 97-2003 (BIFF8) .xls files are read");
}

// ---- Cells of one sheet ----------------------------------------------------------

// One cell value as stored; its text is made only when the rows are built.
struct Cell
{
    enum class Kind : std::uint8_t { Number, Code, Shared, Own };
    // Row and column are kept as the 16-bit values of the records; `kind` chooses which union
    // member is valid.
    std::uint16_t row;
    std::uint16_t col;
    Kind kind;
    union {
        double number;       // Number
        std::uint32_t index; // Code: the boolean or error code; Shared: SST index; Own: index into own texts
    };
};

struct SheetCells
{
    std::vector<Cell> cells;
    QStringList ownTexts; // texts of LABEL, RSTRING and formula STRING records
};

// Texts are made on demand: numbers through fitcore's number text, codes as decimal integers, and
// shared or own texts by index with at().
QString cellText(const Cell &cell, const Book &book, const QStringList &ownTexts)
{
    switch (cell.kind) {
    case Cell::Kind::Number: {
        char text[fitcore::kNumberCharsMax];
        return QString::fromLatin1(text, static_cast<qsizetype>(fitcore::numberChars(cell.number, text)));
    }
    case Cell::Kind::Code:
        return sheetgrid::intText(static_cast<std::int64_t>(cell.index));
    case Cell::Kind::Shared:
        return book.sharedStrings.at(cell.index);
    default:
        return ownTexts.at(cell.index);
    }
}

// An RK value: a 30-bit integer or the high 30 bits of a double, optionally divided by 100.
double rkValue(std::uint32_t rk)
{
    double value = 0;
    // Bit 1 set: bits 2-31 are a signed integer, and the arithmetic shift keeps the sign. E.g. rk
    // 298 gives 74, and rk 299 (bit 0 also set) gives 0.74.
    if ((rk & 0x02) != 0)
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    else
        value = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCU) << 32);
    return (rk & 0x01) != 0 ? value / 100.0 : value;
}

// Record names for messages only; any other id is called "cell".
const char *cellRecordName(std::uint16_t id)
{
    switch (id) {
    case kFormula:
        return "FORMULA";
    case kNumber:
        return "NUMBER";
    case kRk:
        return "RK";
    case kMulRk:
        return "MULRK";
    case kLabel:
        return "LABEL";
    case kRString:
        return "RSTRING";
    case kLabelSst:
        return "LABELSST";
    case kBoolErr:
        return "BOOLERR";
    default:
        return "cell";
    }
}

class SheetReader
{
public:
    // Holds references to the book and the sheet entry, which must outlive the reader; cells()
    // moves its result out, so it is called once.
    SheetReader(const Book &book, const Book::SheetEntry &sheet) : m_book(book), m_sheet(sheet) {}

    SheetCells cells()
    {
        // The smallest single-cell record takes 14 bytes.
        const auto estimate = static_cast<std::int64_t>(m_book.stream.size() - m_sheet.offset) / 14;
        m_out.cells.reserve(static_cast<std::size_t>(std::min(estimate, sheetgrid::kMaxTableCells)));
        Records records(m_book.stream, static_cast<qsizetype>(m_sheet.offset));
        if (!records.nextIs(kBof))
            fail("sheet " + quoted(m_sheet.name) + " does not start with a BOF record (damaged workbook)");
        records.next();
        // Embedded charts nest their own BOF...EOF blocks inside a sheet.
        int depth = 1;
        // Only records at depth 1 are read as cells, so records inside nested chart blocks are
        // passed over.
        while (depth > 0) {
            if (records.atEnd())
                fail("sheet " + quoted(m_sheet.name) + " ends without an EOF record (damaged or cut-off workbook)");
            const Record r = records.next();
            if (r.id == kBof)
                ++depth;
            else if (r.id == kEof)
                --depth;
            else if (depth == 1)
                cellRecord(r, records);
        }
        return std::move(m_out);
    }

private:
    // One record of the sheet; texts may go on in CONTINUE records taken from `records`.
    void cellRecord(const Record &r, Records &records)
    {
        // Each cell record starts with row (offset 0), column (2) and XF (4); the value follows
        // from offset 6.
        switch (r.id) {
        case kNumber:
            need(r, 14);
            addNumber(r, f64At(r.data + 6));
            break;
        case kRk:
            need(r, 10);
            addNumber(r, rkValue(u32At(r.data + 6)));
            break;
        case kMulRk:
            mulRk(r);
            break;
        case kLabelSst: {
            need(r, 10);
            const std::uint32_t index = u32At(r.data + 6);
            if (index >= static_cast<std::uint64_t>(m_book.sharedStrings.size()))
                fail("cell " + label(r) + " of sheet " + quoted(m_sheet.name) + " refers to shared string " +
                     num(index) + ", but the workbook has " + num(m_book.sharedStrings.size()) +
                     " (damaged workbook)");
            add(r, Cell::Kind::Shared, index);
            break;
        }
        case kLabel:
        case kRString: {
            // 9 bytes: row, column and XF, then a 16-bit length and the flags byte. RSTRING's
            // formatting runs after the characters stay unread.
            need(r, 9);
            Continued in(records.continued(r), 6);
            addOwn(r, in.unicodeString(false, [&] { return "cell " + label(r) + " of sheet " + quoted(m_sheet.name); }));
            break;
        }
        case kBoolErr:
            need(r, 8);
            // An error gives its code, a boolean 1 or 0.
            if (u8At(r.data + 7) != 0)
                add(r, Cell::Kind::Code, u8At(r.data + 6));
            else
                add(r, Cell::Kind::Code, u8At(r.data + 6) != 0 ? 1 : 0);
            break;
        case kFormula:
            formula(r);
            break;
        case kString:
            // A STRING counts only right after a formula cell with a text result; a STRING
            // arriving at any other time is ignored.
            if (m_pendingString) {
                Continued in(records.continued(r), 0);
                m_out.ownTexts[*m_pendingString] = in.unicodeString(
                    false, [&] { return "the formula result at offset " + num(r.offset) + " of sheet " + quoted(m_sheet.name); });
                m_pendingString.reset();
            }
            break;
        default:
            break;
        }
    }

    // The stored result: a double, or a marked kind in the first byte.
    void formula(const Record &r)
    {
        need(r, 14);
        const char *result = r.data + 6;
        // A result whose last two bytes are not 0xFFFF is a double; otherwise byte 0 gives the
        // kind, and byte 2 holds a boolean or error value.
        if (u16At(result + 6) != 0xFFFF) {
            addNumber(r, f64At(result));
            return;
        }
        switch (u8At(result)) {
        case 0x00: // a text, in the STRING record that follows
            addOwn(r, QString());
            // Set after addOwn, because addOwn's push() clears any pending string.
            m_pendingString = m_out.ownTexts.size() - 1;
            break;
        case 0x01:
            add(r, Cell::Kind::Code, u8At(result + 2) != 0 ? 1 : 0);
            break;
        case 0x02:
            add(r, Cell::Kind::Code, u8At(result + 2));
            break;
        // Any other kind byte is taken as the empty text, too.
        default: // 0x03: the empty text
            addOwn(r, QString());
            break;
        }
    }

    void mulRk(const Record &r)
    {
        // Body: row, first column, then one 6-byte entry per cell (XF word and RK value), then a
        // 16-bit last column that is not read. E.g. size 18 gives two cells.
        if (r.size < 12 || (r.size - 6) % 6 != 0)
            fail("the MULRK record at offset " + num(r.offset) + " has a broken length (damaged workbook)");
        const std::uint16_t row = u16At(r.data);
        const std::uint16_t first = u16At(r.data + 2);
        const qsizetype count = (r.size - 6) / 6;
        // Keeps the column cast below from wrapping past 0xFFFF.
        if (first + count - 1 > 0xFFFF)
            fail("the MULRK record at offset " + num(r.offset) + " runs past the last column (damaged workbook)");
        for (qsizetype i = 0; i < count; ++i)
            push(row, static_cast<std::uint16_t>(first + i), Cell::Kind::Number).number =
                rkValue(u32At(r.data + 4 + 6 * i + 2));
    }

    void need(const Record &r, qsizetype size) const
    {
        if (r.size < size)
            fail(std::string("the ") + cellRecordName(r.id) + " record at offset " + num(r.offset) +
                 " is too short (damaged workbook)");
    }

    static std::string label(const Record &r)
    {
        return tablefile::cellLabel(u16At(r.data), u16At(r.data + 2)).toStdString();
    }

    void addNumber(const Record &r, double value)
    {
        push(u16At(r.data), u16At(r.data + 2), Cell::Kind::Number).number = value;
    }
    void add(const Record &r, Cell::Kind kind, std::uint32_t index)
    {
        push(u16At(r.data), u16At(r.data + 2), kind).index = index;
    }
    void addOwn(const Record &r, QString text)
    {
        add(r, Cell::Kind::Own, static_cast<std::uint32_t>(m_out.ownTexts.size()));
        m_out.ownTexts.append(std::move(text));
    }
    Cell &push(std::uint16_t row, std::uint16_t col, Cell::Kind kind)
    {
        // Any new cell ends the wait for a formula's STRING, so a STRING arriving later cannot
        // overwrite another cell's text.
        m_pendingString.reset();
        // More cell records than a table may hold cells: refused before they pile up.
        if (static_cast<std::int64_t>(m_out.cells.size()) >= sheetgrid::kMaxTableCells)
            fail("sheet " + quoted(m_sheet.name) + " holds more than " + num(sheetgrid::kMaxTableCells) +
                 " cells, more than a table holds");
        Cell &cell = m_out.cells.emplace_back();
        cell.row = row;
        cell.col = col;
        cell.kind = kind;
        return cell;
    }

    const Book &m_book;
    // Refers into book.sheets, so the book must not change while the reader lives.
    const Book::SheetEntry &m_sheet;
    SheetCells m_out;
    std::optional<qsizetype> m_pendingString;
};

} // namespace

QStringList Book::sheetNames() const
{
    QStringList names;
    names.reserve(sheets.size());
    // In BOUNDSHEET order, chart sheets and code modules included, matching the indexes sheetRows
    // takes.
    for (const SheetEntry &sheet : sheets)
        names.append(sheet.name);
    return names;
}

Book readBook(const QByteArray &file)
{
    return readBookStream(workbookStream(file));
}

Book readBookStream(const QByteArray &stream)
{
    Book book;
    // Records reads over book.stream, the copy the Book keeps, and sheets are later sought to by
    // offset in that same copy.
    book.stream = stream;
    Records records(book.stream, 0);
    // Tested before next(), so an empty stream is named as such instead of as a cut-off header.
    if (stream.isEmpty())
        fail("the workbook stream is empty");
    const Record bof = records.next();
    if (bof.id != kBof || bof.size < 4) {
        // Recognised older BOF ids give a version message; the version is read only when the body
        // holds it.
        if (bof.id == 0x0009 || bof.id == 0x0209 || bof.id == 0x0409)
            refuseVersion(bof.id, bof.size >= 2 ? u16At(bof.data) : 0);
        fail("the workbook stream does not start with a BOF record (not an Excel workbook)");
    }
    if (u16At(bof.data) != kBiff8Version)
        refuseVersion(bof.id, u16At(bof.data));
    // The second word is the BOF type; the first BOF must open the globals.
    if (u16At(bof.data + 2) != kBofGlobals)
        fail("the workbook stream does not start with the workbook globals (damaged workbook)");

    for (;;) {
        if (records.atEnd())
            fail("the workbook globals end without an EOF record (damaged or cut-off workbook)");
        const Record r = records.next();
        if (r.id == kSst)
            book.sharedStrings = readSharedStrings(records.continued(r));
        if (r.id == kEof)
            break;
        if (r.id == kFilePass)
            fail("the workbook is encrypted (protected by a password) and cannot be read");
        if (r.id == kBoundSheet)
            book.sheets.append(readBoundSheet(r, stream.size()));
    }
    return book;
}

tablefile::Rows sheetRows(const Book &book, int index)
{
    // `index` is 0-based, while the message counts sheets from 1.
    if (index < 0 || index >= book.sheets.size())
        fail("the workbook has no sheet number " + num(index + 1));
    const Book::SheetEntry &sheet = book.sheets.at(index);
    if (!sheet.hasCells)
        return {};
    // Cells stay in stream order, so when two records name the same cell, the later one's text is
    // written last below.
    const SheetCells read = SheetReader(book, sheet).cells();
    const std::vector<Cell> &cells = read.cells;

    std::int64_t rowCount = 0;
    std::int64_t colCount = 0;
    for (const Cell &cell : cells) {
        // Extent from the largest row and column seen plus one; e.g. cells at A1 and C3 give 3
        // rows and 3 columns.
        rowCount = std::max<std::int64_t>(rowCount, cell.row + 1);
        colCount = std::max<std::int64_t>(colCount, cell.col + 1);
    }
    if (!sheetgrid::fitsTableLimits(rowCount, colCount))
        fail("sheet " + quoted(sheet.name) + " spans " + num(rowCount) + " rows and " + num(colCount) +
             " columns, more than a table holds (" + num(sheetgrid::kMaxTableCells) + " cells)");
    // No value at all, or only an empty text at A1: nothing to load.
    const auto emptyText = [&](const Cell &c) { return cellText(c, book, read.ownTexts).isEmpty(); };
    // With one row and one column, every cell sits at A1, possibly several times; all of them must
    // be empty texts.
    if (rowCount == 0 || (rowCount == 1 && colCount == 1 && std::all_of(cells.begin(), cells.end(), emptyText)))
        return {};

    std::vector<int> rowLength(static_cast<std::size_t>(rowCount), 0);
    for (const Cell &cell : cells)
        rowLength[cell.row] = std::max(rowLength[cell.row], cell.col + 1);
    tablefile::Rows rows(static_cast<qsizetype>(rowCount));
    for (qsizetype r = 0; r < rows.size(); ++r)
        rows[r].resize(rowLength[static_cast<std::size_t>(r)]);
    for (const Cell &cell : cells)
        rows[cell.row][cell.col] = cellText(cell, book, read.ownTexts);
    return rows;
}

} // namespace xls
