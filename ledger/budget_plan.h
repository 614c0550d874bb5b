#pragma once
// The budget rows of a budget file as a plan per category: the every-month
// amount, the amounts of single months and the month carry-over starts in
// (docs/budgets.md). Read-only; changes go through TLedgerEdits.
#include "ledger/money.h"
#include "store/engine.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <optional>

// The kind column of the budget table; stored, so the numbers never change.
enum TBudgetKind : int {
    bkEveryMonth = 1,
    bkOneMonth = 2,
    bkCarry = 3,
};

// A month as a number that counts on across years: year * 12 + month - 1.
inline int BudgetMonthIndex(const QDate &day) { return day.year() * 12 + day.month() - 1; }
inline QDate BudgetMonthStart(int index) { return QDate(index / 12, index % 12 + 1, 1); }
// "YYYY-MM", as the month column holds it.
QString BudgetMonthText(const QDate &day);
// The first day of the month of a "YYYY-MM" text; invalid for anything else.
QDate BudgetMonthFromText(const QString &text);

struct TCategoryBudget
{
    std::optional<Money> EveryMonth;
    QMap<int, Money> Months;  // by BudgetMonthIndex
    std::optional<int> CarryFrom; // BudgetMonthIndex of the first month that carries on

    // The amount that applies to the month, if any.
    std::optional<Money> AmountIn(int month) const;
    // A budget applies to the month: an amount, or carry-over begun by then.
    bool BudgetedIn(int month) const { return AmountIn(month).has_value() || (CarryFrom && *CarryFrom <= month); }
};

using TBudgetPlan = QHash<qint32, TCategoryBudget>;

// Every row of the budget table; empty when the file has no such table (an
// older file opened read-only). Rows that cannot be read (a month that is no
// month, an unknown kind) are left out.
TBudgetPlan LoadBudgetPlan(TDbConnection &db);
// True when the file holds any budget row.
bool HasBudgetRows(TDbConnection &db);
