#pragma once
// Which ledger account a statement's rows go to: the account its identity was
// mapped to before, else the one the user names (remembered for next time),
// else the first open account (docs/accounts.md, "Import").
#include "import/parsed_transaction.h"
#include "ledger/business_model.h"

#include <QHash>
#include <QList>
#include <QString>

class TDbConnection;

class TStatementAccounts
{
public:
    // target: the account the user named for statement accounts not mapped yet; 0 for none.
    TStatementAccounts(TDbConnection &db, qint32 target);
    // The account the rows of parsed go to; 0 for the first open account.
    qint32 AccountOf(const TParsedAccount *parsed);
    // The statement accounts among records that no mapping covers, by what a person reads for them.
    QStringList Unmapped(const QList<const TTransaction *> &records);
    // Inside the store's transaction: remembers the identities that went to the
    // named account, and keeps each statement's closing balance on its account.
    // The accounts rows it changes, for the history.
    QList<qint64> AccountsTouched(const QList<const TTransaction *> &records);
    void Remember(const QList<const TTransaction *> &records);

private:
    qint32 mapped(const QString &identity);

    TDbConnection &m_db;
    qint32 m_target;
    QHash<QString, qint32> m_mapped; // identity -> acid (0: not mapped)
};
