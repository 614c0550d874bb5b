// delete-transactions, set-category: changes of several transactions by id,
// all made or none, each one action of the budget file's history.
#include "cli_ledger.h"

#include "ledger/ledger_edits.h"

namespace {

const QString kPasswordEnv = QStringLiteral("--password-env");
const QString kIds = QStringLiteral("--ids");

// "3,5,8" -> {3, 5, 8}; empty when any part is not a positive id.
QList<qint32> idList(const QString &text)
{
    QList<qint32> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 id = part.trimmed().toInt(&ok);
        if (!ok || id <= 0)
            return {};
        ids << id;
    }
    return ids;
}

int report(const TEditResult &r)
{
    if (!r.Ok) {
        cliErr() << "nothing was changed:\n" << r.Message() << "\n";
        return cliFailed;
    }
    cliOut() << r.Name << "\n";
    return cliOk;
}

int runEdit(const TCliArgs &args, bool setCategory)
{
    const QList<qint32> ids = idList(args.value(kIds));
    if (ids.isEmpty())
        return cliRefuse(QStringLiteral("--ids takes transaction ids separated by commas"));
    qint32 catid = 0;
    if (setCategory) {
        bool ok = false;
        catid = args.positional.value(1).toInt(&ok);
        if (!ok || catid < 0)
            return cliRefuse(QStringLiteral("CATID is a category id, 0 for none"));
    }
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return cliFailed;
    dm.LoadLedgerData();
    TLedgerEdits edits(dm);
    return report(setCategory ? edits.SetCategory(ids, catid) : edits.DeleteTransactions(ids));
}

const TCliRegistration deleteRegistration(
    QStringLiteral("delete-transactions"),
    {QStringLiteral("delete-transactions FILE --ids LIST [--password-env VAR]  delete the transactions with these ids "
                    "(comma-separated), all or none"),
     {kIds, kPasswordEnv}, [](const TCliArgs &args) { return runEdit(args, false); }});

const TCliRegistration setCategoryRegistration(
    QStringLiteral("set-category"),
    {QStringLiteral("set-category FILE CATID --ids LIST [--password-env VAR]  give the transactions with these ids "
                    "(comma-separated) the category CATID (0: none), all or none"),
     {kIds, kPasswordEnv}, [](const TCliArgs &args) { return runEdit(args, true); }});

} // namespace
