#include "build_settings.h"

QString BuiltInUpdateKey() { return QStringLiteral(TALLOWBY_UPDATE_PUBLIC_KEY); }

QUrl SiteBaseUrl() { return QUrl(QStringLiteral(TALLOWBY_SITE_URL)); }

QString OwnVersion() { return QStringLiteral("1.9.3.2"); }
