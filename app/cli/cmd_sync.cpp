// sync: one ledger on several computers through a synced folder
// (docs/sync.md). A FILE that does not exist joins the folder as a new budget
// file; an existing one sets an empty folder up or exchanges with it.
#include "cli_ledger.h"

#include "store/file_ops.h"
#include "sync/sync_ids.h"
#include "sync/sync_run.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The four options runSync reads. The registration below also lists them, as the options the sync
// command accepts.
const QString kPasswordEnv = QStringLiteral("--password-env");
const QString kPassphraseEnv = QStringLiteral("--passphrase-env");
const QString kFolder = QStringLiteral("--folder");
const QString kForget = QStringLiteral("--forget");

// Problems and then Notes always go to stderr. After that comes either one compact JSON line on
// stdout, or, without --json, the plain summary; the plain summary is printed only when the run
// named a computer (r.Computer not zero). The exit code depends only on r.Ok.
int printReport(const TCliArgs &args, const TSyncReport &r)
{
    for (const QString &p : r.Problems + r.Notes)
        cliErr() << p << "\n";
    if (args.has(QStringLiteral("--json"))) {
        // When r.Computer is 0, "computer" is an empty string, so the JSON line carries the same
        // keys in every case.
        QJsonObject o{{QStringLiteral("ok"), r.Ok},
                      {QStringLiteral("computer"), r.Computer ? SyncComputerName(r.Computer) : QString()},
                      {QStringLiteral("set_up"), r.SetUp},
                      {QStringLiteral("joined"), r.Joined},
                      {QStringLiteral("sent"), r.Sent},
                      {QStringLiteral("applied"), r.Applied},
                      {QStringLiteral("computers"), r.Computers},
                      {QStringLiteral("waiting"), r.Waiting},
                      {QStringLiteral("problems"), QJsonArray::fromStringList(r.Problems)},
                      {QStringLiteral("notes"), QJsonArray::fromStringList(r.Notes)}};
        cliOut() << QJsonDocument(o).toJson(QJsonDocument::Compact) << "\n";
    } else if (r.Computer) {
        if (r.SetUp)
            cliOut() << "set up the sync folder\n";
        if (r.Joined)
            cliOut() << "joined the sync folder\n";
        cliOut() << "this computer: " << SyncComputerName(r.Computer) << "\n"
                 << "sent " << r.Sent << ", applied " << r.Applied << ", other computers " << r.Computers
                 << ", waiting " << r.Waiting << "\n";
    }
    return r.Ok ? cliOk : cliFailed;
}

// The steps run in this order: read the options, check the folder, create FILE if it is missing,
// open the ledger, choose the secret, run the sync. Each failure after a file was created for a
// join removes that file, so a failed join leaves nothing behind.
int runSync(const TCliArgs &args)
{
    const QString fileName = args.positional.first();
    const QString folder = args.value(kFolder);
    QString password, passphrase;
    // If either environment lookup fails, the command ends with the usage code before anything on
    // disk is touched.
    if (!cliPasswordFromEnv(args, kPasswordEnv, &password) || !cliPasswordFromEnv(args, kPassphraseEnv, &passphrase))
        return cliUsage;
    TSyncOptions options;
    options.Folder = folder;
    if (args.has(kForget)) {
        quint64 computer = 0;
        // Only the single value that args.value gives is parsed, so options.Forget holds at most
        // one computer id here.
        if (!SyncParseComputer(args.value(kForget), &computer))
            return cliRefuse(QStringLiteral("--forget takes a computer id of 16 hexadecimal digits"));
        options.Forget << computer;
    }
    // The folder is checked before any file is created, so a missing folder never leaves a new
    // budget file behind.
    if (!QFileInfo(folder).isDir()) {
        cliErr() << "no such folder: " << folder << "\n";
        return cliFailed;
    }
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    // joining is decided once, before createFile. Because of that, the later removals only delete
    // a file that this run created, never one that was already there.
    const bool joining = !QFileInfo::exists(fileName);
    if (joining) {
        // A new budget file, encrypted with the password when one is given.
        QString error;
        if (!TDbConnection::createFile(fileName, password, &error)) {
            cliErr() << "cannot create " << fileName << ": " << error << "\n";
            return cliFailed;
        }
    }
    if (!cliOpenLedger(dm, args, fileName, true)) {
        // The ledger did not open, so no connection needs closing before the new file is removed.
        // An existing FILE is left untouched.
        if (joining)
            FileOps::removeFile(fileName);
        return cliFailed;
    }
    // The sync's key comes from the sync passphrase when given, else from the ledger's password.
    options.Secret = !passphrase.isEmpty() ? passphrase : dm.Connection().isEncrypted() ? password : QString();
    if (options.Secret.isEmpty()) {
        if (joining) {
            // The ledger is open at this point, so the connection is closed before its file is
            // removed.
            dm.DBConnectionClose();
            FileOps::removeFile(fileName);
        }
        return cliRefuse(QStringLiteral("a budget file without a password syncs with a passphrase: give --passphrase-env"));
    }
    const TSyncReport report = SyncRun(dm.Connection(), options);
    // The report is still printed after the removal, and its Ok still decides the exit code.
    if (joining && !report.Joined) {
        // Nothing came of the join: the new file goes again.
        dm.DBConnectionClose();
        FileOps::removeFile(fileName);
    }
    return printReport(args, report);
}

// Registers the command name, its usage text, the accepted options and the handler.
const TCliRegistration syncRegistration(
    QStringLiteral("sync"),
    {QStringLiteral("sync FILE --folder DIR [--password-env VAR] [--passphrase-env VAR] [--forget COMPUTER] [--json]"
                    "  exchange the budget file's changes with the other computers through the synced folder DIR;"
                    " a FILE that does not exist joins"),
     {kFolder, kPasswordEnv, kPassphraseEnv, kForget}, runSync});

} // namespace
