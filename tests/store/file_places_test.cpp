// Budget files where people keep them: behind a symbolic link into a synced
// folder, held by a second program, marked read-only, written by a newer
// version, with a synchronisation service's conflict copies beside them.
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "store/file_ops.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QUrl>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPw = QStringLiteral("s3cret");

// The notes of every transaction, or "" when the file does not open with pwd as it should.
QString notesOf(const QString &file, const QString &pwd = {})
{
    TDbConnection db;
    if (db.open(file, pwd) != TOpenResult::Opened || db.isEncrypted() != !pwd.isEmpty())
        return {};
    return db.scalar(QStringLiteral("SELECT group_concat(notes, ',') FROM (SELECT notes FROM transactions ORDER BY tid)"))
        .toString();
}

void makeLedger(const QString &file, const QStringList &notes, const QString &pwd = {})
{
    ASSERT_TRUE(TDbConnection::createFile(file, pwd));
    Tdm dm;
    ASSERT_EQ(dm.OpenFile(file, pwd), TOpenResult::Opened);
    dm.CheckDatabase();
    for (const QString &n : notes)
        dm.Connection().execute(QStringLiteral("INSERT INTO transactions (notes) VALUES (?1)"), {{QString(), n}});
}

QStringList trashed()
{
    return QDir(testHome() + QStringLiteral("/.local/share/Trash/files")).entryList(QDir::Files, QDir::Name);
}

// A second process that holds the budget file's lock until it is destroyed, as
// another running Tallowby does: this test program again, running only
// SecondProgram.HoldsTheLock.
class TOtherProgram
{
public:
    explicit TOtherProgram(const QString &file)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TLW_HOLD_LOCK"), FileOps::realFile(file) + QStringLiteral(".lock"));
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=SecondProgram.HoldsTheLock")});
        QByteArray said;
        while (!said.contains("\n") && m_process.waitForReadyRead(20000)) {
            said += m_process.readAllStandardOutput();
            const int at = said.indexOf("locked ");
            if (at >= 0 && said.indexOf('\n', at) > 0) {
                m_pid = said.mid(at + 7, said.indexOf('\n', at) - at - 7).trimmed().toLongLong();
                break;
            }
            if (!said.contains("locked "))
                said = said.mid(said.lastIndexOf('\n') + 1);
        }
    }
    ~TOtherProgram()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000))
            m_process.kill();
    }
    bool locked() const { return m_pid > 0; }
    qint64 pid() const { return m_pid; }

private:
    QProcess m_process;
    qint64 m_pid = 0;
};

enum class Op { Compact, Restore, PasswordOn, PasswordOff, Copy };

struct OpCase
{
    const char *name;
    Op op;
    QString before, after; // passwords of the ledger before and after
    QString finished;      // notes of the ledger once done
};

// Runs op on the budget file named file (a link or not) through a data module
// that opened it as a user would; LastFileError tells why it failed.
bool runOp(Tdm &dm, const OpCase &c, const QString &file, const QString &backup, const QString &dest)
{
    dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("L"));
    dm.password = c.before;
    if (c.op != Op::Restore && dm.OpenFile(file, c.before) != TOpenResult::Opened)
        return false;
    switch (c.op) {
    case Op::Compact: return dm.CompactDatabase();
    case Op::Restore: return dm.RestoreDatabase(backup, file);
    case Op::PasswordOn:
    case Op::PasswordOff: return dm.SetDBPassword(c.after);
    case Op::Copy: return dm.SaveDatabaseCopyTo(dest);
    }
    return false;
}

const OpCase kOps[] = {
    {"Compact", Op::Compact, {}, {}, QStringLiteral("rent,food")},
    {"Restore", Op::Restore, {}, {}, QStringLiteral("old rent")},
    {"PasswordOn", Op::PasswordOn, {}, kPw, QStringLiteral("rent,food")},
    {"PasswordOff", Op::PasswordOff, kPw, {}, QStringLiteral("rent,food")},
    {"Copy", Op::Copy, {}, {}, QStringLiteral("rent,food")},
};

} // namespace

