#pragma once
// The clipboard text of a block of table cells: one line per row joined by
// line feeds, one field per column joined by tabs, nothing quoted. Pure
// functions, so tests and fuzzers reach them without a table.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace sheetgrid {

// The text of the rows: fields joined by "\t", rows by "\n", no line break
// after the last row.
QString clipboardText(const QList<QStringList> &rows);

// The rows of a pasted text: split at every "\n", then at every "\t", empty
// pieces kept. The empty line after a final "\n" is no row, and an empty
// text has none; an empty line inside the text is a row of one empty field.
// A "\r" just before a "\n" belongs to that line break and is dropped.
QList<QStringList> clipboardRows(const QString &text);

// The size of the block clipboardRows() reads from `text`, measured without
// building it, so a paste too large for the table is refused before it costs
// memory: its rows, the fields of its widest row, and the length of its
// longest field in UTF-16 units.
struct ClipboardShape
{
    qsizetype rows = 0;
    qsizetype columns = 0;
    qsizetype longestField = 0;
    bool operator==(const ClipboardShape &) const = default;
};
ClipboardShape clipboardShape(QStringView text);

} // namespace sheetgrid
