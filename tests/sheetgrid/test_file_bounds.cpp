// The bound on what a load unpacks from an .xlsx workbook, 784,182,784 bytes
// for the parts it reads: workbooks whose sheet and shared strings unpack to
// 400 MiB each, refused as the archive declares them before anything is
// inflated, also where one part is read twice; a part that declares less
// than it holds, cut where its declared size ends; a picture of 520 MiB that
// no load reads, not counted. The packages are small (spaces deflate a
// thousandfold) and are deflated piece by piece, never held unpacked.
//
// And the writer's side of the bound: the bytes it counts for a table's
// cells are those its workbook's sheet holds, a workbook it writes loads
// under a bound lowered to what it counts, and a table whose workbook would
// not load again is refused before anything is written.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/xlsxbound.h"
#include "sheetgrid/xlsxreader.h"
#include "sheetgrid/xlsxwrite.h"

#include "filefixture.h"
#include "tablefixture.h"
#include "zipfixture.h"

#include "fitcore/numtext.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <optional>

using filetest::BoxLog;
using filetest::cell;
using filetest::put;
using tablefile::Rows;
using ziptest::Entry;

namespace {

constexpr std::uint32_t kPartBytes = std::uint32_t{400} << 20;

const QByteArray kNamespaces = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const QByteArray kRelsHead = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const QByteArray kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// `head`, filling and `tail`, `size` bytes in all, deflated a megabyte at a
// time. The filling is spaces with an empty element after each megabyte, so
// that no run of text outgrows what the reader takes for one. The checksum
// covers the first `checked` bytes (all by default).
ziptest::Packed deflatedPart(const QByteArray &head, std::uint32_t size, const QByteArray &tail,
                             std::optional<std::uint32_t> checked = {})
{
    ziptest::Packed packed;
    packed.size = size;
    z_stream stream{};
    // Raw deflate (negative window bits); run-length matching suits long runs of one byte.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_RLE) != Z_OK)
        return packed;
    QByteArray out(1 << 16, '\0');
    uLong crc = crc32(0, nullptr, 0);
    std::uint32_t fed = 0;
    const auto feed = [&](const QByteArray &piece, int flush) {
        const std::uint32_t counted = std::min<std::uint32_t>(std::uint32_t(piece.size()),
                                                              checked.value_or(size) - std::min(fed, checked.value_or(size)));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(piece.constData()), uInt(counted));
        fed += std::uint32_t(piece.size());
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
        stream.avail_in = uInt(piece.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            packed.deflated.append(out.constData(), out.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    const QByteArray filling = QByteArray((1 << 20) - 4, ' ') + "<p/>";
    std::uint32_t left = size - std::uint32_t(head.size() + tail.size());
    while (left > 0) {
        const std::uint32_t n = std::min<std::uint32_t>(left, std::uint32_t(filling.size()));
        feed(n == filling.size() ? filling : QByteArray(qsizetype(n), ' '), Z_NO_FLUSH);
        left -= n;
    }
    feed(tail, Z_FINISH);
    deflateEnd(&stream);
    packed.crc = std::uint32_t(crc);
    return packed;
}

const QByteArray kSheetHead = "<worksheet " + kNamespaces + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                                            "</row></sheetData>";
const QByteArray kStringsHead = "<sst " + kNamespaces + "><si><t>shared</t></si>";

// The sheet part and the shared-string part of 400 MiB, deflated once.
const ziptest::Packed &hugeSheet()
{
    static const ziptest::Packed packed = deflatedPart(kSheetHead, kPartBytes, "</worksheet>");
    return packed;
}

const ziptest::Packed &hugeStrings()
{
    static const ziptest::Packed packed = deflatedPart(kStringsHead, kPartBytes, "</sst>");
    return packed;
}

// A workbook of one sheet whose sheet part and shared-string part unpack to
// 400 MiB each: a cell that reads the one shared string, then spaces. With
// `claimed`, both declare that size instead. With `sheetAsStrings`, the
// shared-string relationship names the sheet's own part, which is then read
// twice: 400 MiB declared, 800 MiB unpacked.
QByteArray hugeWorkbook(std::optional<std::uint32_t> claimed = {}, bool sheetAsStrings = false)
{
    QList<Entry> entries = ziptest::workbookEntries("");
    entries = ziptest::with(entries, Entry("xl/worksheets/sheet1.xml", hugeSheet(), claimed));
    const QByteArray stringsTarget = sheetAsStrings ? "worksheets/sheet1.xml" : "sharedStrings.xml";
    entries = ziptest::with(entries, {"xl/_rels/workbook.xml.rels",
                                      kRelsHead + "<Relationship Id=\"rId1\" Type=\"" + kRelType
                                          + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                                            "Type=\"" + kRelType + "sharedStrings\" Target=\"" + stringsTarget
                                          + "\"/></Relationships>"});
    if (!sheetAsStrings)
        entries = ziptest::with(entries, Entry("xl/sharedStrings.xml", hugeStrings(), claimed));
    return ziptest::zip(entries);
}

// The entries of a zip archive as its central directory lists them: name ->
// (declared size, unpacked bytes). Enough of the format for the workbooks
// the writer makes.
QMap<QString, std::pair<std::uint32_t, QByteArray>> unzipped(const QByteArray &zip)
{
    const auto u16 = [&zip](qsizetype at) { return std::uint32_t(std::uint8_t(zip[at])) | std::uint32_t(std::uint8_t(zip[at + 1])) << 8; };
    const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    QMap<QString, std::pair<std::uint32_t, QByteArray>> found;
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return found;
    qsizetype at = u32(end + 16);
    for (std::uint32_t n = u16(end + 10); n > 0; --n) {
        const std::uint32_t method = u16(at + 10);
        const std::uint32_t packedSize = u32(at + 20);
        const std::uint32_t size = u32(at + 24);
        const std::uint32_t nameLength = u16(at + 28);
        const qsizetype local = u32(at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
        const QByteArray body = zip.mid(local + 30 + u16(local + 26) + u16(local + 28), packedSize);
        QByteArray data;
        if (method == 0) {
            data = body;
        } else {
            data.resize(size);
            z_stream stream{};
            inflateInit2(&stream, -15);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
            stream.avail_in = uInt(body.size());
            stream.next_out = reinterpret_cast<Bytef *>(data.data());
            stream.avail_out = uInt(data.size());
            inflate(&stream, Z_FINISH);
            data.resize(data.size() - qsizetype(stream.avail_out));
            inflateEnd(&stream);
        }
        found.insert(name, {size, data});
    }
    return found;
}

// The parts a load reads of a workbook the writer makes.
const QStringList kPartsRead{"_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                             "xl/worksheets/sheet1.xml"};

// The reader's description of why `bytes` are refused under `limits`; empty when they are read.
QString refusal(const QByteArray &bytes, xlsxfile::ReadLimits limits)
{
    try {
        xlsxfile::Workbook book(bytes, limits);
        book.readSheet(0);
    } catch (const tablefile::FileError &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

QString numberText(std::int64_t n)
{
    return QString::fromStdString(fitcore::numberText(n));
}

// `text` at cell (`row`, `col`) of otherwise blank rows.
Rows at(int row, int col, const QString &text)
{
    Rows rows(row + 1);
    rows[row].resize(col + 1);
    rows[row][col] = text;
    return rows;
}

} // namespace

class TestFileBounds : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Loads `bytes` as an .xlsx file into a table holding "kept"; the text of
    // the one box the load showed, the table left as it was.
    QString refusedLoad(const QByteArray &bytes)
    {
        const QString file = dir.filePath(QStringLiteral("huge.xlsx"));
        if (!filetest::writeFile(file, bytes))
            return QStringLiteral("cannot write ") + file;
        BoxLog boxes;
        CleverTableWidget table(nullptr, 2, 2);
        put(table, 1, 1, QStringLiteral("kept"));
        table.load_excel(file);
        if (cell(table, 1, 1) != QStringLiteral("kept") || table.rowCount() != 2 || table.columnCount() != 2)
            return QStringLiteral("the table changed");
        if (boxes.boxes.size() != 1 || boxes.boxes.first().title != QStringLiteral("加载错误"))
            return QStringLiteral("not one load error box");
        return boxes.boxes.first().text;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void partsDeclaringTooMuchInAllAreRefusedAtOnce()
    {
        // Each within the bound, together beyond it.
        const QByteArray bytes = hugeWorkbook();
        QVERIFY(bytes.size() < (2 << 20));
        const QString text = refusedLoad(bytes);
        QVERIFY2(text.startsWith(QStringLiteral("加载文件失败\n\nthe parts read unpack to 8388")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(" bytes, more than the 784182784 bytes a load unpacks: as the zip archive "
                                              "declares them, xl/sharedStrings.xml 419430400, "
                                              "xl/worksheets/sheet1.xml 419430400 bytes, after ")),
                 qPrintable(text));
    }

    void aPartReadTwiceCountsTwice()
    {
        // Declared once in the archive, the sheet's part is read as the shared
        // strings and then as the sheet: 800 MiB, refused before either read.
        const QString text = refusedLoad(hugeWorkbook(std::nullopt, true));
        QVERIFY2(text.contains(QStringLiteral("more than the 784182784 bytes a load unpacks: as the zip archive "
                                              "declares them, xl/worksheets/sheet1.xml 419430400, "
                                              "xl/worksheets/sheet1.xml 419430400 bytes")),
                 qPrintable(text));
    }

    void partsDeclaringLessThanTheyHoldAreCutShort()
    {
        // The zip library stops at the declared size: the part ends there,
        // short of its end tags, and never unpacks further.
        const QString text = refusedLoad(hugeWorkbook(std::uint32_t{1} << 20));
        QVERIFY2(text.startsWith(QStringLiteral("加载文件失败\n\nxl/sharedStrings.xml: Premature end of document")),
                 qPrintable(text));
    }

    void aPartHoldingMoreThanItDeclaresLoadsWhatItDeclares()
    {
        // The sheet's declared size and checksum cover a whole sheet of one
        // row; its data go on for 64 MiB with a second row that is never unpacked.
        const QByteArray sheet = "<worksheet " + kNamespaces + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                                               "</sheetData></worksheet>";
        const QByteArray more = "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>";
        constexpr std::uint32_t kHeld = std::uint32_t{64} << 20;
        ziptest::Packed packed = deflatedPart(sheet + more, kHeld, QByteArray(), std::uint32_t(sheet.size()));
        packed.size = std::uint32_t(sheet.size());
        const QString file = dir.filePath(QStringLiteral("more.xlsx"));
        QVERIFY(filetest::writeFile(file, ziptest::zip(ziptest::with(ziptest::workbookEntries(""),
                                                                     Entry("xl/worksheets/sheet1.xml", packed)))));
        BoxLog boxes;
        CleverTableWidget table(nullptr, 3, 3);
        table.load_excel(file);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(cell(table, 0, 0), QStringLiteral("1"));
        QCOMPARE(cell(table, 1, 0), QString());

        // Where the checksum is that of all the data, what was unpacked fails it.
        packed = deflatedPart(sheet + more, kHeld, QByteArray());
        packed.size = std::uint32_t(sheet.size());
        const QString text = refusedLoad(ziptest::zip(
            ziptest::with(ziptest::workbookEntries(""), Entry("xl/worksheets/sheet1.xml", packed))));
        QCOMPARE(text, QStringLiteral("加载文件失败\n\nxl/worksheets/sheet1.xml: damaged compressed data (checksum)"));
    }

    void aLargePictureNoLoadReadsIsNotCounted()
    {
        // Three rows and a picture that unpacks to 520 MiB: only a few
        // kilobytes of the workbook are read.
        const QByteArray png("\x89PNG\r\n\x1A\n", 8);
        QList<Entry> entries = ziptest::workbookEntries("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c "
                                                        "r=\"A2\"><v>2</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v>"
                                                        "</c></row>");
        entries.append(Entry("xl/media/image1.png", deflatedPart(png, std::uint32_t{520} << 20, QByteArray())));
        const QByteArray bytes = ziptest::zip(entries);
        QVERIFY(bytes.size() < (1 << 20));
        const QString file = dir.filePath(QStringLiteral("picture.xlsx"));
        QVERIFY(filetest::writeFile(file, bytes));
        BoxLog boxes;
        CleverTableWidget table(nullptr, 2, 2);
        table.load_excel(file);
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.value(0).text));
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(cell(table, 2, 0), QStringLiteral("3"));
    }

    void theBoundCountsThePartsRead()
    {
        // Shared strings, styles and sheet of a few kilobytes each, beside a
        // picture that declares 3 GiB: the bound is on what the first six
        // parts unpack to, to the byte.
        const QByteArray rels = kRelsHead + "<Relationship Id=\"rId1\" Type=\"" + kRelType
                                + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\""
                                + kRelType + "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" "
                                             "Type=\"" + kRelType + "styles\" Target=\"styles.xml\"/></Relationships>";
        QList<Entry> entries = ziptest::workbookEntries(
            "<row><c t=\"s\"><v>0</v></c></row>" + QByteArray(3000, ' '));
        entries = ziptest::with(entries, {"xl/_rels/workbook.xml.rels", rels});
        const Entry strings("xl/sharedStrings.xml", "<sst><si><t>shared</t></si>" + QByteArray(2000, ' ') + "</sst>");
        const Entry styles("xl/styles.xml", "<styleSheet>" + QByteArray(1000, ' ') + "</styleSheet>");
        entries << strings << styles;
        entries.append({"xl/media/image1.png", "", false, std::uint32_t(3) << 30});
        std::int64_t read = 0;
        for (const Entry &e : entries)
            if (e.name != u"[Content_Types].xml" && !e.name.startsWith(u"xl/media/"))
                read += e.data.size();
        const QByteArray bytes = ziptest::zip(entries);
        QCOMPARE(refusal(bytes, {read}), QString());
        const QString why = refusal(bytes, {read - 1});
        QVERIFY2(why.startsWith(QStringLiteral("the parts read unpack to ") + numberText(read)
                                + QStringLiteral(" bytes, more than the ") + numberText(read - 1)
                                + QStringLiteral(" bytes a load unpacks: as the zip archive declares them, "
                                                 "xl/sharedStrings.xml ")
                                + numberText(strings.data.size()) + QStringLiteral(", xl/styles.xml ")
                                + numberText(styles.data.size()) + QStringLiteral(", xl/worksheets/sheet1.xml ")),
                 qPrintable(why));
    }

    // ---- the writer's side ---------------------------------------------------------

    void writtenCellBytesAreThoseOfTheSheet_data()
    {
        QTest::addColumn<Rows>("rows");
        const QString number = QStringLiteral("-2.2250738585072014e-308");
        // The last row of the densest table of numbers, 10^7 cells in ten columns.
        Rows densest = at(999'999, 9, number);
        for (int c = 0; c < 9; ++c)
            densest.last()[c] = number;
        QTest::newRow("the densest table's last row") << densest;
        QTest::newRow("the last column") << at(0, 16'383, number);
        QTest::newRow("markup") << Rows{{"a&b<c>d\"e'f", " ", "", "x"}, {}, {" ", ""}, {"1"}};
        QTest::newRow("controls") << Rows{{QStringLiteral("\x01\r\x1F\x7F\t\n")}};
        QTest::newRow("blanks at either end")
            << Rows{{QStringLiteral(" x"), QStringLiteral("x\n"), QStringLiteral("\tx"), QStringLiteral("  "),
                     QStringLiteral("x\r")}};
        QTest::newRow("beyond ASCII")
            << Rows{{QStringLiteral("é€\U0001F600"), QStringLiteral("a") + QChar(u'\0') + QChar(0xFFFE) + QChar(0xFFFF)}};
        QTest::newRow("escape-like forms") << Rows{{"_x0041_", "_x4_", "a_x9_b", "_x12345_", QStringLiteral("_x1\r")}};
    }

    void writtenCellBytesAreThoseOfTheSheet()
    {
        QFETCH(Rows, rows);
        const QString file = dir.filePath(QStringLiteral("cells.xlsx"));
        xlsxfile::writeXlsx(rows, file);
        const QByteArray bytes = filetest::readFile(file);
        const auto parts = unzipped(bytes);
        const QByteArray sheet = parts.value(QStringLiteral("xl/worksheets/sheet1.xml")).second;
        const qsizetype from = sheet.indexOf("<sheetData>") + 11;
        const qsizetype to = sheet.indexOf("</sheetData>");
        QVERIFY(from > 11 && to >= from);
        const std::int64_t cells = xlsxfile::writtenCellBytes(rows);
        QCOMPARE(cells, std::int64_t(to - from));

        // All else a load reads fits the room the bound leaves beside the cells.
        std::int64_t read = 0;
        for (const QString &part : kPartsRead)
            read += parts.value(part).first;
        QVERIFY2(read - cells <= xlsxfile::kOtherPartsBytes, qPrintable(numberText(read - cells)));
        // A load bounded to what it unpacks reads it, one bounded a byte lower does not.
        QCOMPARE(refusal(bytes, {read}), QString());
        QVERIFY(!refusal(bytes, {read - 1}).isEmpty());
    }

    void theWriterRefusesWhatALoadWouldRefuse()
    {
        const Rows rows{{"1.5", "x"}, {"-2.2250738585072014e-308"}};
        const std::int64_t cells = xlsxfile::writtenCellBytes(rows);
        QCOMPARE(cells, 2 * (42 + 2) + 3 + 1 + 42 + 2 + 24 + 2 * (16 + 1));
        const std::int64_t bound = cells + xlsxfile::kOtherPartsBytes;
        xlsxfile::requireLoadsAgain(rows, bound);
        try {
            xlsxfile::requireLoadsAgain(rows, bound - 1);
            QFAIL("not refused");
        } catch (const tablefile::FileError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("the workbook would not load again: its cells would take 194 bytes in the sheet, "
                                    "more than the 193 bytes that a load's bound of 65729 unpacked bytes leaves them "
                                    "beside the other parts"));
        }
        // What is written within that bound loads under it.
        const QString file = dir.filePath(QStringLiteral("bound.xlsx"));
        xlsxfile::writeXlsx(rows, file);
        xlsxfile::Workbook book(filetest::readFile(file), {bound});
        QCOMPARE(book.readSheet(0), (Rows{{"1.5", "x"}, {"-2.2250738585072014e-308"}}));

        // Every table of number texts within the table's limits is admitted:
        // at most 10^7 cells at the longest reference with the longest text.
        QCOMPARE(xlsxfile::kMaxReadBytes,
                 std::int64_t(10'000'000) * (42 + 10 + 24) + std::int64_t(1'048'576) * (16 + 7) + (64 << 10));
    }

    void aTableWhoseWorkbookWouldNotLoadIsNotSaved()
    {
        // 4,800 cells of 32,767 ampersands, each stored as "&amp;": 786 MB of sheet.
        const QString ampersands(32767, u'&');
        CleverTableWidget table(nullptr, 100, 48);
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 48; ++c)
                put(table, r, c, ampersands);
        table.get_max_content_pos();
        const QString file = dir.filePath(QStringLiteral("large.xlsx"));
        QVERIFY(filetest::writeFile(file, "old file"));
        BoxLog boxes;
        table.save_excel(file);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("保存错误"));
        QVERIFY2(boxes.boxes.first().text.contains(QStringLiteral("the workbook would not load again: its cells would "
                                                                  "take 786")),
                 qPrintable(boxes.boxes.first().text));
        QCOMPARE(filetest::readFile(file), QByteArray("old file"));
    }
};

QTEST_MAIN(TestFileBounds)
#include "test_file_bounds.moc"
