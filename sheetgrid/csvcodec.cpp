#include "sheetgrid/csvcodec.h"

#include "sheetgrid/tablelimits.h"
#include "sheetgrid/tablesizecheck.h"
#include "sheetgrid/tabletext.h"
#include "sheetgrid/utf16text.h"
#include "sheetgrid/utf8text.h"

#include "fitcore/numtext.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace csvfile {

namespace {

// UTF-16 units of well-formed UTF-8: one per character, two for a character
// beyond the basic plane (a four-byte sequence).
std::int64_t utf16Units(const char *text, qsizetype size)
{
    std::int64_t units = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        units += (c & 0xC0) != 0x80 ? 1 : 0;
        units += c >= 0xF0 ? 1 : 0;
    }
    return units;
}

// A field of more bytes than this is too long for a cell whatever it holds:
// UTF-8 takes at most three bytes for each UTF-16 unit.
constexpr qsizetype kMaxFieldBytes = 3 * sheetgrid::kMaxCellTextUnits;

// Builds the rows while checking the table's limits as it goes, so a file of
// nothing but commas or line breaks is refused before it fills memory, and a
// field too long for a cell before its text is made.
class RowBuilder
{
public:
    void addField(const char *text, qsizetype size)
    {
        if (m_row.size() >= sheetgrid::kMaxTableColumns)
            tablefile::requireTableSize(m_rows.size() + 1, m_row.size() + 1, tablefile::Counted::SoFar);
        if (size > sheetgrid::kMaxCellTextUnits) {
            if (size > kMaxFieldBytes)
                refuseLongField();
            if (const std::int64_t units = utf16Units(text, size); !sheetgrid::fitsCellText(units))
                refuseLongField(units);
        }
        if (size == 0)
            m_row.append(QString());
        else if (size >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF')
            m_row.append(m_keepMark(QByteArrayView(text, size))); // fromUtf8 would drop the mark
        else
            m_row.append(QString::fromUtf8(text, size));
    }
    // The field being read is longer than a cell holds.
    [[noreturn]] void refuseLongField(std::optional<std::int64_t> units = std::nullopt) const
    {
        const auto row = static_cast<int>(std::min<qsizetype>(m_rows.size(), sheetgrid::kMaxTableRows));
        const auto col = static_cast<int>(std::min<qsizetype>(m_row.size(), sheetgrid::kMaxTableColumns));
        tablefile::refuseCellText("cell " + tablefile::cellLabel(row, col).toStdString(), units);
    }
    void endRecord()
    {
        m_widest = std::max(m_widest, m_row.size());
        tablefile::requireTableSize(m_rows.size() + 1, m_widest, tablefile::Counted::SoFar);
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

// The end of an unquoted stretch: the next comma or line break, looked for no
// further than one byte past the longest field (a longer one is refused).
const char *stretchEnd(const char *p, const char *end)
{
    if (end - p > kMaxFieldBytes + 1)
        end = p + kMaxFieldBytes + 1;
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
    if (const qsizetype bad = tablefile::firstInvalidUtf8(data, n); bad >= 0) {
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
                // Each piece is measured before it is added: a field too long for a cell
                // is refused before its bytes are gathered.
                const auto add = [&](const char *from, qsizetype count) {
                    if (qsizetype(quoted.size()) + count > kMaxFieldBytes)
                        rows.refuseLongField();
                    quoted.append(from, size_t(count));
                };
                for (;;) {
                    // No further than one byte past what the field may still take.
                    const qsizetype room = std::min<qsizetype>(end - p, kMaxFieldBytes + 1 - qsizetype(quoted.size()));
                    const char *q = static_cast<const char *>(std::memchr(p, '"', size_t(room)));
                    if (q == nullptr) {
                        add(p, room); // refused when the limit, not the file, ended the room
                        p = end;
                        break;
                    }
                    add(p, q - p);
                    if (q + 1 < end && q[1] == '"') {
                        add(q, 1);
                        p = q + 2;
                        continue;
                    }
                    p = q + 1;
                    break;
                }
                // Text after the closing quote joins the field; quotes there are ordinary.
                const char *q = stretchEnd(p, end);
                add(p, q - p);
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
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList &row = rows[i];
        for (qsizetype j = 0; j < row.size(); ++j) {
            if (j > 0)
                out.append(',');
            const QString &text = row[j];
            // UTF-8 has no form for half a character: Qt would write "?".
            tablefile::requireWellFormed(text, i, j);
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
