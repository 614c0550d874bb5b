#pragma once
#include <QStringList>

// True when the program was started by the self-updater: exactly two arguments,
// the first exactly "setup", the second the program file to replace.
bool IsSelfUpdateHandOver(const QStringList &arguments);
