/*
 * Computes a month's budget figures from the budget plan, the category sums per month and the
 * expected recurring occurrences. ComputeBudgetMonth finds the earliest month any carry-over
 * reaches back to. It reads actual sums and planned occurrences from there to the end of the
 * month. Then it builds one line per category in orderedCategories order and adds budgeted lines
 * to the expense or income total and to group lines. NewlyOverspent compares two such results, and
 * EstimateBudgets averages past months, rounded by RoundedShare.
 */
#include "ledger/budget_figures.h"

#include "ledger/dm_totals.h"
#include "ledger/dm_totals_cache.h"
#include "ledger/expected_occurrences.h"

#include <algorithm>

namespace {

struct TInOut
{
    Money In, Out;
};

// Category -> month index -> money in and out.
using TMonthSums = QHash<qint32, QHash<int, TInOut>>;

// Null, as for a category with no rows in that direction, becomes zero; a REAL that
// Money::fromDouble rejects also becomes zero.
Money moneyOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    // Sums of the integer columns stay integers; a REAL only comes from a value
    // another program wrote, and is rounded to the stored scale.
    if (v.typeId() == QMetaType::Double)
        return Money::fromDouble(v.toDouble() / double(Money::Scale)).value_or(Money());
    return Money::fromRaw(v.toLongLong());
}

// The sums of the months first..last (indexes) per category: from the month
// table the totals keep when it can be used, else from the months' rows.
TMonthSums monthSums(TDbConnection &db, int first, int last)
{
    // first and last are month indexes and last is inclusive, so after is the start of the month
    // following it.
    TMonthSums sums;
    const QDate from = BudgetMonthStart(first), after = BudgetMonthStart(last + 1);
    // Accumulates one row into sums; a month text not in "YYYY-MM" form is skipped, and rows of
    // the same category and month add up.
    const auto add = [&sums](const QString &month, qint64 catid, const QVariant &in, const QVariant &out) {
        const QDate m = BudgetMonthFromText(month);
        if (!m.isValid())
            return;
        TInOut &s = sums[qint32(catid)][BudgetMonthIndex(m)];
        s.In += moneyOf(in);
        s.Out += moneyOf(out);
    };
    if (MonthCategoryTableUsable(db)) {
        // Months compare as "YYYY-MM" texts from the first through the last inclusive; only rows
        // with a positive category and at least one transaction are taken.
        TDbQuery q = db.query(QStringLiteral("SELECT ym, catid, insum, outsum FROM tlw_month_cat"
                                             " WHERE ym >= :first AND ym <= :last AND cnull = 0 AND catid > 0 AND tcount > 0"),
                              {{QStringLiteral(":first"), BudgetMonthText(from)},
                               {QStringLiteral(":last"), BudgetMonthText(BudgetMonthStart(last))}});
        while (q.next())
            add(q.text(0), q.int64(1), q.value(2), q.value(3));
        return sums;
    }
    // The fallback groups transactions by the first seven characters of tdate, the same "YYYY-MM"
    // form, over from <= tdate < after.
    TDbQuery q = db.query(QStringLiteral("SELECT substr(tdate,1,7), catid, sum(inflow), sum(outflow) FROM transactions"
                                         " WHERE tdate >= :from AND tdate < :after AND catid > 0 GROUP BY 1, 2"),
                          {{QStringLiteral(":from"), from}, {QStringLiteral(":after"), after}});
    while (q.next())
        add(q.text(0), q.int64(1), q.value(2), q.value(3));
    return sums;
}

// What counts for the category: an expense one spends outflow less inflow,
// an income one receives inflow less outflow.
Money signedFor(bool income, const TInOut &s) { return income ? s.In - s.Out : s.Out - s.In; }

struct TCategoryInfo
{
    qint32 Id = 0;
    QString Name, Group;
    bool Income = false;
};

// Expense categories, then income ones; grouped ones by group, ungrouped last; then by name.
QList<TCategoryInfo> orderedCategories(const TdmTotals &dm)
{
    QList<TCategoryInfo> list;
    for (const TCategory *c : dm.Categories())
        if (c && c->FId > 0)
            list << TCategoryInfo{c->FId, c->FName, c->FGroupName.trimmed(), isIncomeCategoryType(c->FCategoryType)};
    // Stable sort: expense before income, grouped before ungrouped, then group name and name
    // ignoring case, and the id last, so equal names keep a fixed order.
    std::stable_sort(list.begin(), list.end(), [](const TCategoryInfo &a, const TCategoryInfo &b) {
        if (a.Income != b.Income)
            return !a.Income;
        if (a.Group.isEmpty() != b.Group.isEmpty())
            return b.Group.isEmpty();
        if (const int g = a.Group.compare(b.Group, Qt::CaseInsensitive); g != 0)
            return g < 0;
        if (const int n = a.Name.compare(b.Name, Qt::CaseInsensitive); n != 0)
            return n < 0;
        return a.Id < b.Id;
    });
    return list;
}

} // namespace

