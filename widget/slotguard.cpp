/*
 * Runs handler bodies so that no exception leaves them: each failure becomes a warning naming its
 * place, and a command's failure is also shown with the reason sheetgrid gives.
 */
#include "widget/slotguard.h"

#include "sheetgrid/commandfailure.h"

#include <QDebug>
#include <QString>

#include <exception>

namespace {

// Writes the warning line; gives the reason for the user.
QString warnFailure(const char *where, const std::exception *error)
{
    const QString place = QString::fromUtf8(where);
    if (error == nullptr)
        qWarning().noquote() << QStringLiteral("Unexpected error in ") + place;
    else
        qWarning().noquote() << QStringLiteral("Unexpected error in ") + place + QStringLiteral(": ")
                                    + QString::fromUtf8(error->what());
    // The reason is made for runGuarded too, which drops it.
    return sheetgrid::failureReason(error);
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
        // The inner try catches the body's exception; the outer one catches a throw while building
        // or writing the warning, keeping noexcept and then showing no box.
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
    sheetgrid::showCommandFailure(window, why);
}