// The other program of TOtherProgram: holds the lock named by TLW_HOLD_LOCK
// until its input closes.
TEST(SecondProgram, HoldsTheLock)
{
    const QString lockName = qEnvironmentVariable("TLW_HOLD_LOCK");
    if (lockName.isEmpty())
        GTEST_SKIP() << "runs only as the second program of the other tests";
    QLockFile lock(lockName);
    lock.setStaleLockTime(0);
    ASSERT_TRUE(lock.tryLock(0));
    std::printf("locked %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
}

TEST(LinkedBudgetFile, EveryOperationReplacesTheTargetAndKeepsTheLink)
{
    for (const OpCase &c : kOps) {
        SCOPED_TRACE(c.name);
        const QDir home(freshTestDir()), synced(freshTestDir(QStringLiteral("sync")));
        const QString real = synced.filePath(QStringLiteral("ledger.tlwf"));
        const QString link = home.filePath(QStringLiteral("ledger.tlwf"));
        const QString backup = home.filePath(QStringLiteral("backup.tlwf"));
        // copy --replace onto a link: the linked copy is replaced, the link stays.
        const QString destReal = synced.filePath(QStringLiteral("copy.tlwf"));
        const QString destLink = home.filePath(QStringLiteral("copy.tlwf"));
        makeLedger(real, {QStringLiteral("rent"), QStringLiteral("food")}, c.before);
        makeLedger(backup, {QStringLiteral("old rent")}, c.before);
        makeLedger(destReal, {QStringLiteral("older copy")});
        ASSERT_TRUE(QFile::link(real, link));
        ASSERT_TRUE(QFile::link(destReal, destLink));

        TScriptedUi ui;
        Tdm dm(nullptr, &ui);
        ASSERT_TRUE(runOp(dm, c, link, backup, destLink)) << dm.LastFileError.toStdString();

        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
        EXPECT_TRUE(QFileInfo(destLink).isSymLink());
        if (c.op == Op::Copy)
            EXPECT_EQ(notesOf(destReal), c.finished);
        else
            EXPECT_EQ(notesOf(real, c.after), c.finished);
        // Nothing staged or left beside the link; the synced folder holds only
        // the files and what the lock left.
        EXPECT_EQ(home.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name),
                  (QStringList{QStringLiteral("backup.tlwf"), QStringLiteral("copy.tlwf"), QStringLiteral("ledger.tlwf")}));
        for (const QString &s : FileOps::stagingFiles(real))
            EXPECT_FALSE(QFileInfo::exists(s)) << s.toStdString();
    }
}

TEST(LinkedBudgetFile, TheLockIsTheRealFilesWhicheverNameOpensIt)
{
    const QDir home(freshTestDir()), synced(freshTestDir(QStringLiteral("sync")));
    const QString real = synced.filePath(QStringLiteral("ledger.tlwf"));
    const QString link = home.filePath(QStringLiteral("ledger.tlwf"));
    makeLedger(real, {QStringLiteral("rent")});
    ASSERT_TRUE(QFile::link(real, link));
    Tdm viaLink;
    ASSERT_EQ(viaLink.OpenFile(link, {}), TOpenResult::Opened);
    EXPECT_FALSE(viaLink.IsReadOnly());
    EXPECT_TRUE(Tdm::IsFileInUse(real));
    EXPECT_TRUE(Tdm::IsFileInUse(link));
    EXPECT_FALSE(QFileInfo::exists(link + QStringLiteral(".lock")));
}

