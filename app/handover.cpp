#include "handover.h"

bool IsSelfUpdateHandOver(const QStringList &arguments)
{
    return arguments.size() == 2 && arguments.first() == QLatin1String("setup") && !arguments.last().isEmpty();
}
