/*
 * Recognises the two argument forms main acts on: the updater's hand-over and a single budget
 * file.
 */
#include "handover.h"

#include <QFileInfo>

bool IsSelfUpdateHandOver(const QStringList &arguments)
{
    return arguments.size() == 2 && arguments.first() == QLatin1String("setup") && !arguments.last().isEmpty();
}

QString BudgetFileFromArguments(const QStringList &arguments)
{
    if (arguments.size() != 1 || arguments.first().isEmpty())
        return {};
    const QFileInfo file(arguments.first());
    // A folder or a missing path gives an empty result.
    return file.isFile() ? file.absoluteFilePath() : QString();
}
