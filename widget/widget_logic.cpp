/*
 * Helpers over table cells and plain strings: cell values become numbers through parseNumber, and
 * readDataPairs builds on cellNumber to gather aligned x and y lists; the other functions stand
 * alone and keep no state.
 */
#include "widget/widget_logic.h"

#include "sheetgriditem/clevertablewidgetitem.h"
#include "sheetgriditem/numparse.h"

#include <QRegularExpression>
#include <QTableWidget>

namespace widgetlogic {

QString cellText(const QTableWidgetItem *item)
{
    return CleverTableWidgetItem::itemText(item);
}

std::optional<double> cellNumber(const QTableWidgetItem *item)
{
    if (celltext::isBlankItem(item))
        return std::nullopt;
    return parseNumber(cellText(item));
}

DataLists readDataPairs(const QTableWidget &table, int xcol, int ycol)
{
    DataLists lists;
    // A column outside the table gives empty lists instead of asking for items that do not exist.
    if (xcol < 0 || ycol < 0 || xcol >= table.columnCount() || ycol >= table.columnCount())
        return lists;
    for (int row = 0; row < table.rowCount(); ++row) {
        const auto x = cellNumber(table.item(row, xcol));
        // A row counts only when both cells hold numbers, so x and y keep equal length and pair by
        // index.
        if (!x)
            continue;
        const auto y = cellNumber(table.item(row, ycol));
        if (!y)
            continue;
        lists.x.push_back(*x);
        lists.y.push_back(*y);
    }
    return lists;
}

QString fillPlaceholders(const QString &format, const QStringList &values)
{
    static const QString placeholder = QStringLiteral("{}");
    QString result = format;
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = result.indexOf(placeholder, from);
        if (at < 0)
            break;
        result.replace(at, placeholder.size(), value);
        // Searching on after the inserted value keeps braces in it from being filled: format
        // "{}-{}" with values "{}", "b" gives "{}-{}" and then "{}-b".
        from = at + value.size();
    }
    return result;
}

FileFormat fileFormatOf(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".csv")))
        return FileFormat::Csv;
    if (fileName.endsWith(QLatin1String(".xlsx")))
        return FileFormat::Xlsx;
    if (fileName.endsWith(QLatin1String(".xls")))
        return FileFormat::Xls;
    return FileFormat::Unsupported;
}

std::vector<double> numbersInText(const QString &text)
{
    // Every match still goes through parseNumber and is dropped if that fails; "x=1.5e3, y=-2"
    // gives 1500 and -2.
    static const QRegularExpression pattern(QStringLiteral(R"([-+]?\d+\.?\d*(?:[eE][-+]?\d+)?)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    std::vector<double> numbers;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        if (const auto value = parseNumber(match.capturedView()))
            numbers.push_back(*value);
    }
    return numbers;
}

} // namespace widgetlogic
