#include "sheetgrid/xlsxwrite.h"

#include "sheetgrid/tabletext.h"
#include "sheetgrid/xlsxvalues.h"

#include <xlsxwriter.h>

#include <QFile>

#include <algorithm>
#include <memory>
#include <string>

namespace xlsxfile {

namespace {

using tablefile::FileError;

// A workbook given up on is freed without being written.
struct WorkbookFree
{
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

// True when a text holds a control character, which the library writes as an
// _xHHHH_ escape.
bool holdsEscapedControl(const tablefile::Rows &rows)
{
    for (const QStringList &row : rows)
        for (const QString &text : row)
            if (std::any_of(text.cbegin(), text.cend(), isEscapedControl))
                return true;
    return false;
}

} // namespace

void writeXlsx(const tablefile::Rows &rows, const QString &path)
{
    // Rows go out as they are written (all in ascending order here) instead of
    // being held whole in memory: a third of the time and memory for large tables.
    // The texts are then inline strings, which other programs read as written.
    // Escapes are read only from the shared-string table, so a table holding
    // a control character (escaped by the library) is written with one, its
    // texts guarded so that no literal "_xHHHH_" reads as an escape.
    const bool shared = holdsEscapedControl(rows);
    lxw_workbook_options options{};
    options.constant_memory = shared ? LXW_FALSE : LXW_TRUE;
    std::unique_ptr<lxw_workbook, WorkbookFree> workbook(
        workbook_new_opt(QFile::encodeName(path).constData(), &options));
    if (!workbook)
        throw FileError("cannot create the workbook");
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), "Sheet1");
    if (sheet == nullptr)
        throw FileError("cannot add the sheet \"Sheet1\"");

    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString &text = row[c];
            if (sheetgrid::isBlankText(text))
                continue;
            const auto label = [r, c] { return tablefile::cellLabel(int(r), int(c)).toStdString(); };
            // The library takes C strings: a NUL would silently cut the text.
            if (text.contains(QChar(u'\0')))
                throw FileError("cell " + label() + " holds a NUL character, which a workbook cannot store");
            if (r > LXW_ROW_MAX - 1 || c > LXW_COL_MAX - 1)
                throw FileError("cell " + label() + " lies beyond the last row or column of a sheet");
            const QByteArray utf8 = (shared ? guardLiteralEscapes(text) : text).toUtf8();
            const lxw_error error =
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(), nullptr);
            if (error != LXW_NO_ERROR)
                throw FileError("cell " + label() + ": " + lxw_strerror(error));
        }
    }

    const lxw_error error = workbook_close(workbook.release());
    if (error != LXW_NO_ERROR)
        throw FileError(std::string("cannot save the workbook: ") + lxw_strerror(error));
}

} // namespace xlsxfile
