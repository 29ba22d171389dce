#include "mainpanel/mainpanel.h"

#include "compat/qtcompat.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the bundle's init function, so it must stay
// outside any namespace.
void registerResourceBundle()
{
    Q_INIT_RESOURCE(resbundle);
}

void prepareThemeIcons()
{
    registerResourceBundle();
    // document-save: every complete theme has it, the bare "hicolor" does not.
    qtcompat::ensureThemeIcons(QStringLiteral("Adwaita"), QStringLiteral("document-save"),
                               QStringLiteral(":/fallback-icons"));
}
