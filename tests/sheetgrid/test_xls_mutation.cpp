// Bounded mutation run of the .xls reader: a fixed seed, a few thousand
// damaged copies of real workbooks (record-aware and blind byte changes), each
// read in full under the sanitizers. Every copy must either read or fail with
// a FileError; anything else (crash, other exception, hang) fails the test.
#include "sheetgrid/xlscontainer.h"
#include "sheetgrid/xlsreader.h"
#include "sheetgrid/xlswriter.h"
#include "xlsfixture.h"

#include <QTest>

#include <random>

namespace {

class Mutator
{
public:
    explicit Mutator(std::uint32_t seed) : m_random(seed) {}

    QByteArray mutate(QByteArray bytes)
    {
        const int changes = 1 + pick(3);
        for (int i = 0; i < changes && !bytes.isEmpty(); ++i)
            mutateOnce(bytes);
        return bytes;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    qsizetype anywhere(const QByteArray &b) { return std::uniform_int_distribution<qsizetype>(0, b.size() - 1)(m_random); }

    // The offset of a random record header, walking the stream from the start.
    qsizetype recordHeader(const QByteArray &b)
    {
        QList<qsizetype> headers;
        for (qsizetype pos = 0; pos + 4 <= b.size() && headers.size() < 4096;) {
            headers << pos;
            pos += 4 + (static_cast<unsigned char>(b[pos + 2]) | (static_cast<unsigned char>(b[pos + 3]) << 8));
        }
        return headers.isEmpty() ? 0 : headers[pick(int(headers.size()))];
    }

    void putU16(QByteArray &b, qsizetype at, int value)
    {
        if (at + 2 <= b.size()) {
            b[at] = char(value & 0xFF);
            b[at + 1] = char((value >> 8) & 0xFF);
        }
    }

    void mutateOnce(QByteArray &b)
    {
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
            putU16(b, recordHeader(b) + 2, interesting[pick(std::size(interesting))]);
            break;
        case 3: // a record's body word
            putU16(b, recordHeader(b) + 4 + 2 * pick(8), interesting[pick(std::size(interesting))]);
            break;
        case 4: // cut off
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

// Reads everything; false when an exception other than FileError came.
bool readsOrRefuses(const QByteArray &bytes, bool whole, QString *what)
{
    try {
        const xls::Book book = whole ? xls::readBook(bytes) : xls::readBookStream(bytes);
        for (int i = 0; i < book.sheets.size(); ++i)
            xls::sheetRows(book, i);
    } catch (const tablefile::FileError &) {
    } catch (const std::exception &e) {
        *what = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

QList<QByteArray> seedFiles()
{
    tablefile::Rows rows;
    for (int r = 0; r < 30; ++r)
        rows.append({QStringLiteral("r%1").arg(r), QStringLiteral("数据").repeated(r * 60), QStringLiteral("x").repeated(r * 90)});
    return {xlstest::fixture(QStringLiteral("formulas.xls")),
            xls::writeBook({{QStringLiteral("a"), QStringLiteral("b")}, {QString(), QStringLiteral("c")}}),
            xls::writeBook(rows)};
}

} // namespace

class TestXlsMutation : public QObject
{
    Q_OBJECT

private slots:
    void damagedStreams()
    {
        QList<QByteArray> streams;
        for (const QByteArray &file : seedFiles())
            streams << xls::workbookStream(file);
        Mutator mutator(20240115);
        for (int i = 0; i < 2500; ++i) {
            const QByteArray damaged = mutator.mutate(streams[i % streams.size()]);
            QString what;
            QVERIFY2(readsOrRefuses(damaged, false, &what), qPrintable(QStringLiteral("copy %1: ").arg(i) + what));
        }
    }

    void damagedFiles()
    {
        const QList<QByteArray> files = seedFiles();
        Mutator mutator(19970101);
        for (int i = 0; i < 400; ++i) {
            const QByteArray damaged = mutator.mutate(files[i % files.size()]);
            QString what;
            QVERIFY2(readsOrRefuses(damaged, true, &what), qPrintable(QStringLiteral("copy %1: ").arg(i) + what));
        }
    }
};

QTEST_GUILESS_MAIN(TestXlsMutation)
#include "test_xls_mutation.moc"
