// The CSV codec on its own, checked against Python's csv module: what it
// writes reads back the same there, and it reads tricky files as Python does.

#include "sheetgrid/csvcodec.h"
#include "sheetgrid/tablelimits.h"

#include "filefixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using tablefile::Rows;

namespace {

// Every file's records as Python's csv module reads them (empty lines dropped,
// a leading byte-order mark taken as an encoding mark).
const char *const kPythonReader = R"(
import csv, json, sys
out = []
for name in sys.argv[1:]:
    with open(name, newline='', encoding='utf-8-sig') as f:
        out.append([row for row in csv.reader(f) if row])
print(json.dumps(out))
)";

// Runs the Python reader once over all files and returns one Rows per file, in the order of the
// arguments. When the run reports an error, the list comes back empty, and the caller must check
// the error before using it.
QList<Rows> pythonRead(const QStringList &files, QString *error)
{
    const QByteArray json = filetest::runPython(QString::fromLatin1(kPythonReader), files, error);
    QList<Rows> all;
    if (!error->isEmpty())
        return all;
    // The script prints a JSON list with one entry per file, each a list of records, each a list
    // of field strings. The nesting here rebuilds that as Rows.
    for (const QJsonValue &file : QJsonDocument::fromJson(json).array()) {
        Rows rows;
        for (const QJsonValue &record : file.toArray()) {
            QStringList fields;
            for (const QJsonValue &field : record.toArray())
                fields.append(field.toString());
            rows.append(fields);
        }
        all.append(rows);
    }
    return all;
}

} // namespace

