/*
 * Drives the maintenance commands of tallowby-cli (init, set-password, compact, copy, backup,
 * backups, restore) on files in fresh test folders. Results are checked by opening the files
 * directly with TDbConnection or Tdm. Most tests put one transaction with notes 'rent' in by plain
 * SQL, then use notesOf to see that the content survives each step. Passwords travel through
 * environment variables named by --password-env and --new-password-env. A refusal is judged by its
 * exit code, its standard-error text and, where it matters, by the file's bytes staying as they
 * were.
 */
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kCli = QStringLiteral("tallowby-cli");
// Gives "<cannot open>" when open does not return Opened, for example a protected file asked
// without its password. Otherwise it gives the notes of the query's scalar result; the tests that
// call it keep one transaction row.
QString notesOf(const QString &file, const QString &pwd = {})
{
    TDbConnection db;
    if (db.open(file, pwd) != TOpenResult::Opened)
        return QStringLiteral("<cannot open>");
    return db.scalar(QStringLiteral("SELECT notes FROM transactions")).toString();
}
} // namespace

TEST(MaintenanceCli, PlainAndEncryptedFiles)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        db.execute(QStringLiteral("INSERT INTO transactions (notes) VALUES ('rent')"));
    }
    // The password holds a non-ASCII letter, a space and quotes, to show it passes through the
    // environment unchanged. NONE is empty and is used at the end to take the password off.
    const QStringList env{QStringLiteral("PW=ä \"b\" c"), QStringLiteral("NONE=")};
    const QString pw = QStringLiteral("ä \"b\" c");
    const QStringList withPw{QStringLiteral("--password-env"), QStringLiteral("PW")};

    EXPECT_EQ(runCli({QStringLiteral("set-password"), file, QStringLiteral("--new-password-env"), QStringLiteral("PW")}, env).code, 0);
    // After set-password the file no longer opens without a password, but opens with it and keeps
    // its row.
    EXPECT_EQ(notesOf(file), QStringLiteral("<cannot open>"));
    EXPECT_EQ(notesOf(file, pw), QStringLiteral("rent"));

    // compact without a password must fail, and its message must name both the protection and the
    // option to use.
    const CliResult wrong = runCli({QStringLiteral("compact"), file});
    EXPECT_NE(wrong.code, 0);
    // Asked without a password: the answer says how to give one.
    EXPECT_TRUE(wrong.err.contains(QLatin1String("password-protected"))) << wrong.err.toStdString();
    EXPECT_TRUE(wrong.err.contains(QLatin1String("--password-env"))) << wrong.err.toStdString();
    EXPECT_EQ(runCli(QStringList{QStringLiteral("compact"), file} + withPw, env).code, 0);
    EXPECT_EQ(notesOf(file, pw), QStringLiteral("rent"));

    const QString copy = dir.filePath(QStringLiteral("copy.tlwf"));
    EXPECT_EQ(runCli(QStringList{QStringLiteral("copy"), file, copy} + withPw, env).code, 0);
    EXPECT_EQ(notesOf(copy, pw), QStringLiteral("rent"));
    // Copying a file onto itself is refused even without --replace.
    EXPECT_NE(runCli(QStringList{QStringLiteral("copy"), file, file} + withPw, env).code, 0);
    // A failed copy says why.
    const struct {
        QString dest;
        const char *reason;
    } refusals[] = {{file, "cannot replace the budget file itself"},
                    {dir.filePath(QStringLiteral("no/such/folder/x.tlwf")), "cannot write"}};
    // --replace does not lift either refusal. The file itself still cannot be the target, and a
    // folder that does not exist cannot be written; each message starts with "copy failed: ".
    for (const auto &r : refusals) {
        const CliResult failed =
            runCli(QStringList{QStringLiteral("copy"), file, r.dest, QStringLiteral("--replace")} + withPw, env);
        EXPECT_EQ(failed.code, 1);
        EXPECT_TRUE(failed.err.startsWith(QLatin1String("copy failed: ")) && failed.err.contains(QLatin1String(r.reason)))
            << failed.err.toStdString();
    }

    const CliResult backup = runCli(QStringList{QStringLiteral("backup"), file} + withPw, env);
    ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
    // The path is everything after the first ": " of the answer, trimmed of its newline, so a
    // later ": " in the path stays whole.
    const QString written = backup.out.section(QStringLiteral(": "), 1).trimmed();
    // Backups go under the test home in Documents/Tallowby/Backup, named from the file's base name
    // "l" followed by "_backup_".
    EXPECT_TRUE(written.startsWith(QDir(testHome()).filePath(QStringLiteral("Documents/Tallowby/Backup/l_backup_"))));
    // The backup opens only with the same password as the file it came from.
    EXPECT_EQ(notesOf(written, pw), QStringLiteral("rent"));

    // Taking the password off needs the current one through withPw. The empty NONE variable leaves
    // the file opening without a password.
    EXPECT_EQ(runCli(QStringList{QStringLiteral("set-password"), file, QStringLiteral("--new-password-env"), QStringLiteral("NONE")} + withPw, env).code, 0);
    EXPECT_EQ(notesOf(file), QStringLiteral("rent"));
}

