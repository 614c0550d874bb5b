// budget: the figures of a month's budget (the ones the budget page shows), a
// category's budget set through the write layer, and the estimate from the
// months before (docs/budgets.md).
#include "cli_ledger.h"

#include "base/clock.h"
#include "ledger/budget_figures.h"
#include "ledger/ledger_edits.h"
#include "ledger/typed_amount.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Option names shared by the checks in runBudget, the helpers that read them and the registration
// at the end.
const QString kMonth = QStringLiteral("--month");
const QString kSet = QStringLiteral("--set");
const QString kEvery = QStringLiteral("--every-month");
const QString kCarry = QStringLiteral("--carry");
const QString kEstimate = QStringLiteral("--estimate");
const QString kRound = QStringLiteral("--round");
const QString kApply = QStringLiteral("--apply");
const QString kJson = QStringLiteral("--json");

// Control characters such as tab and newline become spaces, so a name cannot break the
// tab-separated rows: "Food\tOut" prints as "Food Out".
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

// A category given by id or by name (letter case ignored); 0 when none is found.
qint32 categoryOf(const Tdm &dm, const QString &given)
{
    bool isId = false;
    const qint32 id = given.trimmed().toInt(&isId);
    if (isId)
        return id > 0 && !dm.GetCategoryNameById(0, id).isEmpty() ? id : 0;
    for (const TCategory *c : dm.Categories())
        if (c->FId > 0 && c->FName.compare(given.trimmed(), Qt::CaseInsensitive) == 0)
            return c->FId;
    return 0;
}

QString typeName(bool income) { return income ? QStringLiteral("income") : QStringLiteral("expense"); }

// none when the line has no budget, whatever was spent; otherwise over or ok, as Over() decides.
QString state(const TBudgetLine &l)
{
    if (!l.Budgeted)
        return QStringLiteral("none");
    return l.Over() ? QStringLiteral("over") : QStringLiteral("ok");
}

// A missing amount becomes JSON null, not a zero amount.
QJsonValue optionalMoney(const std::optional<Money> &m) { return m ? QJsonValue(m->toString()) : QJsonValue(); }

// The money fields common to category lines, group lines and the two totals, so all three have one
// shape in JSON.
QJsonObject moneyOf(const TBudgetLine &l)
{
    return {{QStringLiteral("budget"), l.Budget.toString()},     {QStringLiteral("carried_in"), l.CarriedIn.toString()},
            {QStringLiteral("spent"), l.Spent.toString()},       {QStringLiteral("planned"), l.Planned.toString()},
            {QStringLiteral("left"), l.Left.toString()},         {QStringLiteral("over"), l.Over()}};
}

// Category objects add their id, group, type and how they were budgeted; group objects add only
// their name and type; carry_from is the month text or null.
QJsonObject figuresJson(const TBudgetFigures &f)
{
    QJsonArray categories, groups;
    for (const TBudgetLine &l : f.Categories) {
        QJsonObject o = moneyOf(l);
        o.insert(QStringLiteral("catid"), l.Category);
        o.insert(QStringLiteral("name"), l.Name);
        o.insert(QStringLiteral("group"), l.Group);
        o.insert(QStringLiteral("type"), typeName(l.Income));
        o.insert(QStringLiteral("budgeted"), l.Budgeted);
        o.insert(QStringLiteral("every_month"), optionalMoney(l.EveryMonth));
        o.insert(QStringLiteral("this_month"), optionalMoney(l.ThisMonth));
        o.insert(QStringLiteral("carry_from"), l.CarryFrom.isValid() ? QJsonValue(BudgetMonthText(l.CarryFrom)) : QJsonValue());
        categories.append(o);
    }
    for (const TBudgetLine &g : f.Groups) {
        QJsonObject o = moneyOf(g);
        o.insert(QStringLiteral("name"), g.Name);
        o.insert(QStringLiteral("type"), typeName(g.Income));
        groups.append(o);
    }
    return {{QStringLiteral("month"), BudgetMonthText(f.Month)},
            {QStringLiteral("has_budget"), f.HasBudget},
            {QStringLiteral("categories"), categories},
            {QStringLiteral("groups"), groups},
            {QStringLiteral("totals"),
             QJsonObject{{QStringLiteral("expense"), moneyOf(f.ExpenseTotal)}, {QStringLiteral("income"), moneyOf(f.IncomeTotal)}}},
            {QStringLiteral("unbudgeted"), f.Unbudgeted.toString()}};
}

// One tab-separated row in the column order of show's header; the state column comes from state().
void printLine(const QString &kind, const TBudgetLine &l, const QString &group, const QString &catid, const QString &name)
{
    cliOut() << QStringList{kind,
                            typeName(l.Income),
                            oneLine(group),
                            catid,
                            oneLine(name),
                            l.Budget.toString(),
                            l.CarriedIn.toString(),
                            l.Spent.toString(),
                            l.Planned.toString(),
                            l.Left.toString(),
                            state(l)}
                    .join(QLatin1Char('\t'))
             << "\n";
}