void TBudgetLine::Add(const TBudgetLine &o)
{
    Budgeted = Budgeted || o.Budgeted;
    Budget += o.Budget;
    CarriedIn += o.CarriedIn;
    Spent += o.Spent;
    Planned += o.Planned;
    Left += o.Left;
}

const TBudgetLine *TBudgetFigures::Find(qint32 catid) const
{
    for (const TBudgetLine &l : Categories)
        if (l.Category == catid)
            return &l;
    return nullptr;
}

TBudgetFigures ComputeBudgetMonth(TdmTotals &dm, const QDate &day)
{
    TBudgetFigures f;
    f.Month = QDate(day.year(), day.month(), 1);
    f.ExpenseTotal.Income = false;
    f.IncomeTotal.Income = true;
    if (!dm.CheckConnection())
        return f;
    TDbConnection &db = dm.Connection();
    const TBudgetPlan plan = LoadBudgetPlan(db);
    f.HasBudget = !plan.isEmpty();
    const QList<TCategoryInfo> categories = orderedCategories(dm);
    const int month = BudgetMonthIndex(f.Month);

    // Carry-over chains reach back to the first month a category carries from.
    int first = month;
    // Type per listed category; schedules whose category is not listed here, such as those with no
    // category, are skipped below.
    QHash<qint32, bool> income;
    for (const TCategoryInfo &c : categories) {
        income.insert(c.Id, c.Income);
        const auto p = plan.constFind(c.Id);
        // A carry that starts after this month does not move first; for May with a carry from
        // February, sums and occurrences are read from February on.
        if (p != plan.cend() && p->CarryFrom && *p->CarryFrom < first)
            first = *p->CarryFrom;
    }
    const TMonthSums spent = monthSums(db, first, month);
    // Planned: the recurring occurrences still to come, as the expected totals count them.
    QHash<qint32, QHash<int, Money>> planned;
    // to is the last day of the asked month, so occurrences later in this month count as planned.
    const QDate from = BudgetMonthStart(first), to = BudgetMonthStart(month + 1).addDays(-1);
    for (const TSchedule &s : dm.GetScheduleList()) {
        const auto kind = income.constFind(s.FCategory);
        if (kind == income.cend())
            continue;
        const Money amount = signedFor(*kind, TInOut{s.FAmountIn, s.FAmountOut});
        QHash<int, Money> &months = planned[s.FCategory];
        // Each expected occurrence in the range adds the schedule's amount, signed for the
        // category's type, to its month.
        ForEachExpectedOccurrence(s.FScheduleType, s.FDate, s.FEndDate, from, to,
                                  [&](const QDate &d) { months[BudgetMonthIndex(d)] += amount; });
    }

    const TCategoryBudget none;
    for (const TCategoryInfo &c : categories) {
        const auto p = plan.constFind(c.Id);
        const TCategoryBudget &b = p == plan.cend() ? none : *p;
        const QHash<int, TInOut> noSums;
        const auto sp = spent.constFind(c.Id);
        const QHash<int, TInOut> &catSpent = sp == spent.cend() ? noSums : *sp;
        const auto pl = planned.constFind(c.Id);
        const QHash<int, Money> noPlanned;
        const QHash<int, Money> &catPlanned = pl == planned.cend() ? noPlanned : *pl;
        const auto spentIn = [&](int m) { return signedFor(c.Income, catSpent.value(m)); };
        // Left of a month is its budget (zero without one) plus what was carried in, less spent
        // and planned: budget 100, carried 20, spent 70 and planned 10 give 40.
        const auto leftIn = [&](int m, Money carried) {
            return b.AmountIn(m).value_or(Money()) + carried - spentIn(m) - catPlanned.value(m);
        };

        TBudgetLine l;
        l.Category = c.Id;
        l.Name = c.Name;
        l.Group = c.Group;
        l.Income = c.Income;
        l.EveryMonth = b.EveryMonth;
        if (const auto own = b.Months.constFind(month); own != b.Months.cend())
            l.ThisMonth = *own;
        if (b.CarryFrom) {
            l.CarryFrom = BudgetMonthStart(*b.CarryFrom);
            // What is left of each month from the first on is carried into the next.
            Money carried;
            // Each month from the carry start to the one before this month passes its left on as
            // the next month's carried; a carry start at or after this month carries nothing.
            for (int m = *b.CarryFrom; m < month; ++m)
                carried = leftIn(m, carried);
            l.CarriedIn = carried;
        }
        l.Budgeted = b.BudgetedIn(month);
        l.Budget = b.AmountIn(month).value_or(Money());
        l.Spent = spentIn(month);
        l.Planned = catPlanned.value(month);
        l.Left = leftIn(month, l.CarriedIn);
        f.Categories << l;

        // Unbudgeted income is dropped; unbudgeted expense goes only to Unbudgeted, never to the
        // totals or groups.
        if (!l.Budgeted) {
            if (!l.Income)
                f.Unbudgeted += l.Spent + l.Planned;
            continue;
        }
        (l.Income ? f.IncomeTotal : f.ExpenseTotal).Add(l);
        if (l.Group.isEmpty())
            continue;
        // Groups are matched by type and by name ignoring case; a new group line starts empty and
        // then takes this line's money through Add.
        TBudgetLine *group = nullptr;
        for (TBudgetLine &g : f.Groups)
            if (g.Income == l.Income && g.Name.compare(l.Group, Qt::CaseInsensitive) == 0)
                group = &g;
        if (!group) {
            TBudgetLine g;
            g.Name = l.Group;
            g.Group = l.Group;
            g.Income = l.Income;
            f.Groups << g;
            group = &f.Groups.last();
        }
        group->Add(l);
    }
    return f;
}