// Every command that would replace the file refuses while another process holds
// it, and says which; the file stays as it was.
TEST(MaintenanceCli, RefusesAFileTheProgramHasOpen)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("busy.tlwf"));
    const QString other = dir.filePath(QStringLiteral("other.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    ASSERT_EQ(runCli({QStringLiteral("init"), other}).code, 0);
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Tdm holds the file open inside this test process, so every CLI call sees it held by this
    // process's id, which the holder text matches.
    Tdm dm;
    ASSERT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
    const QString holder = QStringLiteral("(process %1").arg(QCoreApplication::applicationPid());
    // Every call would change the file: compact and set-password rewrite it, restore takes other
    // as its backup, copy writes other over it, and import adds rows.
    const QList<QStringList> calls{
        {QStringLiteral("compact"), file},
        {QStringLiteral("restore"), file, other},
        {QStringLiteral("set-password"), file, QStringLiteral("--new-password-env"), QStringLiteral("PW")},
        {QStringLiteral("copy"), other, file, QStringLiteral("--replace")},
        {QStringLiteral("import"), file, fixturePath(QStringLiteral("import/bank_splits.qif"))},
    };
    for (const QStringList &call : calls) {
        SCOPED_TRACE(call.first().toStdString());
        // PW is set so set-password is refused for the open file, not for a missing variable.
        const CliResult r = runCli(call, {QStringLiteral("PW=x")});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String(" is open in ")) && r.err.contains(holder)) << r.err.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // After every refusal the file's bytes equal the snapshot taken before the Tdm opened it.
        EXPECT_EQ(f.readAll(), before);
    }
    // Once the connection is closed the same compact succeeds, so the hold ends with the
    // connection.
    dm.DBConnectionClose();
    EXPECT_EQ(runCli({QStringLiteral("compact"), file}).code, 0);
}