// A file another process holds is viewed, never changed or replaced.
TEST(HeldBudgetFile, OpensReadOnlyAndEveryReplacementIsRefused)
{
    for (const OpCase &c : kOps) {
        SCOPED_TRACE(c.name);
        const QDir dir(freshTestDir());
        const QString file = dir.filePath(QStringLiteral("ledger.tlwf"));
        const QString backup = dir.filePath(QStringLiteral("backup.tlwf"));
        const QString dest = dir.filePath(QStringLiteral("copy.tlwf"));
        makeLedger(file, {QStringLiteral("rent"), QStringLiteral("food")}, c.before);
        makeLedger(backup, {QStringLiteral("old rent")}, c.before);
        makeLedger(dest, {QStringLiteral("older copy")});
        // For a copy it is the file to be replaced that the other program holds.
        const QString held = c.op == Op::Copy ? dest : file;
        struct stat before;
        ASSERT_EQ(::stat(QFile::encodeName(held).constData(), &before), 0);

        TOtherProgram other(held);
        ASSERT_TRUE(other.locked());
        TScriptedUi ui;
        Tdm dm(nullptr, &ui);
        EXPECT_FALSE(runOp(dm, c, file, backup, dest));
        EXPECT_TRUE(dm.LastFileError.contains(QStringLiteral("process %1").arg(other.pid()))
                    || dm.LastFileError.contains(QLatin1String("opened read-only")))
            << dm.LastFileError.toStdString();

        struct stat after;
        ASSERT_EQ(::stat(QFile::encodeName(held).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(notesOf(file, c.before), QStringLiteral("rent,food"));
        EXPECT_EQ(notesOf(dest), QStringLiteral("older copy"));
    }
}

TEST(HeldBudgetFile, TheWindowViewsItReadOnlyAndSaysWhoHasIt)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("ledger.tlwf"));
    makeLedger(file, {QStringLiteral("rent")});
    TOtherProgram other(file);
    ASSERT_TRUE(other.locked());
    TScriptedUi ui;
    Tdm dm(nullptr, &ui);
    dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("L"));
    dm.InitData();
    ASSERT_TRUE(dm.CheckConnection());
    EXPECT_TRUE(dm.IsReadOnly());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains(QStringLiteral("process %1").arg(other.pid()))) << ui.messages.first().toStdString();
    EXPECT_TRUE(ui.messages.first().contains(QLatin1String("opened read-only")));
    // Viewing works; a change says why it cannot be made.
    EXPECT_EQ(dm.Connection().scalar(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 1);
    try {
        dm.Connection().execute(QStringLiteral("INSERT INTO transactions (notes) VALUES ('x')"));
        ADD_FAILURE() << "a write went through";
    } catch (const TDbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("opened read-only"))) << e.message().toStdString();
    }
}

// Mode bits are honoured even where the user could write anyway (root).
TEST(ReadOnlyBudgetFile, ViewedButNeverChanged)
{
    struct Where
    {
        const char *what;
        bool folder; // the folder is read-only, not the file
    };
    for (const Where &w : {Where{"read-only file", false}, Where{"read-only folder", true}}) {
        for (const OpCase &c : kOps) {
            SCOPED_TRACE(std::string(w.what) + " " + c.name);
            const QDir dir(freshTestDir()), other(freshTestDir());
            const QString file = dir.filePath(QStringLiteral("ledger.tlwf"));
            const QString backup = other.filePath(QStringLiteral("backup.tlwf"));
            makeLedger(file, {QStringLiteral("rent"), QStringLiteral("food")}, c.before);
            makeLedger(backup, {QStringLiteral("old rent")}, c.before);
            // For a copy the read-only place is where the copy would go.
            const QString dest = c.op == Op::Copy ? dir.filePath(QStringLiteral("copy.tlwf"))
                                                  : other.filePath(QStringLiteral("copy.tlwf"));
            if (c.op == Op::Copy)
                makeLedger(dest, {QStringLiteral("older copy")});
            const QString target = c.op == Op::Copy ? dest : file;
            const QString locked = w.folder ? dir.path() : target;
            const QFile::Permissions perms = QFile::permissions(locked);
            ASSERT_TRUE(QFile::setPermissions(locked, w.folder ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner));
            // Before the operation, so the lock file of a read-only folder is no question.
            TScriptedUi ui;
            Tdm dm(nullptr, &ui);
            const bool done = runOp(dm, c, file, backup, dest);
            QFile::setPermissions(locked, perms);
            EXPECT_FALSE(done);
            EXPECT_TRUE(dm.LastFileError.contains(QLatin1String("read-only"))) << dm.LastFileError.toStdString();
            EXPECT_EQ(notesOf(file, c.before), QStringLiteral("rent,food"));
            if (c.op == Op::Copy)
                EXPECT_EQ(notesOf(dest), QStringLiteral("older copy"));
        }
    }
}