// The temporary directory is a member, so every slot writes into one directory that lives for the
// whole run.
class TestCsvCodec : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // A directory that could not be made fails the run at once, before any slot writes files.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void pythonReadsWhatWeWrite()
    {
        // 40000 units is over the 32767 a cell holds. It sits in the third table at row 1, column
        // 3, which is why the refusal below names cell C1.
        const QString longText(40000, QChar(u'长'));
        const QList<Rows> tables{
            {{"x", "y"}, {"1", "2,5"}, {"", "3"}},
            {{"3.5", "", " ", " a ", "a,b", "q\"q", "\"", "l1\nl2", "c\r\nr", "数据"}},
            {{"  ", "tab\there", longText, "=A1*2", "#ERR: A1 is empty"}},
            {{"a"}, {"b", "c", "d"}},
            {{QString(QChar(0xFEFF)) + QStringLiteral("x"), QString(QChar(0xFEFF))}},
        };
        QStringList files;
        for (qsizetype i = 0; i < tables.size(); ++i) {
            files.append(dir.filePath(QStringLiteral("written%1.csv").arg(i)));
            QVERIFY(filetest::writeFile(files.last(), csvfile::writeCsv(tables[i])));
            // The written file must not begin with the UTF-8 byte-order mark, or Python would drop
            // the first field's leading U+FEFF.
            QVERIFY(!filetest::readFile(files.last()).startsWith("\xEF\xBB\xBF"));
        }
        QString error;
        const QList<Rows> read = pythonRead(files, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read.size(), tables.size());
        for (qsizetype i = 0; i < tables.size(); ++i) {
            // A copy, so tables[i] stays the writer's input for the round trip below.
            Rows want = tables[i];
            for (QStringList &row : want)
                for (QString &field : row)
                    if (field.isEmpty())
                        field = QStringLiteral(" "); // blanks are written as one space
            QCOMPARE(read[i], want);
            // And so do we, but for a text longer than a cell holds, which we refuse.
            const bool tooLong = std::any_of(want.cbegin(), want.cend(), [](const QStringList &row) {
                return std::any_of(row.cbegin(), row.cend(), [](const QString &field) {
                    return field.size() > sheetgrid::kMaxCellTextUnits;
                });
            });
            // Only the third table has a text that is too long. Every other table must read back
            // from our own output exactly as Python read it.
            if (!tooLong) {
                QCOMPARE(csvfile::readCsv(csvfile::writeCsv(tables[i])), want);
                continue;
            }
            try {
                csvfile::readCsv(csvfile::writeCsv(tables[i]));
                QFAIL("a text longer than a cell holds was read");
            } catch (const tablefile::FileError &e) {
                QVERIFY2(QByteArray(e.what()).contains("cell C1: a text of more than 32767 characters"), e.what());
            }
        }
    }

    void readsAsPythonDoes()
    {
        // The inputs cover CR, LF and CRLF endings, an unclosed quote, quotes inside unquoted
        // fields, text after a closing quote, doubled quotes, blank lines, and byte-order marks at
        // the start, repeated or mid-file.
        const QList<QByteArray> inputs{
            "a,b\r\nc,d\r\n",
            "a,b\nc,d",
            "a\rb\r\rc",
            "\"abc",
            "a\"b,c",
            "\"a\"b,c\n",
            "\"a\"  ,b",
            " \"a\",b",
            "\"a\"\"b\"",
            "\"a\r\nb\",\"\"\r\n",
            "a,\r\n\r\nb\r\n",
            ",\n,,\n\"\"\n",
            "\"a\"\r\"b\"",
            "\"a\"\"\"",
            "x\"\"y,\"\"\"\"",
            "\xEF\xBB\xBF" "1,2\n",
            "\xEF\xBB\xBF\xEF\xBB\xBF" "1\n",
            "a,\xEF\xBB\xBF" "b\n\xEF\xBB\xBF" "c\n",
            "数,\"据\n值\"\n",
            "\n\n\r\n",
            "a,b,\n",
            "\"\"\"a,b\"\"\",c",
        };
        QStringList files;
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            files.append(dir.filePath(QStringLiteral("input%1.csv").arg(i)));
            QVERIFY(filetest::writeFile(files.last(), inputs[i]));
        }
        QString error;
        const QList<Rows> python = pythonRead(files, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(python.size(), inputs.size());
        for (qsizetype i = 0; i < inputs.size(); ++i)
            QVERIFY2(csvfile::readCsv(inputs[i]) == python[i], inputs[i].toPercentEncoding().constData());
    }

    void invalidTextIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("offset");
        // The offset is the byte index of the first bad byte. In "ab\xE9" the E9 starts a sequence
        // with nothing after it, at offset 2.
        QTest::newRow("Latin-1") << QByteArray("ab\xE9") << "offset 2";
        QTest::newRow("lone continuation") << QByteArray("\x80") << "offset 0";
        // A four-byte form led by F4 90 or higher encodes above U+10FFFF.
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << "offset 0";
        QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << "offset 0";
        // Offsets count the byte-order mark's own bytes: three for the mark plus "x" puts the bad
        // FF at offset 4.
        QTest::newRow("after a byte-order mark") << QByteArray("\xEF\xBB\xBFx\xFF") << "offset 4";
    }

    void invalidTextIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, offset);
        try {
            csvfile::readCsv(bytes);
            QFAIL("no error");
        } catch (const tablefile::FileError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(offset), error.what());
        }
    }

    void validMultiByteTextPasses()
    {
        // Two-, three- and four-byte forms at their edges.
        const QByteArray bytes("\xC2\x80,\xDF\xBF,\xE0\xA0\x80,\xEF\xBF\xBF,\xF0\x90\x80\x80,\xF4\x8F\xBF\xBF");
        // There are six fields: U+0080, U+07FF, U+0800, U+FFFF, U+10000 and U+10FFFF, the lowest
        // and highest of each encoded length.
        const Rows rows = csvfile::readCsv(bytes);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().size(), 6);
        // Joining the fields again and re-encoding gives back the exact input bytes, so no field
        // was altered or replaced.
        QCOMPARE(rows.first().join(QLatin1Char(',')).toUtf8(), bytes);
    }
};

QTEST_MAIN(TestCsvCodec)
#include "test_csvcodec.moc"
