/*
 * Sets HOME, each XDG folder variable below it and the locale for this process, then creates the
 * four folders so that later code finds them present.
 */
#include "private_home.h"

#include <QDir>

void UsePrivateHome(const QString &home)
{
    const QByteArray h = home.toUtf8();
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_STATE_HOME", h + "/.local/state");
    qputenv("LC_ALL", "C.UTF-8");
    for (const char *sub : {"/.config", "/.local/share", "/.cache", "/.local/state"})
        QDir().mkpath(home + QLatin1String(sub));
}
