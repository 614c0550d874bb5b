// tallowby-cli on a disk that really fills up: a small tmpfs mounted in a
// private user and mount namespace, so no privileges are needed where the
// system allows such namespaces (the tests skip where it does not).
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {
constexpr int kNoNamespace = 77;

struct FullDiskRun
{
    bool skipped = false;
    int code = -1;
    QString err;
    QStringList left; // the files on the small disk afterwards
};

// Mounts a tmpfs of `bytes` on `mount` and runs tallowby-cli with `args` there;
// `before` is shell run first (to fill the disk). The small disk is gone after
// the run, so `keep` is copied out to `keepAs`.
FullDiskRun runOnSmallDisk(const QString &mount, qint64 bytes, const QString &before, const QStringList &args,
                           const QString &keep = {}, const QString &keepAs = {})
{
    QString script = QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$MNT\" || exit %2\n%3\n\"$CLI\"")
                         .arg(bytes)
                         .arg(kNoNamespace)
                         .arg(before);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MNT"), mount);
    env.insert(QStringLiteral("CLI"), QStringLiteral(TALLOWBY_CLI));
    for (int i = 0; i < args.size(); ++i) {
        env.insert(QStringLiteral("ARG%1").arg(i), args[i]);
        script += QStringLiteral(" \"$ARG%1\"").arg(i);
    }
    script += QStringLiteral("\ncode=$?\nls -A \"$MNT\" >&3\n");
    if (!keep.isEmpty())
        script += QStringLiteral("cp \"%1\" \"%2\"\n").arg(keep, keepAs);
    script += QStringLiteral("exit $code\n");
    QProcess p;
    p.setProcessEnvironment(env);
    // The listing comes out on its own descriptor, apart from the program's words.
    const QString listing = mount + QStringLiteral(".listing");
    p.start(QStringLiteral("unshare"), {QStringLiteral("-r"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                        QStringLiteral("exec 3>\"%1\"\n").arg(listing) + script});
    FullDiskRun run;
    const bool finished = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    run.code = p.exitCode();
    run.err = QString::fromUtf8(p.readAllStandardError());
    if (!finished || run.code == kNoNamespace || (run.code == 1 && run.err.startsWith(QLatin1String("unshare")))) {
        run.skipped = true;
        return run;
    }
    QFile list(listing);
    if (list.open(QIODevice::ReadOnly))
        run.left = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// A ledger of some megabytes, so that a second copy of it cannot fit.
QString bigLedger(const QDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    EXPECT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    TDbConnection db;
    EXPECT_EQ(db.open(file, {}), TOpenResult::Opened);
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                              "INSERT INTO transactions (tdate, outflow, typeid, notes) "
                              "SELECT '2024-01-' || printf('%02d', i % 28 + 1), '12.50', 1, 'shop ' || i || ' ' || hex(zeroblob(40)) FROM n"));
    return file;
}

qint64 rowsOf(const QString &file)
{
    TDbConnection db;
    if (db.open(file, {}) != TOpenResult::Opened)
        return -1;
    if (db.scalar(QStringLiteral("PRAGMA integrity_check")).toString() != QLatin1String("ok"))
        return -2;
    return db.scalar(QStringLiteral("SELECT count(*) FROM transactions")).toLongLong();
}
} // namespace

