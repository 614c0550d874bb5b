// delete-range: "Delete Transactions" of the Tools menu, with the answers given as options.
#include "base/settings_store.h"
#include "cli_ledger.h"
#include "ledger/bulk_delete.h"

namespace {

// Shared by the registration and by the code that reads the options, so both use the same
// spelling.
const QString kPasswordEnv = QStringLiteral("--password-env");
const QString kBackup = QStringLiteral("--backup");

// The command itself is the user's Yes to the deletion; --backup answers the backup question.
class TDeleteRangeUi : public TCliUi
{
public:
    explicit TDeleteRangeUi(bool backup) : m_backup(backup) {}
    // Non-question messages are printed (errors to stderr, others to stdout) and answered Ok. The
    // first Yes/No question is always answered Yes; each later one gets Yes only with --backup.
    // For example, without --backup the answers run Yes, then No.
    int MessageDlg(const QString &text, TMsgType type, TMsgButtons buttons) override
    {
        if (buttons != mbYesNo) {
            (type == mtError ? cliErr() : cliOut()) << text << "\n";
            return mrOk;
        }
        return m_questions++ == 0 || m_backup ? mrYes : mrNo;
    }

private:
    bool m_backup;
    // Counts the Yes/No questions asked so far; it is read and then incremented on each question.
    int m_questions = 0;
};

int deleteRange(const TCliArgs &args)
{
    // FROM and TO are positionals 1 and 2. A missing one reads as an empty string, gives an
    // invalid date, and is refused before the file opens.
    const QDate from = QDate::fromString(args.positional.value(1), Qt::ISODate);
    const QDate to = QDate::fromString(args.positional.value(2), Qt::ISODate);
    if (!from.isValid() || !to.isValid())
        return cliRefuse(QStringLiteral("FROM and TO are days written yyyy-mm-dd"));
    TSettingsStore settings;
    TDeleteRangeUi ui(args.has(kBackup));
    Tdm dm(&settings, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return cliFailed;
    TBulkDelete command;
    try {
        const TBulkDelete::TResult r = command.Run(dm, from, to);
        switch (r.outcome) {
        case TBulkDelete::Deleted:
            // The backup path is printed only when the run reports a reopen.
            if (r.reopened)
                cliOut() << "backup written: " << dm.LastBackupFile << "\n";
            cliOut() << "deleted " << r.count << " transactions\n";
            return cliOk;
        // Finding no transactions in the range still exits with success; any outcome other than
        // these two is a failure.
        case TBulkDelete::NothingFound: return cliOk;
        default: return cliFailed;
        }
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
}

const TCliRegistration registration(QStringLiteral("delete-range"),
    {QStringLiteral("delete-range FILE FROM TO [--backup] [--password-env VAR]  delete the transactions of the days "
                    "FROM to TO (yyyy-mm-dd), both included; --backup first"),
     {kPasswordEnv}, deleteRange, {kBackup}});

} // namespace
