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

using TableFileCall = void (CleverTableWidget::*)(const QString &);

// The table's loader or saver of each format.
struct FormatCalls
{
    TableFileCall csv;
    TableFileCall xlsx;
    TableFileCall xls;
};

// Asks for a name and hands it to the call of the format its suffix gives; an
// unknown suffix gets the warning `failTitle` / `failText`.
void runFileCommand(QWidget *parent, CleverTableWidget *table, const dialogseam::FileRequest &request,
                    const FormatCalls &calls, const QString &failTitle, const QString &failText)
{
    const QString name = dialogseam::fileName(parent, request).fileName;
    if (name.isEmpty())
        return;

    // Brings the extent up to date: the savers write exactly that rectangle.
    logExtent(table->get_max_content_pos());
    switch (widgetlogic::fileFormatOf(name)) {
    case FileFormat::Csv:
        (table->*calls.csv)(name);
        break;
    case FileFormat::Xlsx:
        (table->*calls.xlsx)(name);
        break;
    case FileFormat::Xls:
        (table->*calls.xls)(name);
        break;
    case FileFormat::Unsupported:
        dialogseam::warning(parent, failTitle, failText);
        break;
    }
}

} // namespace

void Widget::onLoadBtnClicked()
{
    dialogseam::FileRequest request;
    request.mode = dialogseam::FileRequest::Mode::Open;
    request.caption = tr("打开文件");
    request.directory = QString();
    request.filter = tr("CSV Files (*.csv);;Excel Files (*.xlsx);;Excel 97-2003 Files (*.xls);;All Files (*)");
    runFileCommand(this, ui->inputTable, request,
                   {&CleverTableWidget::load_csv, &CleverTableWidget::load_excel, &CleverTableWidget::load_excel03},
                   tr("加载失败"), tr("不支持的文件格式"));
}

void Widget::onSaveBtnClicked()
{
    dialogseam::FileRequest request;
    request.mode = dialogseam::FileRequest::Mode::Save;
    request.caption = tr("保存文件");
    request.directory = plotTitle; // offered as the file name
    request.filter = tr("CSV Files (*.csv);;Excel Files (*.xlsx);;Excel 97-2003 Files (*.xls);;All Files (*)");
    runFileCommand(this, ui->inputTable, request,
                   {&CleverTableWidget::save_csv, &CleverTableWidget::save_excel, &CleverTableWidget::save_excel03},
                   tr("保存失败"), tr("不支持的文件格式"));
}
