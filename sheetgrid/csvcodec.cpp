#include "sheetgrid/csvcodec.h"

#include "sheetgrid/tablelimits.h"
#include "sheetgrid/tablesizecheck.h"
#include "sheetgrid/tabletext.h"

#include "fitcore/numtext.h"

#include <QStringDecoder>

#include <cstdint>
#include <string>

namespace csvfile {

namespace {

// Offset of the first byte that does not belong to well-formed UTF-8 (no
// overlong forms, no surrogates, nothing above U+10FFFF), or -1.
qsizetype firstInvalidUtf8(const unsigned char *s, qsizetype n)
{
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0; // overlong
            else if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90; // overlong
            else if (c == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            return i;
        }
        if (i + extra >= n)
            return i; // cut off at the end
        if (s[i + 1] < lo || s[i + 1] > hi)
            return i;
        for (int k = 2; k <= extra; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return i;
        }
        i += extra + 1;
    }
    return -1;
}

// Builds the rows while checking the table's limits as it goes, so a file of
// nothing but commas or line breaks is refused before it fills memory.
class RowBuilder
{
public:
    void addField(const std::string &field)
    {
        if (m_row.size() >= sheetgrid::kMaxTableColumns)
            tablefile::requireTableSize(m_rows.size() + 1, m_row.size() + 1);
        m_row.append(m_decode(QByteArrayView(field.data(), qsizetype(field.size()))));
        m_inRecord = true;
    }
    // Ends the current record; a record without fields is dropped.
    void endRecord()
    {
        if (!m_inRecord)
            return;
        m_widest = std::max(m_widest, m_row.size());
        if (!sheetgrid::fitsTableLimits(m_rows.size() + 1, m_widest))
            tablefile::requireTableSize(m_rows.size() + 1, m_widest);
        m_rows.append(std::move(m_row));
        m_row = QStringList();
        m_inRecord = false;
    }
    bool inRecord() const { return m_inRecord; }
    tablefile::Rows take() { return std::move(m_rows); }

private:
    // QString::fromUtf8 would drop a byte-order mark that begins a field.
    QStringDecoder m_decode{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    tablefile::Rows m_rows;
    QStringList m_row;
    qsizetype m_widest = 0;
    bool m_inRecord = false;
};

bool needsQuotes(const QString &text)
{
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

} // namespace

tablefile::Rows readCsv(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    qsizetype n = bytes.size();
    // A byte-order mark is an encoding mark, not text of the first cell.
    if (n >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        data += 3;
        n -= 3;
    }
    if (const qsizetype bad = firstInvalidUtf8(data, n); bad >= 0) {
        throw tablefile::FileError("the file is not UTF-8 text (invalid byte at offset "
                                   + fitcore::numberText(std::int64_t(bad + (bytes.size() - n))) + ")");
    }

    enum class State { StartRecord, StartField, InField, InQuoted, QuoteInQuoted };
    State state = State::StartRecord;
    RowBuilder rows;
    std::string field;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = char(data[i]);
        const bool lineBreak = c == '\r' || c == '\n';
        switch (state) {
        case State::StartRecord:
            if (lineBreak)
                break; // an empty line, or the LF of CR LF
            [[fallthrough]];
        case State::StartField:
            if (lineBreak) {
                rows.addField(field);
                rows.endRecord();
                state = State::StartRecord;
            } else if (c == '"') {
                state = State::InQuoted;
            } else if (c == ',') {
                rows.addField(field);
                state = State::StartField;
            } else {
                field.push_back(c);
                state = State::InField;
            }
            break;
        case State::InField:
            if (lineBreak) {
                rows.addField(field);
                field.clear();
                rows.endRecord();
                state = State::StartRecord;
            } else if (c == ',') {
                rows.addField(field);
                field.clear();
                state = State::StartField;
            } else {
                field.push_back(c);
            }
            break;
        case State::InQuoted:
            if (c == '"')
                state = State::QuoteInQuoted;
            else
                field.push_back(c);
            break;
        case State::QuoteInQuoted:
            if (c == '"') {
                field.push_back(c);
                state = State::InQuoted;
            } else if (c == ',') {
                rows.addField(field);
                field.clear();
                state = State::StartField;
            } else if (lineBreak) {
                rows.addField(field);
                field.clear();
                rows.endRecord();
                state = State::StartRecord;
            } else {
                field.push_back(c); // text after the closing quote joins the field
                state = State::InField;
            }
            break;
        }
    }
    // The last record needs no line break; an open quoted field ends here.
    if (state == State::StartField || state == State::InField || state == State::InQuoted
        || state == State::QuoteInQuoted) {
        rows.addField(field);
    }
    rows.endRecord();
    return rows.take();
}

QByteArray writeCsv(const tablefile::Rows &rows)
{
    QByteArray out;
    for (const QStringList &row : rows) {
        for (qsizetype j = 0; j < row.size(); ++j) {
            if (j > 0)
                out.append(',');
            const QString &text = row[j];
            if (sheetgrid::isBlankText(text)) {
                out.append(' ');
            } else if (needsQuotes(text) || (out.isEmpty() && text.startsWith(QChar(0xFEFF)))) {
                // Quoted, a byte-order mark that begins the file stays text.
                out.append('"');
                out.append(QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")).toUtf8());
                out.append('"');
            } else {
                out.append(text.toUtf8());
            }
        }
        out.append("\r\n");
    }
    return out;
}

} // namespace csvfile
