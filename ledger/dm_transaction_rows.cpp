// Single transactions: read, add, update, delete, and the editor's record.
#include "dm_transactions.h"
#include "base/clock.h"
#include "store/account_setup.h"

#include <QDateTime>

namespace {
// Columns of accounts, which views made before them do not carry.
QVariant optionalField(const std::function<QVariant(const QString &)> &row, const QString &name)
{
    // Columns that an older view lacks make the lookup throw TDbError. That gives an invalid
    // variant, so the toInt of the caller reads 0.
    try {
        return row(name);
    } catch (const TDbError &) {
        return {};
    }
}

// Local time from TClock, as text with seconds, for the stamp column.
QString stampNow() { return TClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
} // namespace

// The returned function refers to the dataset, so it must not be called after the dataset is gone.
// The same holds for the table overload below.
TdmTransactions::TRowField TdmTransactions::rowOf(const TDataSet &dataset)
{
    return [&dataset](const QString &name) { return dataset.fieldByName(name); };
}

TdmTransactions::TRowField TdmTransactions::rowOf(const TMemoryTable &table)
{
    return [&table](const QString &name) { return table.fieldByName(name); };
}

// Dates come as text from the database and as dates from an in-memory table;
// dateTimeFromDb reads both.
void TdmTransactions::FillBaseTransaction(TBaseTransaction &record, const TRowField &row, bool schedule) const
{
    // A schedule row keeps its id in atid and its date in tnext. Only the date part of the stored
    // value is kept.
    record.FId = qint32(row(schedule ? QStringLiteral("atid") : QStringLiteral("tid")).toLongLong());
    record.FDate = dateTimeFromDb(row(schedule ? QStringLiteral("tnext") : QStringLiteral("tdate"))).date();
    record.FTransactionType = row(QStringLiteral("typeid")).toInt();
    record.FAmountIn = Money::fromRaw(row(QStringLiteral("inflow")).toLongLong());
    record.FAmountOut = Money::fromRaw(row(QStringLiteral("outflow")).toLongLong());
    record.FCategory = row(QStringLiteral("catid")).toInt();
    record.FNotes = row(QStringLiteral("notes")).toString();
    record.FAccountId = optionalField(row, QStringLiteral("acid")).toInt();
    // Called after every field is filled, as AssignTransaction also does.
    FixTransactionType(record);
}

void TdmTransactions::FillTransactionFields(TTransaction &record, const TRowField &row) const
{
    FillBaseTransaction(record, row, false);
    // atid and reference are read with row() directly, so a missing column propagates the TDbError
    // instead of giving 0.
    record.FAutoId = row(QStringLiteral("atid")).toInt();
    record.FReference = row(QStringLiteral("reference")).toString();
    record.FCleared = optionalField(row, QStringLiteral("cleared")).toInt();
    record.FTransferId = optionalField(row, QStringLiteral("xferid")).toInt();
}

bool TdmTransactions::FillTransaction(TTransaction &record, const TDataSet &dataset)
{
    // At the end of the set the record is left untouched and false is returned.
    if (dataset.Eof())
        return false;
    FillTransactionFields(record, rowOf(dataset));
    return true;
}

bool TdmTransactions::FillTransaction(TTransaction &record)
{
    if (FTransactions->Eof())
        return false;
    FillTransactionFields(record, rowOf(*FTransactions));
    return true;
}

bool TdmTransactions::GetTransactionData(qint32 tid, TTransaction &record)
{
    // An id of zero or below is refused before any query runs.
    if (!CheckConnection() || tid <= 0)
        return false;
    TDataSet row(FDB, QStringLiteral("SELECT * FROM transactions WHERE tid=?1"), {{QString(), tid}});
    return FillTransaction(record, row);
}

static TDbParams transactionValues(const TTransaction &r)
{
    // The order matches the placeholders ?1 to ?10 of both the INSERT and the UPDATE. The tenth is
    // the account id that AccountOrFirstSql(10) refers to. Notes longer than MaxNotesLength are
    // cut.
    return {{QString(), r.FDate},
            {QString(), r.FAmountIn.raw()},
            {QString(), r.FAmountOut.raw()},
            {QString(), r.FCategory},
            {QString(), r.FNotes.left(MaxNotesLength)},
            {QString(), r.FTransactionType},
            {QString(), r.FAutoId},
            {QString(), StoredReference(r.FReference)},
            {QString(), stampNow()},
            {QString(), r.FAccountId}};
}

qint32 TdmTransactions::AddTransactionToDB(TTransaction &record)
{
    if (!CheckConnection())
        return 0;
    TDbParams values = transactionValues(record);
    // Appended as ?11 for the cleared column, which the UPDATE below never writes.
    values << qMakePair(QString(), QVariant(record.FCleared));
    // %1 becomes the SQL that AccountOrFirstSql builds around placeholder ?10.
    FDB.execute(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, notes, typeid, atid, reference, stamp, "
                               "acid, cleared) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, %1, ?11)")
                    .arg(AccountOrFirstSql(10)),
                values);
    // The new id is stored in the record and also returned. The method returns 0 when no
    // connection is available.
    record.FId = qint32(FDB.lastInsertId());
    Dirty = true;
    return record.FId;
}