TEST(MaintenanceCli, RestoreFromABackup)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        db.execute(QStringLiteral("INSERT INTO transactions (notes) VALUES ('rent')"));
    }
    const CliResult backup = runCli({QStringLiteral("backup"), file});
    ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
    const QString written = backup.out.section(QStringLiteral(": "), 1).trimmed();
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        // The row is changed after the backup, so only a real restore brings 'rent' back.
        db.execute(QStringLiteral("UPDATE transactions SET notes = 'changed'"));
    }
    const CliResult restored = runCli({QStringLiteral("restore"), file, written});
    EXPECT_EQ(restored.code, 0) << restored.err.toStdString();
    EXPECT_EQ(notesOf(file), QStringLiteral("rent"));

    const QString gone = dir.filePath(QStringLiteral("gone.tlwf"));
    // Restoring to a name that does not exist yet creates the file there.
    EXPECT_EQ(runCli({QStringLiteral("restore"), gone, written}).code, 0);
    EXPECT_EQ(notesOf(gone), QStringLiteral("rent"));

    // A missing backup is refused with "no such file", and the file keeps the row restored above.
    const CliResult missing = runCli({QStringLiteral("restore"), file, dir.filePath(QStringLiteral("nothing.tlwf"))});
    EXPECT_NE(missing.code, 0);
    EXPECT_TRUE(missing.err.contains(QLatin1String("no such file")));
    EXPECT_EQ(notesOf(file), QStringLiteral("rent"));

    // Setting a password says that this backup stays readable.
    const CliResult pw = runCli({QStringLiteral("set-password"), file, QStringLiteral("--new-password-env"), QStringLiteral("PW")},
                                {QStringLiteral("PW=x")});
    EXPECT_EQ(pw.code, 0);
    // The message names the folder of the backup written above.
    EXPECT_TRUE(pw.err.contains(QFileInfo(written).absolutePath())) << pw.err.toStdString();
}

TEST(MaintenanceCli, CopyReplacesAnExistingFileOnlyWhenAsked)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    const QString dest = dir.filePath(QStringLiteral("other.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        db.execute(QStringLiteral("INSERT INTO transactions (notes) VALUES ('rent')"));
    }
    QFile other(dest);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // The stranger's file is 14 bytes. The size check after the refused copy shows it was not
    // overwritten.
    other.write("someone's file");
    other.close();
    const CliResult refused = runCli({QStringLiteral("copy"), file, dest});
    EXPECT_NE(refused.code, 0);
    EXPECT_TRUE(refused.err.contains(QLatin1String("--replace")));
    EXPECT_EQ(QFileInfo(dest).size(), 14);
    EXPECT_EQ(runCli({QStringLiteral("copy"), file, dest, QStringLiteral("--replace")}).code, 0);
    EXPECT_EQ(notesOf(dest), QStringLiteral("rent"));
}

// The state an interrupted compaction of an older build left: no file under
// the ledger's name, the compacted copy and the original under staging names.
TEST(MaintenanceCli, LedgerLeftUnderStagingNamesIsPutBack)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    // Both staging names get a ledger holding 'rent', made by init and filled directly.
    for (const QString &staged : {dir.filePath(QStringLiteral("l.~tlwf")), dir.filePath(QStringLiteral("l.~tlwf_"))}) {
        ASSERT_EQ(runCli({QStringLiteral("init"), staged}).code, 0);
        TDbConnection db;
        ASSERT_EQ(db.open(staged, {}), TOpenResult::Opened);
        db.execute(QStringLiteral("INSERT INTO transactions (notes) VALUES ('rent')"));
    }
    // init refuses because a ledger exists under staging names, and it is put back under the
    // ledger's own name.
    const CliResult init = runCli({QStringLiteral("init"), file});
    EXPECT_NE(init.code, 0);
    EXPECT_EQ(notesOf(file), QStringLiteral("rent"));
    EXPECT_EQ(runCli({QStringLiteral("compact"), file}).code, 0);
    EXPECT_EQ(notesOf(file), QStringLiteral("rent"));
    // After compact the folder holds only the ledger: both staging files are gone.
    EXPECT_EQ(dir.entryList(QDir::Files), QStringList{QStringLiteral("l.tlwf")});
}

