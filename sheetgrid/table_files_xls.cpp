// .xls workbooks of CleverTableWidget: the shared load and save procedure over
// the BIFF8 codec (xlsreader.cpp, xlswriter.cpp, xlscontainer.cpp).

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablefileframe.h"
#include "sheetgrid/tablefileio.h"
#include "sheetgrid/xlsreader.h"
#include "sheetgrid/xlswriter.h"

void CleverTableWidget::load_excel03(const QString &path)
{
    tablefile::loadIntoTable(*this, path, tr("Excel文件没有内容"),
                             [this](const QString &file) -> std::optional<tablefile::LoadedSheet> {
                                 const xls::Book book = xls::readBook(tablefile::readWholeFile(file));
                                 // Several sheets: the user picks one, starting on the first; taken by position.
                                 int index = 0;
                                 if (book.sheets.size() > 1) {
                                     const auto choice = _dialog_choose_sheet(book.sheetNames(), std::nullopt, 0);
                                     if (!choice)
                                         return std::nullopt;
                                     index = choice->sheet_number;
                                 }
                                 tablefile::Rows rows = xls::sheetRows(book, index);
                                 return tablefile::LoadedSheet{std::move(rows), book.sheets.at(index).name};
                             });
}

void CleverTableWidget::save_excel03(const QString &path)
{
    tablefile::saveBytesFromTable(*this, path, &xls::writeBook);
}
