// The reason and the error box of a failed command (see commandfailure.h).

#include "sheetgrid/commandfailure.h"

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"

#include <new>

namespace sheetgrid {

QString failureReason(const std::exception *error)
{
    if (error == nullptr)
        return QStringLiteral("unknown error");
    if (dynamic_cast<const std::bad_alloc *>(error) != nullptr)
        return QStringLiteral("not enough memory");
    return QString::fromUtf8(error->what());
}

void showCommandFailure(QWidget *parent, const QString &reason) noexcept
{
    try {
        dialogseam::critical(parent, CleverTableWidget::tr("操作错误"),
                             CleverTableWidget::tr("操作未能完成\n\n%s").replace(QStringLiteral("%s"), reason));
    } catch (...) {
        // Nothing more can be said: even the box could not be made.
    }
}

} // namespace sheetgrid
