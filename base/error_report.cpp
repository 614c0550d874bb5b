/*
 * Keeps one replaceable handler under a mutex and passes each report to it, or to stderr when none
 * is set.
 */
#include "error_report.h"

#include <QMutex>
#include <cstdio>

static QMutex g_lock;
static TErrorReportHandler g_handler;

void setErrorReportHandler(TErrorReportHandler handler)
{
    QMutexLocker l(&g_lock);
    g_handler = std::move(handler);
}

void reportError(const QString &message, const QString &details)
{
    TErrorReportHandler h;
    {
        QMutexLocker l(&g_lock);
        // Copied under the lock and called outside it, so a handler may report again or replace
        // itself without deadlocking.
        h = g_handler;
    }
    if (h) {
        h(message, details);
        return;
    }
    std::fprintf(stderr, "tallowby: %s\n", message.toLocal8Bit().constData());
    if (!details.isEmpty())
        std::fprintf(stderr, "%s\n", details.toLocal8Bit().constData());
}
