#pragma once
// Every row of a query, every column as read: for comparing table contents.
#include "store/engine.h"

#include <QList>
#include <QVariant>

inline QList<QVariantList> QueryRows(TDbConnection &db, const QString &sql)
{
    QList<QVariantList> rows;
    TDbQuery q = db.query(sql);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.columnCount(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

// The two month tables in one list, in key order.
inline QList<QVariantList> MonthTableRows(TDbConnection &db)
{
    return QueryRows(db, QStringLiteral("SELECT 'T', ym, net, 0, 0, 0, 0, 0 FROM tlw_month_totals UNION ALL "
                                        "SELECT 'C', ym, cnull, catid, tcount, insum, innn, outsum||'/'||outnn "
                                        "FROM tlw_month_cat ORDER BY 1, 2, 3, 4"));
}
