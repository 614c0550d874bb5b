// Query helpers of the data module: each does nothing while the budget file is closed.
#include "dm_store.h"
#include "account_setup.h"
#include "db_schema.h"
#include "base/clock.h"
#include "base/log.h"

namespace {
QVariant pick(TDbQuery &q, const QString &fieldName)
{
    return fieldName.isEmpty() ? q.value(0) : q.value(fieldName);
}
} // namespace

QStringList TdmStore::CheckDatabase()
{
    if (!CheckConnection() || FDB.isReadOnly())
        return {};
    TADODBSchema schema(FDB);
    // All or nothing: a failing step leaves the file as it was.
    TDbTransaction tx(FDB);
    schema.PerformCheck(FSchema);
    EnsureDefaultAccount(FDB, msgDefaultAccount);
    // A file from before accounts gets its rows into its account with the rest of the upgrade.
    const bool upgrading = FDB.scalar(QStringLiteral("PRAGMA user_version")).toInt() < FormatVersion;
    if (upgrading) {
        MoveRowsWithoutAccount(FDB);
        FDB.execute(QStringLiteral("PRAGMA user_version = %1").arg(FormatVersion));
    }
    tx.commit();
    // Rows another program added since without an account: settled when the file
    // can be written; while another program reads it, at a later open.
    try {
        TDbTransaction settle(FDB);
        MoveRowsWithoutAccount(FDB);
        settle.commit();
    } catch (const TDbError &e) {
        qCWarning(lcStore, "rows without an account stay for now: %s", qUtf8Printable(e.message()));
    }
    return schema.executedStatements();
}

QVariant TdmStore::GetOne(const QString &sql, const QString &fieldName)
{
    if (!CheckConnection())
        return {};
    TDbQuery q = FDB.query(sql);
    return q.next() ? pick(q, fieldName) : QVariant();
}

QDateTime TdmStore::GetOneDate(const QString &sql, const QString &fieldName)
{
    return dateTimeFromDb(GetOne(sql, fieldName));
}

std::unique_ptr<TDbRecord> TdmStore::GetOneForUpdate(const QString &table, const QString &idName, qint64 id)
{
    if (!CheckConnection())
        return nullptr;
    return std::make_unique<TDbRecord>(FDB, table, idName, id);
}

std::unique_ptr<TDataSet> TdmStore::GetTable(const QString &table)
{
    if (!CheckConnection())
        return nullptr;
    if (!isPlainIdentifier(table))
        throw TDbError(QStringLiteral("not a table name: %1").arg(table));
    return std::make_unique<TDataSet>(FDB, QStringLiteral("SELECT * FROM %1").arg(table));
}

std::unique_ptr<TDataSet> TdmStore::GetDataSetPrepare(const QString &sql, const QDate &fromDate, const QDate &toDate)
{
    if (!CheckConnection())
        return nullptr;
    // Ledger dates are whole days, so the range is bound as dates.
    TDbParams params;
    if (sql.contains(QLatin1String(":from_date")))
        params << qMakePair(QStringLiteral(":from_date"), QVariant(fromDate));
    if (sql.contains(QLatin1String(":to_date")))
        params << qMakePair(QStringLiteral(":to_date"), QVariant(toDate));
    return std::make_unique<TDataSet>(FDB, sql, params);
}

void TdmStore::RequeryDataset(TDataSet *dataset)
{
    if (dataset && dataset->fromQuery() && CheckConnection())
        dataset->Requery();
}

QDate TdmStore::GetEarliestDate()
{
    try {
        return GetOneDate(QStringLiteral("SELECT MIN(tdate) FROM transactions")).date();
    } catch (const TDbError &) {
        return TClock::today();
    }
}
