/*
 * Tests that only one program instance runs per name and that a later start passes its command
 * line to the running one through the activationRequested signal. The tests also cover that
 * releasing the lock lets the next start run, and that an empty leftover lock file does not block
 * a start. A last test asks the program icon for each listed size.
 */
#include <gtest/gtest.h>

#include "app/gui/program_icon.h"
#include "app/gui/single_instance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <unistd.h>

TEST(SingleInstance, ASecondStartHandsItsCommandLineToTheFirst)
{
    // The process id in the name keeps parallel test runs from meeting each other's instance.
    const QString name = QStringLiteral("tallowby-test-%1").arg(QCoreApplication::applicationPid());
    TSingleInstance first(name);
    ASSERT_TRUE(first.acquire({}));
    QSignalSpy handed(&first, &TSingleInstance::activationRequested);

    TSingleInstance second(name);
    EXPECT_FALSE(second.acquire({QStringLiteral("/home/me/My Budget.tlwf")}));
    // The signal may already have arrived during acquire; only otherwise does the spy wait, up to
    // 5 seconds.
    ASSERT_TRUE(handed.count() == 1 || handed.wait(5000));
    // First signal emission, first argument: the list of paths the second start was given.
    EXPECT_EQ(handed.first().first().toStringList(), QStringList{QStringLiteral("/home/me/My Budget.tlwf")});

    // Once the first lets go, the next start runs.
    first.release();
    TSingleInstance third(name);
    EXPECT_TRUE(third.acquire({}));
}

// A start killed between creating its lock and writing into it leaves an empty
// lock: the next start runs all the same.
TEST(SingleInstance, AnEmptyLockLeftByAKilledStartDoesNotStopTheNext)
{
    const QString name = QStringLiteral("tallowby-empty-%1").arg(QCoreApplication::applicationPid());
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // An empty file at the runtime folder (or temp folder), named name-uid.lock, which is where
    // this test expects TSingleInstance to keep its lock.
    QFile empty(QDir(folder).filePath(QStringLiteral("%1-%2.lock").arg(name).arg(getuid())));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    TSingleInstance next(name);
    EXPECT_TRUE(next.acquire({}));
    next.release();
}

TEST(ProgramIcon, EverySizeIsThere)
{
    const QIcon icon = ProgramIcon();
    // Each size must come out at its own width, not scaled from another.
    for (int size : {16, 32, 48, 256})
        EXPECT_EQ(icon.pixmap(size, size).width(), size) << size;
}
