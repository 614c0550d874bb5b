#pragma once
// Large budget files for the benchmarks: twenty years of a household ledger.
#include <QDate>
#include <QString>

struct TLedgerShape
{
    qint64 transactions = 10000;
    quint32 seed = 1;
    // The last month of the ledger; the twenty years end with it.
    QDate lastMonth = QDate::currentDate();
    // Rows per month of the two most recent years, the same in every file, so a
    // month shown there costs the same whatever the file's size; the rest of the
    // rows spread over the eighteen years before.
    int recentPerMonth = 150;
};

// Writes a new plain budget file (fails when it exists): ~100 categories with
// groups and colours, ~50 recurring transactions, the transactions in one
// database transaction, then the month totals the program keeps. Returns an
// error text, empty on success.
QString MakeLedger(const QString &fileName, const TLedgerShape &shape);
