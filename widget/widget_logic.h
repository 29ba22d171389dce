#pragma once
// Rules of the main window that need no window: how the data lists are read
// from the table, how file names choose a format, how placeholders are
// filled. Tests call them directly.

#include "sheetgriditem/celltext.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QTableWidget;
class QTableWidgetItem;
QT_END_NAMESPACE

namespace widgetlogic {

// Integer and list texts for debug lines and labels (locale-free).
using celltext::intText;
using celltext::listText;

// A cell's value-bearing text (a formula's result, else the raw text); "" for
// no item.
QString cellText(const QTableWidgetItem *item);
// The number a cell holds: no value for no item, a blank text ("" or one
// space) or a text that is no number.
std::optional<double> cellNumber(const QTableWidgetItem *item);

struct DataLists
{
    std::vector<double> x;
    std::vector<double> y;
};
// The pairs (x, y) of the rows where column `xcol` and column `ycol` both hold
// a number, in table order. A negative or missing column gives empty lists.
DataLists readDataPairs(const QTableWidget &table, int xcol, int ycol);

// Fills each "{}" of `format` from left to right with the next value; a value
// is inserted as it stands (braces in it are not placeholders). Placeholders
// without a value stay.
QString fillPlaceholders(const QString &format, const QStringList &values);

enum class FileFormat { Csv, Xlsx, Xls, Unsupported };
// By the case-sensitive end of the name: ".csv", ".xlsx", ".xls".
FileFormat fileFormatOf(const QString &fileName);

// The numbers written in a text: every match of an optional sign, digits, an
// optional point with digits and an optional exponent, left to right.
std::vector<double> numbersInText(const QString &text);

} // namespace widgetlogic