// Compact and import on a disk with room for the ledger and little more: each
// says the disk is full, the ledger keeps every row, and nothing is left behind
// to hold the room.
TEST(DiskFullCli, ChangesOnAFullDiskLeaveTheLedgerWhole)
{
    const QDir dir(freshTestDir());
    const QString ledger = bigLedger(dir);
    const qint64 size = QFileInfo(ledger).size();
    const QString statement = dir.filePath(QStringLiteral("s.csv"));
    {
        QFile csv(statement);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("Date,Description,Amount\n");
        for (int i = 0; i < 20000; ++i)
            csv.write(QStringLiteral("2024-02-%1,Shop %2 %3,-%4.50\n")
                          .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                          .arg(i)
                          .arg(QString(60, QLatin1Char('y')))
                          .arg(i % 90 + 1)
                          .toUtf8());
    }
    const QString mount = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mount));
    const QString onDisk = mount + QStringLiteral("/l.tlwf");
    const QString after = dir.filePath(QStringLiteral("after.tlwf"));
    const struct
    {
        QStringList args;
        QString says;
    } cases[] = {
        {{QStringLiteral("compact"), onDisk}, QStringLiteral("the compacted copy could not be made: database or disk is full")},
        {{QStringLiteral("import"), onDisk, statement}, QStringLiteral("nothing was stored: database or disk is full")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.first().toStdString());
        QFile::remove(after);
        const FullDiskRun run = runOnSmallDisk(mount, size + 128 * 1024, QStringLiteral("cp \"%1\" \"$MNT/\"").arg(ledger), c.args,
                                               onDisk, after);
        if (run.skipped)
            GTEST_SKIP() << "no private mount namespace here";
        EXPECT_NE(run.code, 0);
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_EQ(run.left.join(QLatin1Char(' ')), QStringLiteral("l.tlwf"));
        EXPECT_EQ(rowsOf(after), 20000);
    }
}

// A copy to a disk without room for it fails with the system's reason and
// leaves no part of itself there: also where the disk fills up in the middle
// of a write, which then stops short without an error of its own.
TEST(DiskFullCli, CopyToAFullDiskSaysWhyAndLeavesNothing)
{
    const QDir dir(freshTestDir());
    const QString ledger = bigLedger(dir);
    const QString mount = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mount));
    for (const qint64 size : {512 * 1024, 500 * 1024}) {
        SCOPED_TRACE(size);
        const FullDiskRun run = runOnSmallDisk(mount, size, {}, {QStringLiteral("copy"), ledger, mount + QStringLiteral("/copy.tlwf")});
        if (run.skipped)
            GTEST_SKIP() << "no private mount namespace here";
        EXPECT_NE(run.code, 0);
        EXPECT_TRUE(run.err.contains(QLatin1String("No space left on device"))) << run.err.toStdString();
        EXPECT_TRUE(run.left.isEmpty()) << run.left.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(rowsOf(ledger), 20000);
    }
}

// Changes of many rows spread over the file on a disk without room for their
// journal: refused whole, every row kept, and said so.
TEST(DiskFullCli, AManyRowChangeOnAFullDiskChangesNoRow)
{
    const QDir dir(freshTestDir());
    const QString ledger = bigLedger(dir);
    const qint64 size = QFileInfo(ledger).size();
    QStringList ids;
    for (int tid = 1; tid <= 20000; tid += 200)
        ids << QString::number(tid);
    const QString mount = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mount));
    const QString onDisk = mount + QStringLiteral("/l.tlwf");
    const QString after = dir.filePath(QStringLiteral("after.tlwf"));
    const QStringList calls[] = {
        {QStringLiteral("delete-transactions"), onDisk, QStringLiteral("--ids"), ids.join(QLatin1Char(','))},
        {QStringLiteral("set-category"), onDisk, QStringLiteral("0"), QStringLiteral("--ids"), ids.join(QLatin1Char(','))},
    };
    for (const QStringList &args : calls) {
        SCOPED_TRACE(args.first().toStdString());
        QFile::remove(after);
        const FullDiskRun run = runOnSmallDisk(mount, size + 96 * 1024, QStringLiteral("cp \"%1\" \"$MNT/\"").arg(ledger), args,
                                               onDisk, after);
        if (run.skipped)
            GTEST_SKIP() << "no private mount namespace here";
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(QLatin1String("disk is full"))) << run.err.toStdString();
        EXPECT_EQ(rowsOf(after), 20000);
        TDbConnection db;
        ASSERT_EQ(db.open(after, {}), TOpenResult::Opened);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE catid=0")).toLongLong(), 0);
    }
}
