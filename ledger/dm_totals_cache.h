#pragma once
// Balance before a day and category sums of whole months without reading every
// transaction of the range: net sums per month (tlw_month_totals) and counts and
// sums per month and category (tlw_month_cat) that triggers on transactions keep
// exact on every insert, change and delete, whoever writes. When the triggers are
// missing (a new file, or a table rebuilt by the schema check, which drops
// them) the table is rebuilt from the transactions before it is read.
#include "ledger/money.h"
#include "store/engine.h"
#include "store/undo_log.h"

#include <QDate>
#include <QMap>
#include <QPair>

// Creates or rebuilds the month table and its triggers unless they are in place
// (true when it had to), and the covering index tlw_totals_cover on
// transactions (tdate, catid, inflow, outflow) that the summaries read.
bool EnsureMonthTotalsCache(TDbConnection &db);

// Many inserts into transactions with one update of each month table at the end
// instead of one per row. Made inside an open transaction; the row triggers are
// off from here until finish(), which adds the sums of the rows inserted since
// and puts the triggers back. A rollback undoes both with the rows. Only inserts
// may happen meanwhile. Without the month tables in place it does nothing: the
// next read rebuilds them anyway.
//
// A writer that knows its rows may tell each one with inserted(); when every
// new row was told, finish() adds the told sums instead of reading the rows
// back (otherwise it reads them, as without telling).
class TMonthTotalsBulkInsert
{
public:
    explicit TMonthTotalsBulkInsert(TDbConnection &db);
    // A row was inserted with tdate the ISO text of day, and integer catid, inflow and outflow.
    void inserted(const QDate &day, qint64 catid, qint64 inflow, qint64 outflow);
    void finish();
    TMonthTotalsBulkInsert(const TMonthTotalsBulkInsert &) = delete;
    TMonthTotalsBulkInsert &operator=(const TMonthTotalsBulkInsert &) = delete;

private:
    struct TCategorySums
    {
        qint64 count = 0, in = 0, out = 0;
    };
    bool addToldSums();
    void addScannedSums();

    TDbConnection &m_db;
    bool m_active = false;
    bool m_accounts = false; // the account sums' triggers are off too
    bool m_toldUsable = true; // false once a told row could not be summed here
    qint64 m_lastTidBefore = 0;
    qint64 m_told = 0;
    QMap<int, qint64> m_toldNet;                        // by year * 100 + month
    QMap<QPair<int, qint64>, TCategorySums> m_toldCat;  // by month and catid
};

// The month tables through an undo or redo: the row triggers are off while it
// replaces rows, and each whole set of transactions that goes or comes is
// summed into the month tables at once. Without the month tables in place it
// does nothing (the next read rebuilds them).
class TMonthTotalsUndo : public TUndoDerived
{
public:
    void begin(TDbConnection &db) override;
    void rows(TDbConnection &db, const QString &table, const QString &where, const TDbParams &params, int sign) override;
    void end(TDbConnection &db) override;

private:
    bool m_active = false;
    bool m_accounts = false;
};

// True when tlw_month_cat is in place and every row of transactions is regular
// (see the key in the .cpp), so whole-month category sums may come from it.
bool MonthCategoryTableUsable(TDbConnection &db);

// sum(inflow - outflow) of the transactions with tdate < before: the same value
// as "SELECT sum(inflow-outflow) FROM transactions where tdate < :before", with a
// null sum read as 0.
Money BalanceBefore(TDbConnection &db, const QDate &before);
