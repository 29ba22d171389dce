// The .xlsx reader on its own: the value rules, workbooks written by
// libxlsxwriter and by python3-openpyxl, and packages zipped by hand that
// shape every detail (no r attributes, inline strings, far references, entity
// declarations, zip bombs).

#include "sheetgrid/tablelimits.h"
#include "sheetgrid/utf8text.h"
#include "sheetgrid/xlsxblocks.h"
#include "sheetgrid/xlsxescapes.h"
#include "sheetgrid/xlsxreader.h"
#include "sheetgrid/xlsxvalues.h"
#include "sheetgrid/xlsxwrite.h"
#include "sheetgrid/xmltokenguard.h"

#include "fitcore/numtext.h"

#include "filefixture.h"
#include "zipfixture.h"

#include <xlsxwriter.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <random>

using tablefile::Rows;
using ziptest::Entry;

namespace {

// The opening tag of a relationships part; every use closes it with "</Relationships>".
const QByteArray kRelsHead = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
// The common prefix of relationship types. Callers append "worksheet", "sharedStrings", "styles",
// "officeDocument" or "chartsheet".
const QByteArray kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The reader's description of why `bytes` are refused; empty when they are read.
QString refusal(const QByteArray &bytes, xlsxfile::ReadLimits limits = {})
{
    // Opening the book reads the package and its workbook part, then every sheet is read too. This
    // way errors raised only by a sheet's cells also end up as the returned message. Only
    // tablefile::FileError is caught: anything else escapes and fails the test.
    try {
        // Default ReadLimits are used unless a caller passes smaller bounds, as
        // unpackedBytesAreBoundedInAll does.
        xlsxfile::Workbook book(bytes, limits);
        for (int i = 0; i < book.sheetNames().size(); ++i)
            book.readSheet(i);
    } catch (const tablefile::FileError &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

// The refusal of `part` for its byte at `offset`, which is not UTF-8.
QString notUtf8(const QString &part, qsizetype offset)
{
    // The offset goes through fitcore::numberText. For example, offset 1 of
    // xl/worksheets/sheet1.xml gives "xl/worksheets/sheet1.xml: the part is not UTF-8 text
    // (invalid byte at offset 1)".
    return part + QStringLiteral(": the part is not UTF-8 text (invalid byte at offset ")
           + QString::fromStdString(fitcore::numberText(std::int64_t(offset))) + QStringLiteral(")");
}

// The sheet of `entries`.
QByteArray sheetOf(const QList<Entry> &entries)
{
    // The last entry is taken, so callers rely on the sheet part coming last among
    // ziptest::workbookEntries.
    return entries.last().data;
}

// A stored string read the lax way: each "_x", one to four hexadecimal
// digits and "_", from left to right, read as its unit.
QString laxDecoded(const QString &stored)
{
    // One to four hexadecimal digits in either case between "_x" and "_"; globalMatch finds them
    // left to right without overlap.
    static const QRegularExpression form(QStringLiteral("_x([0-9A-Fa-f]{1,4})_"));
    QString out;
    qsizetype at = 0;
    // Text between matches is copied as it stands and each match is replaced by its unit. Example:
    // "_x005F_x4_x005F_x5_" matches "_x005F_" at 0 and again after "x4", giving "_x4_x5_".
    for (QRegularExpressionMatchIterator it = form.globalMatch(stored); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(stored).mid(at, match.capturedStart() - at);
        // At most four digits always fit one UTF-16 unit, so "_x41_" gives 'A' and "_xD83D_" a
        // lone high surrogate.
        out += QChar(char16_t(match.captured(1).toUInt(nullptr, 16)));
        at = match.capturedEnd();
    }
    // Whatever follows the last match is kept unchanged.
    out += QStringView(stored).mid(at);
    return out;
}

// Reads the first sheet with default limits; a refusal throws and fails the calling test.
Rows firstSheet(const QByteArray &bytes)
{
    xlsxfile::Workbook book(bytes);
    return book.readSheet(0);
}

// The rows of a workbook whose one sheet's part is `sheet`.
Rows readSheetPart(const QByteArray &sheet)
{
    // The empty workbook's sheet part is swapped for `sheet` under the same name, so the rest of
    // the package stays as ziptest builds it.
    return firstSheet(ziptest::zip(ziptest::with(ziptest::workbookEntries(""), {"xl/worksheets/sheet1.xml", sheet})));
}

// A workbook whose one sheet shows the first shared string of the part `sst`.
QByteArray withSharedStrings(const QByteArray &sst)
{
    // rId1 points to the sheet and rId2 to the shared strings; the sheet's t="s" cell finds its
    // table through rId2.
    const QByteArray rels = kRelsHead + "<Relationship Id=\"rId1\" Type=\"" + kRelType
                            + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\""
                            + kRelType + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    // One cell of type s whose value 0 is the index of the first <si> in `sst`.
    QList<Entry> entries = ziptest::workbookEntries("<row><c t=\"s\"><v>0</v></c></row>");
    entries = ziptest::with(entries, {"xl/_rels/workbook.xml.rels", rels});
    return ziptest::zip(ziptest::with(entries, {"xl/sharedStrings.xml", sst}));
}

// Rows padded to equal length, for comparing with the expected tables.
Rows padded(Rows rows)
{
    // The widest row sets the width, and resize fills the others with empty strings. For example,
    // {{"a"}, {"b", "c"}} becomes {{"a", ""}, {"b", "c"}}.
    qsizetype width = 0;
    for (const QStringList &row : rows)
        width = std::max(width, row.size());
    for (QStringList &row : rows)
        row.resize(width);
    return rows;
}

} // namespace

// Tests the .xlsx reader from its smallest rules up. It covers number, date and escape texts,
// workbooks made by libxlsxwriter and openpyxl, and hand-zipped packages. It also covers bounds on
// tokens, nesting, cell text and unpacked bytes, UTF-8 checks across pieces and block ends, and
// checksum damage.
class TestXlsxReader : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // The temporary directory holds the files that libxlsxwriter and the Python scripts write.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // ---- value rules ----------------------------------------------------------------

    void numberTexts_data()
    {
        // Each row maps a stored <v> text to the cell text the reader gives, or "-" when it is no
        // number.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text"); // "-" for no number
        QTest::newRow("integer") << "3" << "3";
        QTest::newRow("negative") << "-12" << "-12";
        // Integers are rewritten without a plus sign or leading zeros, and "-0" loses its sign.
        QTest::newRow("leading zeros and plus") << "+007" << "7";
        QTest::newRow("minus zero") << "-0" << "0";
        // Integers are kept digit for digit rather than through a double, so 24 digits survive.
        QTest::newRow("beyond 64 bits") << "123456789012345678901234" << "123456789012345678901234";
        QTest::newRow("fraction") << "2.5" << "2.5";
        // A stored fraction keeps its fractional part: "3.0" stays "3.0", unlike the integer "3".
        QTest::newRow("whole double") << "3.0" << "3.0";
        // Exponents are written with a sign and at least two digits: "1E-5" gives "1e-05" and
        // "1e16" gives "1e+16".
        QTest::newRow("small") << "1E-5" << "1e-05";
        QTest::newRow("large") << "1e16" << "1e+16";
        // The text is the shortest that reads back as the same double. 0.1 + 0.2 keeps all 17
        // digits, while a longer spelling of 0.1 shrinks to "0.1".
        QTest::newRow("shortest round trip") << "0.30000000000000004" << "0.30000000000000004";
        QTest::newRow("longer than needed") << "0.1000000000000000055511" << "0.1";
        // Out of range, overflow gives "inf" and underflow keeps its sign as "-0.0".
        QTest::newRow("overflow") << "1e400" << "inf";
        QTest::newRow("underflow") << "-1e-400" << "-0.0";
        // Out of a double's range by the digits' magnitude, whatever the exponent's sign.
        QTest::newRow("underflow without exponent") << "0." + QString(330, u'0') + "1" << "0.0";
        // "0." with 330 zeros and a 1 is 1e-331, below the smallest double, so it underflows to
        // "0.0". A 1 with 389 zeros times 1e-10 is 1e379, above the largest double, so it gives
        // "inf".
        QTest::newRow("overflow with negative exponent") << "1" + QString(389, u'0') + "e-10" << "inf";
        // Blanks around the digits are dropped.
        QTest::newRow("blanks around") << " 4 " << "4";
        QTest::newRow("empty") << "" << "-";
        // Trailing text, words, hexadecimal and a decimal comma are no number, even "inf", which
        // the reader itself gives for an overflow.
        QTest::newRow("trailing text") << "1.5x" << "-";
        QTest::newRow("word") << "inf" << "-";
        QTest::newRow("hexadecimal") << "0x10" << "-";
        QTest::newRow("comma") << "1,5" << "-";
    }

    void numberTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        // value_or turns no number into "-", matching the data column.
        QCOMPARE(xlsxfile::numberValueText(stored).value_or(QStringLiteral("-")), text);
    }

    void formatKinds_data()
    {
        // A code counts as a date or time when it holds date or time letters that are not quoted,
        // not escaped by a backslash, not padding after "_" and not in brackets. Only the first
        // section counts.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::newRow("ISO date and time") << "yyyy-mm-dd hh:mm:ss" << true;
        QTest::newRow("time") << "h:mm:ss" << true;
        QTest::newRow("fraction of seconds") << "mm:ss.0" << true;
        QTest::newRow("locale and month name") << "[$-409]mmmm d, yyyy;@" << true;
        QTest::newRow("AM/PM") << "m/d/yy h:mm AM/PM" << true;
        QTest::newRow("Chinese date") << "yyyy\"年\"m\"月\"d\"日\"" << true;
        // Elapsed durations in brackets stay numbers, which the libxlsxwriter workbook shows as
        // the plain "1.5".
        QTest::newRow("elapsed hours") << "[h]:mm:ss" << false;
        QTest::newRow("elapsed minutes") << "[mm]:ss" << false;
        QTest::newRow("general") << "General" << false;
        QTest::newRow("decimals") << "0.00" << false;
        QTest::newRow("exponent") << "0.00E+00" << false;
        // Letters in quotes, after a backslash or after the padding "_" are literal, not date
        // parts.
        QTest::newRow("quoted letters") << "0 \"days\"" << false;
        QTest::newRow("escaped letter") << "0\\d" << false;
        QTest::newRow("padding") << "_d0" << false;
        QTest::newRow("colour") << "[Red]0.00" << false;
        // Only the first section decides: the "d" in the second does not make "0.00;d" a date.
        QTest::newRow("date only in second section") << "0.00;d" << false;
        QTest::newRow("text") << "@" << false;
    }

    void formatKinds()
    {
        QFETCH(QString, code);
        QFETCH(bool, date);
        // Only NumberKind::DateTime counts as a date here; any other kind compares as false.
        QCOMPARE(xlsxfile::formatCodeKind(code) == xlsxfile::NumberKind::DateTime, date);
    }

    // Every built-in id from 0 to 199 is tried, and exactly these 30 are dates or times. Ids
    // between them, such as 46 and 48, stay numbers.
    void builtinFormats()
    {
        QList<int> dates;
        for (int id = 0; id < 200; ++id)
            if (xlsxfile::builtinFormatKind(id) == xlsxfile::NumberKind::DateTime)
                dates.append(id);
        QCOMPARE(dates, (QList<int>{14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 45,
                                    47, 50, 51, 52, 53, 54, 55, 56, 57, 58}));
    }

