#include "file_lock.h"

#include <QThread>

namespace FileLock {

QString lockName(const QString &realFile) { return realFile + QStringLiteral(".lock"); }

bool take(QLockFile &lock)
{
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app))
        return false; // a live process (a dead one was taken over by tryLock)
    // A lock is written right after it is created: give a process that is doing
    // so now the moment it needs before calling the lock abandoned.
    QThread::msleep(100);
    if (lock.getLockInfo(&pid, &host, &app))
        return lock.tryLock(0);
    // Removing fails while any process still holds the file open and locked.
    return lock.removeStaleLockFile() && lock.tryLock(0);
}

} // namespace FileLock
