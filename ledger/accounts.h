#pragma once
// Accounts as the ledger reads them, and their balances (docs/accounts.md).
// Balances come from the sums per account and month (account_balance_cache.h)
// and the rows of the current month: never from every row.
#include "ledger/money.h"
#include "store/account_setup.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class TDbConnection;

struct TAccount
{
    qint32 Id = 0;
    QString Name;
    int Kind = akCurrent;
    Money Opening;
    QDate OpeningDate;
    bool Closed = false;
    QDate LastReconciled;             // null when never reconciled
    Money LastReconciledBalance;
    QDate StatementDate;              // the last imported statement's closing balance, when it had one
    std::optional<Money> StatementBalance;
};

struct TAccountBalance
{
    TAccount Account;
    Money Today;       // opening + every row up to and including today
    Money Cleared;     // opening + every cleared or reconciled row
    Money Reconciled;  // opening + every reconciled row
    Money Future;      // Today + later rows and recurring occurrences up to the chosen day
};

// Every account, open ones first, each in the order it was added; empty for a
// file without accounts (an older file opened read-only).
QList<TAccount> LoadAccounts(TDbConnection &db);
// The account named name (case does not matter) or with that id; open ones first.
std::optional<TAccount> FindAccount(TDbConnection &db, const QString &nameOrId);
// Balances of every account on today, the future one up to until.
QList<TAccountBalance> AccountBalances(TDbConnection &db, const QDate &today, const QDate &until);
// The net of the rows of an account up to and including day (opening included).
Money AccountBalanceOn(TDbConnection &db, qint32 acid, const QDate &day);

// Account kinds by their CLI names (cash, current, card, savings, other).
QString AccountKindName(int kind);
std::optional<int> AccountKindNamed(const QString &name);