TEST(MaintenanceCli, ReadingCommandsRefuseOtherDatabases)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("photos.db"));
    {
        // Opening the QFile for writing leaves an empty file, which TDbConnection then opens as a
        // database holding only the photos table.
        QFile(file).open(QIODevice::WriteOnly);
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        db.execute(QStringLiteral("CREATE TABLE photos (id INTEGER PRIMARY KEY)"));
    }
    const qint64 size = QFileInfo(file).size();
    const CliResult r = runCli({QStringLiteral("summary"), file, QStringLiteral("--month"), QStringLiteral("2024-01")});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(QLatin1String("not a budget file"))) << r.err.toStdString();
    TDbConnection db;
    ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
    // Neither the table list nor the size changed, so the refused summary added nothing to the
    // foreign database.
    EXPECT_EQ(db.tableNames(), QStringList{QStringLiteral("photos")});
    EXPECT_EQ(QFileInfo(file).size(), size);
}

// Each backup is opened and checked when listed: a damaged one says so.
TEST(MaintenanceCli, BackupsAreListedWithTheirCheck)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("listed-backups.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        db.execute(QStringLiteral("INSERT INTO transactions (notes) VALUES ('rent')"));
    }
    // Before any backup exists the answer is exactly "no backups" and a newline.
    EXPECT_EQ(runCli({QStringLiteral("backups"), file}).out, QStringLiteral("no backups\n"));
    QStringList made;
    for (int i = 0; i < 2; ++i) {
        const CliResult b = runCli({QStringLiteral("backup"), file});
        ASSERT_EQ(b.code, 0) << b.err.toStdString();
        made << b.out.section(QStringLiteral(": "), 1).trimmed();
    }
    const CliResult listed = runCli({QStringLiteral("backups"), file});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    // The lines come in the order the backups were made, as the comparison with made[i] requires.
    QStringList lines = listed.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << listed.out.toStdString();
    for (int i = 0; i < 2; ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        // Five tab-separated fields: path, one field left unchecked, size as "N bytes", row count
        // as "N rows" (not 0), and the check result.
        ASSERT_EQ(fields.size(), 5) << lines[i].toStdString();
        EXPECT_EQ(fields[0], made[i]);
        EXPECT_EQ(fields[2], QStringLiteral("%1 bytes").arg(QFileInfo(made[i]).size()));
        EXPECT_TRUE(fields[3].endsWith(QLatin1String(" rows")) && fields[3] != QLatin1String("0 rows")) << fields[3].toStdString();
        EXPECT_EQ(fields[4], QStringLiteral("checked"));
    }
    {
        QFile damaged(made.first());
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        // 2048 filler bytes over the middle of the first backup damage it. Its line must then end
        // in a "NOT CHECKED: " reason while the second stays "checked".
        damaged.seek(damaged.size() / 2);
        damaged.write(QByteArray(2048, '\x5a'));
    }
    lines = runCli({QStringLiteral("backups"), file}).out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].section(QLatin1Char('\t'), -1).startsWith(QLatin1String("NOT CHECKED: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QLatin1String("\tchecked")));
}

// A backup is checked before it replaces the ledger: a damaged one is refused
// with the check that failed, and an encrypted one needs its password.
TEST(MaintenanceCli, RestoreChecksTheBackupFirst)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        db.execute(QStringLiteral("INSERT INTO transactions (notes) VALUES ('rent')"));
        // The recursive CTE adds 2000 rows ('row 1' to 'row 2000'), so the file is large enough
        // that halving it cuts into the stored data.
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                  "INSERT INTO transactions (notes) SELECT 'row ' || i FROM n"));
    }
    const QString cut = dir.filePath(QStringLiteral("cut.tlwf"));
    ASSERT_TRUE(QFile::copy(file, cut));
    // The copy keeps only its first half.
    ASSERT_TRUE(QFile(cut).resize(QFileInfo(cut).size() / 2));
    const QString secret = dir.filePath(QStringLiteral("secret.tlwf"));
    // createFile makes a protected file, and CheckDatabase runs on the opened Tdm before the row
    // is inserted.
    ASSERT_TRUE(TDbConnection::createFile(secret, QStringLiteral("pw")));
    {
        Tdm dm;
        ASSERT_EQ(dm.OpenFile(secret, QStringLiteral("pw")), TOpenResult::Opened);
        dm.CheckDatabase();
        dm.Connection().execute(QStringLiteral("INSERT INTO transactions (notes) VALUES ('secret rent')"));
    }
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QStringList env{QStringLiteral("PW=pw"), QStringLiteral("WRONG=nope")};
    // Only the start of the message is fixed for the cut file, since its reason follows the
    // prefix. The protected file fails as "not a plain database" without a password and as not
    // opening with the wrong one.
    const struct
    {
        QStringList call;
        QString said;
    } refusals[] = {
        {{QStringLiteral("restore"), file, cut}, QStringLiteral("the backup %1 did not pass its check: ").arg(cut)},
        {{QStringLiteral("restore"), file, secret}, QStringLiteral("the backup %1 did not pass its check: it is not a plain database").arg(secret)},
        {{QStringLiteral("restore"), file, secret, QStringLiteral("--password-env"), QStringLiteral("WRONG")},
         QStringLiteral("the backup %1 did not pass its check: it does not open with the password given").arg(secret)},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.call.join(QLatin1Char(' ')).toStdString());
        const CliResult refused = runCli(r.call, env);
        EXPECT_EQ(refused.code, 1);
        // Every refusal starts with "the database was not restored: " followed by the check's
        // message.
        EXPECT_TRUE(refused.err.startsWith(QStringLiteral("the database was not restored: ") + r.said)) << refused.err.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
    // With the right password the restore goes through, and the restored file then opens only with
    // that backup's password "pw".
    const CliResult restored = runCli({QStringLiteral("restore"), file, secret, QStringLiteral("--password-env"), QStringLiteral("PW")}, env);
    EXPECT_EQ(restored.code, 0) << restored.err.toStdString();
    EXPECT_EQ(notesOf(file, QStringLiteral("pw")), QStringLiteral("secret rent"));
}

