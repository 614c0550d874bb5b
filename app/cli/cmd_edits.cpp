// Changes through the write layer, each one action of the budget file's
// history: add-transaction, add-category, delete-category, and by id list
// (all made or none) delete-transactions, set-category, delete-recurring.
#include "cli_ledger.h"

#include "ledger/ledger_edits.h"
#include "ledger/typed_amount.h"

#include <QRegularExpression>

namespace {

// Shared by the registrations and the option lookups, so the spelling is the same in both places.
const QString kPasswordEnv = QStringLiteral("--password-env");
const QString kIds = QStringLiteral("--ids");

// "3,5,8" -> {3, 5, 8}; empty when any part is not a positive id.
QList<qint32> idList(const QString &text)
{
    QList<qint32> ids;
    // Empty parts are skipped, so "3,,5" gives {3, 5} and "," gives an empty list, which callers
    // refuse as they refuse a bad id. Duplicates are kept as given.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Surrounding spaces are allowed, so " 5" reads as 5. A single "0", "-2" or "x" empties
        // the whole result, not just that part.
        const qint32 id = part.trimmed().toInt(&ok);
        if (!ok || id <= 0)
            return {};
        ids << id;
    }
    return ids;
}

// The id of what was added is the whole answer: a script reads it from the one line.
int reportNewId(const TEditResult &r, const char *kind)
{
    // On failure, cliReportEdit decides what is printed and the exit code. On success only one
    // line is written, for example "tid 42".
    if (!r.Ok)
        return cliReportEdit(r);
    cliOut() << kind << ' ' << r.Id << "\n";
    return cliOk;
}

// Opens the file for a change; false (with the reason printed) when it cannot.
bool openForChange(Tdm &dm, const TCliArgs &args)
{
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return false;
    // The ledger data is loaded only after a successful open, and before any edit or category
    // lookup that follows.
    dm.LoadLedgerData();
    return true;
}

int runAddTransaction(const TCliArgs &args)
{
    // Exactly the form the usage names: "2024/01/31" or "2024-1-31" are refused, not guessed.
    static const QRegularExpression dayForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // DATE is positional 1, after FILE.
    const QString day = args.positional.value(1);
    // A string that matches the pattern can still be refused. For example, "2024-02-30" passes the
    // pattern, but fromString gives an invalid date and the same refusal follows.
    const QDate date = dayForm.match(day).hasMatch() ? QDate::fromString(day, Qt::ISODate) : QDate();
    if (!date.isValid())
        return cliRefuse(QStringLiteral("DATE is a day written yyyy-mm-dd, not %1").arg(day));
    // Read as the amount fields read it: the locale's form, or the other common one where it cannot be misread.
    const QString typed = args.positional.value(2);
    // The typed text is read with the current QLocale; on a problem, the refusal text comes from
    // TypedAmountMessage.
    const TTypedAmount read = ReadTypedAmount(typed, QLocale());
    if (!read.ok())
        return cliRefuse(TypedAmountMessage(read.Problem, typed));
    // The sign check below dereferences amount without a has_value test; it relies on read.ok()
    // having been true.
    const std::optional<Money> amount = read.Value;
    // The direction is --income or its absence; a sign would say it a second time, maybe the other way.
    if (*amount < Money())
        return cliRefuse(QStringLiteral("AMOUNT takes no minus sign: an expense of 5 is 5, an income of 5 is 5 with --income"));
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!openForChange(dm, args))
        return cliFailed;
    // Without --category, the transaction gets 0. cliCategory takes true wherever a usage text
    // allows 0 for "none" (set-category, --replace-with) and false for the category to delete.
    qint32 catid = 0;
    if (args.has(QStringLiteral("--category"))) {
        const std::optional<qint32> found = cliCategory(dm, args.value(QStringLiteral("--category")), true);
        if (!found)
            return cliFailed;
        catid = *found;
    }
    TTransaction t;
    t.FDate = date;
    // The type comes from --income alone, and setAmountForType puts the unsigned amount on that
    // type's side.
    t.FTransactionType = args.has(QStringLiteral("--income")) ? ttIncome : ttExpense;
    t.setAmountForType(t.FTransactionType, *amount);
    t.FCategory = catid;
    t.FNotes = args.value(QStringLiteral("--notes"));
    return reportNewId(TLedgerEdits(dm).AddTransaction(t), "tid");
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
    // The name is checked after trimming, so " Food " clashes with an existing "Food" and the
    // command fails with a message.
    if (dm.CheckCategoryNameExists(name)) {
        cliErr() << "a category named " << name << " exists\n";
        return cliFailed;
    }
    TCategory c;
    c.FName = name;
    // The category type follows --income, the same flag add-transaction uses for the transaction
    // type.
    c.FCategoryType = args.has(QStringLiteral("--income")) ? ctIncome : ctExpense;
    c.FGroupName = args.value(QStringLiteral("--group")).trimmed();
    // New categories always get these two colors; the command has no option to choose them.
    c.FColor = clWindowText;
    c.FBackColor = clWindow;
    return reportNewId(TLedgerEdits(dm).AddCategory(c), "catid");
}

