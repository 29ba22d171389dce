#pragma once
// Small text helpers shared by the table's source files: the blank-cell rule
// and the texts of its debug lines. Internal to the sheetgrid library.

#include "fitcore/numtext.h"
#include "sheetgriditem/clevertablewidgetitem.h"

#include <QDebug>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace sheetgrid {

// A blank cell text: empty or exactly one space.
inline bool isBlankText(const QString &text)
{
    return text.isEmpty() || text == QLatin1String(" ");
}

// A cell without item, or whose text is blank.
inline bool isBlankItem(const QTableWidgetItem *item)
{
    return item == nullptr || isBlankText(CleverTableWidgetItem::itemText(item));
}

inline QString intText(std::int64_t value)
{
    return QString::fromStdString(fitcore::numberText(value));
}

// (4, 1)
inline QString pairText(std::int64_t first, std::int64_t second)
{
    return QString::fromStdString(fitcore::pairText(first, second));
}

// [0, 3]
inline QString listText(const QList<int> &values)
{
    std::vector<std::int64_t> v(values.begin(), values.end());
    return QString::fromStdString(fitcore::sequenceText(v));
}

// [0, 3], or None for no value
inline QString optionalListText(const std::optional<QList<int>> &values)
{
    return values ? listText(*values) : QStringLiteral("None");
}

// One line on Qt's debug output, without quotes around the text.
inline void debugLine(const QString &line)
{
    qDebug().noquote() << line;
}

} // namespace sheetgrid