    void serialDates_data()
    {
        // Each row gives a day number, whether the book counts from 1904, and the expected text,
        // or "-" for none.
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text"); // "-" for none
        // The fraction is the time of day: 0.54513888889 × 86400 is 47100 seconds, which is
        // 13:05:00.
        QTest::newRow("date and time") << 45306.54513888889 << false << "2024-01-15 13:05:00";
        QTest::newRow("midnight") << 45306.0 << false << "2024-01-15 00:00:00";
        // A value below one day gives the time alone, without a date.
        QTest::newRow("time alone") << 0.5 << false << "12:00:00";
        QTest::newRow("zero") << 0.0 << false << "00:00:00";
        // 0.0000028935185186 of a day is a quarter of a second, shown with six digits of
        // microseconds.
        QTest::newRow("microseconds") << 0.5000028935185186 << false << "12:00:00.250000";
        QTest::newRow("first day") << 1.0 << false << "1900-01-01 00:00:00";
        // Day 60 is 1900-02-29, a day the calendar never had. It is kept so that days 59 and 61
        // stay 1900-02-28 and 1900-03-01.
        QTest::newRow("day before the fictitious day") << 59.0 << false << "1900-02-28 00:00:00";
        QTest::newRow("fictitious 1900-02-29") << 60.5 << false << "1900-02-29 12:00:00";
        QTest::newRow("day after it") << 61.0 << false << "1900-03-01 00:00:00";
        // A value that rounds up to a whole day gains the date: 0.9999999999999 becomes day 1,
        // 1900-01-01 00:00:00.
        QTest::newRow("rounds up to the next day") << 0.9999999999999 << false << "1900-01-01 00:00:00";
        // Day 2958465 is 9999-12-31; a later day, a negative value or NaN gives no text.
        QTest::newRow("last day") << 2958465.0 << false << "9999-12-31 00:00:00";
        QTest::newRow("beyond the last day") << 2958466.0 << false << "-";
        QTest::newRow("negative") << -1.0 << false << "-";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << "-";
        // In the 1904 system day 1 is 1904-01-02 and 43000.75 is 2021-09-23 18:00:00. The last day
        // is 1462 lower there, 2957003.
        QTest::newRow("1904 system") << 43000.75 << true << "2021-09-23 18:00:00";
        QTest::newRow("1904 first day") << 1.0 << true << "1904-01-02 00:00:00";
        QTest::newRow("1904 time alone") << 0.25 << true << "06:00:00";
        QTest::newRow("1904 last day") << 2957003.0 << true << "9999-12-31 00:00:00";
        QTest::newRow("1904 beyond") << 2957004.0 << true << "-";
        // Day numbers as spreadsheet programs store them, with 15 significant digits.
        QTest::newRow("15 digits: half past seven minutes") << 45306.0052083333 << false << "2024-01-15 00:07:30";
        // Values rounded to 15 digits are snapped to the nearest whole second or millisecond. For
        // example, 45306.0052083333 is 449.99999712 seconds into the day and reads as 00:07:30.
        QTest::newRow("15 digits: 17 seconds") << 45306.0001967593 << false << "2024-01-15 00:00:17";
        QTest::newRow("15 digits: 13:05") << 45306.5451388889 << false << "2024-01-15 13:05:00";
        QTest::newRow("15 digits: time alone") << 0.545138888888889 << false << "13:05:00";
        QTest::newRow("15 digits: a second before midnight") << 45306.9999884259 << false << "2024-01-15 23:59:59";
        // Snapping to the millisecond keeps a quarter second that 15 digits only approximate.
        QTest::newRow("15 digits: milliseconds") << 45306.5000028935 << false << "2024-01-15 12:00:00.250000";
        QTest::newRow("15 digits: 1904 system") << 43000.0052083333 << true << "2021-09-23 00:07:30";
        QTest::newRow("15 digits: last day") << 2958465.99998843 << false << "9999-12-31 23:59:59";
        // Farther from a whole second or millisecond than 15 digits can be: kept.
        QTest::newRow("beyond the stored precision") << 45306.00520834 << false << "2024-01-15 00:07:30.000576";
        // 45306.00520834 is 450.000576 seconds into the day, farther from 450 than 15 digits
        // explain, so its microseconds stay. A single microsecond, 1/86400000000 of a day, is
        // shown too.
        QTest::newRow("a microsecond") << 0.0000000000115740741 << false << "00:00:00.000001";
    }