QList<TBudgetLine> NewlyOverspent(const TBudgetFigures &before, const TBudgetFigures &after)
{
    QList<TBudgetLine> over;
    // Figures of different months, or a default before with an invalid month, give an empty list.
    if (!before.Month.isValid() || before.Month != after.Month)
        return over;
    for (const TBudgetLine &l : after.Categories) {
        if (!l.Over())
            continue;
        const TBudgetLine *was = before.Find(l.Category);
        // A category with no line in before is not reported.
        if (was && l.Spent > was->Spent && l.Left < was->Left)
            over << l;
    }
    // Ascending Left puts the most negative first.
    std::stable_sort(over.begin(), over.end(), [](const TBudgetLine &a, const TBudgetLine &b) { return a.Left < b.Left; });
    return over;
}

Money RoundedShare(Money total, qint64 count, Money step)
{
    // A step of zero or less is taken as one raw unit; 128-bit arithmetic keeps 2 * count * step
    // from overflowing.
    const __int128 s = step.raw() > 0 ? step.raw() : 1;
    const __int128 t = total.raw();
    // Adding half the divisor before the truncating division rounds halves up for total >= 0:
    // total 1000, count 3 and step 100 give (2000 + 300) / 600 = 3, so 300.
    const __int128 q = (2 * t + count * s) / (2 * count * s);
    return Money::fromRaw(qint64(q * s));
}

QList<TBudgetEstimate> EstimateBudgets(TdmTotals &dm, const QDate &day, int months, Money step)
{
    QList<TBudgetEstimate> list;
    if (!dm.CheckConnection() || months <= 0)
        return list;
    TDbConnection &db = dm.Connection();
    const int month = BudgetMonthIndex(day);
    // The whole months before this one: for months 3, the three months ending with last month.
    const TMonthSums sums = monthSums(db, month - months, month - 1);
    const TBudgetPlan plan = LoadBudgetPlan(db);
    for (const TCategoryInfo &c : orderedCategories(dm)) {
        Money total;
        for (const TInOut &s : sums.value(c.Id))
            total += signedFor(c.Income, s);
        // Categories with nothing spent or received over the period are left out, as are those
        // whose estimate rounds to zero, such as a total of 40 raw over one month with step 100.
        if (total <= Money())
            continue;
        TBudgetEstimate e;
        e.Category = c.Id;
        e.Name = c.Name;
        e.Group = c.Group;
        e.Income = c.Income;
        e.Average = RoundedShare(total, months, Money::fromRaw(1));
        e.Estimate = RoundedShare(total, months, step);
        if (e.Estimate <= Money())
            continue;
        if (const auto p = plan.constFind(c.Id); p != plan.cend())
            e.EveryMonth = p->EveryMonth;
        list << e;
    }
    return list;
}
