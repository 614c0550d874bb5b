// Changes through the write layer, each one action of the budget file's
// history: add-transaction, add-category, delete-category, and by id list
// (all made or none) delete-transactions, set-category, delete-recurring.
#include "cli_ledger.h"

#include "ledger/ledger_edits.h"
#include "ledger/typed_amount.h"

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

// Opens the file for a change; false (with the reason printed) when it cannot.
bool openForChange(Tdm &dm, const TCliArgs &args)
{
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return false;
    dm.LoadLedgerData();
    return true;
}

int runAddTransaction(const TCliArgs &args)
{
    const QDate date = QDate::fromString(args.positional.value(1), Qt::ISODate);
    if (!date.isValid())
        return cliRefuse(QStringLiteral("DATE is a day written yyyy-mm-dd"));
    // Read as the amount fields read it: the locale's form, or the other common one where it cannot be misread.
    const QString typed = args.positional.value(2);
    const TTypedAmount read = ReadTypedAmount(typed, QLocale());
    if (!read.ok())
        return cliRefuse(TypedAmountMessage(read.Problem, typed));
    const std::optional<Money> amount = read.Value;
    bool ok = true;
    const qint32 catid = args.has(QStringLiteral("--category")) ? args.value(QStringLiteral("--category")).toInt(&ok) : 0;
    if (!ok || catid < 0)
        return cliRefuse(QStringLiteral("--category takes a category id"));
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!openForChange(dm, args))
        return cliFailed;
    TTransaction t;
    t.FDate = date;
    t.FTransactionType = args.has(QStringLiteral("--income")) ? ttIncome : ttExpense;
    t.setAmountForType(t.FTransactionType, *amount);
    t.FCategory = catid;
    t.FNotes = args.value(QStringLiteral("--notes"));
    const TEditResult r = TLedgerEdits(dm).AddTransaction(t);
    if (r.Ok)
        cliOut() << "tid " << r.Id << "\n";
    return cliReportEdit(r);
}

int runAddCategory(const TCliArgs &args)
{
    const QString name = args.positional.value(1).trimmed();
    if (name.isEmpty())
        return cliRefuse(QStringLiteral("NAME is empty"));
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!openForChange(dm, args))
        return cliFailed;
    if (dm.CheckCategoryNameExists(name)) {
        cliErr() << "a category named " << name << " exists\n";
        return cliFailed;
    }
    TCategory c;
    c.FName = name;
    c.FCategoryType = args.has(QStringLiteral("--income")) ? ctIncome : ctExpense;
    c.FGroupName = args.value(QStringLiteral("--group")).trimmed();
    c.FColor = clWindowText;
    c.FBackColor = clWindow;
    const TEditResult r = TLedgerEdits(dm).AddCategory(c);
    if (r.Ok)
        cliOut() << "catid " << r.Id << "\n";
    return cliReportEdit(r);
}

int runDeleteCategory(const TCliArgs &args)
{
    bool ok = false;
    const qint32 catid = args.positional.value(1).toInt(&ok);
    if (!ok || catid <= 0)
        return cliRefuse(QStringLiteral("CATID is a category id"));
    qint32 replacement = -1;
    if (args.has(QStringLiteral("--replace-with"))) {
        replacement = args.value(QStringLiteral("--replace-with")).toInt(&ok);
        if (!ok || replacement < 0 || replacement == catid)
            return cliRefuse(QStringLiteral("--replace-with takes another category id, 0 for none"));
    }
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!openForChange(dm, args))
        return cliFailed;
    // As the window: a category still in use is only deleted with a replacement.
    if (replacement < 0 && (dm.CheckExistingTransactions(catid) || dm.CheckExistingRecurringTransactions(catid))) {
        cliErr() << "category " << catid << " is in use; name its replacement with --replace-with\n";
        return cliFailed;
    }
    return cliReportEdit(TLedgerEdits(dm).DeleteCategory(catid, replacement));
}

int runDeleteRecurring(const TCliArgs &args)
{
    const QList<qint32> ids = idList(args.value(kIds));
    if (ids.isEmpty())
        return cliRefuse(QStringLiteral("--ids takes recurring transaction ids separated by commas"));
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!openForChange(dm, args))
        return cliFailed;
    return cliReportEdit(TLedgerEdits(dm).DeleteSchedules(ids));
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
    if (!openForChange(dm, args))
        return cliFailed;
    TLedgerEdits edits(dm);
    return cliReportEdit(setCategory ? edits.SetCategory(ids, catid) : edits.DeleteTransactions(ids));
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

const TCliRegistration addTransactionRegistration(
    QStringLiteral("add-transaction"),
    {QStringLiteral("add-transaction FILE DATE AMOUNT [--income] [--category CATID] [--notes TEXT] [--password-env VAR]  "
                    "add an expense (an income with --income) of AMOUNT on DATE (yyyy-mm-dd)"),
     {QStringLiteral("--category"), QStringLiteral("--notes"), kPasswordEnv}, runAddTransaction,
     {QStringLiteral("--income")}});

const TCliRegistration addCategoryRegistration(
    QStringLiteral("add-category"),
    {QStringLiteral("add-category FILE NAME [--income] [--group GROUP] [--password-env VAR]  add an expense category "
                    "(an income category with --income)"),
     {QStringLiteral("--group"), kPasswordEnv}, runAddCategory, {QStringLiteral("--income")}});

const TCliRegistration deleteCategoryRegistration(
    QStringLiteral("delete-category"),
    {QStringLiteral("delete-category FILE CATID [--replace-with CATID] [--password-env VAR]  delete a category; one in "
                    "use moves its transactions, recurring transactions and patterns to the replacement (0: none)"),
     {QStringLiteral("--replace-with"), kPasswordEnv}, runDeleteCategory});

const TCliRegistration deleteRecurringRegistration(
    QStringLiteral("delete-recurring"),
    {QStringLiteral("delete-recurring FILE --ids LIST [--password-env VAR]  delete the recurring transactions with "
                    "these ids (comma-separated), all or none"),
     {kIds, kPasswordEnv}, runDeleteRecurring});

} // namespace
