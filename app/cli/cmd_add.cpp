// add: one transaction typed on the command line, its amount read as the amount fields read it.
#include "cli_ledger.h"

#include "ledger/typed_amount.h"

namespace {

const QStringList kOptions{QStringLiteral("--date"), QStringLiteral("--amount"), QStringLiteral("--type"),
                           QStringLiteral("--category"), QStringLiteral("--notes"), QStringLiteral("--password-env")};

// No --type means expense; any unknown name gives 0, which runAdd refuses before the file is
// opened.
int typeOf(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("expense"))
        return ttExpense;
    if (name == QLatin1String("income"))
        return ttIncome;
    if (name == QLatin1String("refund"))
        return ttRefund;
    return 0;
}

int runAdd(const TCliArgs &args)
{
    // Read straight with Qt::ISODate, so a missing --date or a day that does not exist is refused.
    const QDate date = QDate::fromString(args.value(QStringLiteral("--date")), Qt::ISODate);
    if (!date.isValid())
        return cliRefuse(QStringLiteral("--date is a day written yyyy-mm-dd"));
    const int type = typeOf(args.value(QStringLiteral("--type")));
    if (type == 0)
        return cliRefuse(QStringLiteral("--type takes expense, income or refund"));
    const QString typed = args.value(QStringLiteral("--amount"));
    const TTypedAmount amount = ReadTypedAmount(typed, QLocale());
    if (!amount.ok())
        return cliRefuse(TypedAmountMessage(amount.Problem, typed));
    // Zero passes; only a negative amount is refused, since the direction comes from --type.
    if (*amount.Value < Money())
        return cliRefuse(QStringLiteral("the amount is written without a sign; --type says which way it goes"));

    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return cliFailed;
    dm.LoadLedgerData();
    TTransaction record;
    record.FDate = date;
    record.FTransactionType = type;
    (type == ttExpense ? record.FAmountOut : record.FAmountIn) = *amount.Value;
    record.FNotes = args.value(QStringLiteral("--notes"));
    if (args.has(QStringLiteral("--category"))) {
        const QString name = args.value(QStringLiteral("--category")).trimmed();
        const QList<TCategory *> *all = dm.GetCategoryList(0);
        // A null list is read as empty; the trimmed name is matched, ignoring case, against the
        // stored names as they are, and the first match wins.
        for (const TCategory *c : all ? *all : QList<TCategory *>())
            if (c->FId > 0 && c->FName.compare(name, Qt::CaseInsensitive) == 0) {
                record.FCategory = c->FId;
                break;
            }
        // Still 0 or below means no match, which is reported before anything is written.
        if (record.FCategory <= 0) {
            cliErr() << "no category named " << name << "\n";
            return cliFailed;
        }
    }
    // A non-positive id means the insert failed; the run ends with cliFailed.
    const qint32 tid = dm.AddTransactionToDB(record);
    if (tid <= 0)
        return cliFailed;
    // Output is the new id, the day and the amount as Money prints it, separated by tabs.
    cliOut() << "added " << tid << '\t' << date.toString(Qt::ISODate) << '\t' << amount.Value->toString() << '\n';
    return cliOk;
}

const TCliRegistration add(QStringLiteral("add"),
    {QStringLiteral("add FILE --date YYYY-MM-DD --amount AMOUNT [--type expense|income|refund] [--category NAME] "
                    "[--notes TEXT] [--password-env VAR]  add a transaction; the amount in the locale's form or "
                    "the other common one (12,50 or 12.50; 1.234,56 or 1,234.56)"),
     kOptions, runAdd});

} // namespace
