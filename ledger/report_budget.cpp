/*
 * Builds the budget figures the budget reports print. BudgetYearFigures folds twelve
 * ComputeBudgetMonth results into one TBudgetFigures keyed by category, then derives left, totals
 * and groups from the year's sums. BuildBudgetReportDataSet turns month or year figures into the
 * type-and-group data set that FillReportTemplate prints. It keeps the figures' order and opens a
 * new type or group only when the key differs from the row before, so the figures must arrive
 * sorted by type and group.
 */
#include "ledger/report_budget.h"

#include "ledger/dm_totals.h"

TBudgetFigures BudgetYearFigures(TdmTotals &dm, int year)
{
    // Each total must know its side before lines are added to it through Add.
    TBudgetFigures y;
    y.Month = QDate(year, 1, 1);
    y.ExpenseTotal.Income = false;
    y.IncomeTotal.Income = true;
    for (int m = 1; m <= 12; ++m) {
        const TBudgetFigures f = ComputeBudgetMonth(dm, QDate(year, m, 1));
        // The year counts as having a budget if any one month has one.
        y.HasBudget = y.HasBudget || f.HasBudget;
        for (const TBudgetLine &l : f.Categories) {
            TBudgetLine *sum = nullptr;
            for (TBudgetLine &c : y.Categories)
                if (c.Category == l.Category)
                    sum = &c;
            if (!sum) {
                TBudgetLine first = l;
                // The copy keeps the category's identity fields and the CarriedIn of the first
                // month that lists it. Its amounts restart at zero so the adds below count that
                // month only once.
                first.Budget = first.Spent = first.Planned = first.Left = Money();
                first.ThisMonth.reset();
                y.Categories << first; // carried in as January has it
                sum = &y.Categories.last();
            }
            sum->Budgeted = sum->Budgeted || l.Budgeted;
            sum->Budget += l.Budget;
            sum->Spent += l.Spent;
            sum->Planned += l.Planned;
            // These take the value from the last month that lists the category.
            sum->EveryMonth = l.EveryMonth;
            sum->CarryFrom = l.CarryFrom;
        }
    }
    for (TBudgetLine &c : y.Categories) {
        // Left is worked out from the year's sums, not by adding the monthly lefts: carried 10,
        // budget 120, spent 90 and planned 5 give 35.
        c.Left = c.CarriedIn + c.Budget - c.Spent - c.Planned;
        // Categories with no budget in any month skip totals and groups. Only the expense ones
        // count into Unbudgeted.
        if (!c.Budgeted) {
            if (!c.Income)
                y.Unbudgeted += c.Spent + c.Planned;
            continue;
        }
        (c.Income ? y.IncomeTotal : y.ExpenseTotal).Add(c);
        if (c.Group.isEmpty())
            continue;
        TBudgetLine *group = nullptr;
        // Groups match on side and on name regardless of letter case, so an income "Food" and an
        // expense "Food" stay apart.
        for (TBudgetLine &g : y.Groups)
            if (g.Income == c.Income && g.Name.compare(c.Group, Qt::CaseInsensitive) == 0)
                group = &g;
        if (!group) {
            TBudgetLine g;
            g.Name = g.Group = c.Group;
            g.Income = c.Income;
            y.Groups << g;
            group = &y.Groups.last();
        }
        group->Add(c);
    }
    return y;
}

TReportDataSet BuildBudgetReportDataSet(TReportTemplate kind, const TBudgetFigures &figures)
{
    TReportDataSet set;
    set.kind = kind;
    // The figures come ordered: expenses, then income; grouped ones by group, then the ungrouped.
    for (const TBudgetLine &l : figures.Categories) {
        if (!l.Budgeted)
            continue;
        TReportRow row;
        row.name = l.Name;
        row.groupname = l.Group;
        // Income rows get type 10 and expenses 20, the two types the ctypeidname variable names.
        row.ctypeid = l.Income ? 10 : 20;
        row.budget = l.Budget;
        row.carried = l.CarriedIn;
        row.spent = l.Spent;
        row.planned = l.Planned;
        row.left = l.Left;
        if (set.types.isEmpty() || set.types.last().ctypeid != row.ctypeid) {
            set.types.append(TReportTypeGroup{});
            set.types.last().ctypeid = row.ctypeid;
        }
        TReportTypeGroup &type = set.types.last();
        if (type.groups.isEmpty() || type.groups.last().key.compare(row.groupname, Qt::CaseInsensitive) != 0)
            type.groups.append(TReportGroup{row.groupname, {}, {}});
        TReportGroup &group = type.groups.last();
        group.rows << row;
        group.sums.add(row);
        type.sums.add(row);
        set.total.add(row);
    }
    return set;
}
