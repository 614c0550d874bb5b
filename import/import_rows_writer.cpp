#include "import_rows_writer.h"

#include "base/clock.h"
#include "ledger/dm_totals_cache.h"
#include "store/account_setup.h"
#include "store/engine.h"

#include <QDateTime>

namespace {
constexpr int kColumns = 11;
constexpr int kRowsPerStatement = 90; // 990 values: under SQLite's limit of 999 in one statement

QString insertSql(int rows)
{
    QString sql = QStringLiteral(
        "INSERT INTO transactions (tdate, inflow, outflow, catid, notes, typeid, atid, reference, stamp, acid, cleared) VALUES ");
    for (int i = 0; i < rows; ++i)
        sql += i ? QStringLiteral(",(?,?,?,?,?,?,?,?,?,?,?)") : QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?)");
    return sql;
}

// The ISO text that binding the date would give, without the general formatter.
QVariant dayValue(const QDate &day)
{
    int y = 0, m = 0, d = 0;
    day.getDate(&y, &m, &d);
    if (y < 1000 || y > 9999)
        return QVariant(day);
    const char text[10] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10),
                           '-', char('0' + m / 10), char('0' + m % 10), '-', char('0' + d / 10), char('0' + d % 10)};
    return QVariant(QString::fromLatin1(text, 10));
}
} // namespace

TImportRowsWriter::TImportRowsWriter(TDbConnection &db, TMonthTotalsBulkInsert *totals) : m_db(db), m_totals(totals)
{
    m_firstAccount = db.scalar(FirstOpenAccountSql());
    m_queued.reserve(kRowsPerStatement);
}

// The moment of each row, as text; formatted again only when the second changes,
// since reading the local time zone for every row costs more than the row's insert.
const QString &TImportRowsWriter::stamp()
{
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second != m_stampSecond) {
        m_stampSecond = second;
        m_stamp = TClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return m_stamp;
}

void TImportRowsWriter::add(TTransaction &record)
{
    m_queued.push_back(&record);
    if (int(m_queued.size()) >= kRowsPerStatement)
        flush();
}

qint32 TImportRowsWriter::flush()
{
    if (m_queued.empty())
        return m_last;
    const QString &now = stamp();
    TDbParams values;
    values.reserve(int(m_queued.size()) * kColumns);
    for (const TTransaction *r : m_queued) {
        values << qMakePair(QString(), dayValue(r->FDate)) << qMakePair(QString(), QVariant(r->FAmountIn.raw()))
               << qMakePair(QString(), QVariant(r->FAmountOut.raw())) << qMakePair(QString(), QVariant(r->FCategory))
               << qMakePair(QString(), QVariant(r->FNotes.left(MaxNotesLength)))
               << qMakePair(QString(), QVariant(r->FTransactionType)) << qMakePair(QString(), QVariant(r->FAutoId))
               << qMakePair(QString(), QVariant(StoredReference(r->FReference)))
               << qMakePair(QString(), QVariant(now))
               << qMakePair(QString(), r->FAccountId > 0 ? QVariant(r->FAccountId) : m_firstAccount)
               // The bank has them: a statement's rows are cleared.
               << qMakePair(QString(), QVariant(int(csCleared)));
    }
    const int rows = int(m_queued.size());
    if (rows == kRowsPerStatement && m_fullSql.isEmpty())
        m_fullSql = insertSql(rows);
    m_db.execute(rows == kRowsPerStatement ? m_fullSql : insertSql(rows), values);
    // The rows of one statement take consecutive ids (AUTOINCREMENT, one connection).
    const qint64 last = m_db.lastInsertId();
    qint64 id = last - qint64(m_queued.size()) + 1;
    for (TTransaction *r : m_queued) {
        r->FId = qint32(id++);
        if (m_totals)
            m_totals->inserted(r->FDate, r->FCategory, r->FAmountIn.raw(), r->FAmountOut.raw());
    }
    m_queued.clear();
    m_last = qint32(last);
    return m_last;
}
