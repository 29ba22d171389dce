#include "widget/slotguard.h"

#include <QDebug>
#include <QString>

#include <exception>

void runGuarded(const char *where, const std::function<void()> &body) noexcept
{
    try {
        body();
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("Unexpected error in %1: %2")
                                    .arg(QString::fromUtf8(where), QString::fromUtf8(error.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Unexpected error in %1").arg(QString::fromUtf8(where));
    }
}
