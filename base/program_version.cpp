/*
 * Returns the version string the build defines as TALLOWBY_VERSION.
 */
#include "program_version.h"

QString ProgramVersion() { return QStringLiteral(TALLOWBY_VERSION); }
