#pragma once
// The figures of a month's budget, computed once for the budget page, the
// sidebar, the reports and tallowby-cli: per category budget, carried in,
// spent, planned and left, their sums per group and per type, and the
// estimate from past months (docs/budgets.md).
#include "ledger/budget_plan.h"

#include <QList>
#include <QString>

class TdmTotals;

struct TBudgetLine
{
    qint32 Category = 0;   // 0 for a group or a total
    QString Name;          // the category's or the group's
    QString Group;         // the category's group; empty for none
    bool Income = false;   // an income category (or a sum of them)
    bool Budgeted = false; // a budget applies (a sum: any of its categories has one)
    // Of a category: its every-month amount, the amount of this month, and the
    // first month of its carry-over (invalid when off).
    std::optional<Money> EveryMonth, ThisMonth;
    QDate CarryFrom;
    Money Budget, CarriedIn, Spent, Planned, Left;

    // An expense category (or sum) with a budget whose left is below zero.
    bool Over() const { return !Income && Budgeted && Left < Money(); }
    // Adds the money of another line.
    void Add(const TBudgetLine &other);
};

struct TBudgetFigures
{
    QDate Month;            // first day
    bool HasBudget = false; // the file holds any budget row
    // Expense categories, then income ones; each by group (ungrouped last), then name.
    QList<TBudgetLine> Categories;
    // Sums of the budgeted categories of each group, in the same order.
    QList<TBudgetLine> Groups;
    TBudgetLine ExpenseTotal, IncomeTotal;
    // Spent and planned of expense categories without a budget: in no sum above.
    Money Unbudgeted;

    const TBudgetLine *Find(qint32 catid) const;
};

// The figures of the month of day. Empty (no categories) while no file is open.
TBudgetFigures ComputeBudgetMonth(TdmTotals &dm, const QDate &day);

// The expense categories with a budget that a change took further over it:
// over afterwards, with more spent and less left than before. The most over
// first. Empty unless both are figures of the same month.
QList<TBudgetLine> NewlyOverspent(const TBudgetFigures &before, const TBudgetFigures &after);

struct TBudgetEstimate
{
    qint32 Category = 0;
    QString Name, Group;
    bool Income = false;
    Money Average;                     // exact to 1/10000, halves away from zero
    Money Estimate;                    // the multiple of the step nearest the average
    std::optional<Money> EveryMonth;   // the amount it would replace
};

// Per category, the average spent (received, for income) of the months whole
// months before the month of day, and that rounded to the nearest multiple of
// step (a step of 0 or less counts as 0.0001). Only categories whose estimate
// is above zero, in the order of the figures.
QList<TBudgetEstimate> EstimateBudgets(TdmTotals &dm, const QDate &day, int months, Money step);

// The nearest multiple of step to total / count (halves away from zero), for
// total >= 0 and count > 0.
Money RoundedShare(Money total, qint64 count, Money step);
