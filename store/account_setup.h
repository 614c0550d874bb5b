#pragma once
// Every transaction belongs to an account. A file from before accounts gets its
// one account here, and rows another program added without one go to the first
// open account. Run inside the schema check's transaction (docs/accounts.md).
#include <QString>

class TDbConnection;

// Account kinds (accounts.kind).
enum TAccountKind : int { akCash = 1, akCurrent = 2, akCard = 3, akSavings = 4, akOther = 9 };

// Cleared states (transactions.cleared); null reads as not cleared.
enum TClearedState : int { csNotCleared = 0, csCleared = 1, csReconciled = 2 };

// SQL for the account bound at ?n: itself when above 0, else keep (a column
// name, for an update) or, without one, the first open account.
QString AccountOrFirstSql(int n, const QString &keep = QString());

// "SELECT acid ..." of the first open account (the one rows without an account go to).
QString FirstOpenAccountSql();

// Adds the account named defaultName when the file has none.
void EnsureDefaultAccount(TDbConnection &db, const QString &defaultName);
// Gives every transaction and recurring transaction without an account the
// first open one; returns the rows moved.
qint64 MoveRowsWithoutAccount(TDbConnection &db);
