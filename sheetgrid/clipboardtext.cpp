// Reading and writing the tab and newline text of table cells.

#include "sheetgrid/clipboardtext.h"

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

} // namespace sheetgrid
