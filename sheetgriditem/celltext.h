#pragma once
// Cell and debug-line texts shared by the table and the main window: the
// blank-cell rule that every table scan uses, the length limit of a cell text,
// and the number and sequence texts as QStrings.

#include "fitcore/numtext.h"
#include "sheetgriditem/clevertablewidgetitem.h"

#include <QDebug>
#include <QLatin1String>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringView>

#include <charconv>
#include <cstdint>
#include <iterator>
#include <vector>

namespace celltext {

// The most UTF-16 units of one cell text, the limit of an .xlsx and an .xls
// cell and the most any load takes back (the table's limits hold it too:
// sheetgrid/tablelimits.h).
inline constexpr qsizetype kMaxCellTextUnits = 32'767;

// True where a cut of `text` at `at` would part a surrogate pair: the cut
// keeps the character whole one unit earlier.
inline bool splitsPair(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate();
}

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

// intText(value) appended to `text`, without a string of its own.
inline void appendIntText(QString &text, std::int64_t value)
{
    char digits[24];
    const char *end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    text += QLatin1String(digits, end);
}

inline QString numberText(double value)
{
    return QString::fromStdString(fitcore::numberText(value));
}

// (4, 1)
inline QString pairText(std::int64_t first, std::int64_t second)
{
    return QString::fromStdString(fitcore::pairText(first, second));
}

// [2.0, 4.0]
inline QString listText(const std::vector<double> &values)
{
    return QString::fromStdString(fitcore::sequenceText(values));
}

// [0, 3]: row or column indexes
inline QString indexListText(const QList<int> &values)
{
    const std::vector<std::int64_t> v(values.begin(), values.end());
    return QString::fromStdString(fitcore::sequenceText(v));
}

// Whether Qt writes debug lines (its default category's debug output is on):
// a caller that writes many lines builds their texts only then.
inline bool debugOutputOn()
{
#if defined(QT_NO_DEBUG_OUTPUT)
    return false;
#else
    const QLoggingCategory *category = QLoggingCategory::defaultCategory();
    return category == nullptr || category->isDebugEnabled();
#endif
}

// One line on Qt's debug output, without quotes around the text: the message
// qDebug().noquote() << line gives, handed on without a debug stream being
// built for it (a long table given back writes a line for each of a million rows).
inline void debugLine(const QString &line)
{
    if (!debugOutputOn())
        return;
    const QMessageLogContext context(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC, "default");
    qt_message_output(QtDebugMsg, context, line);
}

} // namespace celltext
