/*
 * Before the application exists, NO_AT_BRIDGE is set to 1 unless the user already set it.
 * Afterwards, only when the value is "1" and GTK is already loaded, native dialogs are turned off.
 */
#include "accessibility_bus.h"

#include <QCoreApplication>
#include <dlfcn.h>

void KeepGtkOffTheAccessibilityBus()
{
    if (!qEnvironmentVariableIsSet("NO_AT_BRIDGE"))
        qputenv("NO_AT_BRIDGE", "1");
}

void UseOwnDialogsBesideGtk()
{
    // Any other value leaves GTK on the bus, so the native dialogs stay.
    if (qEnvironmentVariable("NO_AT_BRIDGE") != QLatin1String("1"))
        return;
    // Only asks whether the platform theme loaded GTK; loads nothing.
    if (void *gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(gtk);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }
}