    void serialDates()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        // The date system is passed with each value, as the workbook's date1904 flag does for a
        // real book.
        QCOMPARE(xlsxfile::serialDateText(serial, date1904).value_or(QStringLiteral("-")), text);
    }

    void escapes_data()
    {
        // "_x" with exactly four hexadecimal digits in either case and a closing "_" decodes to
        // one UTF-16 unit; any other shape stays as written.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("carriage return") << "a_x000D_b" << "a\rb";
        // After "_x005F_" decodes to "_", reading resumes after the escape. The "x0041_" behind it
        // therefore stays literal, and "_x005F_x0041_" gives "_x0041_".
        QTest::newRow("escaped escape") << "_x005F_x0041_" << "_x0041_";
        QTest::newRow("escaped underscore") << "_x005F_" << "_";
        QTest::newRow("lower-case hex") << "_x00e9_" << "é";
        QTest::newRow("upper-case hex") << "_x00E9_" << "é";
        QTest::newRow("two escapes side by side") << "_x0041__x0042_" << "AB";
        // A "_" that begins no escape is kept and the next "_" is tried, so "__x0041_" gives "_A".
        QTest::newRow("underscore before an escape") << "__x0041_" << "_A";
        // NUL and U+FFFE are decoded like any other unit, though XML cannot hold them as
        // characters.
        QTest::newRow("NUL") << "a_x0000_b" << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
        QTest::newRow("U+FFFE") << "_xFFFE_" << QString(QChar(0xFFFE));
        QTest::newRow("not hex") << "_x12G4_" << "_x12G4_";
        QTest::newRow("letters") << "_xZZZZ_" << "_xZZZZ_";
        // Two digits are too few for this decoder, though laxDecoded would read "_x41_" as 'A'.
        QTest::newRow("too short") << "_x41_" << "_x41_";
        QTest::newRow("no closing underscore") << "_x0041" << "_x0041";
        // Five digits before the "_" are no escape either.
        QTest::newRow("closing underscore one late") << "_x00411_" << "_x00411_";
        QTest::newRow("plain") << "a_b" << "a_b";
        // A high escape and a low one make one character; either without the other is half of one.
        QTest::newRow("surrogate pair") << "a_xD83D__xDE00_b" << "a\U0001F600b";
        QTest::newRow("lower-case surrogate pair") << "_xd83d__xde00_" << "\U0001F600";
        // An unpaired half decodes to U+FFFD. A high escape followed by anything but a low one,
        // even a real astral character, is unpaired.
        QTest::newRow("high surrogate alone") << "a_xD83D_b" << "a\uFFFDb";
        QTest::newRow("low surrogate alone") << "_xDE00_" << "\uFFFD";
        QTest::newRow("low before high") << "_xDE00__xD83D_" << "\uFFFD\uFFFD";
        // Of two high halves only the second pairs with the low one, so one U+FFFD comes first.
        QTest::newRow("two high surrogates, then a low") << "_xD83D__xD83D__xDE00_" << "\uFFFD\U0001F600";
        QTest::newRow("high surrogate before a character") << "_xD83D_\U0001F600" << "\uFFFD\U0001F600";
    }

    void escapes()
    {
        QFETCH(QString, stored);
        // QTEST compares with the row's "text" column.
        QTEST(xlsxfile::decodeEscapes(stored), "text");
    }

    // What the writer hands its library: every literal escape and every
    // character XML cannot hold that the library leaves as it is, escaped.
    void libraryTexts_data()
    {
        // Each row gives a cell text and what libraryText hands to libxlsxwriter.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("handed");
        QTest::newRow("plain") << "a_b x" << "a_b x";
        // The "_" of an escape-like form becomes "_x005F_", so a reader decoding the stored text
        // gets the literal form back.
        QTest::newRow("escape-like") << "x_x0041_y" << "x_x005F_x0041_y";
        QTest::newRow("lower-case escape-like") << "_x00e9_" << "_x005F_x00e9_";
        // Its second "_" both ends one escape-like form and begins another.
        QTest::newRow("escaped escape") << "_x005F_x0041_" << "_x005F_x005F_x005F_x0041_";
        // Forms side by side each get their own "_x005F_".
        QTest::newRow("two side by side") << "_x0041__x0042_" << "_x005F_x0041__x005F_x0042_";
        // Without a closing "_", or with non-hex digits, nothing would decode, so the text is
        // handed as it is.
        QTest::newRow("no closing underscore") << "_x0041" << "_x0041";
        QTest::newRow("not hex") << "_xZZZZ_" << "_xZZZZ_";
        // Forms of one to three digits, which a lax reading decodes too.
        QTest::newRow("one digit") << "_x4_" << "_x005F_x4_";
        // Shorter forms are escaped too, because a lax reading would decode "_x1F_" to a unit.
        QTest::newRow("two digits") << "_x1F_" << "_x005F_x1F_";
        QTest::newRow("lower-case digit") << "_xd_" << "_x005F_xd_";
        QTest::newRow("three digits inside") << "a_x05F_b" << "a_x005F_x05F_b";
        // In "_x4_x5_" the "_" that closes the first form opens the second, and each is escaped.
        QTest::newRow("short forms side by side") << "_x4_x5_" << "_x005F_x4_x005F_x5_";
        QTest::newRow("short form before a control") << "_x4\r" << "_x005F_x4\r";
        // Five digits can never be read as one escape, so nothing is added.
        QTest::newRow("five digits") << "_x12345_" << "_x12345_";
        QTest::newRow("no digits") << "_x_" << "_x_";
        // In "_x_x9_" the first form has no digits, but its closing "_" starts "_x9_", which is
        // escaped.
        QTest::newRow("no digits, then a short form") << "_x_x9_" << "_x_x005F_x9_";
        // The escape that stores the next character begins with "_".
        QTest::newRow("escape-like before a control") << "_x0041\r" << "_x005F_x0041\r";
        // U+FFFE is handed as "_xFFFE_", whose leading "_" would close "_x0041", so the form is
        // escaped for it. The same holds before a carriage return, which the library stores as
        // "_x000D_".
        QTest::newRow("escape-like before U+FFFE") << "_x0041\uFFFE" << "_x005F_x0041_xFFFE_";
        // A tab is stored as itself, so "_x0041" before it gets no closing "_" and stays
        // unescaped.
        QTest::newRow("escape-like before a tab") << "_x0041\t" << "_x0041\t";
        // NUL, U+FFFE and U+FFFF, which XML cannot hold and the library leaves alone, are handed
        // as escapes.
        QTest::newRow("NUL, U+FFFE, U+FFFF") << QStringLiteral("a") + QChar(u'\0') + QChar(0xFFFE) + QChar(0xFFFF)
                                             << "a_x0000__xFFFE__xFFFF_";
        // Escaped by the library itself.
        QTest::newRow("controls") << "\x01\r\t\n\x1F" << "\x01\r\t\n\x1F";
        // Controls and surrogate pairs pass unchanged; the library escapes the controls itself.
        QTest::newRow("surrogate pair") << "\U0001F600" << "\U0001F600";
    }

    void libraryTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, handed);
        // libraryText must give exactly the handed text.
        QCOMPARE(xlsxfile::libraryText(text), handed);
        // What the library then escapes itself, the reader decodes.
        const QString hex = QStringLiteral("0123456789ABCDEF");
        QString stored;
        // Imitates the library's step: each unit below 0x20 other than tab and newline becomes
        // "_x00HH_" in upper-case hex. For example, a carriage return becomes "_x000D_".
        for (const QChar c : handed) {
            if (c.unicode() < 0x20 && c != u'\t' && c != u'\n')
                stored += QStringLiteral("_x00") + hex[c.unicode() >> 4] + hex[c.unicode() & 15] + u'_';
            else
                stored += c;
        }
        // Both the strict and the lax decoder must restore the original. Example: "_x0041\r" is
        // handed as "_x005F_x0041\r" and stored as "_x005F_x0041_x000D_". That decodes to "_" +
        // "x0041" + "\r", the original.
        QCOMPARE(xlsxfile::decodeEscapes(stored), text);
        QCOMPARE(laxDecoded(stored), text);
    }

    // Texts come back as they were from our own writer (inline strings) and
    // from the library's shared-string table when handed the same texts. A
    // workbook of python3-openpyxl, which stores texts without escaping them,
    // reads by the format's rule: its escape-like texts of four digits decoded.
    void textsComeBackExactly_data()
    {
        // `writer` picks who writes the file, `text` is what goes in, and `read` is what must come
        // out of cell A1.
        QTest::addColumn<QString>("writer"); // "own": writeXlsx; "shared": the library's shared strings; "openpyxl"
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        // Texts holding escape-like forms, controls, line breaks, NUL, U+FFFF and surrogates. Each
        // must come back unchanged from both our writer and libxlsxwriter.
        const QStringList texts{"x_x0041_y", "_x000D_", "_x005F_x0041_", "_x005F_", "a\rb", "\x01_x0041_",
                                "_x0041\r", "line\r\nbreak", "_\x1F_x", "\U0001F600_xD83D__xDE00_", "\t lead",
                                "_x4_", "a_x9_b", "_x1F__xd_",
                                QStringLiteral("nul ") + QChar(u'\0') + QStringLiteral(" ffff ") + QChar(0xFFFF)};
        // Tags are percent-encoded UTF-8, so controls and NUL cannot break the row name.
        for (const char *writer : {"own", "shared"})
            for (const QString &text : texts)
                QTest::addRow("%s: %s", writer, qPrintable(text.toUtf8().toPercentEncoding())) << writer << text << text;
        // openpyxl stores texts unescaped, so four-digit forms decode on reading. "x_x0041_y"
        // reads as "xAy" and a lone "_xD83D_" as U+FFFD, while a real carriage return survives.
        QTest::newRow("openpyxl: x_x0041_y") << "openpyxl" << "x_x0041_y" << "xAy";
        QTest::newRow("openpyxl: _x000D_") << "openpyxl" << "_x000D_" << "\r";
        QTest::newRow("openpyxl: _x005F_x0041_") << "openpyxl" << "_x005F_x0041_" << "_x0041_";
        QTest::newRow("openpyxl: _xD83D_") << "openpyxl" << "_xD83D_" << "\uFFFD";
        QTest::newRow("openpyxl: a\\rb") << "openpyxl" << "a\rb" << "a\rb";
    }

    void textsComeBackExactly()
    {
        QFETCH(QString, writer);
        QFETCH(QString, text);
        QFETCH(QString, read);
        // Every row writes to the same path, which is removed first so no earlier row's file can
        // be read back.
        const QString file = dir.filePath(QStringLiteral("texts.xlsx"));
        QFile::remove(file);
        if (writer == u"own") {
            // Beside a plain text, as a table would hold it.
            xlsxfile::writeXlsx({{text, QStringLiteral("plain")}}, file);
        } else if (writer == u"shared") {
            // The text goes through libraryText, as our own writer does, before libxlsxwriter
            // stores it.
            lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData()); // shared strings
            QVERIFY(wb != nullptr);
            lxw_worksheet *sheet = workbook_add_worksheet(wb, nullptr);
            // The library takes UTF-8; "plain" follows in B1.
            QCOMPARE(worksheet_write_string(sheet, 0, 0, xlsxfile::libraryText(text).toUtf8().constData(), nullptr),
                     LXW_NO_ERROR);
            QCOMPARE(worksheet_write_string(sheet, 0, 1, "plain", nullptr), LXW_NO_ERROR);
            QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        } else {
            QString error;
            // The script takes the file as argv[1] and the text as argv[2], and appends them as
            // one row before "plain".
            filetest::runPython(QStringLiteral("import sys\nfrom openpyxl import Workbook\nwb = Workbook()\n"
                                               "wb.active.append([sys.argv[2], 'plain'])\nwb.save(sys.argv[1])\n"),
                                {file, text}, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        // A1 must read as `read` and B1 as "plain", whichever writer made the file.
        QCOMPARE(firstSheet(filetest::readFile(file)), (Rows{{read, QStringLiteral("plain")}}));
    }

    // Every string of a workbook is decoded alike: inline strings (also in
    // runs), the shared-string table and formula results.
    void escapesReadAlikeEverywhere_data()
    {
        // Each row gives the bytes stored inside an element and the text that every kind of string
        // must read as.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        // As spreadsheet programs write them: a literal escape behind _x005F_.
        QTest::newRow("x_x0041_y") << QByteArray("x_x005F_x0041_y") << "x_x0041_y";
        QTest::newRow("_x000D_") << QByteArray("_x005F_x000D_") << "_x000D_";
        // Both underscores of a literal _x005F_x0041_ begin an escape-like form.
        QTest::newRow("_x005F_x0041_") << QByteArray("_x005F_x005F_x005F_x0041_") << "_x005F_x0041_";
        // An escape is decoded once: "_x005F_" gives "_", then "x005F" is plain and "_x0041_"
        // gives "A".
        QTest::newRow("decoding goes on after an escape") << QByteArray("_x005F_x005F_x0041_") << "_x005FA";
        // Unescaped forms in stored texts are decoded, so "_x0009_" reads as a tab.
        QTest::newRow("escape-like, unescaped") << QByteArray("a_x0009_b") << "a\tb";
        QTest::newRow("carriage return") << QByteArray("a_x000D_b") << "a\rb";
        QTest::newRow("control") << QByteArray("_x0001_") << "\x01";
        QTest::newRow("U+FFFF") << QByteArray("_xffff_") << "\uFFFF";
        QTest::newRow("surrogate pair") << QByteArray("_xD83D__xDE00_") << "\U0001F600";
        QTest::newRow("half a character") << QByteArray("_xD83D_") << "\uFFFD";
        // A character reference is resolved by the XML parser, giving the same carriage return as
        // "_x000D_".
        QTest::newRow("character reference of a carriage return") << QByteArray("a&#13;b") << "a\rb";
        QTest::newRow("not hex") << QByteArray("_xZZZZ_") << "_xZZZZ_";
        QTest::newRow("plain") << QByteArray("x_y") << "x_y";
    }

    void escapesReadAlikeEverywhere()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        // Five cells in one row: shared string 0, an inline <t>, the text as the middle of three
        // runs, a formula's string result, and an inlineStr cell holding <v>. All must read as
        // `text`, with the run cell wrapped in "(" and ")".
        QList<Entry> entries = ziptest::workbookEntries(
            "<row><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>" + stored + "</t></is></c>"
            "<c t=\"inlineStr\"><is><r><t>(</t></r><r><t>" + stored + "</t></r><r><t>)</t></r></is></c>"
            "<c t=\"str\"><f>A1</f><v>" + stored + "</v></c><c t=\"inlineStr\"><v>" + stored + "</v></c></row>");
        // rId2 links the shared-string part that the t="s" cell draws on.
        entries = ziptest::with(entries, {"xl/_rels/workbook.xml.rels",
                                          kRelsHead + "<Relationship Id=\"rId1\" Type=\"" + kRelType
                                              + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship "
                                                "Id=\"rId2\" Type=\"" + kRelType
                                              + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"});
        entries = ziptest::with(entries, {"xl/sharedStrings.xml", "<sst><si><t>" + stored + "</t></si></sst>"});
        // Five equal texts are expected, apart from the parentheses of the run cell.
        QCOMPARE(firstSheet(ziptest::zip(entries)), (Rows{{text, text, "(" + text + ")", text, text}}));
    }

    void escapesDoNotSpanRuns()
    {
        // Each <t> is a string of its own: an escape split over two runs is no escape.
        const Rows rows = firstSheet(ziptest::zip(ziptest::workbookEntries(
            "<row><c t=\"inlineStr\"><is><r><t>_x00</t></r><r><t>41_</t></r></is></c></row>")));
        // Runs are joined only after each is decoded, so "_x00" and "41_" stay literal.
        QCOMPARE(rows, (Rows{{"_x0041_"}}));
    }

    // ---- workbooks written by libxlsxwriter ----------------------------------------------

    void libxlsxwriterWorkbook()
    {
        const QString file = dir.filePath(QStringLiteral("lxw.xlsx"));
        // A real libxlsxwriter book of three sheets, the second active and named in CJK. It holds
        // numbers, booleans, strings, a rich string, dates, formulas and an empty row.
        lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
        QVERIFY(wb != nullptr);
        lxw_worksheet *first = workbook_add_worksheet(wb, "First");
        lxw_worksheet *data = workbook_add_worksheet(wb, "数据");
        lxw_worksheet *third = workbook_add_worksheet(wb, "Third");
        Q_UNUSED(first);
        // worksheet_activate makes the second sheet active, read back as activeSheet() 1.
        worksheet_activate(data);

        lxw_format *stamp = workbook_add_format(wb);
        format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
        lxw_format *day = workbook_add_format(wb);
        // Built-in format 14 is one of the date ids builtinFormats lists.
        format_set_num_format_index(day, 14);
        lxw_format *clock = workbook_add_format(wb);
        format_set_num_format(clock, "hh:mm:ss");
        lxw_format *fine = workbook_add_format(wb);
        format_set_num_format(fine, "hh:mm:ss.000");
        lxw_format *elapsed = workbook_add_format(wb);
        // An elapsed format, not a date, so its value 1.5 stays a number.
        format_set_num_format(elapsed, "[h]:mm:ss");
        lxw_format *bold = workbook_add_format(wb);
        format_set_bold(bold);

        worksheet_write_number(data, 0, 0, 3, nullptr);
        worksheet_write_number(data, 0, 1, -12, nullptr);
        worksheet_write_number(data, 0, 2, 2.5, nullptr);
        worksheet_write_number(data, 0, 3, 1e-05, nullptr);
        worksheet_write_number(data, 0, 4, 1e16, nullptr);
        worksheet_write_number(data, 0, 5, 0.1 + 0.2, nullptr);
        worksheet_write_boolean(data, 1, 0, 1, nullptr);
        worksheet_write_boolean(data, 1, 1, 0, nullptr);
        worksheet_write_string(data, 2, 0, "text", nullptr);
        worksheet_write_string(data, 2, 1, "拟合 x", nullptr);
        // Two runs, the first bold; the reader joins them into "bold plain".
        lxw_rich_string_tuple boldRun{bold, const_cast<char *>("bold")};
        lxw_rich_string_tuple plainRun{nullptr, const_cast<char *>(" plain")};
        lxw_rich_string_tuple *runs[] = {&boldRun, &plainRun, nullptr};
        worksheet_write_rich_string(data, 2, 2, runs, nullptr);
        worksheet_write_string(data, 2, 3, "line\r\nbreak", nullptr);
        // The date becomes a day number, read back under the stamp format as 2024-01-15 13:05:00.
        lxw_datetime when{2024, 1, 15, 13, 5, 0};
        worksheet_write_datetime(data, 3, 0, &when, stamp);
        // 45306 under format 14 is 2024-01-15 at midnight, shown with 00:00:00.
        worksheet_write_number(data, 3, 1, 45306, day);
        // Only the fraction of the day is left, below one, so the text is the time alone.
        worksheet_write_number(data, 3, 2, 45306.54513888889 - 45306, clock);
        // A quarter second past noon, shown with microseconds under "hh:mm:ss.000".
        worksheet_write_number(data, 3, 3, 0.5000028935185186, fine);
        worksheet_write_number(data, 3, 4, 1.5, elapsed);
        // Day 60 under a date format is the fictitious 1900-02-29.
        worksheet_write_number(data, 3, 5, 60, day);
        // Formulas with stored results read as those results, "3" and "ab".
        worksheet_write_formula_num(data, 4, 0, "=1+2", nullptr, 3);
        worksheet_write_formula_str(data, 4, 1, "=\"a\"&\"b\"", nullptr, "ab");
        // Writing row 6 leaves row 5 empty, which must still appear as an empty row.
        worksheet_write_string(data, 6, 2, "x", nullptr);
        // The third sheet holds only C3, so after padding it reads as three rows of three.
        worksheet_write_number(third, 2, 2, 7, nullptr);
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        xlsxfile::Workbook book(filetest::readFile(file));
        QCOMPARE(book.sheetNames(), (QStringList{"First", "数据", "Third"}));
        // The active index is 1, the CJK-named sheet.
        QCOMPARE(book.activeSheet(), 1);
        // The first sheet has no cells and reads as no rows at all.
        QCOMPARE(book.readSheet(0), Rows());
        // Booleans read as "True" and "False"; rows are padded to six columns for the comparison.
        const Rows want{
            {"3", "-12", "2.5", "1e-05", "1e+16", "0.3"}, // 0.1 + 0.2, stored with 16 digits
            {"True", "False", "", "", "", ""},
            {"text", "拟合 x", "bold plain", "line\r\nbreak", "", ""},
            {"2024-01-15 13:05:00", "2024-01-15 00:00:00", "13:05:00", "12:00:00.250000", "1.5",
             "1900-02-29 00:00:00"},
            {"3", "ab", "", "", "", ""},
            {"", "", "", "", "", ""},
            {"", "", "x", "", "", ""},
        };
        QCOMPARE(padded(book.readSheet(1)), want);
        QCOMPARE(padded(book.readSheet(2)), (Rows{{"", "", ""}, {"", "", ""}, {"", "", "7"}}));
    }

    // ---- workbooks written by python3-openpyxl -----------------------------------------

    void openpyxlWorkbook()
    {
        // Three sheets built with openpyxl. The first holds numbers, booleans, texts, a formula,
        // dates and times. The second holds two scattered cells and the third is empty; wb.active
        // = 1 makes the second active.
        const QString file = dir.filePath(QStringLiteral("openpyxl.xlsx"));
        const char *script = R"(
import datetime, sys
from openpyxl import Workbook
wb = Workbook()
a = wb.active
a.title = 'Numbers'
a.append([3, 2.5, -0.125, 10**15, True, False])
a.append(['text', '数据', ' padded ', '', None, '=1+2'])
a.append([datetime.datetime(2024, 1, 15, 13, 5), datetime.date(2024, 1, 15), datetime.time(13, 5, 30)])
b = wb.create_sheet('Sparse')
b['C3'] = 7
b['E5'] = 'end'
wb.create_sheet('Third')
wb.active = 1
wb.save(sys.argv[1])
)";
        QString error;
        // runPython runs the script with the file path as argv[1]; any error it reports fails the
        // test.
        filetest::runPython(QString::fromUtf8(script), {file}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        xlsxfile::Workbook book(filetest::readFile(file));
        QCOMPARE(book.sheetNames(), (QStringList{"Numbers", "Sparse", "Third"}));
        QCOMPARE(book.activeSheet(), 1);
        // 10**15 is an integer and comes back with all its digits. '' and None give empty cells,
        // and ' padded ' keeps its blanks.
        QCOMPARE(padded(book.readSheet(0)),
                 (Rows{{"3", "2.5", "-0.125", "1000000000000000", "True", "False"},
                       {"text", "数据", " padded ", "", "", ""}, // a formula without stored result: missing
                       {"2024-01-15 13:05:00", "2024-01-15 00:00:00", "13:05:30", "", "", ""}}));
        // C3 and E5 make five rows, left unpadded here, so value() reads cells that short rows may
        // lack.
        const Rows sparse = book.readSheet(1);
        QCOMPARE(sparse.size(), 5);
        QCOMPARE(sparse[2].value(2), QStringLiteral("7"));
        QCOMPARE(sparse[4].value(4), QStringLiteral("end"));
        // A sheet saved without cells reads as no rows.
        QCOMPARE(book.readSheet(2), Rows());
    }

    void openpyxlDatesOf15Digits()
    {
        // Day numbers rounded to 15 significant digits, as other spreadsheet programs store them.
        const QString file = dir.filePath(QStringLiteral("dates15.xlsx"));
        // Each value is rounded with '%.15g' before it is stored, so the reader has to snap it
        // back to whole seconds or milliseconds. Every cell carries a date format.
        const char *script = R"(
import datetime, sys
from openpyxl import Workbook
from openpyxl.utils.datetime import to_excel
wb = Workbook()
a = wb.active
for col, when in enumerate([datetime.datetime(2024, 1, 15, 0, 7, 30), datetime.datetime(2024, 1, 15, 0, 0, 17),
                            datetime.datetime(2024, 1, 15, 13, 5), datetime.time(13, 5),
                            datetime.datetime(2024, 1, 15, 12, 0, 0, 250000)], start=1):
    cell = a.cell(row=1, column=col, value=float('%.15g' % to_excel(when)))
    cell.number_format = 'yyyy-mm-dd hh:mm:ss'
wb.save(sys.argv[1])
)";
        QString error;
        filetest::runPython(QString::fromUtf8(script), {file}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The time alone is below one day, so it reads without a date despite its date format.
        QCOMPARE(firstSheet(filetest::readFile(file)),
                 (Rows{{"2024-01-15 00:07:30", "2024-01-15 00:00:17", "2024-01-15 13:05:00", "13:05:00",
                        "2024-01-15 12:00:00.250000"}}));
    }

    // ---- packages zipped by hand -----------------------------------------------------------

    void handMadeSheets_data()
    {
        // Each row gives the XML inside <sheetData> and the rows it must read as.
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<Rows>("want");
        // Without r attributes, cells follow one another from column A and rows from row 1. <row/>
        // stays an empty row and <c/> an empty cell.
        QTest::newRow("no r attributes")
            << QByteArray("<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>1</v></c></row><row/>"
                          "<row><c/><c><v>2</v></c></row>")
            << Rows{{"a", "1"}, {}, {"", "2"}};
        // A cell without r after C2 is D2, and the next row without r is row 3, the one after the
        // last.
        QTest::newRow("cells after a referenced one")
            << QByteArray("<row r=\"2\"><c r=\"C2\"><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>")
            << Rows{{}, {"", "", "1", "2"}, {"3"}};
        // Runs are joined and preserved blanks kept; the <rPh> reading and <phoneticPr> are left
        // out.
        QTest::newRow("rich inline string, phonetic run skipped")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>ab</t></r><r><rPr><b/></rPr>"
                          "<t xml:space=\"preserve\"> c </t></r><rPh sb=\"0\" eb=\"1\"><t>ふり</t></rPh>"
                          "<phoneticPr fontId=\"1\"/></is></c></row>")
            << Rows{{"ab c "}};
        // A formula without <v> reads empty; one with <v> reads its stored result.
        QTest::newRow("formula without stored result")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><f>1+2</f></c><c r=\"B1\"><f>1+2</f><v>3</v></c></row>")
            << Rows{{"", "3"}};
        QTest::newRow("data from C3")
            << QByteArray("<row r=\"3\"><c r=\"C3\"><v>5</v></c><c r=\"D3\" t=\"b\"><v>0</v></c></row>")
            << Rows{{}, {}, {"", "", "5", "False"}};
        // Errors read as their code and a string result is escape-decoded. A t="d" ISO timestamp
        // is rewritten with microseconds.
        QTest::newRow("error, string result, ISO date")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"B1\" t=\"str\">"
                          "<f>A1</f><v>x_x000D_y</v></c><c r=\"C1\" t=\"d\"><v>2024-01-15T13:05:00.5Z</v></c>"
                          "<c r=\"D1\" t=\"e\"><v>#N/A</v></c></row>")
            << Rows{{"#DIV/0!", "x\ry", "2024-01-15 13:05:00.500000", "#N/A"}};
        // An empty text still widens the table to B2.
        QTest::newRow("empty texts count for the used range")
            << QByteArray("<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t></t></is></c></row>")
            << Rows{{}, {"", ""}};
        // A styled but empty Z9 does not stretch the table to 26 columns and 9 rows.
        QTest::newRow("styled cells without value do not")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"Z9\" s=\"0\"/></row>") << Rows{{"1"}};
        // The reader stops at the end of the cells: what follows is never read.
        QTest::newRow("nesting beyond the bound after the cells")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>") + QByteArray("<x>").repeated(300)
                   + QByteArray("</x>").repeated(300) + "<sheetData>"
            << Rows{{"1"}};
        // Nor is any token bound applied there: those bytes are only checked
        // against the entry's checksum.
        const QByteArray cells = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
        // Each tail ends in "<sheetData>", which reopens the element that the sheet part's own
        // "</sheetData>" then closes. The "-> " pieces never form the "-->" that would end the
        // comment.
        QTest::newRow("comment of megabytes after the cells")
            << cells + "<!--" + QByteArray("-> ").repeated(1 << 20) + "--><sheetData>" << Rows{{"1"}};
        // 2 MiB of text and 3 MiB of white space, each far beyond the 1048576-byte token bound the
        // cells are held to.
        QTest::newRow("text of megabytes after the cells")
            << cells + QByteArray(2 << 20, 'x') + "<sheetData>" << Rows{{"1"}};
        QTest::newRow("white space of megabytes after the cells")
            << cells + QByteArray(3 << 20, ' ') + "<sheetData>" << Rows{{"1"}};
        // Nor is it decoded: bytes that are not UTF-8 there load, wherever the
        // parser's blocks of 8 KiB fall around the end of the cells.
        const QByteArray notUtf8 = "<!--\xff\xfe-->\xff<sheetData>";
        // The cells padded so that the '>' of their end tag is the part's byte `end` - 1.
        const qsizetype head = ziptest::workbookEntries("").last().data.indexOf("</sheetData>");
        // The cells lose their own 12-byte "</sheetData>", and spaces fill up to `end` - 12 before
        // the end tag follows. Its ">" is therefore byte end - 1; end 8192 puts it on the last
        // byte of the first 8 KiB block.
        const auto cellsEndingAt = [&](qsizetype end) {
            return cells.first(cells.size() - 12) + QByteArray(end - head - cells.size(), ' ') + "</sheetData>";
        };
        // The tail comes right after an end tag that lies within the first block.
        QTest::newRow("bytes not UTF-8 after the cells") << cells + notUtf8 << Rows{{"1"}};
        // end 20000 puts the end tag in the third block.
        QTest::newRow("bytes not UTF-8 after cells ending in a later block")
            << cellsEndingAt(20000) + notUtf8 << Rows{{"1"}};
        QTest::newRow("bytes not UTF-8 after cells ending a block") << cellsEndingAt(8192) + notUtf8 << Rows{{"1"}};
        // With end 8197 the tag's last five bytes, "Data>", fall in the second block.
        QTest::newRow("bytes not UTF-8 after cells whose end tag spans two blocks")
            << cellsEndingAt(8192 + 5) + notUtf8 << Rows{{"1"}};
        // With end 8193 only the ">" lies in the second block.
        QTest::newRow("bytes not UTF-8 after cells whose end tag's > begins a block")
            << cellsEndingAt(8192 + 1) + notUtf8 << Rows{{"1"}};
        // White space before the ">" of the end tag is allowed and must still mark the end.
        QTest::newRow("bytes not UTF-8 after an end tag holding white space")
            << cells.first(cells.size() - 1) + "\n >" + notUtf8 << Rows{{"1"}};
        // A single cell in the last row makes a table of 1048576 rows, checked on its own in
        // handMadeSheets.
        QTest::newRow("last column and row of a sheet")
            << QByteArray("<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>") << Rows();
    }

    // Each row's cells go into the sheet part of an otherwise empty workbook.
    void handMadeSheets()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(Rows, want);
        const Rows rows = firstSheet(ziptest::zip(ziptest::workbookEntries(sheetData)));
        // The last-row case checks only the size and the last row, since its expected table would
        // hold over a million rows.
        if (QByteArray(QTest::currentDataTag()) == "last column and row of a sheet") {
            QCOMPARE(rows.size(), 1048576);
            QCOMPARE(rows.last(), QStringList{"1"});
            return;
        }
        QCOMPARE(rows, want);
    }

    // Other ends of the cells than </sheetData>, each followed by bytes that are not UTF-8.
    void tailsAfterOtherEndsOfTheCells_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<Rows>("want");
        // The same tail of bytes that are not UTF-8 follows each other way the cells can end.
        const QByteArray tail = "<!--\xff\xfe-->\xff";
        // A worksheet whose main namespace is bound to the prefix x.
        const QByteArray prefixed =
            "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        QTest::newRow("prefixed end tag")
            << prefixed + "<x:sheetData><x:row><x:c><x:v>1</x:v></x:c></x:row></x:sheetData>" + tail + "</x:worksheet>"
            << Rows{{"1"}};
        // A <sheetData/> holding no cells ends them at once, and the sheet reads as no rows.
        QTest::newRow("empty element") << "<worksheet><sheetData/>" + tail + "</worksheet>" << Rows();
        QTest::newRow("empty prefixed element holding white space")
            << prefixed + "<x:sheetData\t/>" + tail + "</x:worksheet>" << Rows();
        // A prefix may be as long as the parser lets it be: one of 40 bytes,
        // and one of 4,086 characters (the 4,096 a name may have, less
        // ":sheetData"), 12,258 bytes, which spans its blocks of 8 KiB.
        for (const QByteArray &p : {"p" + QByteArray(39, 'q'), QByteArray("\xe4\xb8\xad").repeated(4086)}) {
            // Prefixes of 40 bytes and of 4,086 three-byte characters, 12,258 bytes, on every
            // element. The end tag must be found however many blocks the prefix spans.
            QTest::newRow(qPrintable(QStringLiteral("prefix of %1 bytes").arg(p.size())))
                << "<" + p + ":worksheet xmlns:" + p + "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><"
                       + p + ":sheetData><" + p + ":row><" + p + ":c><" + p + ":v>1</" + p + ":v></" + p + ":c></" + p
                       + ":row></" + p + ":sheetData>" + tail + "</" + p + ":worksheet>"
                << Rows{{"1"}};
        }
    }

    // readSheetPart takes the part as given, so each row supplies its own root element.
    void tailsAfterOtherEndsOfTheCells()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(Rows, want);
        QCOMPARE(readSheetPart(sheet), want);
    }

    // Where a block of a sheet is cut: just after the ">" that ends the
    // cells, whether the block holds it whole or in two pieces, split anywhere.
    void cellsEnd_data()
    {
        // Each row gives a sheet's bytes and the bytes before the cut, or none when no cut may
        // happen.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("cutAfter"); // the bytes before the cut; none: no cut
        // The cells are left open, so only what follows can end them.
        const QByteArray cells = "<worksheet><sheetData><row><c><v>1</v></c></row>";
        QTest::newRow("end tag") << cells + "</sheetData><x/>" << cells + "</sheetData>";
        QTest::newRow("end tag holding white space") << cells + "</sheetData \r\n\t><x/>" << cells + "</sheetData \r\n\t>";
        QTest::newRow("empty element") << QByteArray("<worksheet><sheetData/><x/>") << QByteArray("<worksheet><sheetData/>");
        QTest::newRow("empty element holding white space")
            << QByteArray("<worksheet><sheetData\n/><x/>") << QByteArray("<worksheet><sheetData\n/>");
        QTest::newRow("prefixed end tag") << cells + "</x:sheetData><x/>" << cells + "</x:sheetData>";
        // A 600-byte prefix makes an end tag far longer than the bare one.
        const QByteArray longPrefix(600, 'p');
        QTest::newRow("end tag of a long prefix")
            << cells + "</" + longPrefix + ":sheetData><x/>" << cells + "</" + longPrefix + ":sheetData>";
        // A start tag, longer names, names ending in sheetData and text holding "sheetData/>" must
        // not cut.
        QTest::newRow("start tag") << cells + "<sheetData><x/>" << QByteArray();
        QTest::newRow("longer names") << cells + "<sheetDataX/></sheetDataX><sheetDataA></sheetDataA ><x/>" << QByteArray();
        QTest::newRow("a name ending in sheetData") << cells + "<xsheetData/></xsheetData><x/>" << QByteArray();
        QTest::newRow("text") << cells + "<t>sheetData/></t><x/>" << QByteArray();
        // After a longer name, the real end tag still cuts just after its ">".
        QTest::newRow("a longer name, then the end") << cells + "</sheetDataX></sheetData><x/>" << cells + "</sheetDataX></sheetData>";
    }

    void cellsEnd()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, cutAfter);
        // Without a cut, all bytes are handed on. Splits go one byte at a time over the first 31
        // bytes and the last 40, and 37 at a time in between. For 100 bytes the splits are 0 to
        // 31, then 68 to 100.
        const qsizetype want = cutAfter.isEmpty() ? xml.size() : cutAfter.size();
        // A long row is split at every 37th byte, and around its end tag at every byte.
        for (qsizetype split = 0; split <= xml.size(); split += (xml.size() - split > 40 && split > 30) ? 37 : 1) {
            // A fresh CellsEnd for each split; the second piece is fed to the same object that saw
            // the first.
            xlsxfile::CellsEnd end;
            // cut returns how many bytes of its piece to hand on: the count before the cut, or the
            // whole piece when it finds none.
            qsizetype handed = end.cut(xml.constData(), split);
            // A cut just where the first piece ends shows as none: the other splits tell.
            if (handed == split && split != want)
                handed += end.cut(xml.constData() + split, xml.size() - split);
            // However the bytes are split, exactly `want` of them must be handed on in total.
            QVERIFY2(handed == want, qPrintable(QStringLiteral("split at %1: cut at %2").arg(split).arg(handed)));
        }
    }

    // Bytes checked in pieces find the byte that the whole is refused for.
    void utf8InPieces_data()
    {
        // Each row holds bytes that the whole-buffer check and the piecewise stream must judge
        // alike: valid, or invalid at the same offset.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("characters of every length") << QByteArray("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z");
        // The invalid cases are a byte that begins no sequence, an overlong form, an encoded
        // surrogate and a value past U+10FFFF. They also include too few or too many continuations
        // and a sequence cut off at the end.
        QTest::newRow("a byte that begins nothing") << QByteArray("ab\xff\xfe");
        QTest::newRow("overlong") << QByteArray("ab\xe0\x80\x80");
        QTest::newRow("surrogate") << QByteArray("\xc3\xa9\xed\xa0\x80");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80");
        QTest::newRow("a continuation too few") << QByteArray("\xe2\x82z");
        QTest::newRow("a continuation too many") << QByteArray("\xc3\xa9\x80");
        QTest::newRow("cut off at the end") << QByteArray("abc\xf0\x9f\x98");
    }

    void utf8InPieces()
    {
        QFETCH(QByteArray, bytes);
        // The offset of the first invalid byte in the whole buffer, negative when all of it is
        // valid.
        const qsizetype whole =
            tablefile::firstInvalidUtf8(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
        // A first piece of `first` bytes, then pieces of `piece` bytes.
        const auto inPieces = [&](qsizetype first, qsizetype piece) {
            tablefile::Utf8Stream stream;
            for (qsizetype at = 0; at < bytes.size();) {
                const qsizetype size = std::min(at == 0 ? first : piece, bytes.size() - at);
                // feed reports the offset of a bad byte counted from the start of the stream, not
                // of the piece; the first report ends the run.
                if (const auto bad = stream.feed(bytes.constData() + at, size))
                    return qsizetype(*bad);
                at += size;
            }
            // finish reports a sequence left unfinished at the end. Valid input maps to -1, which
            // must equal the whole check's result.
            return qsizetype(stream.finish().value_or(-1));
        };
        // Every first-piece size is tried with every later piece size, so each sequence is split
        // at every point.
        for (qsizetype first = 1; first <= bytes.size(); ++first) {
            for (qsizetype piece = 1; piece <= bytes.size(); ++piece)
                QCOMPARE(inPieces(first, piece), whole);
        }
    }

    // The rule of the check is Qt's own: random bytes, mostly beyond ASCII,
    // are well-formed for the check, whole or in pieces, where they are for
    // Qt's UTF-8 test.
    void utf8RuleIsQts()
    {
        // A fixed seed makes every run try the same 200000 byte strings.
        std::mt19937 random(20261217);
        std::uniform_int_distribution<int> length(1, 12);
        // Bytes from 0x60 up are mostly beyond ASCII, so most strings mix lead and continuation
        // bytes in every way.
        std::uniform_int_distribution<int> byte(0x60, 0xFF);
        for (int round = 0; round < 200000; ++round) {
            QByteArray bytes(length(random), '\0');
            for (char &c : bytes)
                c = char(byte(random));
            const bool qt = QByteArrayView(bytes).isValidUtf8();
            const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
            // The whole check must call the bytes valid exactly where Qt's isValidUtf8 does;
            // failing bytes are printed in hex.
            if ((tablefile::firstInvalidUtf8(data, bytes.size()) < 0) != qt)
                QFAIL(qPrintable("whole: " + bytes.toHex(' ')));
            tablefile::Utf8Stream stream;
            std::optional<std::int64_t> bad;
            // Pieces of three bytes, stopping at the first report; finish then catches an
            // unfinished last sequence.
            for (qsizetype at = 0; at < bytes.size() && !bad; at += 3)
                bad = stream.feed(bytes.constData() + at, std::min<qsizetype>(3, bytes.size() - at));
            if (!bad)
                bad = stream.finish();
            if (!bad != qt)
                QFAIL(qPrintable("in pieces: " + bytes.toHex(' ')));
        }
    }

    // A part is checked as UTF-8 where Qt's parser decodes it as UTF-8: the
    // two read the same head, followed by "é" in UTF-8.
    void encodingDecidedAsTheParserDecides_data()
    {
        // Each row's head comes before "<a>é</a>" in UTF-8.
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("no declaration") << QByteArray();
        QTest::newRow("a declaration without encoding") << QByteArray("<?xml version=\"1.0\"?>");
        QTest::newRow("UTF-8") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
        QTest::newRow("utf8, single quotes, spaces") << QByteArray("<?xml version='1.0' encoding = 'utf8' ?>");
        QTest::newRow("a byte order mark") << QByteArray("\xef\xbb\xbf");
        QTest::newRow("a byte order mark and UTF-8") << QByteArray("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        QTest::newRow("ISO-8859-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
        QTest::newRow("windows-1252") << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
        QTest::newRow("US-ASCII") << QByteArray("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>");
        // A UTF-16 declaration over UTF-8 bytes, an unknown encoding, and a byte order mark before
        // ISO-8859-1 each show how the parser settles a conflict.
        QTest::newRow("UTF-16 declared over UTF-8 bytes") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
        QTest::newRow("an encoding nobody knows") << QByteArray("<?xml version=\"1.0\" encoding=\"x-nothing\"?>");
        QTest::newRow("a byte order mark and ISO-8859-1")
            << QByteArray("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
        // Names Qt knows only through ICU, which it decodes as UTF-8.
        for (const char *alias : {"windows-65001", "unicode-1-1-utf-8", "ibm-1208"})
            QTest::newRow(alias) << "<?xml version=\"1.0\" encoding=\"" + QByteArray(alias) + "\"?>";
        // A processing instruction whose name only begins with "xml" declares no encoding.
        QTest::newRow("a processing instruction that is no declaration") << QByteArray("<?xml-stylesheet href=\"a\"?>");
    }

    void encodingDecidedAsTheParserDecides()
    {
        QFETCH(QByteArray, head);
        const QByteArray document = head + "<a>\xc3\xa9</a>";
        QXmlStreamReader xml(document);
        QString text;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::Characters)
                text += xml.text();
        }
        // The parser counts as reading UTF-8 only if it reports no error and decodes the two bytes
        // as "é". decodedAsUtf8 must agree.
        const bool parserReadsUtf8 = !xml.hasError() && text == QStringLiteral("é");
        QCOMPARE(xlsxfile::decodedAsUtf8(std::string_view(document.constData(), size_t(document.size()))),
                 parserReadsUtf8);
    }

    // Parts the parser decodes otherwise than as UTF-8 are read as before,
    // and a character across two of its blocks is no bad byte.
    void encodingsOfAPart_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<Rows>("want");
        const QByteArray cell = "<row><c t=\"inlineStr\"><is><t>X</t></is></c></row>";
        // Builds a sheet of one inline cell holding `text`, after `head` and `padding` blanks
        // inside <sheetData>.
        const auto sheet = [&](const QByteArray &head, const QByteArray &text, int padding) {
            return head + "<worksheet><sheetData>" + QByteArray(padding, ' ') + QByteArray(cell).replace("X", text)
                   + "</sheetData></worksheet>";
        };
        // A sheet declared as UTF-16 with 20000 blanks, so the text lies past the first 8 KiB
        // blocks.
        QString utf16 = QString::fromUtf8(sheet("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "\xc3\xa9", 20000));
        // A little-endian byte order mark, then each unit's low byte before its high byte.
        QByteArray utf16Bytes("\xff\xfe");
        for (const QChar c : utf16)
            utf16Bytes.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        QTest::newRow("UTF-16 with a byte order mark") << utf16Bytes << Rows{{"é"}};
        // ISO-8859-1 bytes 0xE9 and 0xFF read as "éÿ", not as invalid UTF-8.
        QTest::newRow("ISO-8859-1, declared")
            << sheet("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\xe9\xff", 20000) << Rows{{"éÿ"}};
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        // The offset where the text goes when there is no padding. Padding of 8192 - across -
        // before moves the text's start to 8192 - across, leaving `across` of its four bytes in
        // the first block.
        const qsizetype before = sheet(head, "", 0).indexOf("</t>");
        for (const int across : {1, 2, 3}) {
            QTest::newRow(qPrintable(QStringLiteral("a four-byte character, %1 of its bytes in the first block").arg(across)))
                << sheet(head, "\xf0\x9f\x98\x80", int(8192 - across - before)) << Rows{{"😀"}};
        }
    }

    void encodingsOfAPart()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(Rows, want);
        QCOMPARE(readSheetPart(sheet), want);
    }

    // What loads does not hang on where the parser's blocks of 8 KiB end:
    // a fake end of the cells cuts a block just before a character that
    // spans that end, and bytes follow the last element of a part.
    void blockEnds_data()
    {
        QTest::addColumn<QByteArray>("workbook");
        QTest::addColumn<Rows>("want");
        // UTF-8 characters of two, three and four bytes.
        const QList<QByteArray> characters{"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
        const QByteArray sstHead = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>";
        const QByteArray row = "<row><c><v>1</v></c></row>";
        const QByteArray sheet = sheetOf(ziptest::workbookEntries(row));
        // head is the sheet part up to its "</sheetData>", so it already holds the first row.
        const QByteArray head = sheet.first(sheet.indexOf("</sheetData>")); // the part's bytes before the comment
        for (const QByteArray &character : characters) {
            for (qsizetype before = 1; before < character.size(); ++before) {
                // The ">" of the fake end lies `before` bytes ahead of the block's end.
                const QByteArray comment =
                    "<!--" + QByteArray(8192 - before - head.size() - 4 - 12, 'x') + "</sheetData>";
                // The comment runs from head.size() for 8192 - before - head.size() bytes. Its
                // "</sheetData>" ends at byte 8192 - before - 1, and the character starts at 8192
                // - before. This fake end must not end the cells, so row 2 after the comment still
                // reads.
                QTest::newRow(qPrintable(QStringLiteral("a fake end of the cells in a comment, %1 of %2 bytes of a "
                                                        "character before the block's end")
                                             .arg(before)
                                             .arg(character.size())))
                    << ziptest::zip(ziptest::workbookEntries(row + comment + character + " -->"
                                                             + "<row><c><v>2</v></c></row>"))
                    << Rows{{"1"}, {"2"}};
                // The same layout in the shared strings: the 9 bytes of "<![CDATA[" and the 12 of
                // "</sheetData>" place the character at byte 8192 - before. The CDATA text must
                // read back whole.
                const QByteArray text(8192 - before - sstHead.size() - 9 - 12, 'x');
                QTest::newRow(qPrintable(QStringLiteral("a fake end in a shared string's CDATA, %1 of %2 bytes of "
                                                        "a character before the block's end")
                                             .arg(before)
                                             .arg(character.size())))
                    << withSharedStrings(sstHead + text + "<![CDATA[</sheetData>" + character + "]]></t></si></sst>")
                    << Rows{{QString::fromUtf8(text + "</sheetData>" + character)}};
            }
        }
        // Never parsed but as the end of the document: such bytes load
        // whether they share a block with the end tag or come alone.
        const QByteArray sst = sstHead + "a</t></si></sst>";
        // The first three bytes of a four-byte character, left unfinished after the part ends.
        const QByteArray cutOff = "\xf0\x9f\x98";
        QTest::newRow("a character cut off after the shared strings, in their block")
            << withSharedStrings(sst + cutOff) << Rows{{"a"}};
        // Padding makes the shared-string part exactly 8192 bytes, so the cut-off bytes form a
        // block of their own.
        QTest::newRow("a character cut off after the shared strings, in a block of its own")
            << withSharedStrings(sstHead + QByteArray(8192 - sst.size(), 'x') + "a</t></si></sst>" + cutOff)
            << Rows{{QString(8192 - sst.size(), u'x') + u'a'}};
        // The entry at index 2 is used as the workbook part, given a trailing newline and two
        // bytes of a three-byte character.
        const QByteArray book = ziptest::workbookEntries("")[2].data;
        QTest::newRow("a character cut off at the end of the workbook part")
            << ziptest::zip(ziptest::with(ziptest::workbookEntries("<row><c><v>1</v></c></row>"),
                                          {"xl/workbook.xml", book + "\n\xe2\x82"}))
            << Rows{{"1"}};
    }

    void blockEnds()
    {
        QFETCH(QByteArray, workbook);
        QFETCH(Rows, want);
        // Each such book must load without refusal before its rows are compared.
        QCOMPARE(refusal(workbook), QString());
        QCOMPARE(firstSheet(workbook), want);
    }

    void sharedStringsStylesAnd1904()
    {
        // The targets are written as an absolute path and as "./styles.xml", and both must resolve
        // to the parts under xl/.
        const QByteArray rels = kRelsHead + "<Relationship Id=\"rId1\" Type=\"" + kRelType
                                + "worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\""
                                + kRelType + "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" "
                                  "Type=\"" + kRelType + "styles\" Target=\"./styles.xml\"/></Relationships>";
        // A plain string, one in runs read as "rich", and one whose phonetic reading is left out.
        const QByteArray sst =
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\">"
            "<si><t>plain</t></si><si><r><t>ri</t></r><r><rPr><i/></rPr><t>ch</t></r></si>"
            "<si><t>漢字</t><rPh sb=\"0\" eb=\"2\"><t>かんじ</t></rPh></si></sst>";
        // Custom formats are 164, a date, and 165, elapsed; cellXfs indices 0 to 3 map to formats
        // 0, 14, 164 and 165. The 14 in cellStyleXfs must not be taken for cell style 0.
        const QByteArray styles =
            "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts count=\"2\">"
            "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/><numFmt numFmtId=\"165\" "
            "formatCode=\"[h]:mm:ss\"/></numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs count=\"4\">"
            "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>";
        // Row 2 uses styles 0 to 3 and the missing style 9, which reads as a plain number.
        const QByteArray cells =
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\">"
            "<v>2</v></c></row><row r=\"2\"><c r=\"A2\" s=\"0\"><v>43000.75</v></c><c r=\"B2\" s=\"1\"><v>43000</v>"
            "</c><c r=\"C2\" s=\"2\"><v>43000.75</v></c><c r=\"D2\" s=\"3\"><v>1.5</v></c><c r=\"E2\" s=\"9\"><v>2"
            "</v></c></row>";
        // date1904 moves the days, so 43000 is 2021-09-23.
        QList<Entry> entries = ziptest::workbookEntries(cells, "<workbookPr date1904=\"1\"/>");
        entries = ziptest::with(entries, {"xl/_rels/workbook.xml.rels", rels});
        entries = ziptest::with(entries, {"xl/sharedStrings.xml", sst});
        entries = ziptest::with(entries, {"xl/styles.xml", styles});
        // Style 0 gives the plain number, style 1 the date at midnight, style 2 date and time, and
        // style 3 the elapsed 1.5 unchanged.
        QCOMPARE(firstSheet(ziptest::zip(entries)),
                 (Rows{{"plain", "rich", "漢字"},
                       {"43000.75", "2021-09-23 00:00:00", "2021-09-23 18:00:00", "1.5", "2"}}));
    }

    void prefixedNamesAndOtherPartNames()
    {
        // Another namespace prefix, upper-case part names and a workbook part elsewhere.
        const QByteArray ns = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
        // The package root points to "/Book/Main.XML", with its relationships at
        // "Book/_rels/Main.XML.rels". The worksheet target "../Sheets/S.xml" resolves to
        // "Sheets/S.xml", stored as "sheets/s.xml", so part names must match whatever their case.
        const QList<Entry> entries{
            {"_rels/.rels", kRelsHead + "<Relationship Id=\"a\" Type=\"" + kRelType
                                + "officeDocument\" Target=\"/Book/Main.XML\"/></Relationships>"},
            {"Book/Main.XML", "<x:workbook " + ns + "><x:bookViews><x:workbookView activeTab=\"1\"/></x:bookViews>"
                                  "<x:sheets><x:sheet name=\"One\" rel:id=\"s1\"/><x:sheet name=\"Two\" rel:id=\"s2\"/>"
                                  "</x:sheets></x:workbook>"},
            {"Book/_rels/Main.XML.rels", kRelsHead + "<Relationship Id=\"s1\" Type=\"" + kRelType
                                             + "chartsheet\" Target=\"charts/c.xml\"/><Relationship Id=\"s2\" Type=\""
                                             + kRelType + "worksheet\" Target=\"../Sheets/S.xml\"/></Relationships>"},
            {"sheets/s.xml", "<x:worksheet " + ns + "><x:sheetData><x:row><x:c><x:v>1</x:v></x:c></x:row>"
                                 "</x:sheetData></x:worksheet>"},
        };
        // The main namespace uses the prefix x, and the relationship ids use the prefix rel.
        xlsxfile::Workbook book(ziptest::zip(entries));
        QCOMPARE(book.sheetNames(), (QStringList{"One", "Two"}));
        QCOMPARE(book.activeSheet(), 1);
        QCOMPARE(book.readSheet(0), Rows()); // a chart sheet holds no cells
        QCOMPARE(book.readSheet(1), (Rows{{"1"}}));
    }

    void refusedFiles_data()
    {
        // Each row gives bytes and a piece of the message they must be refused with.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        using ziptest::workbookEntries;
        using ziptest::zip;
        QTest::newRow("no zip") << QByteArray("a,b\r\n") << "no zip archive";
        // XFD is the last column, so XFE1 lies one past it.
        QTest::newRow("column beyond XFD") << zip(workbookEntries("<row><c r=\"XFE1\"><v>1</v></c></row>"))
                                           << "XFE1 lies beyond";
        QTest::newRow("row element beyond the sheet")
            << zip(workbookEntries("<row r=\"1048577\"><c><v>1</v></c></row>")) << "row 1048577 lies beyond";
        QTest::newRow("cell beyond the last row")
            << zip(workbookEntries("<row><c r=\"A1048577\"><v>1</v></c></row>")) << "A1048577 lies beyond";
        // A 23-digit row number is refused as an invalid reference rather than read as some other
        // row.
        QTest::newRow("row number beyond 64 bits")
            << zip(workbookEntries("<row><c r=\"A99999999999999999999999\"><v>1</v></c></row>"))
            << "invalid cell reference";
        // A1000 and XFD1000 make a used range of 1000 rows by 16384 columns, more cells than a
        // table holds.
        QTest::newRow("used range beyond the table's cells")
            << zip(workbookEntries("<row r=\"1000\"><c r=\"A1000\"><v>1</v></c><c r=\"XFD1000\"><v>1</v></c></row>"))
            << "a table holds at most";
        // A cell without a reference after XFD1 would be XFE1.
        QTest::newRow("cells past the last column without references")
            << zip(workbookEntries("<row><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>")) << "beyond the last column";
        // A document type declaration is refused outright, whatever entities it declares.
        QTest::newRow("entity declarations")
            << zip(ziptest::with(workbookEntries(""),
                                 {"xl/worksheets/sheet1.xml",
                                  "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
                                  "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]><worksheet><sheetData>"
                                  "<row><c t=\"inlineStr\"><is><t>&lol2;</t></is></c></row></sheetData></worksheet>"}))
            << "document type declarations are not accepted";
        // An undeclared entity and unfinished XML both give a parser error prefixed with the part
        // name.
        QTest::newRow("undeclared entity") << zip(workbookEntries("<row><c t=\"str\"><v>&x;</v></c></row>"))
                                           << "xl/worksheets/sheet1.xml: ";
        QTest::newRow("malformed XML")
            << zip(ziptest::with(workbookEntries(""), {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"}))
            << "xl/worksheets/sheet1.xml: ";
        // The sheet entry declares 3 << 30, 3221225472 bytes, past the 784182784 bytes a load
        // unpacks. The refusal comes from that declaration and lists the part with its size.
        QTest::newRow("bomb that admits its size")
            << zip(ziptest::with(workbookEntries(""), {"xl/worksheets/sheet1.xml", "<worksheet/>", false,
                                                       std::uint32_t(3) << 30}))
            << "more than the 784182784 bytes a load unpacks: as the zip archive declares them, "
               "xl/worksheets/sheet1.xml 3221225472 bytes, after ";
        // A package without xl/workbook.xml, or without any <sheet>, holds nothing to read.
        QTest::newRow("no workbook part") << zip({{"_rels/.rels", kRelsHead + "</Relationships>"}})
                                          << "has no part xl/workbook.xml";
        QTest::newRow("no sheets")
            << zip(ziptest::with(workbookEntries(""), {"xl/workbook.xml", "<workbook><sheets/></workbook>"}))
            << "has no sheets";
        // Index 4 names no shared string.
        QTest::newRow("shared string that does not exist")
            << zip(workbookEntries("<row><c t=\"s\"><v>4</v></c></row>")) << "cell A1: no shared string 4";
        // Values must fit their type: "1,5" is no number and "yes" no boolean. The message names
        // the cell, here B7 from its r attribute.
        QTest::newRow("number that is none") << zip(workbookEntries("<row><c><v>1,5</v></c></row>"))
                                             << "cell A1: \"1,5\" is no number";
        QTest::newRow("boolean that is none") << zip(workbookEntries("<row><c r=\"B7\" t=\"b\"><v>yes</v></c></row>"))
                                              << "cell B7: \"yes\" is no boolean";
        QTest::newRow("unknown cell type") << zip(workbookEntries("<row><c t=\"q\"><v>1</v></c></row>"))
                                           << "unknown cell type";
        // Bounds of one part's XML and of one cell's text.
        const QByteArray limit(int(sheetgrid::kMaxCellTextUnits), 'x');
        // limit is exactly the longest text a cell holds, and the rows below add one unit in
        // different ways, each reported as 32768. nested puts 300 elements inside a cell, past the
        // bound of 256.
        const QByteArray nested = QByteArray("<x>").repeated(300) + QByteArray("</x>").repeated(300);
        QTest::newRow("elements nested too deep")
            << zip(workbookEntries("<row><c><v>1</v>" + nested + "</c></row>")) << "nested more than 256 deep";
        // A million unclosed start tags hit the same nesting bound.
        QTest::newRow("unclosed elements without end")
            << zip(workbookEntries(QByteArray("<x>").repeated(1'000'000))) << "nested more than 256 deep";
        QTest::newRow("inline text longer than a cell")
            << zip(workbookEntries("<row><c t=\"inlineStr\"><is><t>" + limit + "x</t></is></c></row>"))
            << "sheet1.xml, line 1: a text of 32768 characters";
        // Runs count together: a full run plus one more unit make 32768.
        QTest::newRow("inline text longer than a cell in runs")
            << zip(workbookEntries("<row><c t=\"inlineStr\"><is><r><t>" + limit + "</t></r><r><t>x</t></r></is></c></row>"))
            << "a text of 32768 characters";
        // The escape decodes to one unit more than the limit, so the text is refused after
        // decoding.
        QTest::newRow("inline text longer than a cell once decoded")
            << zip(workbookEntries("<row><c t=\"inlineStr\"><is><t>" + limit + "_x0041_</t></is></c></row>"))
            << "sheet1.xml, line 1: a text of 32768 characters";
        // Each "_x0041_" is 7 bytes for one unit, the most an escape shrinks a text. 7 × limit + 1
        // stored bytes therefore cannot decode to a text within the limit and are refused before
        // decoding.
        QTest::newRow("inline text stored longer than any cell's text could be")
            << zip(workbookEntries("<row><c t=\"inlineStr\"><is><t>"
                                   + QByteArray("_x0041_").repeated(int(sheetgrid::kMaxCellTextUnits)) + "_</t></is></c></row>"))
            << "sheet1.xml, line 1: a text of more than 32767 characters";
        // A formula's string result is held to the same limit and named by its cell, B2.
        QTest::newRow("formula result longer than a cell")
            << zip(workbookEntries("<row><c r=\"B2\" t=\"str\"><f>A1</f><v>" + limit + "_x000D_</v></c></row>"))
            << "cell B2: a text of 32768 characters";
        // A stored value longer than seven times the limit is refused by its size before any
        // number parsing.
        QTest::newRow("stored value far longer than a cell")
            << zip(workbookEntries("<row><c><v>" + QByteArray(7 * int(sheetgrid::kMaxCellTextUnits) + 1, '1') + "</v></c></row>"))
            << "sheet1.xml, line 1: a text of more than 32767 characters";
        // Integers keep all their digits, so limit + 1 sevens would be a text of 32768 units.
        QTest::newRow("integer longer than a cell")
            << zip(workbookEntries("<row><c><v>" + QByteArray(int(sheetgrid::kMaxCellTextUnits) + 1, '7') + "</v></c></row>"))
            << "cell A1: a text of 32768 characters";
        // Tokens are bounded at 1048576 bytes as they arrive. A 2 MiB text, 3 MiB of CDATA holding
        // markup, a 2 MiB attribute of ">" signs and a 3 MiB comment are each refused.
        QTest::newRow("text of megabytes, refused before it is gathered")
            << zip(workbookEntries("<row><c t=\"inlineStr\"><is><t>" + QByteArray(2 << 20, 'x') + "</t></is></c></row>"))
            << "a text, tag or comment of more than 1048576 bytes";
        QTest::newRow("CDATA of megabytes holding markup")
            << zip(workbookEntries("<row><c t=\"inlineStr\"><is><t><![CDATA[" + QByteArray("<a>").repeated(1 << 20)
                                   + "]]></t></is></c></row>"))
            << "a text, tag or comment of more than 1048576 bytes";
        QTest::newRow("attribute of megabytes holding >")
            << zip(workbookEntries("<row><c r=\"A1\" x=\"" + QByteArray(">").repeated(2 << 20) + "\"><v>1</v></c></row>"))
            << "a text, tag or comment of more than 1048576 bytes";
        QTest::newRow("comment of megabytes")
            << zip(workbookEntries("<!--" + QByteArray("-> ").repeated(1 << 20) + "-->")) << "more than 1048576 bytes";
        // Within the cells, bytes that are not UTF-8 are refused, named by
        // their offset in whichever block they fall, also after a comment
        // holding the name sheetData or an element whose name begins with it.
        const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
        // The expected offset is that of the first 0xFF in the sheet part, wherever the cells were
        // placed in it.
        const auto refusedForItsByte = [&](const char *tag, const QByteArray &sheetData) {
            const QList<Entry> entries = workbookEntries(sheetData);
            QTest::newRow(tag) << zip(entries) << notUtf8(sheet, sheetOf(entries).indexOf('\xff'));
        };
        refusedForItsByte("bytes not UTF-8 in the cells", "<row><c><v>1</v></c></row><!--\xff\xfe-->");
        // A comment naming sheetData must not be taken for the end of the cells.
        refusedForItsByte("bytes not UTF-8 in the cells after a comment naming sheetData",
                          "<row><c><v>1</v></c></row><!--sheetData--><!--\xff\xfe-->");
        const QByteArray badCell = "<row><c t=\"inlineStr\"><is><t>a\xff</t></is></c></row>";
        // 700 rows of 26 bytes put the bad cell past byte 18200, in the third 8 KiB block. The
        // offset must still count from the part's start.
        refusedForItsByte("a byte not UTF-8 in a cell's text in a later block",
                          QByteArray("<row><c><v>1</v></c></row>").repeated(700) + badCell);
        // An element named sheetDataX is no end of the cells either.
        refusedForItsByte("a byte not UTF-8 in a cell's text after a sheetDataX element",
                          "<row><c><v>1</v></c></row><sheetDataX/>" + badCell);
        // windows-65001 is one of the names Qt decodes as UTF-8, so the part is checked as UTF-8.
        const QByteArray declared = "<?xml version=\"1.0\" encoding=\"windows-65001\"?>" + sheetOf(workbookEntries(badCell));
        QTest::newRow("a byte not UTF-8 in a part declared as UTF-8 under another name")
            << zip(ziptest::with(workbookEntries(""), {"xl/worksheets/sheet1.xml", declared}))
            << notUtf8(sheet, declared.indexOf('\xff'));
        // The empty workbook's sheet part begins with "<". Replacing its byte 1 with 0xFF puts a
        // bad byte among the first four.
        const QByteArray part = sheetOf(workbookEntries(""));
        // Also among a part's first four bytes, which the parser reads alone.
        QTest::newRow("a byte not UTF-8 at offset 1 of a part")
            << zip(ziptest::with(workbookEntries(""), {"xl/worksheets/sheet1.xml", "<\xff" + part.mid(1)}))
            << notUtf8(sheet, 1);
        // After a byte order mark the bad byte sits at offset 3, counted from the part's first
        // byte.
        QTest::newRow("a byte order mark, then a byte not UTF-8")
            << zip(ziptest::with(workbookEntries(""), {"xl/worksheets/sheet1.xml", "\xef\xbb\xbf\xff" + part}))
            << notUtf8(sheet, 3);
        // After the end of a part, in its block or in one of its own.
        const QByteArray book = workbookEntries("")[2].data;
        // A bad byte right after the workbook part's last byte, at offset book.size().
        QTest::newRow("a byte not UTF-8 after the end of the workbook part")
            << zip(ziptest::with(workbookEntries(""), {"xl/workbook.xml", book + "\xff"}))
            << notUtf8(QStringLiteral("xl/workbook.xml"), book.size());
        // "</workbook>" is stripped, spaces pad the part to 8192 bytes and the tag is put back.
        // The 0xFF after it is then byte 8192, the first of the second block.
        const QByteArray padded = book.first(book.size() - 11) + QByteArray(8192 - book.size(), ' ') + "</workbook>";
        QTest::newRow("a byte not UTF-8 after the end of the workbook part, in a block of its own")
            << zip(ziptest::with(workbookEntries(""), {"xl/workbook.xml", padded + "\xff"}))
            << notUtf8(QStringLiteral("xl/workbook.xml"), 8192);
        // The target resolves against xl/, so the message names xl/gone.xml.
        QTest::newRow("missing sheet part")
            << zip(ziptest::with(workbookEntries(""), {"xl/_rels/workbook.xml.rels",
                                                       kRelsHead + "<Relationship Id=\"rId1\" Type=\"" + kRelType
                                                           + "worksheet\" Target=\"gone.xml\"/></Relationships>"}))
            << "has no part xl/gone.xml";
    }

    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // Only a piece of the message is required, so the rest of its wording may vary.
        const QString why = refusal(bytes);
        QVERIFY2(why.contains(reason), qPrintable(why));
    }

    void textsAtTheCellLimitRead()
    {
        const QByteArray limit(int(sheetgrid::kMaxCellTextUnits), 'x');
        // Escapes shorten a string: one stored seven times as long still fits,
        // shared, inline or as a formula's result.
        const QByteArray returns = QByteArray("_x000D_").repeated(int(sheetgrid::kMaxCellTextUnits));
        // Row 1 holds limit x's inline, the shared string, and limit sevens as a number. It also
        // holds limit carriage returns stored as escapes, both inline and as a formula result. Row
        // 2 nests 250 elements inside its cell.
        QList<Entry> entries =
            ziptest::workbookEntries("<row><c t=\"inlineStr\"><is><t>" + limit + "</t></is></c><c t=\"s\"><v>0</v></c>"
                                     "<c><v>" + QByteArray(int(sheetgrid::kMaxCellTextUnits), '7') + "</v></c>"
                                     "<c t=\"inlineStr\"><is><t>" + returns + "</t></is></c>"
                                     "<c t=\"str\"><f>A1</f><v>" + returns + "</v></c></row>"
                                     "<row><c><v>1</v>" + QByteArray("<x>").repeated(250) + QByteArray("</x>").repeated(250)
                                     + "</c></row>");
        entries = ziptest::with(entries, {"xl/_rels/workbook.xml.rels",
                                          kRelsHead + "<Relationship Id=\"rId1\" Type=\"" + kRelType
                                              + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship "
                                                "Id=\"rId2\" Type=\"" + kRelType
                                              + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"});
        // The shared string holds 7 × limit bytes of escapes.
        entries = ziptest::with(entries, {"xl/sharedStrings.xml", "<sst><si><t>" + returns + "</t></si></sst>"});
        // Every cell at the limit must read, none refused.
        const Rows rows = padded(firstSheet(ziptest::zip(entries)));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][0], QString::fromLatin1(limit));
        QCOMPARE(rows[0][1], QString(int(sheetgrid::kMaxCellTextUnits), u'\r'));
        // An integer of limit digits keeps all of them, so its text has exactly the limit's
        // length.
        QCOMPARE(rows[0][2].size(), sheetgrid::kMaxCellTextUnits);
        QCOMPARE(rows[0][3], QString(int(sheetgrid::kMaxCellTextUnits), u'\r'));
        QCOMPARE(rows[0][4], QString(int(sheetgrid::kMaxCellTextUnits), u'\r'));
        QCOMPARE(rows[1][0], QStringLiteral("1")); // 254 elements deep
    }

    void tokenGuard_data()
    {
        // A token is a text, a tag, a comment, CDATA or a processing instruction, counted with its
        // delimiters.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("exceeded"); // with a cap of 16 bytes
        QTest::newRow("text of 16 bytes") << QByteArray("<a>0123456789abcdef</a>") << false;
        QTest::newRow("text of 17 bytes") << QByteArray("<a>0123456789abcdefg</a>") << true;
        QTest::newRow("many short tokens") << QByteArray("<a>bb</a>").repeated(40) << false;
        // <c r="A1" s="1"> is 16 bytes with its brackets; one more digit makes 17.
        QTest::newRow("tag of 16 bytes") << QByteArray("<c r=\"A1\" s=\"1\">") << false;
        QTest::newRow("tag of 17 bytes") << QByteArray("<c r=\"A1\" s=\"10\">") << true;
        // A ">" inside a quoted attribute value, in double or single quotes, does not end the tag,
        // making 24 and 23 bytes.
        QTest::newRow("attribute value holding >") << QByteArray("<a b=\">>>>>>>>>>>>>>>\"/>") << true;
        QTest::newRow("attribute value in single quotes") << QByteArray("<a b='>>>>>>>>>>>>>>'/>") << true;
        // A comment is one token whatever markup it holds: 16 bytes passes and 19 does not; CDATA
        // counts the same way.
        QTest::newRow("comment holding markup") << QByteArray("<!--<a><b><c>-->") << false;
        QTest::newRow("long comment holding markup") << QByteArray("<!--<a><b><c><d>-->") << true;
        QTest::newRow("CDATA holding markup") << QByteArray("<![CDATA[<a><b><c><d>]]>") << true;
        // The declaration "<?xml a='b' c='d'?>" is 19 bytes.
        QTest::newRow("processing instruction") << QByteArray("<?xml a='b' c='d'?><a/>") << true;
        QTest::newRow("short pieces after a declaration") << QByteArray("<?x?><!-- c --><a>text</a>") << false;
    }

    void tokenGuard()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, exceeded);
        xlsxfile::XmlTokenGuard whole(16);
        // feed returns false once the cap is passed.
        QCOMPARE(!whole.feed(xml.constData(), xml.size()), exceeded);
        // The same byte by byte, as a device may hand them on.
        xlsxfile::XmlTokenGuard pieces(16);
        for (const char c : xml)
            pieces.feed(&c, 1);
        // Fed one byte at a time, the guard must carry a token across calls and reach the same
        // verdict.
        QCOMPARE(pieces.exceeded(), exceeded);
    }

    void unpackedBytesAreBoundedInAll()
    {
        // 8 MiB of valid XML squeezed into a few kilobytes.
        QByteArray rows;
        // Four-byte "<x/>" elements repeated to 8 MiB compress to under 100000 bytes.
        while (rows.size() < (8 << 20))
            rows.append("<x/><x/><x/><x/><x/><x/><x/><x/>");
        const QList<Entry> entries = ziptest::workbookEntries(rows);
        const QByteArray bomb = ziptest::zip(entries);
        QVERIFY(bomb.size() < 100000);
        xlsxfile::ReadLimits small;
        // A 4 MiB bound, half of what the sheet unpacks to.
        small.totalBytes = 4 << 20;
        // Refused as the archive declares it, before anything is inflated.
        QString why = refusal(bomb, small);
        // The message begins with the total and lists each part with its declared size, here the 8
        // MiB sheet.
        QVERIFY2(why.startsWith(QStringLiteral("the parts read unpack to 8")), qPrintable(why));
        QVERIFY2(why.contains(QStringLiteral(" bytes, more than the 4194304 bytes a load unpacks: as the zip archive "
                                             "declares them, xl/worksheets/sheet1.xml 8")),
                 qPrintable(why));
        // At 16 MiB the same book loads.
        small.totalBytes = 16 << 20;
        QCOMPARE(refusal(bomb, small), QString());

        // Read twice, the part counts twice: two sheets of the same part.
        const QList<Entry> twice = ziptest::with(
            entries, {"xl/workbook.xml", "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                         "relationships\"><sheets><sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"B\" "
                                         "r:id=\"rId1\"/></sheets></workbook>"});
        // Two sheets point at rId1, so the 8 MiB part is read twice; 12 MiB holds one read but not
        // two.
        small.totalBytes = 12 << 20;
        why = refusal(ziptest::zip(twice), small);
        QVERIFY2(why.startsWith(QStringLiteral("the parts read unpack to ")), qPrintable(why));
        QVERIFY2(why.contains(QStringLiteral("more than the 12582912 bytes a load unpacks")), qPrintable(why));
        // The message records the eight million and more bytes already unpacked by the first read.
        QVERIFY2(why.contains(QRegularExpression(QStringLiteral("after 8[0-9]{6} bytes unpacked"))), qPrintable(why));
        {
            // Reading only the first sheet stays within the bound; its <x/> elements hold no rows.
            xlsxfile::Workbook book(ziptest::zip(twice), small);
            QCOMPARE(book.readSheet(0).size(), 0); // within the bound once
        }

        // A part that declares less than it holds is cut where its declared
        // size ends, never inflated past it: this one's XML ends there unfinished.
        QList<Entry> lying = entries;
        // The entry declares 4096 bytes, so inflation stops there and the truncated XML fails to
        // parse, named by its part.
        lying.last().claimedSize = 4096;
        why = refusal(ziptest::zip(lying), small);
        QVERIFY2(why.startsWith(QStringLiteral("xl/worksheets/sheet1.xml: ")), qPrintable(why));

        // What follows a sheet's cells is unpacked only for the checksum, and
        // counts toward the bound all the same.
        small.totalBytes = 4 << 20;
        // An 8 MiB comment after the cells, though never parsed, still counts toward the 4 MiB
        // bound.
        why = refusal(ziptest::zip(ziptest::workbookEntries("<row><c><v>1</v></c></row></sheetData><!--"
                                                            + QByteArray(8 << 20, ' ') + "--><sheetData>")),
                      small);
        QVERIFY2(why.startsWith(QStringLiteral("the parts read unpack to 8")), qPrintable(why));
    }

    void crcDamageIsReported()
    {
        QList<Entry> entries = ziptest::workbookEntries("<row><c><v>1</v></c></row>");
        for (Entry &e : entries)
            e.deflate = false; // stored: the text can be changed behind the checksum's back
        QByteArray bytes = ziptest::zip(entries);
        // Changing the 1 to 2 inside <v>1</v> keeps the XML valid, so only the checksum can show
        // the change.
        const qsizetype at = bytes.indexOf("<v>1</v>");
        bytes[at + 3] = '2';
        QVERIFY(refusal(bytes).contains(QStringLiteral("checksum")));

        // So is damage after the cells, unpacked only for the checksum, among bytes that are not UTF-8.
        entries = ziptest::workbookEntries("<row><c><v>1</v></c></row></sheetData><!--\xff\xfe 1 --><sheetData>");
        for (Entry &e : entries)
            e.deflate = false;
        // Stored again, the book with bytes that are not UTF-8 after its cells loads while
        // untouched.
        bytes = ziptest::zip(entries);
        QCOMPARE(refusal(bytes), QString());
        // Byte 3 of "\xff\xfe 1 " is the "1"; changing it must be caught by the checksum although
        // those bytes are never parsed.
        bytes[bytes.indexOf("\xff\xfe 1 ") + 3] = '2';
        QVERIFY(refusal(bytes).contains(QStringLiteral("checksum")));
    }
};

QTEST_MAIN(TestXlsxReader)
#include "test_xlsxreader.moc"