TEST(ReadOnlyBudgetFile, OpensForViewingWithTheReason)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("ledger.tlwf"));
    makeLedger(file, {QStringLiteral("rent")});
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    Tdm dm;
    ASSERT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
    EXPECT_TRUE(dm.IsReadOnly());
    EXPECT_EQ(dm.ReadOnlyReason(), file + QStringLiteral(" is read-only; opened read-only"));
    EXPECT_TRUE(dm.CheckDatabase().isEmpty());
    EXPECT_EQ(dm.Connection().scalar(QStringLiteral("SELECT group_concat(notes) FROM transactions")).toString(),
              QStringLiteral("rent"));
    EXPECT_THROW(dm.Connection().execute(QStringLiteral("DELETE FROM transactions")), TDbError);
    dm.DBConnectionClose();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(notesOf(file), QStringLiteral("rent"));
}

TEST(NewerBudgetFile, OpensReadOnlyAndIsNeverWritten)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("ledger.tlwf"));
    makeLedger(file, {QStringLiteral("rent")});
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), Tdm::FormatVersion);
        db.execute(QStringLiteral("PRAGMA user_version = %1").arg(Tdm::FormatVersion + 1));
    }
    const QByteArray bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    TScriptedUi ui;
    Tdm dm(nullptr, &ui);
    dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("L"));
    dm.InitData();
    ASSERT_TRUE(dm.CheckConnection());
    EXPECT_TRUE(dm.IsReadOnly());
    EXPECT_EQ(ui.messages, QStringList{file + QStringLiteral(" was made by a newer Tallowby; opened read-only")});
    EXPECT_FALSE(dm.CompactDatabase());
    EXPECT_TRUE(dm.LastFileError.contains(QLatin1String("newer Tallowby")));
    ASSERT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
    EXPECT_FALSE(dm.SetDBPassword(kPw));
    dm.DBConnectionClose();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

// The previous ledger of a replacement goes to the trash under a name a person
// understands, or stays beside the file under it; either way no later open
// throws it away.
TEST(PreviousLedger, KeptUnderANameAPersonUnderstands)
{
    for (const bool withTrash : {true, false}) {
        SCOPED_TRACE(withTrash ? "trash" : "no trash");
        const QDir dir(freshTestDir());
        const QString file = dir.filePath(QStringLiteral("ledger.tlwf"));
        const QString backup = dir.filePath(QStringLiteral("backup.tlwf"));
        makeLedger(file, {QStringLiteral("rent")});
        makeLedger(backup, {QStringLiteral("old rent")});
        const QStringList trashedBefore = trashed();
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        if (!withTrash)
            qputenv("XDG_DATA_HOME", "/proc/no-trash-here");
        Tdm dm;
        const bool restored = dm.RestoreDatabase(backup, file);
        qputenv("XDG_DATA_HOME", dataHome);
        ASSERT_TRUE(restored) << dm.LastFileError.toStdString();
        EXPECT_EQ(notesOf(file), QStringLiteral("old rent"));

        QString previous;
        if (withTrash) {
            EXPECT_TRUE(dm.LastRestoreKeptFile.isEmpty());
            QStringList added = trashed();
            for (const QString &t : trashedBefore)
                added.removeOne(t);
            ASSERT_EQ(added.size(), 1);
            // Put back by the file manager: under the name the trash recorded.
            const QString trash = testHome() + QStringLiteral("/.local/share/Trash/");
            QSettings info(trash + QStringLiteral("info/") + added.first() + QStringLiteral(".trashinfo"), QSettings::IniFormat);
            previous = QUrl::fromPercentEncoding(info.value(QStringLiteral("Trash Info/Path")).toByteArray());
            EXPECT_TRUE(FileOps::isPreviousName(file, previous)) << previous.toStdString();
            EXPECT_EQ(QFileInfo(previous).absolutePath(), dir.path());
            ASSERT_TRUE(QFile::rename(trash + QStringLiteral("files/") + added.first(), previous));
        } else {
            previous = dm.LastRestoreKeptFile;
            EXPECT_EQ(QFileInfo(previous).absolutePath(), dir.path());
        }
        EXPECT_TRUE(QFileInfo(previous).fileName().startsWith(QLatin1String("ledger (before restore ")));
        EXPECT_EQ(notesOf(previous), QStringLiteral("rent"));
        // The next opens leave it alone.
        for (int i = 0; i < 2; ++i) {
            Tdm again;
            ASSERT_EQ(again.OpenFile(file, {}), TOpenResult::Opened);
        }
        EXPECT_EQ(notesOf(previous), QStringLiteral("rent"));
    }
}