int show(Tdm &dm, const QDate &month, bool json)
{
    // --json prints the whole figures object on one compact line; otherwise a month line, a header
    // and the rows follow.
    const TBudgetFigures f = ComputeBudgetMonth(dm, month);
    if (json) {
        cliOut() << QString::fromUtf8(QJsonDocument(figuresJson(f)).toJson(QJsonDocument::Compact)) << "\n";
        return cliOk;
    }
    cliOut() << "month\t" << BudgetMonthText(f.Month) << "\n";
    cliOut() << "line\ttype\tgroup\tcatid\tname\tbudget\tcarried_in\tspent\tplanned\tleft\tstate\n";
    for (const TBudgetLine &l : f.Categories)
        printLine(QStringLiteral("category"), l, l.Group, QString::number(l.Category), l.Name);
    // Group rows have no id and carry their name in both the group and the name columns.
    for (const TBudgetLine &g : f.Groups)
        printLine(QStringLiteral("group"), g, g.Name, QString(), g.Name);
    // Expense total then income total, both marked total and told apart by the type column, with
    // group, id and name left empty.
    printLine(QStringLiteral("total"), f.ExpenseTotal, QString(), QString(), QString());
    printLine(QStringLiteral("total"), f.IncomeTotal, QString(), QString(), QString());
    cliOut() << "unbudgeted\t" << f.Unbudgeted.toString() << "\n";
    return cliOk;
}

// The second positional is the amount: "keep" leaves it as stored, "none" sets the amount with no
// value, and anything else must read as an amount.
int set(Tdm &dm, const TCliArgs &args, const QDate &month)
{
    const qint32 catid = categoryOf(dm, args.value(kSet));
    if (catid == 0) {
        cliErr() << "no category " << args.value(kSet) << "\n";
        return cliFailed;
    }
    TBudgetChange change;
    change.Category = catid;
    // Only a run with --month makes a one-month change; without it OneMonth is false and Month is
    // the first day of the current month.
    change.OneMonth = args.has(kMonth);
    change.Month = month;
    const QString typed = args.positional.value(1).trimmed();
    if (typed != QLatin1String("keep")) {
        change.SetAmount = true;
        if (typed != QLatin1String("none")) {
            const TTypedAmount read = ReadTypedAmount(typed, QLocale());
            if (!read.ok())
                return cliRefuse(TypedAmountMessage(read.Problem, typed));
            change.Amount = read.Value;
        }
    }
    // Carry is set only when --carry is given, with on as true and off as false; runBudget has
    // already refused any other value.
    if (args.has(kCarry))
        change.Carry = args.value(kCarry) == QLatin1String("on");
    return cliReportEdit(TLedgerEdits(dm).ChangeBudget(change));
}

// EstimateBudgets is given the month, the 3, 6 or 12 months and the rounding step that runBudget
// checked.
int estimate(Tdm &dm, const TCliArgs &args, const QDate &month, int months, Money step)
{
    const QList<TBudgetEstimate> list = EstimateBudgets(dm, month, months, step);
    const bool json = args.has(kJson);
    TEditResult applied;
    // With --apply every estimate is written through one ApplyBudgetEstimate call before anything
    // is printed, so a failure shows only its reason.
    if (args.has(kApply)) {
        QList<QPair<qint32, Money>> amounts;
        for (const TBudgetEstimate &e : list)
            amounts << qMakePair(e.Category, e.Estimate);
        applied = TLedgerEdits(dm).ApplyBudgetEstimate(amounts);
        if (!applied.Ok) {
            cliErr() << "nothing was changed:\n" << applied.Message() << "\n";
            return cliFailed;
        }
    }
    if (json) {
        QJsonArray rows;
        for (const TBudgetEstimate &e : list)
            rows.append(QJsonObject{{QStringLiteral("catid"), e.Category},
                                    {QStringLiteral("name"), e.Name},
                                    {QStringLiteral("group"), e.Group},
                                    {QStringLiteral("type"), typeName(e.Income)},
                                    {QStringLiteral("average"), e.Average.toString()},
                                    {QStringLiteral("estimate"), e.Estimate.toString()},
                                    {QStringLiteral("every_month"), optionalMoney(e.EveryMonth)}});
        // applied is true only when the edit did something (Done above 0), so --apply with nothing
        // to change reports false.
        const QJsonObject root{{QStringLiteral("month"), BudgetMonthText(month)},
                               {QStringLiteral("months"), months},
                               {QStringLiteral("step"), step.toString()},
                               {QStringLiteral("estimates"), rows},
                               {QStringLiteral("applied"), args.has(kApply) && applied.Done > 0}};
        cliOut() << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)) << "\n";
        return cliOk;
    }
    cliOut() << "catid\tname\ttype\taverage\testimate\tevery_month\n";
    for (const TBudgetEstimate &e : list)
        cliOut() << e.Category << '\t' << oneLine(e.Name) << '\t' << typeName(e.Income) << '\t' << e.Average.toString()
                 << '\t' << e.Estimate.toString() << '\t' << (e.EveryMonth ? e.EveryMonth->toString() : QString()) << "\n";
    // The last line names the edit, or says that nothing needed changing.
    if (args.has(kApply))
        cliOut() << (applied.Done > 0 ? applied.Name : QStringLiteral("nothing to change")) << "\n";
    return cliOk;
}

