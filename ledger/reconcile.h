#pragma once
// The figures of reconciling an account against a bank statement: the rows up
// to the statement date that are not reconciled yet, which of them are ticked,
// and what is left to explain (docs/accounts.md).
#include "ledger/money.h"

#include <QDate>
#include <QList>
#include <QString>

class TDbConnection;

struct TReconcileRow
{
    qint64 Id = 0;
    QDate Date;
    Money Amount; // inflow - outflow
    QString Notes;
    int Cleared = 0;
    bool Ticked = false;
};

struct TReconciliation
{
    Money Reconciled;  // the account's balance over the rows already reconciled
    Money Ticked;      // the sum of the ticked rows
    Money Difference;  // statement balance - (Reconciled + Ticked)
    QList<TReconcileRow> Rows;
};

// ticked: the rows to count; null counts the cleared ones (as a statement import left them).
TReconciliation ReconcileFigures(TDbConnection &db, qint32 acid, const QDate &day, Money balance,
                                 const QList<qint32> *ticked = nullptr);