namespace {
QStringList g_messages;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text) { g_messages << text; }
} // namespace

// Without a usable trash the previous ledger stays beside the file and nothing else
// is left: no "files/" or "info/" folder where the program runs, no warning of Qt's
// on standard error.
TEST(PreviousLedger, WithoutATrashNothingElseIsLeftBehind)
{
    const QString savedDir = QDir::currentPath();
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    g_messages.clear();
    const QtMessageHandler savedHandler = qInstallMessageHandler(keepMessage);
    qputenv("XDG_DATA_HOME", "/proc/no-trash-here");
    for (const OpCase &c : kOps) {
        if (c.op != Op::PasswordOn && c.op != Op::PasswordOff && c.op != Op::Restore)
            continue;
        SCOPED_TRACE(c.name);
        const QDir dir(freshTestDir());
        const QDir here(freshTestDir(QStringLiteral("cwd")));
        ASSERT_TRUE(QDir::setCurrent(here.path()));
        const QString file = dir.filePath(QStringLiteral("ledger.tlwf"));
        const QString backup = dir.filePath(QStringLiteral("backup.tlwf"));
        makeLedger(file, {QStringLiteral("rent"), QStringLiteral("food")}, c.before);
        makeLedger(backup, {QStringLiteral("old rent")});
        {
            Tdm dm;
            ASSERT_TRUE(runOp(dm, c, file, backup, {})) << dm.LastFileError.toStdString();
            EXPECT_EQ(notesOf(file, c.after), c.finished);
            // A plain previous file is not kept when a password comes: it would protect nothing.
            if (c.op == Op::PasswordOn) {
                EXPECT_TRUE(dm.LastRestoreKeptFile.isEmpty());
            } else {
                EXPECT_EQ(QFileInfo(dm.LastRestoreKeptFile).absolutePath(), dir.path());
                EXPECT_TRUE(QFileInfo(dm.LastRestoreKeptFile).isFile());
            }
        }
        EXPECT_EQ(here.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
    QDir::setCurrent(savedDir);
    qputenv("XDG_DATA_HOME", dataHome);
    qInstallMessageHandler(savedHandler);
    EXPECT_TRUE(g_messages.filter(QStringLiteral("trash"), Qt::CaseInsensitive).isEmpty())
        << g_messages.join(u'\n').toStdString();
}

TEST(PreviousLedger, NamesAreUniqueAndRecognised)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("my ledger.tlwf"));
    const QDateTime when(QDate(2026, 12, 13), QTime(14, 5));
    const QString first = FileOps::previousName(file, QStringLiteral("before restore"), when);
    EXPECT_EQ(first, dir.filePath(QStringLiteral("my ledger (before restore 2026-12-13 14.05).tlwf")));
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = FileOps::previousName(file, QStringLiteral("before restore"), when);
    EXPECT_EQ(second, dir.filePath(QStringLiteral("my ledger (before restore 2026-12-13 14.05 2).tlwf")));
    const struct
    {
        const char *name;
        bool previous;
    } names[] = {{"my ledger (before restore 2026-12-13 14.05).tlwf", true},
                 {"my ledger (before compact 2026-12-13 14.05 3).tlwf", true},
                 {"my ledger (before password change 2026-01-02 00.00).tlwf", true},
                 {"my ledger (1).tlwf", false},
                 {"other (before restore 2026-12-13 14.05).tlwf", false},
                 {"my ledger (before restore 2026-12-13 14.05).tlwf.bak", false}};
    for (const auto &n : names)
        EXPECT_EQ(FileOps::isPreviousName(file, QString::fromUtf8(n.name)), n.previous) << n.name;
}

// An interrupted password removal leaves a plain export: the next open removes it
// before anything else and says so.
TEST(Leftovers, RemovedAtTheNextOpenAndTold)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("ledger.tlwf"));
    makeLedger(file, {QStringLiteral("rent")}, kPw);
    makeLedger(FileOps::passwordStagingName(file), {QStringLiteral("rent")});
    TScriptedUi ui;
    ui.passwords << kPw;
    Tdm dm(nullptr, &ui);
    dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("L"));
    dm.InitData();
    ASSERT_TRUE(dm.CheckConnection());
    EXPECT_FALSE(QFileInfo::exists(FileOps::passwordStagingName(file)));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains(QLatin1String("interrupted password change"))) << ui.messages.first().toStdString();
}

