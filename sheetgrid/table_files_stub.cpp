// .xls workbooks: not available in this build yet. Both operations say so in
// the error box of their own failure path, so no caller can mistake the
// missing format for a finished load or save; the table is left untouched.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablefileframe.h"

namespace {

[[noreturn]] void notAvailable()
{
    throw tablefile::FileError("reading and writing .xls workbooks is not available in this build");
}

} // namespace

void CleverTableWidget::load_excel03(const QString &path)
{
    tablefile::loadIntoTable(*this, path, tr("Excel文件没有内容"),
                             [](const QString &) -> std::optional<tablefile::LoadedSheet> { notAvailable(); });
}

void CleverTableWidget::save_excel03(const QString &path)
{
    tablefile::saveBytesFromTable(*this, path, [](const tablefile::Rows &) -> QByteArray { notAvailable(); });
}