// One backup that is empty or cut short does not stop the list: each says what is wrong with it.
TEST(MaintenanceCli, BackupsListGoesOnPastDamagedOnes)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("damaged-backups.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                  "INSERT INTO transactions (notes) SELECT 'row ' || i FROM n"));
    }
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        const CliResult b = runCli({QStringLiteral("backup"), file});
        ASSERT_EQ(b.code, 0) << b.err.toStdString();
        made << b.out.section(QStringLiteral(": "), 1).trimmed();
    }
    // The first backup keeps only 4096 bytes, and the second is emptied to 0 bytes.
    ASSERT_TRUE(QFile(made[0]).resize(4096));
    ASSERT_TRUE(QFile(made[1]).resize(0));
    const CliResult listed = runCli({QStringLiteral("backups"), file});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    const QStringList lines = listed.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << listed.out.toStdString();
    // The cut backup may fail either the integrity check or opening itself; both reasons are
    // accepted.
    EXPECT_TRUE(lines[0].contains(QLatin1String("\tNOT CHECKED: the integrity check failed"))
                || lines[0].contains(QLatin1String("\tNOT CHECKED: it does not open: ")))
        << lines[0].toStdString();
    // An empty backup reports 0 bytes, -1 rows and its own reason, and the listing still goes on
    // to the third.
    EXPECT_TRUE(lines[1].endsWith(QLatin1String("\t0 bytes\t-1 rows\tNOT CHECKED: it is empty (0 bytes)"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QLatin1String("\tchecked"))) << lines[2].toStdString();
}

// What a process killed between creating the lock and writing into it leaves
// (an empty lock) does not lock the ledger: changes go through.
TEST(MaintenanceCli, AnEmptyLockLeftByAKilledProcessIsTakenOver)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    // The empty lock file sits next to the ledger under its name plus ".lock".
    writeTestFile(dir.path(), QStringLiteral("l.tlwf.lock"), {});
    const CliResult r = runCli({QStringLiteral("compact"), file});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // compact goes through, and no lock file is left afterwards.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".lock")));
}
