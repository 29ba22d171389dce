#pragma once
// Text helpers of the table's source files: the shared cell texts and the
// texts of its debug lines. Internal to the sheetgrid library.

#include "sheetgriditem/celltext.h"

#include <QList>
#include <QString>

#include <optional>

namespace sheetgrid {

using celltext::appendIntText;
using celltext::debugLine;
using celltext::debugOutputOn;
using celltext::indexListText;
using celltext::intText;
using celltext::isBlankItem;
using celltext::isBlankText;
using celltext::numberText;
using celltext::pairText;

// [0, 3], or None for no value
inline QString optionalListText(const std::optional<QList<int>> &values)
{
    return values ? indexListText(*values) : QStringLiteral("None");
}

} // namespace sheetgrid
