// The readers of outside files against damaged input: a fixed-seed run of
// mutated CSV files, .xlsx packages (damaged as zip bytes, and as XML inside
// an intact zip) and .xls workbooks (damaged as BIFF8 streams, and as whole
// compound files) under the sanitizers. Every input is either read or refused
// with a FileError; nothing else may escape, crash or hang.

#include "sheetgrid/csvcodec.h"
#include "sheetgrid/xlscontainer.h"
#include "sheetgrid/xlsreader.h"
#include "sheetgrid/xlswriter.h"
#include "sheetgrid/xlsxreader.h"

#include "filefixture.h"
#include "xlsfixture.h"
#include "zipfixture.h"

#include <xlsxwriter.h>

#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <exception>
#include <random>

using ziptest::Entry;

namespace {

using Random = std::mt19937;

// A value in 0 to n - 1 from the shared generator; n must be positive. The modulo keeps a run
// reproducible for a given seed, with a slight bias that does not matter here.
int below(Random &random, int n)
{
    return int(random() % unsigned(n));
}

// Pieces that reach the readers' special paths when dropped into a file.
const std::array<QByteArray, 20> kTokens{
    "\"", ",", "\r\n", "\xEF\xBB\xBF", "\xFF", "<c r=\"XFD1048576\"><v>1</v></c>", "<row r=\"0\">", "&amp;",
    "<!DOCTYPE x>", " t=\"s\"", "<v>99999999999</v>", "<is><t>x</t></is>", " s=\"3\"", "_x000D_", "</c>",
    "<c><f>1</f><v></v></c>", "_x005F_", "_xD83D_", "_xDE00_", "_xFFFE_"};

// Applies one to four random edits to a copy of the bytes, so the seed itself never changes; each
// edit picks a position first, which the byte-changing edits ignore when the input is empty.
QByteArray mutate(QByteArray bytes, Random &random)
{
    const int steps = 1 + below(random, 4);
    for (int step = 0; step < steps; ++step) {
        const int size = int(bytes.size());
        // On empty input the position is 0, so an insertion can still grow the bytes from nothing.
        const int at = size > 0 ? below(random, size) : 0;
        switch (below(random, 6)) {
        case 0:
            if (size > 0)
                bytes[at] = char(bytes[at] ^ char(1 << below(random, 8)));
            break;
        case 1:
            if (size > 0)
                bytes[at] = char(below(random, 256));
            break;
        case 2:
            // Inserts a token whole, so a single step can add markup that blind byte noise would
            // hardly ever form.
            bytes.insert(at, kTokens[size_t(below(random, int(kTokens.size())))]);
            break;
        case 3:
            // Removes 1 to 16 bytes; QByteArray removes only up to the end, and nothing when the
            // position is at or beyond the size.
            bytes.remove(at, 1 + below(random, 16));
            break;
        case 4:
            if (size > 0)
                bytes.insert(below(random, size), bytes.mid(at, 1 + below(random, 64)));
            break;
        default: {
            // Inserts one to eight random bytes.
            QByteArray noise(1 + below(random, 8), '\0');
            for (char &c : noise)
                c = char(below(random, 256));
            bytes.insert(at, noise);
            break;
        }
        }
    }
    return bytes;
}

// True when the bytes were read, false when refused; fails the test otherwise.
bool readsXlsx(const QByteArray &bytes)
{
    try {
        // Building the workbook and then reading each listed sheet reaches damage in every sheet
        // part, not only the first.
        xlsxfile::Workbook book(bytes);
        for (int i = 0; i < book.sheetNames().size(); ++i)
            book.readSheet(i);
        return true;
    } catch (const tablefile::FileError &) {
        return false;
    }
}

// Four hand-made workbooks: one with shared strings, styles, a date format, 1904 dates and
// boolean, error and formula cells; one with inline strings, an empty row and a row number that
// skips ahead; one full of escapes; one near the nesting and cell-length bounds.
QList<QList<Entry>> xlsxSeeds()
{
    // Replaces the workbook relationships so the rich seed links its sheet, shared strings and
    // styles parts.
    const QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                            "Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"http://schemas."
                            "openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                            "</Relationships>";
    QList<Entry> rich = ziptest::workbookEntries(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" s=\"1\"><v>45306.5</v>"
        "</c></row><row><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c t=\"str\"><f>A1</f><v>x</v></c></row>",
        "<workbookPr date1904=\"1\"/><bookViews><workbookView activeTab=\"0\"/></bookViews>");
    rich = ziptest::with(rich, {"xl/_rels/workbook.xml.rels", rels});
    rich = ziptest::with(rich, {"xl/sharedStrings.xml",
                                "<sst><si><t>a</t></si><si><r><t>b</t></r><rPh><t>c</t></rPh></si></sst>"});
    // Style 1 uses the custom format 164, so cell C1 with s="1" is read through a date format.
    rich = ziptest::with(rich, {"xl/styles.xml", "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd"
                                                 "\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
                                                 "</cellXfs></styleSheet>"});
    return {
        rich,
        ziptest::workbookEntries("<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>1</v></c></row><row/>"
                                 "<row r=\"5\"><c r=\"C5\"><v>2.5</v></c></row>"),
        // Escapes in every kind of string: inline (also in runs), formula results.
        ziptest::workbookEntries("<row><c t=\"inlineStr\"><is><t>_xD83D__xDE00_ _x005F_x0041_ _xD800_ _x000d_</t></is>"
                                 "</c><c t=\"inlineStr\"><is><r><t>_x00</t></r><r><t>41_ _xFFFF_</t></r></is></c>"
                                 "<c t=\"str\"><f>A1</f><v>_xDE00__xD83D_</v></c><c t=\"inlineStr\"><v>_x0001_</v></c>"
                                 "</row><row><c t=\"inlineStr\"><is><t>" + QByteArray("_x000D_").repeated(4000)
                                 + "</t></is></c></row>"),
        // Near the bounds: nesting just below the depth limit, a text just below a cell's.
        ziptest::workbookEntries("<row><c><v>1</v>" + QByteArray("<x>").repeated(250) + QByteArray("</x>").repeated(250)
                                 + "</c></row><row><c t=\"inlineStr\"><is><t>" + QByteArray(32760, 'x')
                                 + "</t></is></c></row>"),
    };
}

// Damage for BIFF8 streams: record lengths, identifiers and body words as well as blind bytes.
class BiffMutator
{
public:
    // Its own generator, seeded per test, gives the same sequence of damage on every run, apart
    // from the CSV and .xlsx generator.
    explicit BiffMutator(std::uint32_t seed) : m_random(seed) {}

