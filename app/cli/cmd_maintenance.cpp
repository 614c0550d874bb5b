// backup, compact, copy and set-password: the maintenance operations of the program.
#include "base/settings_store.h"
#include "cli_ledger.h"

namespace {

const QString kPasswordEnv = QStringLiteral("--password-env");

int runOn(const TCliArgs &args, int positionals, bool withSettings,
          const std::function<bool(Tdm &, QString *done)> &operation)
{
    if (args.positional.size() != positionals)
        return cliUsage;
    std::unique_ptr<TSettingsStore> settings;
    if (withSettings)
        settings = std::make_unique<TSettingsStore>();
    TCliUi ui;
    Tdm dm(settings.get(), &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return cliFailed;
    QString done;
    try {
        if (!operation(dm, &done)) {
            cliErr() << "failed\n";
            return cliFailed;
        }
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
    cliOut() << done << "\n";
    return cliOk;
}

const TCliRegistration backup(QStringLiteral("backup"),
    {QStringLiteral("backup FILE [--password-env VAR]   back up with the program's backup settings"),
     {kPasswordEnv}, [](const TCliArgs &a) {
         return runOn(a, 1, true, [](Tdm &dm, QString *done) {
             const bool ok = dm.DoBackup(true);
             *done = QStringLiteral("backup written: ") + dm.LastBackupFile;
             return ok;
         });
     }});

const TCliRegistration compact(QStringLiteral("compact"),
    {QStringLiteral("compact FILE [--password-env VAR]  compact in place, keeping the password"),
     {kPasswordEnv}, [](const TCliArgs &a) {
         return runOn(a, 1, false, [](Tdm &dm, QString *done) {
             *done = QStringLiteral("compacted");
             return dm.CompactDatabase();
         });
     }});

const TCliRegistration copy(QStringLiteral("copy"),
    {QStringLiteral("copy FILE DEST [--password-env VAR]  save a copy of the budget file"),
     {kPasswordEnv}, [](const TCliArgs &a) {
         return runOn(a, 2, false, [&a](Tdm &dm, QString *done) {
             *done = QStringLiteral("copy saved: ") + a.positional.at(1);
             return dm.SaveDatabaseCopyTo(a.positional.at(1));
         });
     }});

const TCliRegistration setPassword(QStringLiteral("set-password"),
    {QStringLiteral("set-password FILE --new-password-env VAR [--password-env VAR]  set, change or (empty) remove the password"),
     {kPasswordEnv, QStringLiteral("--new-password-env")}, [](const TCliArgs &a) {
         QString newPassword;
         if (!a.has(QStringLiteral("--new-password-env")))
             return int(cliUsage);
         if (!cliPasswordFromEnv(a, QStringLiteral("--new-password-env"), &newPassword))
             return int(cliUsage);
         return runOn(a, 1, false, [&newPassword](Tdm &dm, QString *done) {
             *done = newPassword.isEmpty() ? QStringLiteral("password removed") : QStringLiteral("password set");
             return dm.SetDBPassword(newPassword);
         });
     }});

} // namespace
