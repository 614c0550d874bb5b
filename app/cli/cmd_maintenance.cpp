// backup, restore, compact, copy and set-password: the maintenance operations of the program.
#include "base/settings_store.h"
#include "cli_ledger.h"

#include <QFileInfo>

namespace {

// The password option every maintenance command declares; set-password adds its own option for the
// new password.
const QString kPasswordEnv = QStringLiteral("--password-env");

// What an operation does to the budget file: changes it, copies it (reading is
// all it needs, so a read-only file will do, but not one another program may be
// changing), or only reads it.
enum class TAccess { Change, Copy, Read };

// The operation sets message to its result line, or to the reason when it fails.
int runOn(const char *command, const TCliArgs &args, int positionals, bool withSettings,
          const std::function<bool(Tdm &, QString *message)> &operation, TAccess access = TAccess::Change)
{
    // The exact number of positional arguments is required; any other count is a usage error,
    // checked before anything is opened.
    if (args.positional.size() != positionals)
        return cliUsage;
    // The settings store is created only on request; otherwise Tdm gets a null pointer. Backup,
    // backups and set-password ask for it.
    std::unique_ptr<TSettingsStore> settings;
    if (withSettings)
        settings = std::make_unique<TSettingsStore>();
    TCliUi ui;
    Tdm dm(settings.get(), &ui);
    // Copy-like operations first ask whether another program holds the file, and refuse while it
    // does, naming the holder.
    if (access == TAccess::Copy) {
        const QString holder = Tdm::FileInUseBy(args.positional.first());
        if (!holder.isEmpty()) {
            cliErr() << args.positional.first() << " is open in " << holder << "; close it there first\n";
            return cliFailed;
        }
    }
    // Only Change opens the ledger for writing; Copy and Read pass false.
    if (!cliOpenLedger(dm, args, args.positional.first(), access == TAccess::Change))
        return cliFailed;
    QString done;
    // Database errors thrown by the operation become an "error:" line and cliFailed; other
    // exceptions are not caught here.
    try {
        if (!operation(dm, &done)) {
            // The failure line names the command and adds the operation's reason when one was set,
            // for example "compact failed: reason".
            cliErr() << command << " failed" << (done.isEmpty() ? QString() : QStringLiteral(": ") + done) << "\n";
            return cliFailed;
        }
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
    // On success the operation's message is printed as it is; it may hold several lines.
    cliOut() << done << "\n";
    return cliOk;
}

const TCliRegistration backup(QStringLiteral("backup"),
    {QStringLiteral("backup FILE [--password-env VAR]   back up with the program's backup settings"),
     {kPasswordEnv}, [](const TCliArgs &a) {
         // Backup reads the backup settings and runs as a copy, so a file open elsewhere is
         // refused first; the path of the new backup is reported.
         return runOn("backup", a, 1, true, [](Tdm &dm, QString *done) {
             if (!dm.DoBackup(true)) {
                 *done = dm.LastFileError;
                 return false;
             }
             *done = QStringLiteral("backup written: ") + dm.LastBackupFile;
             return true;
         }, TAccess::Copy);
     }});

// Each backup is opened and checked now, not only when it was made.
const TCliRegistration backups(QStringLiteral("backups"),
    {QStringLiteral("backups FILE [--password-env VAR]   list the backups of the budget file: date, size, rows, checked"),
     {kPasswordEnv}, [](const TCliArgs &a) {
         // Each existing backup becomes one tab-separated line of file, time, size in bytes, rows,
         // and "checked" or the problem collapsed to one line. Missing files get a short "missing"
         // line, and an empty list prints "no backups".
         return runOn("backups", a, 1, true, [](Tdm &dm, QString *done) {
             QStringList lines;
             for (const TBackupInfo &b : dm.ListBackups()) {
                 if (!b.Exists) {
                     lines << QStringLiteral("%1\tmissing").arg(b.File);
                     continue;
                 }
                 lines << QStringLiteral("%1\t%2\t%3 bytes\t%4 rows\t%5")
                              .arg(b.File, b.Made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                              .arg(b.Size)
                              .arg(b.Rows)
                              .arg(b.Checked ? QStringLiteral("checked") : QStringLiteral("NOT CHECKED: ") + b.Problem.simplified());
             }
             *done = lines.isEmpty() ? QStringLiteral("no backups") : lines.join(QLatin1Char('\n'));
             return true;
         }, TAccess::Read);
     }});

const TCliRegistration compact(QStringLiteral("compact"),
    {QStringLiteral("compact FILE [--password-env VAR]  compact in place, keeping the password"),
     {kPasswordEnv}, [](const TCliArgs &a) {
         // Compact opens for change without settings; when a previous file was kept, a second line
         // names it.
         return runOn("compact", a, 1, false, [](Tdm &dm, QString *done) {
             if (!dm.CompactDatabase()) {
                 *done = dm.LastFileError;
                 return false;
             }
             *done = QStringLiteral("compacted");
             if (!dm.LastRestoreKeptFile.isEmpty())
                 *done += QStringLiteral("\nprevious file kept as ") + dm.LastRestoreKeptFile;
             return true;
         });
     }});

const TCliRegistration copy(QStringLiteral("copy"),
    {QStringLiteral("copy FILE DEST [--replace] [--password-env VAR]  save a copy of the budget file"),
     {kPasswordEnv}, [](const TCliArgs &a) {
         // An existing DEST is refused before anything is opened unless --replace is given. The
         // check runs only with exactly two positionals, and runOn handles the other counts.
         if (a.positional.size() == 2 && QFileInfo::exists(a.positional.at(1)) && !a.has(QStringLiteral("--replace"))) {
             cliErr() << a.positional.at(1) << " exists; give --replace to send it to the trash and replace it\n";
             // The cast gives every return of this lambda the same int type.
             return int(cliFailed);
         }
         // a is captured by reference; runOn calls the operation before it returns, so the
         // arguments are still alive.
         return runOn("copy", a, 2, false, [&a](Tdm &dm, QString *done) {
             if (!dm.SaveDatabaseCopyTo(a.positional.at(1), done))
                 return false;
             *done = QStringLiteral("copy saved: ") + a.positional.at(1);
             // When a replaced file was kept aside, its new location is added to the message.
             if (!dm.LastRestoreKeptFile.isEmpty())
                 *done += QStringLiteral("\nreplaced file kept as ") + dm.LastRestoreKeptFile;
             return true;
         }, TAccess::Copy);
     }, {QStringLiteral("--replace")}});

// The file need not exist or open: restoring is how a lost or damaged ledger comes back.
// The backup is checked first; an encrypted one opens with the password of --password-env.
const TCliRegistration restore(QStringLiteral("restore"),
    {QStringLiteral("restore FILE BACKUP [--password-env VAR]  replace the budget file by a backup; the previous file goes to the trash"),
     {kPasswordEnv}, [](const TCliArgs &a) {
         // Restore does not go through runOn: the target is not opened beforehand, and the
         // password is read directly.
         if (a.positional.size() != 2)
             return int(cliUsage);
         QString password;
         if (!cliPasswordFromEnv(a, kPasswordEnv, &password))
             return int(cliUsage);
         // The target is made absolute before restoring; the backup path is passed as given.
         const QString file = QFileInfo(a.positional.at(0)).absoluteFilePath();
         const QString backup = a.positional.at(1);
         TCliUi ui;
         Tdm dm(nullptr, &ui);
         dm.password = password;
         if (!dm.RestoreDatabase(backup, file)) {
             cliErr() << "the database was not restored: " << dm.LastFileError << "\n";
             return int(cliFailed);
         }
         cliOut() << "restored from " << backup << "\n";
         if (!dm.LastRestoreKeptFile.isEmpty())
             cliOut() << "previous file kept as " << dm.LastRestoreKeptFile << "\n";
         return int(cliOk);
     }});

const TCliRegistration setPassword(QStringLiteral("set-password"),
    {QStringLiteral("set-password FILE --new-password-env VAR [--password-env VAR]  set, change or (empty) remove the password"),
     {kPasswordEnv, QStringLiteral("--new-password-env")}, [](const TCliArgs &a) {
         // --new-password-env is required; its value may be empty, which removes the password.
         QString newPassword;
         if (!a.has(QStringLiteral("--new-password-env")))
             return int(cliUsage);
         if (!cliPasswordFromEnv(a, QStringLiteral("--new-password-env"), &newPassword))
             return int(cliUsage);
         // The settings tell where earlier (unencrypted) backups of the file are.
         return runOn("set-password", a, 1, true, [&newPassword](Tdm &dm, QString *done) {
             if (!dm.SetDBPassword(newPassword)) {
                 *done = dm.LastFileError;
                 return false;
             }
             *done = newPassword.isEmpty() ? QStringLiteral("password removed") : QStringLiteral("password set");
             if (!dm.LastRestoreKeptFile.isEmpty())
                 *done += QStringLiteral("\nprevious file kept as ") + dm.LastRestoreKeptFile;
             return true;
         });
     }});

} // namespace