void TdmTransactions::UpdateTransactionInDB(const TTransaction &record)
{
    if (!CheckConnection() || record.FId <= 0)
        return;
    TDbParams values = transactionValues(record);
    // For the UPDATE, ?11 is the row id in the WHERE clause.
    values << qMakePair(QString(), QVariant(record.FId));
    // Dirty is set only when at least one row changed, so an unknown tid leaves it as it was.
    if (FDB.execute(QStringLiteral("UPDATE transactions SET tdate=?1, inflow=?2, outflow=?3, catid=?4, notes=?5, "
                                   "typeid=?6, atid=?7, reference=?8, stamp=?9, acid=%1 WHERE tid=?11")
                        .arg(AccountOrFirstSql(10, QStringLiteral("acid"))),
                    values) > 0)
        Dirty = true;
}

void TdmTransactions::DeleteTransaction(qint32 tId)
{
    // There is no connection check here, and Dirty is set whether or not a row existed.
    FDB.execute(QStringLiteral("DELETE FROM transactions WHERE tid=?1"), {{QString(), tId}});
    Dirty = true;
}

void TdmTransactions::UpdateTransactionCategoryInDB(qint32 tId, qint32 catid)
{
    // The stamp comes from the SQL now() function here, not from stampNow.
    FDB.execute(QStringLiteral("UPDATE transactions SET catid=?1, stamp=now() WHERE tid=?2"),
                {{QString(), catid}, {QString(), tId}});
    Dirty = true;
}

void TdmTransactions::AssignTransaction(TTransaction &record, int aType, const QString &aNotes, Money anAmount,
                                        int aCategoryIndex, const QDate &aDate) const
{
    record.FDate = aDate;
    record.FTransactionType = aType;
    // The category id is looked up from the type and the editor's list index. setAmountForType
    // puts the amount on the in or out side that suits the type.
    record.FCategory = GetCategoryId(aType, aCategoryIndex);
    record.setAmountForType(aType, anAmount);
    record.FNotes = aNotes;
    // A refund chosen with "Unknown" is stored as the income it is.
    FixTransactionType(record);
}

std::unique_ptr<TDataSet> TdmTransactions::GetTransactionView(const QDate &fromDate, const QDate &toDate,
                                                              qint32 CategoryId, qint32 tid)
{
    if (!CheckConnection())
        return nullptr;
    // A CategoryId of 0 selects uncategorised rows, whether catid is 0 or NULL. A positive id
    // selects that category. A negative id adds no category condition. The date range is
    // half-open: from_date is included and to_date is not.
    QString condition;
    TDbParams params{{QStringLiteral(":from_date"), fromDate}, {QStringLiteral(":to_date"), toDate}};
    if (CategoryId == 0)
        condition = QStringLiteral(" AND (t.catid=0 OR t.catid IS NULL)");
    else if (CategoryId > 0) {
        condition = QStringLiteral(" AND t.catid=:catid");
        params << qMakePair(QStringLiteral(":catid"), QVariant(CategoryId));
    }
    auto view = std::make_unique<TDataSet>(
        FDB,
        QStringLiteral("SELECT t.*, c.name FROM transactions t LEFT JOIN categories c ON c.catid=t.catid "
                       "WHERE tdate>=:from_date AND tdate<:to_date%1 ORDER BY t.tdate, t.tid")
            .arg(condition),
        params);
    // When tid is positive the view moves to that transaction. The caller owns the returned view.
    if (tid > 0)
        view->Locate(QStringLiteral("tid"), qlonglong(tid));
    return view;
}

// The row after the current one; at the end (or on an id of 0) the row before it,
// so a single row gives its own id. The table is left on the row returned.
template <typename Table, typename Get>
static qint32 neighbor(Table &table, int row, int count, const Get &get)
{
    if (count == 0)
        return 0;
    int target;
    // Trace with three rows: on row 0 it returns row 1's id; on row 2, the last, it returns row
    // 1's id. With one row, target is max(-1, 0) = 0, so the row's own id comes back. If the next
    // row's id reads 0, the cursor goes back to the original row.
    if (row + 1 < count) {
        table.setCurrentRow(row + 1);
        if (const qint32 id = get(row + 1))
            return id;
        target = row;
    } else {
        target = qMax(row - 1, 0);
    }
    table.setCurrentRow(target);
    return get(target);
}

namespace {
// Gives TDataSet the setCurrentRow call that neighbor uses on both kinds of table.
struct TDataSetRows
{
    TDataSet &d;
    void setCurrentRow(int r) { d.setRow(r); }
};
} // namespace

qint32 TdmTransactions::GetNeighbor(TDataSet &dataset, const QString &aField)
{
    TDataSetRows rows{dataset};
    const int f = dataset.fieldIndex(aField);
    // An unknown field makes every id read 0, so the result is 0 and the cursor ends on the row it
    // started from.
    return neighbor(rows, dataset.row(), dataset.recordCount(),
                    [&](int r) { return f < 0 ? 0 : qint32(dataset.value(r, f).toLongLong()); });
}

qint32 TdmTransactions::GetNeighbor(TMemoryTable &table, const QString &aField)
{
    return neighbor(table, table.currentRow(), table.recordCount(),
                    [&](int r) { return qint32(table.value(r, aField).toLongLong()); });
}
