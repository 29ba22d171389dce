// Data file buttons: ask for a name and hand it to the input table's loader
// or saver of the format that the name's suffix gives.
#include "widget/widget.h"

#include "widget/widget_form.h"
#include "widget/widget_logic.h"

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"

#include <QDebug>

using widgetlogic::FileFormat;

namespace {

void logExtent(const MaxContentPos &pos)
{
    qDebug().noquote() << QStringLiteral("input_max_content_pos: ") + widgetlogic::intText(pos.row)
                              + QStringLiteral(", ") + widgetlogic::intText(pos.col);
}

} // namespace

void Widget::onLoadBtnClicked()
{
    dialogseam::FileRequest request;
    request.mode = dialogseam::FileRequest::Mode::Open;
    request.caption = tr("打开文件");
    request.directory = QString();
    request.filter = tr("CSV Files (*.csv);;Excel Files (*.xlsx);;Excel 97-2003 Files (*.xls);;All Files (*)");
    const QString name = dialogseam::fileName(this, request).fileName;
    if (name.isEmpty())
        return;

    CleverTableWidget *table = ui->inputTable;
    logExtent(table->get_max_content_pos());
    switch (widgetlogic::fileFormatOf(name)) {
    case FileFormat::Csv:
        table->load_csv(name);
        break;
    case FileFormat::Xlsx:
        table->load_excel(name);
        break;
    case FileFormat::Xls:
        table->load_excel03(name);
        break;
    case FileFormat::Unsupported:
        dialogseam::warning(this, tr("加载失败"), tr("不支持的文件格式"));
        break;
    }
}

void Widget::onSaveBtnClicked()
{
    dialogseam::FileRequest request;
    request.mode = dialogseam::FileRequest::Mode::Save;
    request.caption = tr("保存文件");
    request.directory = plotTitle; // offered as the file name
    request.filter = tr("CSV Files (*.csv);;Excel Files (*.xlsx);;Excel 97-2003 Files (*.xls);;All Files (*)");
    const QString name = dialogseam::fileName(this, request).fileName;
    if (name.isEmpty())
        return;

    // Brings the extent up to date: the savers write exactly that rectangle.
    CleverTableWidget *table = ui->inputTable;
    logExtent(table->get_max_content_pos());
    switch (widgetlogic::fileFormatOf(name)) {
    case FileFormat::Csv:
        table->save_csv(name);
        break;
    case FileFormat::Xlsx:
        table->save_excel(name);
        break;
    case FileFormat::Xls:
        table->save_excel03(name);
        break;
    case FileFormat::Unsupported:
        dialogseam::warning(this, tr("保存失败"), tr("不支持的文件格式"));
        break;
    }
}
