// The .xls writer, checked by python3-xlrd: one sheet "Sheet1", every
// non-blank text a text cell at its position, long texts split across
// CONTINUE records (CJK and surrogate pairs at the split), limits refused.
#include "sheetgrid/xlsbiff.h"
#include "sheetgrid/xlsreader.h"
#include "sheetgrid/xlswriter.h"
#include "xlsfixture.h"

#include <QTest>

namespace {

using tablefile::Rows;

// A text of `n` units cycling through `alphabet`, so every split point differs from its neighbours.
QString cycled(const QString &alphabet, qsizetype n)
{
    // Appends the whole alphabet until the text reaches `n` units, so the last pass may overshoot.
    // For alphabet "abc" and n 7 the loop leaves "abcabcabc", 9 units. With n 0 the loop never
    // runs and the result is empty.
    QString text;
    text.reserve(n);
    while (text.size() < n)
        text += alphabet;
    // Cuts the overshoot back to exactly `n` units, so "abcabcabc" becomes "abcabca". The
    // two-emoji alphabet is four units long, so a length that is a multiple of four, such as 400,
    // keeps every surrogate pair whole.
    text.truncate(n);
    return text;
}

// The first text fills the first SST record to `room` bytes short of its limit
// (8 count bytes and the 3-byte header in front of it), so the second text splits there.
Rows splitAt(int room, const QString &second)
{
    // The first text gets what remains of the record body after the 8 count bytes, the 3-byte
    // header and the `room` left over. Each extra byte of room makes the first text one unit
    // shorter, so splitAt(13, ...) gives a filler one unit shorter than splitAt(12, ...).
    const qsizetype firstLength = xls::kMaxRecordBody - 8 - 3 - room;
    // Two rows of one cell each: the filler in A1, then `second` in A2.
    return Rows{{cycled(QStringLiteral("abcdefghij"), firstLength)}, {second}};
}

// Every record of the stream: (id, body size).
QList<QPair<int, int>> records(const QByteArray &stream)
{
    QList<QPair<int, int>> out;
    // A header is read only when all 4 of its bytes lie inside the stream. The header is a 16-bit
    // id followed by a 16-bit body size, and the body comes right after it.
    for (qsizetype pos = 0; pos + 4 <= stream.size();) {
        const int id = xls::u16At(stream.constData() + pos);
        const int size = xls::u16At(stream.constData() + pos + 2);
        if (id == 0 && size == 0)
            break; // padding after the last EOF
        out.append({id, size});
        // Skips the 4 header bytes and the body to reach the next record. A size reaching past the
        // stream ends the loop at the condition check.
        pos += 4 + size;
    }
    return out;
}

} // namespace

