#include "file_ops.h"

#include "engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {

static std::function<bool(const QString &, const QString &)> g_copyHook;
static std::function<void(const QString &)> g_stepHook;
static QString g_lastError;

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

QString realFile(const QString &file)
{
    QString path = QFileInfo(file).absoluteFilePath();
    // A chain of links ends at the file; a loop ends after a few hops at a name
    // that then fails to open, as the engine would say.
    for (int hops = 0; hops < 32 && QFileInfo(path).isSymLink(); ++hops)
        path = QFileInfo(path).symLinkTarget();
    // Linked folders are followed too, so two ways to one file share one lock.
    const QFileInfo target(path);
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(path) : QDir(folder).filePath(target.fileName());
}

static bool modeForbidsWriting(const QByteArray &path, bool folder)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return false;
    // Nobody may write: root honours that too.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::access(path.constData(), folder ? (W_OK | X_OK) : W_OK) != 0;
}

QString unreadableNameReason(const QString &file)
{
    if (!file.contains(QChar::ReplacementCharacter) || QFileInfo::exists(file))
        return {};
    return QStringLiteral("%1: the file name is not valid UTF-8, so the file cannot be opened; rename it "
                          "(for example with convmv)")
        .arg(file);
}

QString readOnlyReason(const QString &file)
{
    const QString real = realFile(file);
    const QFileInfo info(real);
    if (info.isDir())
        return QStringLiteral("%1 is a directory").arg(file);
    if (info.exists() && modeForbidsWriting(native(real), false))
        return QStringLiteral("%1 is read-only").arg(file);
    // The journal and every staging copy are made beside the file.
    const QString folder = info.absolutePath();
    if (modeForbidsWriting(native(folder), true))
        return QStringLiteral("the folder %1 is read-only").arg(folder);
    return {};
}

static QString previousPattern(const QString &file)
{
    const QFileInfo info(file);
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return QLatin1Char('^') + QRegularExpression::escape(info.completeBaseName())
           + QStringLiteral(" \\((before [a-z ]+|recovered) \\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d( \\d+)?\\)")
           + QRegularExpression::escape(ext) + QLatin1Char('$');
}

QString previousName(const QString &file, const QString &what, const QDateTime &when)
{
    const QFileInfo info(file);
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = QStringLiteral("%1 (%2 %3").arg(info.completeBaseName(), what,
                                                         when.toString(QStringLiteral("yyyy-MM-dd HH.mm")));
    QString name = info.dir().filePath(stem + QLatin1Char(')') + ext);
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = info.dir().filePath(stem + QLatin1Char(' ') + QString::number(n) + QLatin1Char(')') + ext);
    return name;
}

bool isPreviousName(const QString &file, const QString &name)
{
    return QRegularExpression(previousPattern(file)).match(QFileInfo(name).fileName()).hasMatch();
}

QString passwordStagingName(const QString &file) { return file + QStringLiteral(".~pw"); }

QString copyStagingName(const QString &dest) { return dest + QStringLiteral(".~copy"); }

QStringList stagingFiles(const QString &file)
{
    const QString T = stagingName(file);
    return {T + QLatin1Char('_'), T, passwordStagingName(file)};
}

QString partName(const QString &file) { return file + QStringLiteral(".~part"); }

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

static mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t mode = 0;
    if (p & (QFileDevice::ReadOwner | QFileDevice::ReadUser)) mode |= S_IRUSR;
    if (p & (QFileDevice::WriteOwner | QFileDevice::WriteUser)) mode |= S_IWUSR;
    if (p & QFileDevice::ReadGroup) mode |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) mode |= S_IWGRP;
    if (p & QFileDevice::ReadOther) mode |= S_IROTH;
    if (p & QFileDevice::WriteOther) mode |= S_IWOTH;
    return mode;
}

static QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Gives the unnamed file fd the name to; fails when to exists.
static bool linkUnnamed(int fd, const QString &to)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native(to).constData(), AT_SYMLINK_FOLLOW) == 0;
}

