#include "file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace FileOps {

static std::function<bool(const QString &, const QString &)> g_copyHook;

void setCopyHook(std::function<bool(const QString &, const QString &)> hook) { g_copyHook = std::move(hook); }

QString stagingName(const QString &file)
{
    const QFileInfo info(file);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot + 1) : QString();
    return info.dir().filePath(base + QStringLiteral(".~") + ext);
}

void settleJournal(const QString &file)
{
    QFile::remove(file + QStringLiteral("-journal"));
}

bool removeFile(const QString &file)
{
    settleJournal(file);
    return !QFileInfo::exists(file) || QFile::remove(file);
}

bool copyFile(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to) || !QFileInfo(from).isFile())
        return false;
    if (g_copyHook && !g_copyHook(from, to))
        return false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) {
            target.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (target.write(buffer, n) != n) {
            target.cancelWriting();
            return false;
        }
    }
    if (QFileInfo::exists(to)) { // appeared meanwhile: never overwrite
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

bool moveFile(const QString &from, const QString &to, bool replace)
{
    if (!QFileInfo(from).isFile())
        return false;
    if (QFileInfo::exists(to) && !replace)
        return false;
    settleJournal(to);
    // rename(2) replaces atomically on one volume.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const QString temp = to + QStringLiteral(".tlwtmp");
    QFile::remove(temp);
    if (!copyFile(from, temp))
        return false;
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    QFile::remove(from);
    return true;
}

bool moveToTrash(const QString &file)
{
    settleJournal(file);
    QString where;
    if (!QFile::moveToTrash(file, &where))
        return false;
    if (QDir::isAbsolutePath(where) && !where.startsWith(QDir::currentPath() + QStringLiteral("/files/")))
        return true;
    // Without a usable trash folder Qt may fall back to "files/" below the working
    // directory: that is no trash, so the file goes back where it was.
    std::rename(QFile::encodeName(where).constData(), QFile::encodeName(file).constData());
    QFile::remove(QFileInfo(where).dir().filePath(QStringLiteral("../info/%1.trashinfo").arg(QFileInfo(where).fileName())));
    return false;
}

} // namespace FileOps
