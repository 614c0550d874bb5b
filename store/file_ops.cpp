#include "file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {

static std::function<bool(const QString &, const QString &)> g_copyHook;
static std::function<void(const QString &)> g_stepHook;

void setCopyHook(std::function<bool(const QString &, const QString &)> hook) { g_copyHook = std::move(hook); }
void setStepHook(std::function<void(const QString &)> hook) { g_stepHook = std::move(hook); }

void step(const char *name)
{
    if (g_stepHook)
        g_stepHook(QLatin1String(name));
}

static QByteArray native(const QString &file) { return QFile::encodeName(file); }

static const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ReadUser | QFileDevice::WriteUser;

QString stagingName(const QString &file)
{
    const QFileInfo info(file);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot + 1) : QString();
    return info.dir().filePath(base + QStringLiteral(".~") + ext);
}

QString passwordStagingName(const QString &file) { return file + QStringLiteral(".~pw"); }

QStringList stagingFiles(const QString &file)
{
    const QString T = stagingName(file);
    return {T + QLatin1Char('_'), T, passwordStagingName(file)};
}

static QString partName(const QString &file) { return file + QStringLiteral(".~part"); }

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return ::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QFileDevice::Permissions permissionsOf(const QString &file)
{
    if (QFileInfo::exists(file))
        return QFileInfo(file).permissions();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

void settleJournal(const QString &file)
{
    QFile::remove(file + QStringLiteral("-journal"));
}

bool removeFile(const QString &file)
{
    if (!QFileInfo::exists(file) && !QFileInfo::exists(file + QStringLiteral("-journal")))
        return true;
    step("remove");
    settleJournal(file);
    return !QFileInfo::exists(file) || QFile::remove(file);
}

// Puts a finished file under a name that must not exist yet: link(2) fails
// when the name is taken, so nothing is ever overwritten.
static bool placeNew(const QString &from, const QString &to)
{
    if (::link(native(from).constData(), native(to).constData()) == 0) {
        ::unlink(native(from).constData());
        return true;
    }
    if (errno == EEXIST || QFileInfo::exists(to))
        return false;
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

bool copyFile(const QString &from, const QString &to, bool ownerOnly)
{
    if (QFileInfo::exists(to) || !QFileInfo(from).isFile())
        return false;
    if (g_copyHook && !g_copyHook(from, to))
        return false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QString part = partName(to);
    QFile::remove(part);
    step("copy");
    QFile target(part);
    const QFileDevice::Permissions perms = ownerOnly ? kOwnerOnly : permissionsOf(QString());
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, perms))
        return false;
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (target.write(buffer, n) != n) {
            ok = false;
            break;
        }
    }
    ok = ok && target.flush() && ::fsync(target.handle()) == 0;
    target.close();
    if (ok) {
        step("place copy");
        ok = placeNew(part, to);
    }
    if (!ok)
        QFile::remove(part);
    return ok;
}

bool linkOrCopy(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to) || !QFileInfo(from).isFile())
        return false;
    step("link");
    if (::link(native(from).constData(), native(to).constData()) == 0)
        return true;
    return copyFile(from, to, true);
}

bool moveFile(const QString &from, const QString &to, bool replace)
{
    if (!QFileInfo(from).isFile())
        return false;
    if (QFileInfo::exists(to) && !replace)
        return false;
    step("move");
    settleJournal(to);
    // rename(2) replaces atomically on one volume.
    if (std::rename(native(from).constData(), native(to).constData()) == 0)
        return true;
    const QString temp = to + QStringLiteral(".tlwtmp");
    QFile::remove(temp);
    if (!copyFile(from, temp))
        return false;
    if (std::rename(native(temp).constData(), native(to).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    QFile::remove(from);
    return true;
}

bool moveToTrash(const QString &file)
{
    step("trash");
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

// Which content each staging name can hold when the ledger is in place:
//  x.~tlwf_  a copy of a backup not yet restored, or the uncompacted original
//            of an older compaction whose compacted copy was placed - a copy;
//  x.~tlwf   the previous ledger of a restore (its own content: trash), or a
//            second name of the ledger (same file: remove);
//  x.tlwf.~pw  an export of the ledger for a password change - a copy.
bool recoverStaging(const QString &file)
{
    const QStringList staged = stagingFiles(file);
    for (const QString &s : staged)
        QFile::remove(partName(s));
    bool restored = false;
    if (!QFileInfo::exists(file)) {
        for (const QString &s : staged) {
            if (QFileInfo(s).isFile() && QFileInfo(s).size() > 0 && moveFile(s, file, false)) {
                restored = true;
                break;
            }
        }
        if (!restored)
            return false;
    }
    const QString T = stagingName(file);
    for (const QString &s : staged) {
        if (!QFileInfo(s).isFile())
            continue;
        if (s == T && !sameFile(s, file))
            moveToTrash(s);
        else
            removeFile(s);
    }
    return restored;
}

} // namespace FileOps