    QByteArray mutate(QByteArray bytes)
    {
        // One to three changes; the loop stops once the bytes are empty, since every change picks
        // positions with anywhere, whose range is empty then.
        const int changes = 1 + pick(3);
        for (int i = 0; i < changes && !bytes.isEmpty(); ++i)
            mutateOnce(bytes);
        return bytes;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    // A position in 0 to size - 1; callers must not pass empty bytes.
    qsizetype anywhere(const QByteArray &b) { return std::uniform_int_distribution<qsizetype>(0, b.size() - 1)(m_random); }

    // The offset of a random record header, walking the stream from the start.
    qsizetype recordHeader(const QByteArray &b)
    {
        // Each header is four bytes with a little-endian length in bytes 2 and 3, and the next
        // header follows that many body bytes: a record at 0 of length 16 puts the next at 20. The
        // walk stops when fewer than four bytes remain or 4096 headers are found, and falls back
        // to 0 when none is.
        QList<qsizetype> headers;
        for (qsizetype pos = 0; pos + 4 <= b.size() && headers.size() < 4096;) {
            headers << pos;
            pos += 4 + (static_cast<unsigned char>(b[pos + 2]) | (static_cast<unsigned char>(b[pos + 3]) << 8));
        }
        return headers.isEmpty() ? 0 : headers[pick(int(headers.size()))];
    }

    void putU16(QByteArray &b, qsizetype at, int value)
    {
        // Writes little-endian and does nothing when fewer than two bytes remain at the position,
        // so callers may aim past the end.
        if (at + 2 <= b.size()) {
            b[at] = char(value & 0xFF);
            b[at + 1] = char((value >> 8) & 0xFF);
        }
    }

    void mutateOnce(QByteArray &b)
    {
        // Values at and near the 8-bit and 16-bit edges, among others.
        static const int interesting[] = {0, 1, 2, 3, 0x7F, 0x80, 0xFF, 0x100, 0x2020, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
        switch (pick(8)) {
        case 0: // random bytes
            for (int i = 1 + pick(8); i > 0; --i)
                b[anywhere(b)] = char(pick(256));
            break;
        case 1: // an interesting 16-bit value anywhere
            putU16(b, anywhere(b), interesting[pick(std::size(interesting))]);
            break;
        case 2: // a record's length
            // Offset 2 in a header is its length field, so the record claims a new size while its
            // bytes stay where they were.
            putU16(b, recordHeader(b) + 2, interesting[pick(std::size(interesting))]);
            break;
        case 3: // a record's body word
            // One of the first eight body words, 4 to 18 bytes past the header; in a short record
            // the write can land in the next record, or be skipped at the end of the stream.
            putU16(b, recordHeader(b) + 4 + 2 * pick(8), interesting[pick(std::size(interesting))]);
            break;
        case 4: // cut off
            // Cuts to a length of 0 to size - 1, so at least one byte always goes and the result
            // may be empty.
            b.truncate(anywhere(b));
            break;
        case 5: { // a chunk repeated elsewhere
            const qsizetype from = anywhere(b);
            const QByteArray chunk = b.mid(from, 1 + pick(64));
            b.insert(anywhere(b), chunk);
            break;
        }
        case 6: // a chunk removed
            b.remove(anywhere(b), 1 + pick(64));
            break;
        default: { // one record's identifier swapped for another's
            // The two headers are picked independently and may be the same; only the identifier is
            // copied, leaving length and body as they were.
            const qsizetype to = recordHeader(b);
            const qsizetype from = recordHeader(b);
            if (to + 2 <= b.size() && from + 2 <= b.size()) {
                b[to] = b[from];
                b[to + 1] = b[from + 1];
            }
            break;
        }
        }
    }

    std::mt19937 m_random;
};

// Reads every sheet of an .xls workbook (whole file or bare stream) and counts
// the outcome; false when an exception other than FileError came.
bool readsOrRefusesXls(const QByteArray &bytes, bool whole, int &read, int &refused, QString *what)
{
    // whole selects a compound file or a bare workbook stream; every sheet is turned into rows, so
    // damage anywhere in the book is reached.
    try {
        const xls::Book book = whole ? xls::readBook(bytes) : xls::readBookStream(bytes);
        for (int i = 0; i < book.sheets.size(); ++i)
            xls::sheetRows(book, i);
        ++read;
    } catch (const tablefile::FileError &) {
        ++refused;
    } catch (const std::exception &e) {
        *what = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Five .xls seeds: a fixture with formulas, a small written book with a blank cell, one of 30 rows
// whose texts grow with the row, one text of 32767 characters, and a hand-built compound file.
QList<QByteArray> xlsSeeds()
{
    using namespace xlstest::records;
    // A lone low surrogate followed by b.
    const QString half = filetest::units({0xDE00, u'b'});
    tablefile::Rows rows;
    // Row r holds its name, then 60r copies of a two-character text and 90r of x: row 29 carries
    // 3480 and 2610 characters.
    for (int r = 0; r < 30; ++r)
        rows.append({QStringLiteral("r%1").arg(r), QStringLiteral("数据").repeated(r * 60), QStringLiteral("x").repeated(r * 90)});
    return {xlstest::fixture(QStringLiteral("formulas.xls")),
            xls::writeBook({{QStringLiteral("a"), QStringLiteral("b")}, {QString(), QStringLiteral("c")}}),
            xls::writeBook(rows),
            // A text at a cell's limit, in the shared-string table.
            xls::writeBook({{QString(32767, u'y')}}),
            // Half characters in the shared strings and in a cell's own text.
            xls::compoundFile(workbook({sheet(labelSst(0, 0, 0) + rec(0x0204, at(0, 1) + le16(2) + '\x01' + wide(half)))},
                                       sst(le16(3) + '\x01' + wide(filetest::units({u'a', 0xD83D, 0xD83D})), 1)))};
}

} // namespace

class TestFileMutation : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Five seeds cycle over 4000 mutated copies from a fixed seed; each copy must be read or
    // refused with FileError.
    void csvFiles()
    {
        const QList<QByteArray> seeds{
            "x,y\r\n1,2\r\n3,4\r\n",
            "\"a,b\",\"l1\r\nl2\",\"q\"\"q\"\n\n,,\n",
            "\xEF\xBB\xBF数据,值\n\"\"\"\",\" \"\n",
            "\"open quote,\r\n",
            QByteArray(32766, 'z') + ",\"" + QByteArray(32766, 'q') + "\"\r\n", // fields near a cell's limit
        };
        Random random(20240613);
        int read = 0;
        int refused = 0;
        for (int i = 0; i < 4000; ++i) {
            const QByteArray bytes = mutate(seeds[i % seeds.size()], random);
            try {
                const tablefile::Rows rows = csvfile::readCsv(bytes);
                // A read that yields no rows passes only for empty, all-whitespace or BOM-prefixed
                // input; any other input must give at least one row.
                QVERIFY(!rows.isEmpty() || bytes.isEmpty() || bytes.trimmed().isEmpty()
                        || bytes.startsWith("\xEF\xBB\xBF"));
                ++read;
            } catch (const tablefile::FileError &) {
                ++refused;
            }
        }
        qInfo("CSV: %d read, %d refused", read, refused);
        // Both counts must be positive, so the damage both leaves some files readable and reaches
        // the refusals.
        QVERIFY(read > 0 && refused > 0);
    }

    void xlsxPackages()
    {
        // A workbook of libxlsxwriter's as well as hand-made ones.
        const QString file = dir.filePath(QStringLiteral("seed.xlsx"));
        // A workbook written by libxlsxwriter into the temporary directory: two sheets, a
        // date-time format on a number, a formula with cached result 3 and a boolean.
        lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet *first = workbook_add_worksheet(wb, "One");
        lxw_worksheet *second = workbook_add_worksheet(wb, "Two");
        lxw_format *date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd hh:mm:ss");
        worksheet_write_string(first, 0, 0, "text", nullptr);
        worksheet_write_number(first, 1, 1, 2.5, date);
        worksheet_write_formula_num(second, 2, 2, "=1+2", nullptr, 3);
        worksheet_write_boolean(second, 3, 0, 1, nullptr);
        // The file is written only when the workbook is closed, and the close must succeed before
        // the file is read back.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        const QByteArray library = filetest::readFile(file);
        // Every seed must read while undamaged, so later refusals come from the damage and not
        // from the seed.
        QVERIFY(readsXlsx(library));

        const QList<QList<Entry>> seeds = xlsxSeeds();
        for (const QList<Entry> &seed : seeds)
            QVERIFY(readsXlsx(ziptest::zip(seed)));

        Random random(20240614);
        int read = 0;
        int refused = 0;
        // Damaged zip bytes.
        for (int i = 0; i < 1500; ++i) {
            // Every third copy damages the libxlsxwriter file; the rest cycle through the
            // hand-made seeds.
            const QByteArray bytes = i % 3 == 0 ? library : ziptest::zip(seeds[i % seeds.size()]);
            (readsXlsx(mutate(bytes, random)) ? read : refused)++;
        }
        // Damaged XML in an intact zip, stored or deflated.
        for (int i = 0; i < 2500; ++i) {
            QList<Entry> entries = seeds[i % seeds.size()];
            // Any one entry, content types and relationships included, gets the damage; the zip
            // around it is rebuilt intact.
            Entry &victim = entries[below(random, int(entries.size()))];
            victim.data = mutate(victim.data, random);
            // One coin flip makes every entry stored or every entry deflated, so the XML damage is
            // met through both kinds of entry.
            const bool deflate = below(random, 2) == 0;
            for (Entry &e : entries)
                e.deflate = deflate;
            (readsXlsx(ziptest::zip(entries)) ? read : refused)++;
        }
        qInfo(".xlsx: %d read, %d refused", read, refused);
        QVERIFY(read > 0 && refused > 0);
    }

    void xlsStreams()
    {
        QList<QByteArray> streams;
        // Only the workbook stream is taken from each seed, so the damage lands in BIFF records
        // rather than in the compound file around them.
        for (const QByteArray &file : xlsSeeds())
            streams << xls::workbookStream(file);
        BiffMutator mutator(20240115);
        int read = 0;
        int refused = 0;
        for (int i = 0; i < 2500; ++i) {
            const QByteArray damaged = mutator.mutate(streams[i % streams.size()]);
            QString what;
            // A failure names the copy's index; with the fixed seed, running the loop up to that
            // index makes the same copy again.
            QVERIFY2(readsOrRefusesXls(damaged, false, read, refused, &what),
                     qPrintable(QStringLiteral("copy %1: ").arg(i) + what));
        }
        qInfo(".xls streams: %d read, %d refused", read, refused);
        QVERIFY(read > 0 && refused > 0);
    }

    void xlsFiles()
    {
        // Here whole compound files are damaged, so changes can also hit the container's own
        // structures, not only the stream.
        const QList<QByteArray> files = xlsSeeds();
        // A different seed from the stream run gives a different sequence of damage.
        BiffMutator mutator(19970101);
        int read = 0;
        int refused = 0;
        for (int i = 0; i < 400; ++i) {
            const QByteArray damaged = mutator.mutate(files[i % files.size()]);
            QString what;
            QVERIFY2(readsOrRefusesXls(damaged, true, read, refused, &what),
                     qPrintable(QStringLiteral("copy %1: ").arg(i) + what));
        }
        qInfo(".xls files: %d read, %d refused", read, refused);
        QVERIFY(read > 0 && refused > 0);
    }
};

QTEST_MAIN(TestFileMutation)
#include "test_file_mutation.moc"