bool copyFile(const QString &from, const QString &to, bool ownerOnly)
{
    const auto fail = [](const QString &why) {
        g_lastError = why;
        return false;
    };
    g_lastError.clear();
    if (QFileInfo::exists(to))
        return fail(QStringLiteral("%1 already exists").arg(to));
    if (QFileInfo(from).isDir())
        return fail(QStringLiteral("%1 is a directory").arg(from));
    if (!QFileInfo(from).isFile())
        return fail(QStringLiteral("%1 is not a regular file").arg(from));
    if (g_copyHook && !g_copyHook(from, to))
        return fail(QStringLiteral("No space left on device"));
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(from, source.errorString()));
    const QString part = partName(to);
    QFile::remove(part);
    step("copy");
    const mode_t mode = modeOf(ownerOnly ? kOwnerOnly : permissionsOf(QString()));
    // Written without a name where the file system allows it: a copy stopped
    // half way (a kill, a full disk) leaves nothing behind. Elsewhere it is
    // written under its partial name, which the next open of the file removes.
    static const bool canName = QFileInfo(QStringLiteral("/proc/self/fd")).isDir();
    int fd = canName ? ::open(native(QFileInfo(to).absolutePath()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode) : -1;
    const bool unnamed = fd >= 0;
    if (!unnamed)
        fd = ::open(native(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(to, systemError(errno)));
    char buffer[1 << 16];
    QString why;
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0)
            why = QStringLiteral("cannot read %1: %2").arg(from, source.errorString());
        if (n <= 0)
            break;
        // A write stops short where the disk fills up; the next one says why.
        for (qint64 done = 0; done < n && why.isEmpty();) {
            const ssize_t w = ::write(fd, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                why = QStringLiteral("cannot write %1: %2").arg(to, systemError(w < 0 ? errno : ENOSPC));
            else
                done += w;
        }
        if (!why.isEmpty())
            break;
    }
    if (why.isEmpty() && ::fsync(fd) != 0)
        why = QStringLiteral("cannot write %1: %2").arg(to, systemError(errno));
    if (why.isEmpty()) {
        step("place copy");
        const bool placed = unnamed ? linkUnnamed(fd, to) : placeNew(part, to);
        if (!placed)
            why = QStringLiteral("cannot write %1: %2").arg(to, systemError(errno));
    }
    ::close(fd);
    if (!unnamed && !why.isEmpty())
        QFile::remove(part);
    return why.isEmpty() || fail(why);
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

// Whether Qt has a trash for the file: the home trash ($XDG_DATA_HOME/Trash), or one
// at the top of the file's own volume. Without one Qt warns on standard error and
// falls back to "files/" and "info/" below the working directory.
static bool trashUsable(const QString &file)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (QDir::isAbsolutePath(dataHome)) {
        const QFileInfo trash(QDir(dataHome).filePath(QStringLiteral("Trash")));
        const QFileInfo home(dataHome);
        if (trash.isDir() ? trash.isWritable() : home.isDir() && home.isWritable())
            return true;
    }
    const QStorageInfo volume(QFileInfo(file).absolutePath());
    if (!volume.isValid() || volume == QStorageInfo(QDir::home()))
        return false;
    const QDir top(volume.rootPath());
    const QString uid = QString::number(::getuid());
    return QFileInfo(top.filePath(QStringLiteral(".Trash/") + uid)).isDir()
           || QFileInfo(top.filePath(QStringLiteral(".Trash-") + uid)).isDir() || QFileInfo(top.path()).isWritable();
}

bool moveToTrash(const QString &file)
{
    step("trash");
    settleJournal(file);
    if (!trashUsable(file))
        return false;
    // Qt's fallback, should it still take it, must not leave these folders behind.
    const QDir here = QDir::current();
    const bool hadFiles = here.exists(QStringLiteral("files")), hadInfo = here.exists(QStringLiteral("info"));
    QString where;
    if (!QFile::moveToTrash(file, &where))
        return false;
    if (QDir::isAbsolutePath(where) && !where.startsWith(here.absolutePath() + QStringLiteral("/files/")))
        return true;
    // Without a usable trash folder Qt may fall back to "files/" below the working
    // directory: that is no trash, so the file goes back where it was.
    std::rename(QFile::encodeName(where).constData(), QFile::encodeName(file).constData());
    QFile::remove(QFileInfo(where).dir().filePath(QStringLiteral("../info/%1.trashinfo").arg(QFileInfo(where).fileName())));
    if (!hadFiles)
        here.rmdir(QStringLiteral("files"));
    if (!hadInfo)
        here.rmdir(QStringLiteral("info"));
    return false;
}

static QString journalOf(const QString &file) { return file + QStringLiteral("-journal"); }

// Transactions in a budget file (plain, or encrypted with password); -1 when it does not open.
static qint64 transactionsIn(const QString &file, const QString &password)
{
    TDbConnection db;
    if (!QFileInfo(file).isFile() || db.open(file, password, nullptr, QStringLiteral("only counted")) != TOpenResult::Opened)
        return -1;
    try {
        return db.scalar(QStringLiteral("SELECT count(*) FROM transactions")).toLongLong();
    } catch (const TDbError &) {
        return -1;
    }
}

