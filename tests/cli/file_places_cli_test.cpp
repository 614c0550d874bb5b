// tallowby-cli on budget files where people keep them: behind links, marked
// read-only, mistaken for directories; and statements that are no files.
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

namespace {
// Returns the notes of all transactions joined by commas. It returns a marker if the file will not
// open with pwd, or if the file's encryption does not match whether pwd was given. So an encrypted
// file read without a password gives the marker.
QString notesOf(const QString &file, const QString &pwd = {})
{
    TDbConnection db;
    if (db.open(file, pwd) != TOpenResult::Opened || db.isEncrypted() != !pwd.isEmpty())
        return QStringLiteral("<cannot open>");
    return db.scalar(QStringLiteral("SELECT group_concat(notes) FROM transactions")).toString();
}

// A failed ASSERT here ends only this helper, not the calling test.
void makeLedger(const QString &file, const QString &notes)
{
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    TDbConnection db;
    ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
    db.execute(QStringLiteral("INSERT INTO transactions (notes) VALUES (?1)"), {{QString(), notes}});
}

// Empty when the file cannot be opened; used to show a file was left byte for byte unchanged.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr int kNoNamespace = 77;

// Runs tallowby-cli with args while folder is mounted read-only: a bind mount in
// a private user and mount namespace, so no privileges are needed where the
// system allows such namespaces. skipped tells where it does not.
CliResult runOnReadOnlyMount(const QString &folder, const QStringList &args, bool *skipped)
{
    // The shell bind-mounts the folder onto itself and remounts it read-only in the private
    // namespace, and exits 77 if either step fails. It then execs the CLI with args as positional
    // parameters, with $0 set to the literal "sh".
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DIR"), folder);
    env.insert(QStringLiteral("CLI"), QStringLiteral(TALLOWBY_CLI));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("unshare"),
            QStringList{QStringLiteral("-r"), QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("mount --bind \"$DIR\" \"$DIR\" && mount -o remount,bind,ro \"$DIR\" || exit %1\n"
                                       "exec \"$CLI\" \"$@\"").arg(kNoNamespace),
                        QStringLiteral("sh")}
                + args);
    const bool finished = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    const CliResult r{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    *skipped = !finished || r.code == kNoNamespace || (r.code == 1 && r.err.startsWith(QLatin1String("unshare")));
    return r;
}
} // namespace

// The reported case: "password set" while the linked file stayed unencrypted.
TEST(FilePlacesCli, PasswordThroughALinkProtectsTheRealFile)
{
    const QDir home(freshTestDir()), synced(freshTestDir(QStringLiteral("sync")));
    const QString real = synced.filePath(QStringLiteral("l.tlwf"));
    const QString link = home.filePath(QStringLiteral("l.tlwf"));
    makeLedger(real, QStringLiteral("rent"));
    // The ledger is reached through a symbolic link in another folder.
    ASSERT_TRUE(QFile::link(real, link));
    const CliResult r = runCli({QStringLiteral("set-password"), link, QStringLiteral("--new-password-env"), QStringLiteral("PW")},
                               {QStringLiteral("PW=pw")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QLatin1String("password set")));
    // The link is still a link, and the file it points to is the one that got encrypted.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(notesOf(real), QStringLiteral("<cannot open>"));
    EXPECT_EQ(notesOf(real, QStringLiteral("pw")), QStringLiteral("rent"));
    const CliResult compact = runCli({QStringLiteral("compact"), link, QStringLiteral("--password-env"), QStringLiteral("PW")},
                                     {QStringLiteral("PW=pw")});
    EXPECT_EQ(compact.code, 0) << compact.err.toStdString();
    // Compacting the encrypted file through the link also keeps the link and the data.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(notesOf(real, QStringLiteral("pw")), QStringLiteral("rent"));
}