int runDeleteCategory(const TCliArgs &args)
{
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!openForChange(dm, args))
        return cliFailed;
    // The category to delete is resolved with false, unlike the replacement.
    const std::optional<qint32> catid = cliCategory(dm, args.positional.value(1), false);
    if (!catid)
        return cliFailed;
    // -1 means no --replace-with was given. 0 is a real answer meaning "none": for example,
    // "--replace-with 0" lets a category still in use be deleted, and the delete gets 0 as the
    // replacement.
    qint32 replacement = -1;
    if (args.has(QStringLiteral("--replace-with"))) {
        const std::optional<qint32> other = cliCategory(dm, args.value(QStringLiteral("--replace-with")), true);
        if (!other)
            return cliFailed;
        // Naming the same category as its own replacement is refused, even after both names
        // resolve.
        if (*other == *catid)
            return cliRefuse(QStringLiteral("--replace-with names another category, 0 for none"));
        replacement = *other;
    }
    // As the window: a category still in use is only deleted with a replacement.
    if (replacement < 0 && (dm.CheckExistingTransactions(*catid) || dm.CheckExistingRecurringTransactions(*catid))) {
        cliErr() << "category " << *catid << " is in use; name its replacement with --replace-with\n";
        return cliFailed;
    }
    return cliReportEdit(TLedgerEdits(dm).DeleteCategory(*catid, replacement));
}

int runDeleteRecurring(const TCliArgs &args)
{
    // A missing or bad --ids is refused before the file is opened.
    const QList<qint32> ids = idList(args.value(kIds));
    if (ids.isEmpty())
        return cliRefuse(QStringLiteral("--ids takes recurring transaction ids separated by commas"));
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!openForChange(dm, args))
        return cliFailed;
    return cliReportEdit(TLedgerEdits(dm).DeleteSchedules(ids));
}

// Backs both delete-transactions (setCategory false) and set-category (true); the ids are checked
// before the file opens.
int runEdit(const TCliArgs &args, bool setCategory)
{
    const QList<qint32> ids = idList(args.value(kIds));
    if (ids.isEmpty())
        return cliRefuse(QStringLiteral("--ids takes transaction ids separated by commas"));
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!openForChange(dm, args))
        return cliFailed;
    qint32 catid = 0;
    if (setCategory) {
        // CATEGORY is positional 1 and is resolved only for set-category, after the file is open.
        const std::optional<qint32> found = cliCategory(dm, args.positional.value(1), true);
        if (!found)
            return cliFailed;
        catid = *found;
    }
    TLedgerEdits edits(dm);
    return cliReportEdit(setCategory ? edits.SetCategory(ids, catid) : edits.DeleteTransactions(ids));
}

// Each registration holds the usage text, then the options that take a value, then the function to
// run, and, when present, the flags that take none.
const TCliRegistration deleteRegistration(
    QStringLiteral("delete-transactions"),
    {QStringLiteral("delete-transactions FILE --ids LIST [--password-env VAR]  delete the transactions with these ids "
                    "(comma-separated), all or none"),
     {kIds, kPasswordEnv}, [](const TCliArgs &args) { return runEdit(args, false); }});

const TCliRegistration setCategoryRegistration(
    QStringLiteral("set-category"),
    {QStringLiteral("set-category FILE CATEGORY --ids LIST [--password-env VAR]  give the transactions with these ids "
                    "(comma-separated) the category CATEGORY (its id or name; 0: none), all or none"),
     {kIds, kPasswordEnv}, [](const TCliArgs &args) { return runEdit(args, true); }});

// --income is a flag, while --category and --notes take values.
const TCliRegistration addTransactionRegistration(
    QStringLiteral("add-transaction"),
    {QStringLiteral("add-transaction FILE DATE AMOUNT [--income] [--category CATEGORY] [--notes TEXT] [--password-env VAR]  "
                    "add an expense (an income with --income) of AMOUNT, written without a sign, on DATE (yyyy-mm-dd); "
                    "prints the new transaction's id"),
     {QStringLiteral("--category"), QStringLiteral("--notes"), kPasswordEnv}, runAddTransaction,
     {QStringLiteral("--income")}});

const TCliRegistration addCategoryRegistration(
    QStringLiteral("add-category"),
    {QStringLiteral("add-category FILE NAME [--income] [--group GROUP] [--password-env VAR]  add an expense category "
                    "(an income category with --income); prints the new category's id"),
     {QStringLiteral("--group"), kPasswordEnv}, runAddCategory, {QStringLiteral("--income")}});

const TCliRegistration deleteCategoryRegistration(
    QStringLiteral("delete-category"),
    {QStringLiteral("delete-category FILE CATEGORY [--replace-with CATEGORY] [--password-env VAR]  delete a category "
                    "(by id or name); one in use moves its transactions, recurring transactions and patterns to the "
                    "replacement (0: none)"),
     {QStringLiteral("--replace-with"), kPasswordEnv}, runDeleteCategory});

const TCliRegistration deleteRecurringRegistration(
    QStringLiteral("delete-recurring"),
    {QStringLiteral("delete-recurring FILE --ids LIST [--password-env VAR]  delete the recurring transactions with "
                    "these ids (comma-separated), all or none"),
     {kIds, kPasswordEnv}, runDeleteRecurring});

} // namespace
