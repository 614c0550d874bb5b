// tallowby-cli sync: a ledger set up in a folder, joined by a second budget
// file through a plain copy of the folder (what any sync tool does), changes
// exchanged both ways; the password or passphrase it needs, and what it says
// when they are wrong.
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "import/data_module.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An environment entry in NAME=value form. sync() passes it by default, and kPassphrase points
// --passphrase-env at the same name.
const QString kPass = QStringLiteral("TLW_TEST_SYNC_PASS=correct horse battery");

// Returns the notes of every transaction in sorted order, so lists from two files compare
// regardless of insertion order. A file that does not open yields the single entry "<not open>",
// which fails any comparison visibly.
QStringList notesOf(const QString &file, const QString &password = {})
{
    TDbConnection db;
    QStringList notes;
    if (db.open(file, password) != TOpenResult::Opened)
        return {QStringLiteral("<not open>")};
    TDbQuery q = db.query(QStringLiteral("SELECT notes FROM transactions ORDER BY notes"));
    while (q.next())
        notes << q.text(0);
    return notes;
}

// Returns void because gtest's ASSERT macros return from the enclosing function on failure and
// need a void function. Each row is an outflow of 10000 raw units dated 1 May 2024.
void addRow(const QString &file, const QString &notes, const QString &password = {})
{
    TDbConnection db;
    ASSERT_EQ(db.open(file, password), TOpenResult::Opened);
    db.execute(QStringLiteral("INSERT INTO transactions (tdate, outflow, notes) VALUES ('2024-05-01', 10000, ?1)"),
               {{QString(), notes}});
}

// What a sync tool does: every file of one folder into the other.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &f : QDir(from).entryList(QDir::Files)) {
        // QFile::copy does not overwrite an existing file, so the target is removed first.
        QFile::remove(QDir(to).filePath(f));
        ASSERT_TRUE(QFile::copy(QDir(from).filePath(f), QDir(to).filePath(f)));
    }
}

// Callers that want a different passphrase, or none, pass env explicitly to replace the default.
CliResult sync(const QString &file, const QString &folder, const QStringList &more = {},
               const QStringList &env = {kPass})
{
    return runCli(QStringList{QStringLiteral("sync"), file, QStringLiteral("--folder"), folder} + more, env);
}

const QStringList kPassphrase{QStringLiteral("--passphrase-env"), QStringLiteral("TLW_TEST_SYNC_PASS")};

} // namespace

