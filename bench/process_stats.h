#pragma once
// What the benchmark programs read about their own process.
#include <QByteArray>
#include <QFile>

#include <time.h>

// A "Vm...:" line of /proc/self/status in kB ("VmRSS:", "VmHWM:"), -1 when unread.
inline qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// CPU time of this process in ms: what other programs on a shared machine do not change.
inline double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
