#include "sheetgrid/csvcodec.h"

#include "sheetgrid/tablelimits.h"
#include "sheetgrid/tablesizecheck.h"
#include "sheetgrid/tabletext.h"

#include "fitcore/numtext.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>
#include <string>

namespace csvfile {

namespace {

// Offset of the first byte that does not belong to well-formed UTF-8 (no
// overlong forms, no surrogates, nothing above U+10FFFF), or -1.
qsizetype firstInvalidUtf8(const unsigned char *s, qsizetype n)
{
    qsizetype i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time.
        std::uint64_t word = 0;
        if (i + 8 <= n && (std::memcpy(&word, s + i, 8), (word & 0x8080808080808080u) == 0)) {
            i += 8;
            continue;
        }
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
    void addField(const char *text, qsizetype size)
    {
        if (m_row.size() >= sheetgrid::kMaxTableColumns)
            tablefile::requireTableSize(m_rows.size() + 1, m_row.size() + 1);
        if (size == 0)
            m_row.append(QString());
        else if (size >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF')
            m_row.append(m_keepMark(QByteArrayView(text, size))); // fromUtf8 would drop the mark
        else
            m_row.append(QString::fromUtf8(text, size));
    }
    void endRecord()
    {
        m_widest = std::max(m_widest, m_row.size());
        tablefile::requireTableSize(m_rows.size() + 1, m_widest);
        m_rows.append(std::move(m_row));
        m_row = QStringList();
        m_row.reserve(m_widest);
    }
    tablefile::Rows take() { return std::move(m_rows); }

private:
    QStringDecoder m_keepMark{QStringDecoder::Utf8,
                              QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    tablefile::Rows m_rows;
    QStringList m_row;
    qsizetype m_widest = 0;
};

// The end of an unquoted stretch: the next comma or line break.
const char *stretchEnd(const char *p, const char *end)
{
    while (p < end && *p != ',' && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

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

    const char *p = reinterpret_cast<const char *>(data);
    const char *const end = p + n;
    RowBuilder rows;
    std::string quoted;
    while (p < end) {
        // A line break at the start of a record ends an empty line (or is the LF of CR LF).
        if (*p == '\r' || *p == '\n') {
            ++p;
            continue;
        }
        for (;;) {
            if (p < end && *p == '"') {
                // A quoted field: "" stands for one quote; a quote left open ends at the end of the file.
                quoted.clear();
                ++p;
                for (;;) {
                    const char *q = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
                    if (q == nullptr) {
                        quoted.append(p, size_t(end - p));
                        p = end;
                        break;
                    }
                    quoted.append(p, size_t(q - p));
                    if (q + 1 < end && q[1] == '"') {
                        quoted.push_back('"');
                        p = q + 2;
                        continue;
                    }
                    p = q + 1;
                    break;
                }
                // Text after the closing quote joins the field; quotes there are ordinary.
                const char *q = stretchEnd(p, end);
                quoted.append(p, size_t(q - p));
                p = q;
                rows.addField(quoted.data(), qsizetype(quoted.size()));
            } else {
                // An unquoted field: a quote inside it is an ordinary character.
                const char *q = stretchEnd(p, end);
                rows.addField(p, q - p);
                p = q;
            }
            if (p < end && *p == ',') {
                ++p;
                continue;
            }
            break; // a line break (consumed above on the next round) or the end
        }
        rows.endRecord();
    }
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
