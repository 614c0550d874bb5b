#pragma once
// Balance before a day and category sums of whole months without reading every
// transaction of the range: net sums per month (tlw_month_totals) and counts and
// sums per month and category (tlw_month_cat) that triggers on transactions keep
// exact on every insert, change and delete, whoever writes. When the triggers are
// missing (a new file, or a table rebuilt by the schema check, which drops
// them) the table is rebuilt from the transactions before it is read.
#include "ledger/money.h"
#include "store/engine.h"

#include <QDate>

// Creates or rebuilds the month table and its triggers unless they are in place
// (true when it had to), and the covering index tlw_totals_cover on
// transactions (tdate, catid, inflow, outflow) that the summaries read.
bool EnsureMonthTotalsCache(TDbConnection &db);

// True when tlw_month_cat is in place and every row of transactions is regular
// (see the key in the .cpp), so whole-month category sums may come from it.
bool MonthCategoryTableUsable(TDbConnection &db);

// sum(inflow - outflow) of the transactions with tdate < before: the same value
// as "SELECT sum(inflow-outflow) FROM transactions where tdate < :before", with a
// null sum read as 0.
Money BalanceBefore(TDbConnection &db, const QDate &before);
