#pragma once
// Sums per account and month (tlw_month_acct): the net of every row, of the
// cleared rows and of the reconciled rows, kept exact by triggers on
// transactions like the month totals (dm_totals_cache.h), so that balances are
// read from a few hundred month rows and the current month, never from every row.
#include "store/engine.h"

// Creates or rebuilds the table and its triggers unless they are in place; true when it had to.
bool EnsureAccountBalanceCache(TDbConnection &db);
// True when the table and its three triggers are there.
bool AccountBalanceCacheInPlace(TDbConnection &db);

// For the month totals' bulk insert and undo, which switch the row triggers off
// and sum whole sets of rows instead.
void DropAccountBalanceTriggers(TDbConnection &db);
void CreateAccountBalanceTriggers(TDbConnection &db);
// Adds (sign +1) or takes away (sign -1) the rows of transactions t matching where.
void AddAccountBalanceRows(TDbConnection &db, const QString &where, const TDbParams &params, int sign);
