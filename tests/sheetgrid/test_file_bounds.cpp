// The bound on what an .xlsx workbook unpacks to, 512 MiB for all its parts
// together, on workbooks of two parts that unpack to 300 MiB each: refused
// as the archive declares them, before anything is inflated; where a part is
// read twice, refused once the bytes really unpacked pass the bound; and
// where the parts declare less than they hold, refused as damaged at their
// declared end. The packages are small (spaces deflate a thousandfold) and
// are deflated piece by piece, never held unpacked.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/xlsxreader.h"

#include "filefixture.h"
#include "tablefixture.h"
#include "zipfixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <optional>

using filetest::BoxLog;
using filetest::cell;
using filetest::put;
using ziptest::Entry;

namespace {

constexpr std::uint32_t kPartBytes = std::uint32_t{300} << 20;

const QByteArray kNamespaces = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const QByteArray kRelsHead = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const QByteArray kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// `head`, filling and `tail`, `size` bytes in all, deflated a megabyte at a
// time. The filling is spaces with an empty element after each megabyte, so
// that no run of text outgrows what the reader takes for one.
ziptest::Packed deflatedPart(const QByteArray &head, std::uint32_t size, const QByteArray &tail)
{
    ziptest::Packed packed;
    packed.size = size;
    z_stream stream{};
    // Raw deflate (negative window bits); run-length matching suits long runs of one byte.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_RLE) != Z_OK)
        return packed;
    QByteArray out(1 << 16, '\0');
    uLong crc = crc32(0, nullptr, 0);
    const auto feed = [&](const QByteArray &piece, int flush) {
        crc = crc32(crc, reinterpret_cast<const Bytef *>(piece.constData()), uInt(piece.size()));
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

// A workbook of one sheet whose sheet part and shared-string part unpack to
// 300 MiB each: a cell that reads the one shared string, then spaces. With
// `claimed`, both declare that size instead. With `sheetAsStrings`, the
// shared-string relationship names the sheet's own part, which is then read
// twice: 300 MiB declared, 600 MiB unpacked.
QByteArray hugeWorkbook(std::optional<std::uint32_t> claimed = {}, bool sheetAsStrings = false)
{
    const QByteArray sheet = "<worksheet " + kNamespaces + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                             "</row></sheetData>";
    const ziptest::Packed sheetPart = deflatedPart(sheet, kPartBytes, "</worksheet>");
    const QByteArray strings = "<sst " + kNamespaces + "><si><t>shared</t></si>";
    QList<Entry> entries = ziptest::workbookEntries("");
    entries = ziptest::with(entries, Entry("xl/worksheets/sheet1.xml", sheetPart, claimed));
    const QByteArray stringsTarget = sheetAsStrings ? "worksheets/sheet1.xml" : "sharedStrings.xml";
    entries = ziptest::with(entries, {"xl/_rels/workbook.xml.rels",
                                      kRelsHead + "<Relationship Id=\"rId1\" Type=\"" + kRelType
                                          + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
                                            "Type=\"" + kRelType + "sharedStrings\" Target=\"" + stringsTarget
                                          + "\"/></Relationships>"});
    if (!sheetAsStrings)
        entries = ziptest::with(entries, Entry("xl/sharedStrings.xml", deflatedPart(strings, kPartBytes, "</sst>"), claimed));
    return ziptest::zip(entries);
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
        const QByteArray bytes = hugeWorkbook();
        QVERIFY(bytes.size() < (2 << 20));
        const QString text = refusedLoad(bytes);
        QVERIFY2(text.startsWith(QStringLiteral("加载文件失败\n\nthe workbook's parts unpack to 629146")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("as its zip archive declares, more than the 536870912 bytes")),
                 qPrintable(text));
    }

    void bytesUnpackedCountForEveryRead()
    {
        // Declared, the parts are within the bound; the sheet's part, read as
        // the shared strings and then as the sheet, unpacks to 600 MiB.
        const QString text = refusedLoad(hugeWorkbook(std::nullopt, true));
        QVERIFY2(text.startsWith(QStringLiteral("加载文件失败\n\nxl/worksheets/sheet1.xml: the workbook's parts unpack "
                                                "to more than 536870912 bytes with this one")),
                 qPrintable(text));
    }

    void partsDeclaringLessThanTheyHoldAreDamaged()
    {
        // The zip library stops at the declared size: the part ends there,
        // short of its end tags, and never unpacks further.
        const QString text = refusedLoad(hugeWorkbook(std::uint32_t{1} << 20));
        QVERIFY2(text.startsWith(QStringLiteral("加载文件失败\n\nxl/sharedStrings.xml: ")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("unpack to")), qPrintable(text));
    }
};

QTEST_MAIN(TestFileBounds)
#include "test_file_bounds.moc"