TEST(SyncCli, ALedgerSetUpJoinedThroughACopiedFolderAndExchangedBothWays)
{
    const QDir dir(freshTestDir());
    const QString a = dir.filePath(QStringLiteral("a.tlwf")), b = dir.filePath(QStringLiteral("b.tlwf"));
    const QString folderA = dir.filePath(QStringLiteral("sync-a")), folderB = dir.filePath(QStringLiteral("sync-b"));
    QDir().mkpath(folderA);
    ASSERT_EQ(runCli({QStringLiteral("init"), a}).code, 0);
    addRow(a, QStringLiteral("from a"));
    // The first sync of a ledger into an empty folder sets the folder up and says so on the first
    // output line.
    const CliResult set = sync(a, folderA, kPassphrase);
    ASSERT_EQ(set.code, 0) << set.err.toStdString();
    EXPECT_TRUE(set.out.startsWith(QStringLiteral("set up the sync folder\n"))) << set.out.toStdString();
    // Nothing in the folder names a note or an amount.
    for (const QString &f : QDir(folderA).entryList(QDir::Files)) {
        QFile file(QDir(folderA).filePath(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("from a")) << f.toStdString();
    }
    copyFolder(folderA, folderB);
    // b does not exist yet. Syncing it against the copied folder joins the ledger and creates b,
    // which the JSON reports with joined and computers.
    const CliResult joined = sync(b, folderB, kPassphrase + QStringList{QStringLiteral("--json")});
    ASSERT_EQ(joined.code, 0) << joined.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(joined.out.toUtf8()).object();
    EXPECT_TRUE(o.value(QStringLiteral("joined")).toBool());
    EXPECT_EQ(o.value(QStringLiteral("computers")).toInt(), 1);
    EXPECT_EQ(notesOf(b), QStringList{QStringLiteral("from a")});

    // Both change offline; the folders are copied both ways.
    addRow(a, QStringLiteral("later on a"));
    addRow(b, QStringLiteral("on b"));
    // Each side first syncs its own change into its own folder. The folders are then exchanged,
    // and a second sync on each side pulls in the other's change. A change only reaches the other
    // folder after its own sync has written it out.
    ASSERT_EQ(sync(a, folderA, kPassphrase).code, 0);
    ASSERT_EQ(sync(b, folderB, kPassphrase).code, 0);
    copyFolder(folderA, folderB);
    copyFolder(folderB, folderA);
    ASSERT_EQ(sync(a, folderA, kPassphrase).code, 0);
    ASSERT_EQ(sync(b, folderB, kPassphrase).code, 0);
    const QStringList all{QStringLiteral("from a"), QStringLiteral("later on a"), QStringLiteral("on b")};
    EXPECT_EQ(notesOf(a), all);
    EXPECT_EQ(notesOf(b), all);
}

TEST(SyncCli, AnEncryptedLedgerSyncsWithItsPasswordAndJoinsEncrypted)
{
    const QDir dir(freshTestDir());
    const QString a = dir.filePath(QStringLiteral("a.tlwf")), b = dir.filePath(QStringLiteral("b.tlwf"));
    const QString folder = dir.filePath(QStringLiteral("sync"));
    QDir().mkpath(folder);
    const QString secret = QStringLiteral("s3cret word");
    const QStringList env{QStringLiteral("TLW_PW=") + secret};
    ASSERT_EQ(runCli({QStringLiteral("init"), a, QStringLiteral("--password-env"), QStringLiteral("TLW_PW")}, env).code, 0);
    addRow(a, QStringLiteral("secret row"), secret);
    const QStringList password{QStringLiteral("--password-env"), QStringLiteral("TLW_PW")};
    // This ledger has a password and no passphrase option; the password alone is enough to sync.
    ASSERT_EQ(sync(a, folder, password, env).code, 0);
    const CliResult joined = sync(b, folder, password, env);
    ASSERT_EQ(joined.code, 0) << joined.err.toStdString();
    // The joined file is encrypted as well and opens only with the same password.
    EXPECT_FALSE(TDbConnection::hasPlainHeader(b));
    EXPECT_EQ(notesOf(b, secret), QStringList{QStringLiteral("secret row")});
}

TEST(SyncCli, AWrongPassphraseOrNoneIsRefusedAndAJoinLeavesNoFile)
{
    const QDir dir(freshTestDir());
    const QString a = dir.filePath(QStringLiteral("a.tlwf")), b = dir.filePath(QStringLiteral("b.tlwf"));
    const QString folder = dir.filePath(QStringLiteral("sync"));
    QDir().mkpath(folder);
    ASSERT_EQ(runCli({QStringLiteral("init"), a}).code, 0);
    // A plain ledger has no password to sync with.
    const CliResult none = sync(a, folder, {}, {});
    EXPECT_EQ(none.code, 2);
    EXPECT_TRUE(none.err.contains(QStringLiteral("--passphrase-env"))) << none.err.toStdString();
    ASSERT_EQ(sync(a, folder, kPassphrase).code, 0);
    // A wrong passphrase while joining fails with code 1 and leaves no b behind.
    const CliResult wrong = sync(b, folder, kPassphrase, {QStringLiteral("TLW_TEST_SYNC_PASS=guess")});
    EXPECT_EQ(wrong.code, 1);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("does not open"))) << wrong.err.toStdString();
    EXPECT_FALSE(QFile::exists(b));
    // A folder inside which the budget file lies is never a sync folder.
    const CliResult inside = sync(a, dir.path(), kPassphrase);
    EXPECT_EQ(inside.code, 1);
    EXPECT_TRUE(inside.err.contains(QStringLiteral("holds the budget file"))) << inside.err.toStdString();
}

TEST(SyncCli, MergeTakesAConflictedCopyIn)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    // The name follows a sync tool's pattern for a conflicting copy of l.tlwf.
    const QString copy = dir.filePath(QStringLiteral("l.sync-conflict-20240520-101010-ABCDEFG.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    addRow(file, QStringLiteral("both"));
    ASSERT_TRUE(QFile::copy(file, copy));
    addRow(copy, QStringLiteral("only in the copy"));
    // The merge takes in the one row only the copy has and then deletes the copy.
    const CliResult r = runCli({QStringLiteral("merge"), file, copy, QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("added")).toInt(), 1);
    EXPECT_EQ(notesOf(file), (QStringList{QStringLiteral("both"), QStringLiteral("only in the copy")}));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(runCli({QStringLiteral("merge"), file, copy}).code, 1); // gone now
}
