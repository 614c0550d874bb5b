#pragma once
// The lock beside a budget file (NAME.lock) that says which process has it open.
#include <QLockFile>
#include <QString>

namespace FileLock {

// The lock file of the real file realFile.
QString lockName(const QString &realFile);
// Takes lock at once, or not at all. A lock whose process is gone is taken over, and
// so is one that names no process (empty or unreadable: its process ended between
// creating and writing it) once nobody holds it open. A lock of a live process is
// respected; it is never stale by age alone.
bool take(QLockFile &lock);

} // namespace FileLock
