// .xlsx workbooks of CleverTableWidget: the shared load and save procedure
// over the .xlsx reader and writer, with the sheet chooser for workbooks of
// several sheets.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablefileframe.h"
#include "sheetgrid/tablefileio.h"
#include "sheetgrid/xlsxreader.h"
#include "sheetgrid/xlsxwrite.h"

void CleverTableWidget::load_excel(const QString &path)
{
    tablefile::loadIntoTable(*this, path, tr("Excel文件没有内容"),
                             [this](const QString &file) -> std::optional<tablefile::LoadedSheet> {
                                 xlsxfile::Workbook book(tablefile::readWholeFile(file));
                                 const QStringList names = book.sheetNames();
                                 int index = book.activeSheet();
                                 if (names.size() > 1) {
                                     const auto choice = _dialog_choose_sheet(names, names.at(index));
                                     if (!choice)
                                         return std::nullopt;
                                     index = choice->sheet_number; // the first sheet of the chosen name
                                 }
                                 return tablefile::LoadedSheet{book.readSheet(index), names.at(index)};
                             });
}

void CleverTableWidget::save_excel(const QString &path)
{
    tablefile::saveFileFromTable(*this, path, &xlsxfile::writeXlsx);
}
