#pragma once
// The load and save procedure every table file format shares. A format is a
// pure codec plus a few lines in its table_files_<format>.cpp that hand the
// codec to these functions:
//
//   load: the reader reads the whole file (and asks for a sheet where there
//   are several) before the table changes; then, in one bulk change, the view
//   goes to A1, the table grows (never shrinks), is cleared and filled with
//   every non-blank value text, and formulas are evaluated once all cells are
//   in place; a self-growing table then fits its view once, as after a scroll,
//   and where the emptying freed many cells their memory goes back to the
//   system (freedmemory.h).
//   save: the table's content rectangle becomes value texts, the writer turns
//   them into a file that replaces the target only once it is complete.
//
// Both report success and failure themselves (message boxes through the
// dialog seam, debug lines) and never throw.

#include "sheetgrid/tablefile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class CleverTableWidget;

namespace tablefile {

// What a reader delivers for the load.
struct LoadedSheet
{
    Rows rows;                    // no rows: the file or sheet holds nothing
    std::optional<QString> title; // the sheet's title; none for formats without sheets
};

// Reads the file at `path`; no value when the user declined to choose a sheet.
// Throws FileError (or another std::exception) when the file cannot be read.
using SheetReader = std::function<std::optional<LoadedSheet>(const QString &path)>;

// `emptyText`: the translated text of the box for a file or sheet without content.
void loadIntoTable(CleverTableWidget &table, const QString &path, const QString &emptyText,
                   const SheetReader &read);

// Writers get the rectangle's value texts; a blank cell is "" or " " as the
// table holds it, and each format writes blanks its own way.
using ByteWriter = std::function<QByteArray(const Rows &rows)>;
// `shownPath`: the file the user chose, for the writer's failures to name. It
// returns the complete file's bytes, as it found them in its file.
using FileWriter =
    std::function<QByteArray(const Rows &rows, const QString &temporaryPath, const QString &shownPath)>;

// For formats encoded in memory: the bytes replace the target in one step.
void saveBytesFromTable(CleverTableWidget &table, const QString &path, const ByteWriter &write);
// For libraries that write a file by name: they write a temporary file in a
// private temporary folder, which is then copied into a file that replaces
// the target once complete (or into the target, where it is written in
// place).
void saveFileFromTable(CleverTableWidget &table, const QString &path, const FileWriter &write);

// The table's rows 0..max_content_row and columns 0..max_content_col as value
// texts ("" for a cell without item), exactly what a save writes.
Rows contentRows(const CleverTableWidget &table);

} // namespace tablefile