TEST(ConflictCopies, NamedAtOpenNeverTouched)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("ledger.tlwf"));
    makeLedger(file, {QStringLiteral("rent")});
    const QStringList conflicts{QStringLiteral("ledger.sync-conflict-20261213-140501-ABCDEF.tlwf"),
                                QStringLiteral("ledger (Ann's conflicted copy 2026-12-13).tlwf"),
                                QStringLiteral("ledger (1).tlwf")};
    const QStringList unrelated{QStringLiteral("ledger2.tlwf"), QStringLiteral("other (1).tlwf"),
                                QStringLiteral("ledger (before restore 2026-12-13 14.05).tlwf")};
    for (const QString &n : conflicts + unrelated)
        makeLedger(dir.filePath(n), {QStringLiteral("theirs")});
    Tdm dm;
    ASSERT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
    EXPECT_EQ(dm.OpenNotices.size(), conflicts.size()) << dm.OpenNotices.join(QLatin1Char('\n')).toStdString();
    for (const QString &n : conflicts)
        EXPECT_TRUE(dm.OpenNotices.join(QLatin1Char('\n')).contains(n)) << n.toStdString();
    // Each says where the merge is.
    for (const QString &n : dm.OpenNotices)
        EXPECT_TRUE(n.contains(QLatin1String("Merge a Conflicted Copy"))) << n.toStdString();
    EXPECT_EQ(dm.CopyNotices, dm.OpenNotices);
    dm.DBConnectionClose();
    for (const QString &n : conflicts + unrelated)
        EXPECT_EQ(notesOf(dir.filePath(n)), QStringLiteral("theirs")) << n.toStdString();
}

// A window that offers the merge in its own notice gets no box about the copies
// at the open; other notices of the same open still come as one.
TEST(ConflictCopies, NoBoxWhenTheWindowNoticesThem)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("ledger.tlwf"));
    makeLedger(file, {QStringLiteral("rent")});
    makeLedger(dir.filePath(QStringLiteral("ledger (1).tlwf")), {QStringLiteral("theirs")});
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere);
        TScriptedUi ui;
        Tdm dm(nullptr, &ui);
        dm.CopiesNoticedElsewhere = elsewhere;
        dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("L"));
        dm.InitData();
        ASSERT_TRUE(dm.CheckConnection());
        EXPECT_EQ(dm.OpenNotices.size(), 1); // what the command line prints
        EXPECT_EQ(ui.messages.size(), elsewhere ? 0 : 1);
        dm.DBConnectionClose();
    }
    // With the file open read-only besides, that reason alone comes as a box.
    TOtherProgram other(file);
    ASSERT_TRUE(other.locked());
    TScriptedUi ui;
    Tdm dm(nullptr, &ui);
    dm.CopiesNoticedElsewhere = true;
    dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("L"));
    dm.InitData();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.first().contains(QLatin1String("opened read-only")));
    EXPECT_FALSE(ui.messages.first().contains(QLatin1String("ledger (1).tlwf")));
}

// A name in another encoding reaches us with replacement characters (from the
// command line; folder listings leave such names out): opening says why instead
// of making a new empty file under the mangled name.
TEST(UnreadableName, OpenSaysWhyAndCreatesNothing)
{
    const QDir dir(freshTestDir());
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xe9.tlwf";
    const int fd = ::open(latin1.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString mangled = QFile::decodeName(latin1);
    ASSERT_TRUE(mangled.contains(QChar::ReplacementCharacter));
    Tdm dm;
    QString error;
    EXPECT_EQ(dm.OpenFile(mangled, {}, &error), TOpenResult::Failed);
    EXPECT_EQ(error, mangled + QStringLiteral(": the file name is not valid UTF-8, so the file cannot be opened; "
                                              "rename it (for example with convmv)"));
    EXPECT_FALSE(QFileInfo::exists(mangled));
    EXPECT_EQ(::access(latin1.constData(), F_OK), 0);
    ::unlink(latin1.constData()); // the folder's clean-up cannot name it either
}
