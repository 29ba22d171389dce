#include "mainpanel/mainpanel.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the bundle's init function, so it must stay
// outside any namespace.
void registerResourceBundle()
{
    Q_INIT_RESOURCE(resbundle);
}
