// CSV files of CleverTableWidget: the shared load and save procedure over the CSV codec.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/csvcodec.h"
#include "sheetgrid/tablefileframe.h"
#include "sheetgrid/tablefileio.h"

void CleverTableWidget::load_csv(const QString &path)
{
    tablefile::loadIntoTable(*this, path, tr("CSV文件没有内容"), [](const QString &file) {
        return std::optional<tablefile::LoadedSheet>({csvfile::readCsv(tablefile::readWholeFile(file)), std::nullopt});
    });
}

void CleverTableWidget::save_csv(const QString &path)
{
    tablefile::saveBytesFromTable(*this, path, &csvfile::writeCsv);
}
