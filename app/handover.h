#pragma once
#include <QString>
#include <QStringList>

// True when the program was started by the self-updater: exactly two arguments,
// the first exactly "setup", the second the program file to replace.
bool IsSelfUpdateHandOver(const QStringList &arguments);

// The budget file a start names (a double-click in the file manager runs
// "tallowby FILE"): exactly one argument that is an existing file, made absolute
// so that another process with another working folder finds it. Empty otherwise.
QString BudgetFileFromArguments(const QStringList &arguments);
