// File import and export of CleverTableWidget: not available in this build
// yet. Every loader and saver says so in the error box of its own failure
// path, so no caller can mistake a missing feature for a finished load or
// save; the table is left untouched. The sheet chooser offers no sheet.

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgrid/tabletext.h"

using sheetgrid::debugLine;

namespace {

QString notAvailable()
{
    return QStringLiteral("reading and writing data files is not available in this build");
}

void refuseLoad(CleverTableWidget *table, const QString &path)
{
    if (path.isEmpty())
        return;
    QString text = CleverTableWidget::tr("加载文件失败\n\n%s");
    text.replace(QStringLiteral("%s"), notAvailable());
    dialogseam::critical(table, CleverTableWidget::tr("加载错误"), text);
    debugLine(QStringLiteral("Error loading file: ") + notAvailable());
}

void refuseSave(CleverTableWidget *table, const QString &path)
{
    if (path.isEmpty())
        return;
    QString text = CleverTableWidget::tr("保存文件时出现错误\n\n%s");
    text.replace(QStringLiteral("%s"), notAvailable());
    dialogseam::critical(table, CleverTableWidget::tr("保存错误"), text);
    debugLine(QStringLiteral("Error saving file: ") + notAvailable());
}

} // namespace

std::optional<SheetChoice> CleverTableWidget::_dialog_choose_sheet(const QStringList &, const std::optional<QString> &,
                                                                   int)
{
    return std::nullopt;
}

void CleverTableWidget::load_csv(const QString &path)
{
    refuseLoad(this, path);
}

void CleverTableWidget::load_excel03(const QString &path)
{
    refuseLoad(this, path);
}

void CleverTableWidget::load_excel(const QString &path)
{
    refuseLoad(this, path);
}

void CleverTableWidget::save_csv(const QString &path)
{
    refuseSave(this, path);
}

void CleverTableWidget::save_excel(const QString &path)
{
    refuseSave(this, path);
}

void CleverTableWidget::save_excel03(const QString &path)
{
    refuseSave(this, path);
}
