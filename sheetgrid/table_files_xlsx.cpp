// .xlsx workbooks of CleverTableWidget: not available in this build yet; both
// operations report so through the shared procedure's failure path.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablefileframe.h"

namespace {

[[noreturn]] void notAvailable()
{
    throw tablefile::FileError("reading and writing .xlsx workbooks is not available in this build");
}

} // namespace

void CleverTableWidget::load_excel(const QString &path)
{
    tablefile::loadIntoTable(*this, path, tr("Excel文件没有内容"),
                             [](const QString &) -> std::optional<tablefile::LoadedSheet> { notAvailable(); });
}

void CleverTableWidget::save_excel(const QString &path)
{
    tablefile::saveBytesFromTable(*this, path, [](const tablefile::Rows &) -> QByteArray { notAvailable(); });
}
