#include "widget/slotguard.h"

#include "sheetgrid/dialogseam.h"

#include <QCoreApplication>
#include <QDebug>
#include <QString>

#include <exception>
#include <new>

namespace {

// Writes the warning line; gives the reason for the user.
QString warnFailure(const char *where, const std::exception *error)
{
    if (error == nullptr) {
        qWarning().noquote() << QStringLiteral("Unexpected error in %1").arg(QString::fromUtf8(where));
        return QStringLiteral("unknown error");
    }
    qWarning().noquote() << QStringLiteral("Unexpected error in %1: %2")
                                .arg(QString::fromUtf8(where), QString::fromUtf8(error->what()));
    if (dynamic_cast<const std::bad_alloc *>(error) != nullptr)
        return QStringLiteral("not enough memory");
    return QString::fromUtf8(error->what());
}

void tellUser(QWidget *window, const QString &why) noexcept
{
    try {
        dialogseam::critical(window, QCoreApplication::translate("Widget", "操作错误"),
                             QCoreApplication::translate("Widget", "操作未能完成\n\n%s").replace(QStringLiteral("%s"), why));
    } catch (...) {
        // Nothing more can be said: even the box could not be made.
    }
}

} // namespace

void runGuarded(const char *where, const std::function<void()> &body) noexcept
{
    try {
        body();
    } catch (const std::exception &error) {
        warnFailure(where, &error);
    } catch (...) {
        warnFailure(where, nullptr);
    }
}

void runCommandGuarded(QWidget *window, const char *where, const std::function<void()> &body) noexcept
{
    QString why;
    try {
        try {
            body();
            return;
        } catch (const std::exception &error) {
            why = warnFailure(where, &error);
        } catch (...) {
            why = warnFailure(where, nullptr);
        }
    } catch (...) {
        return; // the warning itself failed
    }
    tellUser(window, why);
}
