// libFuzzer harness: the clipboard text of table cells as another program
// may leave it. The rows read from a text write back to the text with its
// CR LF line breaks made LF and one final line break dropped, no field holds
// a tab or a line break, and the size measured before a paste is that of the
// rows.
#include "sheetgrid/clipboardtext.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<QStringList> rows = sheetgrid::clipboardRows(text);
    for (const QStringList &fields : rows) {
        if (fields.isEmpty())
            std::abort();
        for (const QString &field : fields) {
            if (field.contains(u'\t') || field.contains(u'\n'))
                std::abort();
        }
    }
    QString expected = text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (expected.endsWith(u'\n'))
        expected.chop(1);
    if (sheetgrid::clipboardText(rows) != expected)
        std::abort();
    // An empty text and a lone line break both read as "": the one text with no rows is the empty one.
    if (rows.isEmpty() != text.isEmpty())
        std::abort();
    sheetgrid::ClipboardShape measured;
    measured.rows = rows.size();
    for (const QStringList &fields : rows) {
        measured.columns = std::max(measured.columns, fields.size());
        for (const QString &field : fields)
            measured.longestField = std::max(measured.longestField, field.size());
    }
    if (!(sheetgrid::clipboardShape(text) == measured))
        std::abort();
    return 0;
}
