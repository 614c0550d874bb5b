/*
 * Decides which ledger account a parsed statement's rows go to by looking up the statement
 * account's identity in the accountid table. Each identity is queried at most once per instance,
 * and a result of 0 is cached too. AccountOf falls back to the constructor's target when there is
 * no mapping. Unmapped names the statement accounts that have no mapping, so the user can be
 * asked. AccountsTouched lists the accounts rows whose balances Remember will then write, and
 * Remember also stores each unmapped identity against the target.
 */
#include "import/statement_accounts.h"

#include "store/engine.h"

#include <QSet>

namespace {

const TParsedAccount *accountOf(const TTransaction *t)
{
    // Null when either the transaction or its parsed transaction is absent.
    return t && t->FParsedTransaction ? t->FParsedTransaction->Account() : nullptr;
}

QString label(const TParsedAccount *a)
{
    // "ofx:BANK/1234/CHECKING" reads as "1234 (CHECKING)"; a QIF account by its name.
    const QString id = a->Identity();
    if (id.startsWith(QLatin1String("ofx:"))) {
        const QStringList parts = id.mid(4).split(QLatin1Char('/'));
        return parts.value(2).isEmpty() ? parts.value(1) : QStringLiteral("%1 (%2)").arg(parts.value(1), parts.value(2));
    }
    return id.section(QLatin1Char(':'), 1);
}

} // namespace

TStatementAccounts::TStatementAccounts(TDbConnection &db, qint32 target) : m_db(db), m_target(target) {}

qint32 TStatementAccounts::mapped(const QString &identity)
{
    // An empty identity is neither queried nor cached, and it always counts as unmapped.
    if (identity.isEmpty())
        return 0;
    auto it = m_mapped.constFind(identity);
    if (it != m_mapped.cend())
        return *it;
    // When several accounts carry one identity, an open one (closed is null or 0) is taken first,
    // then the one with the lowest aiid.
    const qint32 acid = qint32(m_db.scalar(QStringLiteral("SELECT i.acid FROM accountid i JOIN accounts a ON a.acid=i.acid "
                                                          "WHERE i.ident=?1 ORDER BY coalesce(a.closed,0), i.aiid LIMIT 1"),
                                           {{QString(), identity}})
                                   .toLongLong());
    m_mapped.insert(identity, acid);
    return acid;
}

qint32 TStatementAccounts::AccountOf(const TParsedAccount *parsed)
{
    const qint32 known = parsed ? mapped(parsed->Identity()) : 0;
    // A mapping wins over the target; with neither, the result is 0, which stands for the first
    // open account.
    return known > 0 ? known : m_target;
}

QStringList TStatementAccounts::Unmapped(const QList<const TTransaction *> &records)
{
    QStringList out;
    QSet<const TParsedAccount *> seen;
    for (const TTransaction *t : records) {
        const TParsedAccount *a = accountOf(t);
        // Deduplicated by account object, so all rows of one statement add one entry at most; a
        // null account also adds at most one empty entry.
        if (seen.contains(a))
            continue;
        seen.insert(a);
        if (!a || a->Identity().isEmpty())
            out << QString(); // a statement that does not say whose it is
        else if (mapped(a->Identity()) == 0)
            out << label(a);
    }
    return out;
}

QList<qint64> TStatementAccounts::AccountsTouched(const QList<const TTransaction *> &records)
{
    QSet<qint64> ids;
    for (const TTransaction *t : records)
        if (const TParsedAccount *a = accountOf(t); a && a->HasClosingBalance() && AccountOf(a) > 0)
            ids.insert(AccountOf(a));
    return QList<qint64>(ids.cbegin(), ids.cend());
}

void TStatementAccounts::Remember(const QList<const TTransaction *> &records)
{
    QSet<const TParsedAccount *> seen;
    for (const TTransaction *t : records) {
        const TParsedAccount *a = accountOf(t);
        if (!a || seen.contains(a))
            continue;
        seen.insert(a);
        const QString &id = a->Identity();
        // Only with a named target. The new row's kind is 2 for QIF identities and 1 otherwise,
        // and the cache is updated so that later records see the mapping instead of 0.
        if (!id.isEmpty() && mapped(id) == 0 && m_target > 0) {
            m_db.execute(QStringLiteral("INSERT INTO accountid (acid, kind, ident) VALUES (?1, ?2, ?3)"),
                         {{QString(), m_target}, {QString(), id.startsWith(QLatin1String("qif:")) ? 2 : 1}, {QString(), id}});
            m_mapped.insert(id, m_target);
        }
        // The balance goes on the account the rows went to; an invalid closing date is written as
        // NULL.
        if (a->HasClosingBalance() && AccountOf(a) > 0)
            m_db.execute(QStringLiteral("UPDATE accounts SET stmtbal=?2, stmtdate=?3 WHERE acid=?1"),
                         {{QString(), AccountOf(a)},
                          {QString(), a->ClosingBalance()},
                          {QString(), a->ClosingDate().isValid() ? QVariant(a->ClosingDate()) : QVariant()}});
    }
}
