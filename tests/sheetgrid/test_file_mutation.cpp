// The readers of outside files against damaged input: a fixed-seed run of
// mutated CSV files and .xlsx packages (damaged as zip bytes, and as XML inside
// an intact zip) under the sanitizers. Every input is either read or refused
// with a FileError; nothing else may escape, crash or hang.

#include "sheetgrid/csvcodec.h"
#include "sheetgrid/xlsxreader.h"

#include "filefixture.h"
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

int below(Random &random, int n)
{
    return int(random() % unsigned(n));
}

// Pieces that reach the readers' special paths when dropped into a file.
const std::array<QByteArray, 16> kTokens{
    "\"", ",", "\r\n", "\xEF\xBB\xBF", "\xFF", "<c r=\"XFD1048576\"><v>1</v></c>", "<row r=\"0\">", "&amp;",
    "<!DOCTYPE x>", " t=\"s\"", "<v>99999999999</v>", "<is><t>x</t></is>", " s=\"3\"", "_x000D_", "</c>",
    "<c><f>1</f><v></v></c>"};

QByteArray mutate(QByteArray bytes, Random &random)
{
    const int steps = 1 + below(random, 4);
    for (int step = 0; step < steps; ++step) {
        const int size = int(bytes.size());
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
            bytes.insert(at, kTokens[size_t(below(random, int(kTokens.size())))]);
            break;
        case 3:
            bytes.remove(at, 1 + below(random, 16));
            break;
        case 4:
            if (size > 0)
                bytes.insert(below(random, size), bytes.mid(at, 1 + below(random, 64)));
            break;
        default: {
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
        xlsxfile::Workbook book(bytes);
        for (int i = 0; i < book.sheetNames().size(); ++i)
            book.readSheet(i);
        return true;
    } catch (const tablefile::FileError &) {
        return false;
    }
}

QList<QList<Entry>> xlsxSeeds()
{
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
    rich = ziptest::with(rich, {"xl/styles.xml", "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd"
                                                 "\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
                                                 "</cellXfs></styleSheet>"});
    return {
        rich,
        ziptest::workbookEntries("<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>1</v></c></row><row/>"
                                 "<row r=\"5\"><c r=\"C5\"><v>2.5</v></c></row>"),
    };
}

} // namespace

class TestFileMutation : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void csvFiles()
    {
        const QList<QByteArray> seeds{
            "x,y\r\n1,2\r\n3,4\r\n",
            "\"a,b\",\"l1\r\nl2\",\"q\"\"q\"\n\n,,\n",
            "\xEF\xBB\xBF数据,值\n\"\"\"\",\" \"\n",
            "\"open quote,\r\n",
        };
        Random random(20240613);
        int read = 0;
        int refused = 0;
        for (int i = 0; i < 4000; ++i) {
            const QByteArray bytes = mutate(seeds[i % seeds.size()], random);
            try {
                const tablefile::Rows rows = csvfile::readCsv(bytes);
                QVERIFY(!rows.isEmpty() || bytes.isEmpty() || bytes.trimmed().isEmpty()
                        || bytes.startsWith("\xEF\xBB\xBF"));
                ++read;
            } catch (const tablefile::FileError &) {
                ++refused;
            }
        }
        qInfo("CSV: %d read, %d refused", read, refused);
        QVERIFY(read > 0 && refused > 0);
    }

    void xlsxPackages()
    {
        // A workbook of libxlsxwriter's as well as hand-made ones.
        const QString file = dir.filePath(QStringLiteral("seed.xlsx"));
        lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet *first = workbook_add_worksheet(wb, "One");
        lxw_worksheet *second = workbook_add_worksheet(wb, "Two");
        lxw_format *date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd hh:mm:ss");
        worksheet_write_string(first, 0, 0, "text", nullptr);
        worksheet_write_number(first, 1, 1, 2.5, date);
        worksheet_write_formula_num(second, 2, 2, "=1+2", nullptr, 3);
        worksheet_write_boolean(second, 3, 0, 1, nullptr);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        const QByteArray library = filetest::readFile(file);
        QVERIFY(readsXlsx(library));

        const QList<QList<Entry>> seeds = xlsxSeeds();
        for (const QList<Entry> &seed : seeds)
            QVERIFY(readsXlsx(ziptest::zip(seed)));

        Random random(20240614);
        int read = 0;
        int refused = 0;
        // Damaged zip bytes.
        for (int i = 0; i < 1500; ++i) {
            const QByteArray bytes = i % 3 == 0 ? library : ziptest::zip(seeds[i % seeds.size()]);
            (readsXlsx(mutate(bytes, random)) ? read : refused)++;
        }
        // Damaged XML in an intact zip, stored or deflated.
        for (int i = 0; i < 2500; ++i) {
            QList<Entry> entries = seeds[i % seeds.size()];
            Entry &victim = entries[below(random, int(entries.size()))];
            victim.data = mutate(victim.data, random);
            const bool deflate = below(random, 2) == 0;
            for (Entry &e : entries)
                e.deflate = deflate;
            (readsXlsx(ziptest::zip(entries)) ? read : refused)++;
        }
        qInfo(".xlsx: %d read, %d refused", read, refused);
        QVERIFY(read > 0 && refused > 0);
    }
};

QTEST_MAIN(TestFileMutation)
#include "test_file_mutation.moc"