int runBudget(const TCliArgs &args)
{
    const bool setting = args.has(kSet), estimating = args.has(kEstimate);
    // Each rule below refuses a wrong mix of options before the file is opened.
    if (setting && estimating)
        return cliRefuse(QStringLiteral("--set and --estimate go one at a time"));
    if (args.positional.size() != (setting ? 2 : 1))
        return cliRefuse(setting ? QStringLiteral("--set takes CATEGORY AMOUNT") : QStringLiteral("wants 1 argument (FILE)"));
    if (!setting && (args.has(kEvery) || args.has(kCarry)))
        return cliRefuse(QStringLiteral("--every-month and --carry go with --set"));
    if (!estimating && (args.has(kRound) || args.has(kApply)))
        return cliRefuse(QStringLiteral("--round and --apply go with --estimate"));
    if (setting && args.has(kJson))
        return cliRefuse(QStringLiteral("--json goes with the figures or --estimate"));
    if (args.has(kEvery) && args.has(kMonth))
        return cliRefuse(QStringLiteral("--month and --every-month go one at a time"));
    if (args.has(kCarry) && args.value(kCarry) != QLatin1String("on") && args.value(kCarry) != QLatin1String("off"))
        return cliRefuse(QStringLiteral("--carry takes on or off"));
    // keep without --carry would change nothing, so it is refused rather than run.
    if (setting && args.positional.value(1).trimmed() == QLatin1String("keep") && !args.has(kCarry))
        return cliRefuse(QStringLiteral("keep leaves the amount as it is: give --carry on or off"));
    const QDate today = TClock::today();
    // The month defaults to the first day of today's month; --month replaces it with the first day
    // that cliMonth reads, so 2024-03 gives 2024-03-01.
    QDate month(today.year(), today.month(), 1);
    if (args.has(kMonth)) {
        month = cliMonth(args);
        if (!month.isValid())
            return cliRefuse(QStringLiteral("--month wants YYYY-MM"));
    }
    int months = 0;
    // The default rounding step, kept when --round is absent; show and set never use it.
    Money step = Money::fromRaw(Money::Scale);
    if (estimating) {
        // toInt gives 0 for text that is not a number, so "six" is refused just like 4.
        months = args.value(kEstimate).toInt();
        if (months != 3 && months != 6 && months != 12)
            return cliRefuse(QStringLiteral("--estimate takes 3, 6 or 12 (months)"));
        if (args.has(kRound)) {
            const QString typed = args.value(kRound);
            const TTypedAmount read = ReadTypedAmount(typed, QLocale());
            if (!read.ok())
                return cliRefuse(TypedAmountMessage(read.Problem, typed));
            if (*read.Value <= Money())
                return cliRefuse(QStringLiteral("--round takes a step above 0"));
            step = *read.Value;
        }
    }
    // Only --set and --apply write, so only they ask cliOpenLedger to refuse a file that is in use
    // or read-only.
    const bool changes = setting || args.has(kApply);
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), changes))
        return cliFailed;
    try {
        // Categories are loaded before any branch, since set looks names up in them.
        dm.LoadCategories();
        if (setting)
            return set(dm, args, month);
        if (estimating)
            return estimate(dm, args, month, months, step);
        return show(dm, month, args.has(kJson));
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
}

// --every-month and --apply go in the fourth list because runBudget only tests that they are
// present; --estimate and --round take a value.
const TCliRegistration budget(
    QStringLiteral("budget"),
    {QStringLiteral("budget FILE [--month YYYY-MM] [--set CATEGORY AMOUNT] [--every-month] [--carry on|off] "
                    "[--estimate 3|6|12] [--round STEP] [--apply] [--json] [--password-env VAR]"
                    "  the budget of a month per category, group and type (budget, carried in, spent, planned, left), "
                    "a category's budget set, or budgets estimated from the months before"),
     {QStringLiteral("--password-env"), kMonth, kSet, kCarry, kEstimate, kRound},
     runBudget,
     {kEvery, kApply},
     {},
     1});

} // namespace
