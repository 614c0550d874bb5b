#pragma once
// Whether the system's package manager installed the running program: then it, not
// the program's own updater, brings new versions.
#include <QString>

// The dpkg package that lists programFile among its files (the name as dpkg keeps it,
// "tallowby" or "tallowby:amd64"); empty when none does, as for a build or a copy in the
// home folder. database: the folder of dpkg's file lists.
QString InstallingPackage(const QString &programFile, const QString &database = QStringLiteral("/var/lib/dpkg/info"));
