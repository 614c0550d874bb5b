#pragma once
// A new control gets the name that windows, tests and accessibility tools find it by.
#include <QString>

template <class T> T *named(T *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}