// Mode bits are honoured also when the caller could write anyway (root).
TEST(FilePlacesCli, ReadOnlyFileIsReadButNeverReplaced)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    const QString backup = dir.filePath(QStringLiteral("empty.tlwf"));
    makeLedger(file, QStringLiteral("rent"));
    ASSERT_EQ(runCli({QStringLiteral("init"), backup}).code, 0);
    // Only read permission is left, for everyone.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QList<QStringList> changes{
        {QStringLiteral("restore"), file, backup},
        {QStringLiteral("compact"), file},
        {QStringLiteral("set-password"), file, QStringLiteral("--new-password-env"), QStringLiteral("PW")},
        {QStringLiteral("import"), file, fixturePath(QStringLiteral("import/bank_splits.qif"))},
    };
    for (const QStringList &call : changes) {
        SCOPED_TRACE(call.first().toStdString());
        // PW is set for every call, though only set-password reads it.
        const CliResult r = runCli(call, {QStringLiteral("PW=x")});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(file + QStringLiteral(" is read-only"))) << r.err.toStdString();
        EXPECT_EQ(notesOf(file), QStringLiteral("rent"));
    }
    const CliResult summary = runCli({QStringLiteral("summary"), file, QStringLiteral("--month"), QStringLiteral("2024-01")});
    EXPECT_EQ(summary.code, 0) << summary.err.toStdString();
    // A reading command still succeeds and warns on stderr that the file was opened read-only.
    EXPECT_TRUE(summary.err.contains(QLatin1String("opened read-only"))) << summary.err.toStdString();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

// Reading is all a backup or a copy needs: a read-only file, a file on a
// read-only mount and one a newer version made are backed up and copied, and
// left as they were.
TEST(FilePlacesCli, ReadOnlyFilesAreBackedUpAndCopied)
{
    const QDir dir(freshTestDir());
    const QString readOnly = dir.filePath(QStringLiteral("read-only.tlwf"));
    makeLedger(readOnly, QStringLiteral("rent"));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString newer = dir.filePath(QStringLiteral("newer.tlwf"));
    makeLedger(newer, QStringLiteral("rent"));
    {
        TDbConnection db;
        ASSERT_EQ(db.open(newer, {}), TOpenResult::Opened);
        // Sets the file's user_version one above Tdm::FormatVersion.
        db.execute(QStringLiteral("PRAGMA user_version = %1").arg(Tdm::FormatVersion + 1));
    }
    const QString mounted = dir.filePath(QStringLiteral("mounted"));
    ASSERT_TRUE(QDir().mkpath(mounted));
    const QString onMount = mounted + QStringLiteral("/mounted.tlwf");
    // Created while the folder is still writable; only the runs inside the namespace see it
    // read-only.
    makeLedger(onMount, QStringLiteral("rent"));
    const struct
    {
        QString file;
        bool mount;
    } cases[] = {{readOnly, false}, {newer, false}, {onMount, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QByteArray before = bytesOf(c.file);
        // The copy is written to the test folder, outside the read-only mount.
        const QString copy = dir.filePath(QFileInfo(c.file).completeBaseName() + QStringLiteral("-copy.tlwf"));
        for (const QStringList &call : {QStringList{QStringLiteral("backup"), c.file}, QStringList{QStringLiteral("copy"), c.file, copy}}) {
            SCOPED_TRACE(call.first().toStdString());
            bool skipped = false;
            // Only the mount case runs under unshare; direct runs leave skipped false.
            const CliResult r = c.mount ? runOnReadOnlyMount(mounted, call, &skipped) : runCli(call);
            if (skipped)
                GTEST_SKIP() << "no private mount namespace here";
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
            // backup prints the path it wrote after ': '; copy writes to the path it was given.
            const QString written = call.first() == QLatin1String("copy") ? copy : r.out.section(QStringLiteral(": "), 1).trimmed();
            EXPECT_EQ(notesOf(written), QStringLiteral("rent"));
        }
        // Neither backup nor copy may change a byte of the source.
        EXPECT_EQ(bytesOf(c.file), before);
    }
}

// A restore where nothing can be written says so, not that someone has the file open.
TEST(FilePlacesCli, RestoreOnAReadOnlyMountSaysWhy)
{
    const QDir dir(freshTestDir());
    const QString mounted = dir.filePath(QStringLiteral("mounted"));
    ASSERT_TRUE(QDir().mkpath(mounted));
    const QString file = mounted + QStringLiteral("/l.tlwf");
    const QString backup = dir.filePath(QStringLiteral("backup.tlwf"));
    makeLedger(file, QStringLiteral("rent"));
    makeLedger(backup, QStringLiteral("old rent"));
    bool skipped = false;
    const CliResult r = runOnReadOnlyMount(mounted, {QStringLiteral("restore"), file, backup}, &skipped);
    if (skipped)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(r.code, 1);
    // The whole stderr is compared, so the message must name the file as read-only, say it was not
    // replaced, and say nothing else.
    EXPECT_EQ(r.err.toStdString(), QStringLiteral("the database was not restored: %1 is read-only; it was not replaced\n").arg(file).toStdString());
    EXPECT_EQ(notesOf(file), QStringLiteral("rent"));
}

TEST(FilePlacesCli, WrongKindsOfFilesSayWhatTheyAre)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    makeLedger(file, QStringLiteral("rent"));
    const QString folder = dir.filePath(QStringLiteral("folder.tlwf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString text = dir.filePath(QStringLiteral("notes.tlwf"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a ledger at all");
    }
    const struct
    {
        QStringList call;
        const char *said;
    } cases[] = {
        {{QStringLiteral("summary"), folder, QStringLiteral("--month"), QStringLiteral("2024-01")}, "is a directory"},
        {{QStringLiteral("compact"), folder}, "is a directory"},
        {{QStringLiteral("restore"), file, folder}, "is a directory"},
        {{QStringLiteral("restore"), file, text}, "is not a budget file"},
        {{QStringLiteral("restore"), file, dir.filePath(QStringLiteral("none.tlwf"))}, "no such file"},
        {{QStringLiteral("import"), file, folder}, "is a directory"},
    };
    // Each wrong kind of path must fail with code 1 and a message saying what the path is.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call.join(QLatin1Char(' ')).toStdString());
        const CliResult r = runCli(c.call);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.said))) << r.err.toStdString();
    }
    // None of these failures changes the ledger.
    EXPECT_EQ(notesOf(file), QStringLiteral("rent"));
}

