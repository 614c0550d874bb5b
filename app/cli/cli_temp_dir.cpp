/*
 * Hands each run its own temporary folder named tallowby-PID-XXXXXX, first deleting folders of
 * that pattern owned by this user whose process has ended; QTemporaryDir removes the new one when
 * it is destroyed.
 */
#include "cli_temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

namespace {

// Signal 0 only probes for the process: EPERM means it lives under another user, so only ESRCH
// counts as gone.
bool processGone(qint64 pid) { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

// Only our own folders of processes that have ended: a live run keeps its folder.
void removeLeftovers(const QDir &temp)
{
    static const QRegularExpression ours(QStringLiteral("^tallowby-(\\d+)-[A-Za-z0-9]{6}$"));
    for (const QFileInfo &info : temp.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QRegularExpressionMatch m = ours.match(info.fileName());
        if (m.hasMatch() && info.ownerId() == ::getuid() && processGone(m.captured(1).toLongLong()))
            QDir(info.absoluteFilePath()).removeRecursively();
    }
}

} // namespace

std::unique_ptr<QTemporaryDir> cliTempDir()
{
    const QDir temp(QDir::tempPath());
    removeLeftovers(temp);
    return std::make_unique<QTemporaryDir>(
        temp.filePath(QStringLiteral("tallowby-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
}