// Which content each staging name can hold when the ledger is in place:
//  x.~tlwf_  a copy of a backup not yet restored - a copy;
//  x.~tlwf   older builds: a compacted copy not yet placed, or the previous
//            ledger of a restore, so distinct content is kept under a name a
//            person understands;
//  x.tlwf.~pw  older builds: an export of the ledger for a password change -
//            a copy, and possibly unencrypted, so it goes first;
//  x.tlwf.~copy  a copy saved over x.tlwf not yet placed - a copy of another ledger.
// Unfinished content is removed: a file under its partial name (a copy or an
// export stopped half way), and a staged file beside its journal (an export
// stopped between two of its statements). A previous ledger under its kept name
// that is only a second name of the ledger (stopped before the ledger was
// replaced) is removed.
bool recoverStaging(const QString &file, QStringList *notes, const QString &password)
{
    const auto note = [notes](const QString &text) {
        if (notes)
            *notes << text;
    };
    const QString T = stagingName(file);
    const QString pw = passwordStagingName(file);
    const QString copy = copyStagingName(file);
    const QStringList staged = stagingFiles(file);
    const auto unfinished = [&](const QString &s) {
        const bool parted = QFileInfo::exists(s) && QFileInfo(s).size() > 0;
        removeFile(s);
        if (parted)
            note(s.startsWith(pw) ? QStringLiteral("removed %1, an unfinished copy of an interrupted password change").arg(s)
                                  : QStringLiteral("removed %1, an unfinished copy of an interrupted operation").arg(s));
    };
    for (const QString &s : staged + QStringList{copy}) {
        if (QFileInfo::exists(partName(s)) || QFileInfo::exists(journalOf(partName(s))))
            unfinished(partName(s));
        if (QFileInfo::exists(journalOf(s)))
            unfinished(s);
    }
    bool restored = false;
    if (!QFileInfo::exists(file)) {
        for (const QString &s : staged) {
            if (QFileInfo(s).isFile() && QFileInfo(s).size() > 0 && moveFile(s, file, false)) {
                restored = true;
                note(QStringLiteral("%1 was put back from %2, left by an interrupted operation")
                         .arg(file, QFileInfo(s).fileName()));
                break;
            }
        }
        if (!restored) {
            // Without the ledger a saved copy is no more than a copy of another file.
            removeFile(copy);
            return false;
        }
    }
    for (const QString &s : {pw, T + QLatin1Char('_'), T, copy}) {
        if (!QFileInfo(s).isFile())
            continue;
        if (s == T && !sameFile(s, file)) {
            const qint64 held = transactionsIn(s, password);
            const qint64 ledger = transactionsIn(file, password);
            const QString kept = previousName(file, QStringLiteral("recovered"), QDateTime::currentDateTime());
            if (std::rename(native(s).constData(), native(kept).constData()) != 0)
                continue;
            const QString fewer = held >= 0 && ledger >= 0 && held < ledger
                ? QStringLiteral(" (it holds fewer transactions than the budget file: %1 instead of %2)").arg(held).arg(ledger)
                : QString();
            if (moveToTrash(kept))
                note(QStringLiteral("an earlier copy of %1 went to the trash as %2%3").arg(file, QFileInfo(kept).fileName(), fewer));
            else
                note(QStringLiteral("an earlier copy of %1 is kept as %2%3").arg(file, kept, fewer));
            continue;
        }
        removeFile(s);
        note(s == pw ? QStringLiteral("removed %1, an unfinished copy of an interrupted password change").arg(s)
                     : QStringLiteral("removed %1, an unfinished copy of an interrupted operation").arg(s));
    }
    const QFileInfo info(file);
    for (const QFileInfo &other : info.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (other.absoluteFilePath() != info.absoluteFilePath() && isPreviousName(file, other.fileName())
            && sameFile(other.absoluteFilePath(), file))
            QFile::remove(other.absoluteFilePath());
    }
    return restored;
}

QStringList conflictCopyFiles(const QString &file)
{
    const QFileInfo info(file);
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QRegularExpression conflict(QLatin1Char('^') + QRegularExpression::escape(info.completeBaseName())
                                      + QStringLiteral("(\\.sync-conflict-.+| \\([^)]*conflicted copy[^)]*\\)| \\(\\d+\\))")
                                      + QRegularExpression::escape(ext) + QLatin1Char('$'),
                                      QRegularExpression::CaseInsensitiveOption);
    QStringList copies;
    for (const QFileInfo &other : info.dir().entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (conflict.match(other.fileName()).hasMatch())
            copies << other.absoluteFilePath();
    return copies;
}

void conflictCopies(const QString &file, QStringList *notes)
{
    for (const QString &copy : conflictCopyFiles(file))
        *notes << QStringLiteral("%1 lies beside %2: a copy a synchronisation service made when the file was "
                                 "changed in two places. It was left as it is; File > Merge a Conflicted Copy (tallowby-cli merge) "
                                 "takes its rows in.")
                      .arg(QFileInfo(copy).fileName(), QFileInfo(file).fileName());
}

bool keepPrevious(const QString &previous, QString *keptAt)
{
    if (!QFileInfo::exists(previous) || moveToTrash(previous))
        return true;
    if (keptAt)
        *keptAt = previous;
    return false;
}

QString lastError() { return g_lastError; }

} // namespace FileOps
