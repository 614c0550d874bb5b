#pragma once
// Stores the records of an import into transactions many rows per statement,
// with the same values one AddTransactionToDB per record would store; the
// per-statement work of a row-by-row store is most of an import's time.
#include "ledger/business_model.h"

#include <QString>
#include <QVariant>
#include <vector>

class TDbConnection;
class TMonthTotalsBulkInsert;

class TImportRowsWriter
{
public:
    // Each stored row is told to totals (when given), which must outlive the writer.
    TImportRowsWriter(TDbConnection &db, TMonthTotalsBulkInsert *totals);
    TImportRowsWriter(const TImportRowsWriter &) = delete;
    TImportRowsWriter &operator=(const TImportRowsWriter &) = delete;

    // Queues the record; it is stored, and its FId set, by a later add or by flush().
    // The record must stay in place until then.
    void add(TTransaction &record);
    // Stores what is queued. The id of the last row stored so far, 0 before any.
    qint32 flush();

private:
    const QString &stamp();

    TDbConnection &m_db;
    TMonthTotalsBulkInsert *m_totals;
    std::vector<TTransaction *> m_queued;
    qint32 m_last = 0;
    QString m_fullSql; // the statement of a full batch
    QString m_stamp;
    qint64 m_stampSecond = -1;
    QVariant m_firstAccount; // where rows without an account of their own go
};