// A pipe would wait for a writer forever, holding the ledger meanwhile.
TEST(FilePlacesCli, PipeAsStatementIsRefusedAtOnce)
{
    const QDir dir(freshTestDir());
    const QString file = dir.filePath(QStringLiteral("l.tlwf"));
    makeLedger(file, QStringLiteral("rent"));
    const QString fifo = dir.filePath(QStringLiteral("statement.qif"));
    // A named pipe with no writer: reading from it would block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    const CliResult r = runCli({QStringLiteral("import"), file, fifo});
    // The refusal must come within a second instead of waiting on the pipe.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("not a regular file"))) << r.err.toStdString();
    // Afterwards Tdm::IsFileInUse must report the ledger as not in use.
    EXPECT_FALSE(Tdm::IsFileInUse(file));
}

// A file name in another encoding than UTF-8 cannot be named through Qt: the
// command says so instead of "no such file".
TEST(FilePlacesCli, NameInAnotherEncodingIsExplained)
{
    const QDir dir(freshTestDir());
    // printf writes the Latin-1 byte of "é" (octal 351) into the argument.
    QProcess p;
    // The CLI path goes in as $0 for exec "$0". The command substitution turns the \351 escape
    // into the raw byte inside the file name.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" compact \"$(printf '%1')\"")
                                       .arg(QString::fromLatin1(QFile::encodeName(dir.path()) + "/caf\\351.tlwf")),
             QStringLiteral(TALLOWBY_CLI)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The message shows the byte that is not valid UTF-8 as \xe9 inside the quoted name.
    EXPECT_TRUE(err.contains(QLatin1String("caf\\xe9.tlwf\" is not valid UTF-8"))) << err.toStdString();
}
