/*
 * Hands out the update key, site address and version fixed at build.
 */
#include "build_settings.h"

#include "base/program_version.h"

QString BuiltInUpdateKey() { return QStringLiteral(TALLOWBY_UPDATE_PUBLIC_KEY); }

QUrl SiteBaseUrl() { return QUrl(QStringLiteral(TALLOWBY_SITE_URL)); }

QString OwnVersion() { return ProgramVersion(); }
