/*
 * Starts the desktop program as a child process with HOME, the XDG directories and the offscreen
 * platform all inside a test directory, then sends it signals while it waits in a dialog. The
 * tests check that a second instance with setup exits at once and leaves the settings untouched.
 * They also check that SIGTERM, SIGINT and SIGHUP end the program with exit code 0 and still write
 * the launch count and window size. A cancelled dialog must leave no ledger, lock or category
 * behind. The tests are compiled only when TALLOWBY_APP names the program.
 */
#include <gtest/gtest.h>

#include "base/settings_store.h"
#include "store/engine.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>

#ifdef TALLOWBY_APP
namespace {

// Creates the runtime directory and limits it to its owner, the access Qt expects for
// XDG_RUNTIME_DIR.
QProcessEnvironment envWithHome(const QString &home)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("HOME"), home);
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    e.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir().mkpath(home + QStringLiteral("/run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return e;
}

// Whether the process has installed a handler for sig (SigCgt of /proc/<pid>/status).
bool catches(qint64 pid, int sig)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
    }
    return false;
}

// Polls every 50 ms until condition holds; with the default 20000 ms that is at most 400 tries.
// Time spent inside condition is not counted, so the real wait can be longer.
bool waitFor(const std::function<bool()> &condition, int ms = 20000)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

TEST(Startup, FirstStartSecondInstanceAndSigterm)
{
    const QString home = freshTestDir(QStringLiteral("home"));
    const QString ini = home + QStringLiteral("/.config/tallowby.ini");
    const QString dataFolder = home + QStringLiteral("/Documents/Tallowby");
    const QString ledger = dataFolder + QStringLiteral("/tallowby.tlwf");

    // The first start waits in the welcome dialog, which proposes the data folder's file.
    QProcess first;
    first.setProcessEnvironment(envWithHome(home));
    first.start(QStringLiteral(TALLOWBY_APP), {});
    ASSERT_TRUE(first.waitForStarted());
    // Once the data folder exists, startup has reached the welcome dialog; on failure, stderr
    // shows why it got no further.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(dataFolder).isDir(); })) << first.readAllStandardError().toStdString();
    QThread::msleep(500);

    // A settings file that is still absent reads as an empty array, which is compared the same way
    // below.
    const QByteArray iniBefore = [&] { QFile f(ini); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QProcess second;
    second.setProcessEnvironment(envWithHome(home));
    // A second start with setup must finish with code 0, leave the settings bytes as they were and
    // leave the first instance running.
    second.start(QStringLiteral(TALLOWBY_APP), {QStringLiteral("setup")});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    {
        QFile f(ini);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), iniBefore);
    }
    EXPECT_EQ(first.state(), QProcess::Running);

    // Ending the program in the welcome dialog counts as leaving it: no file is made.
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    // launches is 1 because only the first start counted; since the dialog was left, no DB entry,
    // ledger or lock exists.
    TSettingsStore settings(ini);
    EXPECT_EQ(settings.readInteger(QStringLiteral("launches"), 0), 1);
    EXPECT_FALSE(settings.valueExists(QStringLiteral("DB")));
    EXPECT_FALSE(QFile::exists(ledger));
    EXPECT_FALSE(QFile::exists(ledger + QStringLiteral(".lock")));
}

TEST(Startup, SigtermWhileThePasswordPromptWaitsEndsOrderly)
{
    const QString home = freshTestDir(QStringLiteral("home"));
    const QString ini = home + QStringLiteral("/.config/tallowby.ini");
    const QString ledger = home + QStringLiteral("/locked.tlwf");
    // An encrypted ledger registered as the current file makes startup stop at the password
    // prompt.
    ASSERT_TRUE(TDbConnection::createFile(ledger, QStringLiteral("secret")));
    {
        TSettingsStore settings(ini);
        settings.writeString(QStringLiteral("DB"), ledger);
        settings.writeInteger(QStringLiteral("DBFiles\\Count"), 1);
        settings.writeString(QStringLiteral("BudgetFile\\0\\FileName"), ledger);
        settings.writeString(QStringLiteral("BudgetFile\\0\\Alias"), QStringLiteral("Locked"));
    }

    QProcess app;
    app.setProcessEnvironment(envWithHome(home));
    app.start(QStringLiteral(TALLOWBY_APP), {});
    ASSERT_TRUE(app.waitForStarted());
    // The signal is sent only after a SIGTERM handler is installed; before that, the default
    // action would kill the process and NormalExit would fail.
    ASSERT_TRUE(waitFor([&] { return catches(app.processId(), SIGTERM); }));
    QThread::msleep(500); // on to the prompt; a signal before it is taken alike

    ::kill(pid_t(app.processId()), SIGTERM);
    const bool ended = app.waitForFinished(20000);
    // A hung child is killed so that it does not outlive the test.
    if (!ended)
        app.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(TSettingsStore(ini).readInteger(QStringLiteral("launches"), 0), 1);
}
// What a desktop session sends at logout, Ctrl+C and a closed terminal end the
// program while a modal dialog waits (here the initial categories of a ledger
// that has none): the dialog counts as cancelled, the window's settings are
// written, the program ends at once.
TEST(Startup, QuitSignalEndsAModalDialogAndWritesTheSettings)
{
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        // Each signal gets its own home and ledger, so the settings of one run never reach the
        // next.
        const QString home = freshTestDir(QStringLiteral("home"));
        const QString ini = home + QStringLiteral("/.config/tallowby.ini");
        const QString ledger = home + QStringLiteral("/empty.tlwf");
        // An unencrypted ledger with no categories makes the program open its initial-categories
        // dialog.
        ASSERT_TRUE(TDbConnection::createFile(ledger, {}));
        {
            TSettingsStore settings(ini);
            settings.writeString(QStringLiteral("DB"), ledger);
            settings.writeInteger(QStringLiteral("DBFiles\\Count"), 1);
            settings.writeString(QStringLiteral("BudgetFile\\0\\FileName"), ledger);
            settings.writeString(QStringLiteral("BudgetFile\\0\\Alias"), QStringLiteral("Empty"));
        }

        QProcess app;
        app.setProcessEnvironment(envWithHome(home));
        app.start(QStringLiteral(TALLOWBY_APP), {});
        ASSERT_TRUE(app.waitForStarted());
        // The file is open once its lock is there; the window and its dialog follow.
        ASSERT_TRUE(waitFor([&] { return QFile::exists(ledger + QStringLiteral(".lock")); }));
        QThread::msleep(1500);
        ASSERT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().toStdString();

        ::kill(pid_t(app.processId()), sig);
        // Only 5 s is allowed here, because the program must end at once.
        const bool ended = app.waitForFinished(5000);
        if (!ended) {
            app.kill();
            app.waitForFinished();
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);

        TSettingsStore settings(ini);
        EXPECT_EQ(settings.readInteger(QStringLiteral("launches"), 0), 1);
        // A positive window width shows that the window's settings were written on the way out.
        EXPECT_GT(settings.readInteger(QStringLiteral("fmMain\\Width"), 0), 0);
        // The lock is gone, so the ledger was closed properly before the program ended.
        EXPECT_FALSE(QFile::exists(ledger + QStringLiteral(".lock")));
        // Cancelled: no category was added.
        TDbConnection db;
        ASSERT_EQ(db.open(ledger, {}), TOpenResult::Opened);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM categories")).toInt(), 0);
    }
}
#endif
