// Reading and writing the tab and newline text of table cells.

#include "sheetgrid/clipboardtext.h"

#include <algorithm>

namespace sheetgrid {

QString clipboardText(const QList<QStringList> &rows)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const QStringList &fields : rows)
        lines.append(fields.join(u'\t'));
    return lines.join(u'\n');
}

QList<QStringList> clipboardRows(const QString &text)
{
    QList<QStringList> rows;
    if (text.isEmpty())
        return rows;
    QStringList lines = text.split(u'\n');
    // Programs end their last line with a line break; it opens no new row.
    if (text.endsWith(u'\n'))
        lines.removeLast();
    // Every line but an unterminated last one stood before a "\n".
    const qsizetype broken = text.endsWith(u'\n') ? lines.size() : lines.size() - 1;
    rows.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString &line = lines[i];
        if (i < broken && line.endsWith(u'\r'))
            line.chop(1);
        rows.append(line.split(u'\t'));
    }
    return rows;
}

ClipboardShape clipboardShape(QStringView text)
{
    ClipboardShape shape;
    if (text.isEmpty())
        return shape;
    qsizetype fields = 1;
    qsizetype fieldStart = 0;
    const auto endField = [&](qsizetype end) { shape.longestField = std::max(shape.longestField, end - fieldStart); };
    const auto endRow = [&] {
        ++shape.rows;
        shape.columns = std::max(shape.columns, fields);
        fields = 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\t') {
            endField(i);
            ++fields;
            fieldStart = i + 1;
        } else if (text[i] == u'\n') {
            // The "\r" of a "\r\n" belongs to the line break.
            endField(i > fieldStart && text[i - 1] == u'\r' ? i - 1 : i);
            endRow();
            fieldStart = i + 1;
        }
    }
    // A last line without line break; after a final "\n" there is none.
    if (text.back() != u'\n') {
        endField(text.size());
        endRow();
    }
    return shape;
}

} // namespace sheetgrid