// Writes tables through xls::writeBook and checks the result three ways. xlrd must read every text
// back at its position, our own reader must agree, and every record body must stay within
// xls::kMaxRecordBody. limitsRefused checks that tables past the format's bounds are refused with
// the cell named.
class TestXlsWriter : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a table whose texts must all come back. Only texts that are empty or a single
    // space are left out as blanks; a text of two spaces stays a cell.
    void xlrdReadsEveryText_data()
    {
        QTest::addColumn<Rows>("rows");
        // 4000 units of CJK, long enough to run well past the room splitAt leaves in the first
        // record.
        const QString cjk = cycled(QStringLiteral("数据拟合曲线表格"), 4000);
        // Two astral characters, so 400 units hold 200 surrogate pairs and the truncation cuts
        // none.
        const QString emoji = cycled(QStringLiteral("\U0001F600\U0001F680"), 400);
        // Texts that look like numbers ("3.5", "6.0") or an error, quotes, commas, line breaks and
        // non-Latin letters must all come back as text cells. The last row holds 32767 units, the
        // longest text limitsRefused accepts.
        QTest::newRow("samples") << Rows{
            {QStringLiteral("3.5"), QStringLiteral("  "), QStringLiteral(" a "), QStringLiteral("a,b")},
            {QStringLiteral("q\"q"), QStringLiteral("line\nbreak"), QStringLiteral("数据拟合"), QStringLiteral("6.0")},
            {QStringLiteral("#ERR: empty reference"), QString(), QStringLiteral(" "), QStringLiteral("café ÿ")},
            {cycled(QStringLiteral("0123456789"), 32767)},
        };
        // The first row is empty and the second holds only a blank, so the first written cell is
        // C3 at row 2, column 2. Positions must survive the leading empty rows and columns.
        QTest::newRow("content at C3:D4 only") << Rows{{}, {QString(), QStringLiteral(" ")},
                                                       {QString(), QString(), QStringLiteral("c3"), QStringLiteral("d3")},
                                                       {QString(), QString(), QStringLiteral("c4"), QStringLiteral("d4")}};
        // An empty table and one of blanks only must still give a book that xlrd reads, with its
        // one sheet named Sheet1.
        QTest::newRow("no cells") << Rows{};
        QTest::newRow("only blanks") << Rows{{QString(), QStringLiteral(" ")}};
        Rows latin;
        // Twelve texts of 3001 to 3012 units, each started by a different letter, so no two are
        // equal and together they run across many records.
        for (int i = 0; i < 12; ++i)
            latin.append({cycled(QString(QChar(u'a' + i)) + QStringLiteral("xyz"), 3001 + i)});
        QTest::newRow("long latin texts over many CONTINUE records") << latin;
        // Rooms 12 and 13 leave an even and an odd number of bytes for the CJK text after the
        // filler, so for units stored in two bytes the record ends either between units or in the
        // middle of one.
        QTest::newRow("CJK split across a record, even room") << splitAt(12, cjk);
        QTest::newRow("CJK split across a record, odd room") << splitAt(13, cjk);
        // A room of 4 leaves one byte after a 3-byte header, too little for a unit stored in two
        // bytes, so the header alone ends the record.
        QTest::newRow("CJK header alone would end the record") << splitAt(4, cjk);
        // Rooms 13 and 11 put the split on a surrogate pair and just after one; both halves of
        // every pair must come back together.
        QTest::newRow("surrogate pair at the split") << splitAt(13, emoji);
        QTest::newRow("surrogate pair after the split") << splitAt(11, emoji);
        // A room of 3 fits only the header of the short Latin text "tail", so all of its
        // characters move on to the next record.
        QTest::newRow("latin text header at the very end") << splitAt(3, QStringLiteral("tail"));
        Rows many;
        // 3000 rows where "same" recurs in every row and "数" in every seventh, so each repeated
        // text must read back at every position it was written. The third cell is empty in the
        // other rows.
        for (int i = 0; i < 3000; ++i)
            many.append({QStringLiteral("v%1").arg(i), QStringLiteral("same"),
                         i % 7 == 0 ? QStringLiteral("数") : QString()});
        QTest::newRow("3000 rows, repeated texts shared") << many;
        // 65536 rows with the last at index 65535, the highest row the writer accepts, since
        // limitsRefused refuses A65537. B1 checks the first row alongside it.
        Rows lastRow(65536);
        lastRow[0] = QStringList{QString(), QStringLiteral("B1")};
        lastRow[65535] = QStringList{QStringLiteral("A65536")};
        QTest::newRow("the last row") << lastRow;
        // 256 cells with the last at index 255, the column IV. limitsRefused shows that the 257th
        // column is refused.
        QStringList lastColumn(256, QString());
        lastColumn[255] = QStringLiteral("IV1");
        QTest::newRow("the last column") << Rows{lastColumn, {QStringLiteral("A2")}};
    }
    void xlrdReadsEveryText()
    {
        QFETCH(Rows, rows);
        // writeBook gives the whole file, which both xlrd and xls::readBook must read.
        const QByteArray file = xls::writeBook(rows);

        QString error;
        // xlrdRead hands the bytes to python3-xlrd and returns its view of the book as JSON. A
        // non-empty error fails the row with that message.
        const QJsonObject book = xlstest::xlrdRead(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonArray sheets = book.value(QStringLiteral("sheets")).toArray();
        QCOMPARE(sheets.size(), 1);
        const QJsonObject sheet = sheets.at(0).toObject();
        QCOMPARE(sheet.value(QStringLiteral("name")).toString(), QStringLiteral("Sheet1"));

        // The expected cells are listed row by row, left to right, as "row,column,text,content".
        // This is the order xlrd's cells must come in for the element-wise comparison below.
        QStringList expected;
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const QString &text = rows[r][c];
                // Only an empty text or a single space is skipped; " a " and "  " stay cells.
                if (!text.isEmpty() && text != QStringLiteral(" "))
                    expected << QStringLiteral("%1,%2,text,").arg(r).arg(c) + text;
            }
        }
        QStringList actual;
        for (const QJsonValue &cell : sheet.value(QStringLiteral("cells")).toArray()) {
            const QJsonArray v = cell.toArray();
            // xlrd's cell is [row, column, type, value]. The type must read "text" for every cell,
            // which the "text" in each expected line checks.
            actual << QStringLiteral("%1,%2,").arg(v.at(0).toInt()).arg(v.at(1).toInt()) + v.at(2).toString() + "," +
                          v.at(3).toString();
        }
        // Comparing the counts first keeps the loop below within both lists.
        QCOMPARE(actual.size(), expected.size());
        // Only the first 80 characters of each side go into the message, since texts here run to
        // 32767 units.
        for (int i = 0; i < actual.size(); ++i)
            QVERIFY2(actual[i] == expected[i], qPrintable(actual[i].left(80) + " != " + expected[i].left(80)));

        // Our own reader agrees, trailing blanks aside.
        const tablefile::Rows back = xls::sheetRows(xls::readBook(file), 0);
        // Empty cells read back by our reader are skipped, and the rest must equal the expected
        // list in the same order.
        QStringList backCells;
        for (int r = 0; r < back.size(); ++r)
            for (int c = 0; c < back[r].size(); ++c)
                if (!back[r][c].isEmpty())
                    backCells << QStringLiteral("%1,%2,text,").arg(r).arg(c) + back[r][c];
        QCOMPARE(backCells, expected);
    }

    // Excel refuses records longer than the limit; texts must move on in CONTINUE records.
    void recordsStayWithinTheLimit()
    {
        // 40 texts alternating a CJK character with "x", 2000 to 5783 units long in steps of 97.
        // That is 155660 units in all, with their ends falling at many different offsets inside
        // records.
        Rows rows;
        for (int i = 0; i < 40; ++i)
            rows.append({cycled(QStringLiteral("数x"), 2000 + 97 * i)});
        // writeBookStream gives the record stream itself, which records() walks header by header.
        const QByteArray stream = xls::writeBookStream(rows);
        int continues = 0;
        for (const auto &[id, size] : records(stream)) {
            // The record id goes into the message in hexadecimal.
            QVERIFY2(size <= xls::kMaxRecordBody, qPrintable(QStringLiteral("record %1").arg(id, 0, 16)));
            continues += id == xls::kContinue ? 1 : 0;
        }
        // The texts far exceed one record's room, so at least 10 CONTINUE records are required to
        // carry them.
        QVERIFY(continues >= 10);
        QVERIFY(stream.size() >= 4096);
    }

    // Each row pairs a table with the cell name the refusal must mention, or an empty name when
    // the table must be written.
    void limitsRefused_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("named"); // empty: accepted
        // 65537 rows put "x" at index 65536, one past the last row the writer takes, named A65537.
        Rows below(65537);
        below[65536] = QStringList{QStringLiteral("x")};
        QTest::newRow("row 65537") << below << QStringLiteral("A65537");
        // The same row holding only a blank is accepted, since blanks are not written and so never
        // reach the row limit.
        Rows blankBelow(65537);
        blankBelow[65536] = QStringList{QStringLiteral(" ")};
        QTest::newRow("blank row 65537 is not written") << blankBelow << QString();
        // 257 cells put "x" at index 256, the column after IV, named IW1.
        QStringList wide(257, QString());
        wide[256] = QStringLiteral("x");
        QTest::newRow("column 257") << Rows{wide} << QStringLiteral("IW1");
        // A text of 32768 units, one past the longest accepted, sits in B1 behind a valid A1. The
        // refusal must therefore name the cell that is too long, not the first one.
        QTest::newRow("text of 32768 units")
            << Rows{{QStringLiteral("ok"), QString(32768, QChar(u'x'))}} << QStringLiteral("B1");
        QTest::newRow("text of 32767 units") << Rows{{QString(32767, QChar(u'x'))}} << QString();
    }
    void limitsRefused()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, named);
        // An accepted table must give a non-empty file.
        if (named.isEmpty()) {
            QVERIFY(!xls::writeBook(rows).isEmpty());
            return;
        }
        // xlstest::refusal runs the call and returns the message it was refused with, which must
        // name the offending cell.
        const QString why = xlstest::refusal([&] { xls::writeBook(rows); });
        QVERIFY2(why.contains(named), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestXlsWriter)
#include "test_xls_writer.moc"
