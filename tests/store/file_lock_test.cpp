// The lock beside a budget file: one its process left behind (gone, or killed
// between creating the lock and writing into it) never locks the file for good;
// one a live process holds is respected.
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString makeLedger(const QDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("ledger.tlwf"));
    EXPECT_TRUE(TDbConnection::createFile(file, {}));
    return file;
}

// The id of a process that has ended.
qint64 endedProcess()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

TEST(StaleLock, ALockThatNamesNoLiveProcessIsTakenOver)
{
    const struct
    {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"empty", {}},
        {"unreadable", "\x01\x02 not a lock\n"},
        {"a process that ended", QByteArray::number(endedProcess()) + "\ntallowby\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QDir dir(freshTestDir());
        const QString file = makeLedger(dir);
        writeTestFile(dir.path(), QStringLiteral("ledger.tlwf.lock"), c.content);
        EXPECT_FALSE(Tdm::IsFileInUse(file));
        EXPECT_EQ(Tdm::FileInUseBy(file), QString());
        Tdm dm;
        ASSERT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
        EXPECT_FALSE(dm.IsReadOnly()) << dm.ReadOnlyReason().toStdString();
        dm.Connection().execute(QStringLiteral("PRAGMA application_id = 7"));
        // The lock is this process's now.
        QLockFile lock(file + QStringLiteral(".lock"));
        qint64 pid = 0;
        QString host, app;
        ASSERT_TRUE(lock.getLockInfo(&pid, &host, &app));
        EXPECT_EQ(pid, QCoreApplication::applicationPid());
    }
}

// The moment between creating the lock and writing into it: the file is empty,
// but its process is alive and holds it.
TEST(StaleLock, AnEmptyLockALiveProcessHoldsIsRespected)
{
    const QDir dir(freshTestDir());
    const QString file = makeLedger(dir);
    const QByteArray lockName = QFile::encodeName(file + QStringLiteral(".lock"));
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(done[1]);
        const int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_EXCL, 0644);
        const bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
        char c = locked ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    close(done[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_TRUE(Tdm::IsFileInUse(file));
    Tdm dm;
    ASSERT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
    EXPECT_TRUE(dm.IsReadOnly());
    dm.DBConnectionClose();
    EXPECT_EQ(QFileInfo(file + QStringLiteral(".lock")).size(), 0);
    close(done[1]);
    waitpid(pid, nullptr, 0);
    // Once its process is gone, the same empty lock is taken over.
    EXPECT_FALSE(Tdm::IsFileInUse(file));
}
