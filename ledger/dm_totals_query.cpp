/*
 * Wraps fixed SQL whose named parameters are collected once, in the constructor. Callers set them;
 * Open binds each with its colon, runs the main or the alternate SQL, converts each column to its
 * field kind and reloads the memory table. Close empties the table.
 */
#include "ledger/dm_totals_query.h"

#include "ledger/money.h"

#include <QRegularExpression>
#include <cmath>

TSummaryQuery::TSummaryQuery(const QString &sql, QList<TMemField> fields)
    : FSql(sql), FTable(std::make_unique<TMemoryTable>(std::move(fields)))
{
    // Collects each :name once, in order of first use and comparing case-insensitively, so a name
    // repeated in the SQL gets one parameter.
    static const QRegularExpression re(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!hasParam(name))
            FParams.append({name, QVariant()});
    }
}

bool TSummaryQuery::hasParam(const QString &name) const
{
    for (const auto &p : FParams)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariant TSummaryQuery::param(const QString &name) const
{
    for (const auto &p : FParams)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

void TSummaryQuery::setParam(const QString &name, const QVariant &value)
{
    // A name the SQL does not use is ignored, and no query is run here.
    for (auto &p : FParams)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            p.second = value;
}

QStringList TSummaryQuery::paramNames() const
{
    QStringList names;
    for (const auto &p : FParams)
        names << p.first;
    return names;
}

QVariant TSummaryQuery::convert(const QVariant &v, TFieldKind kind)
{
    if (v.isNull())
        return {};
    switch (kind) {
    case TFieldKind::Money:
        // Sums of integer columns stay integers; a REAL can only come from a
        // value written by another program and is rounded to the stored scale.
        if (v.typeId() == QMetaType::Double) {
            // The double holds raw units, so dividing by Scale gives the amount: with a Scale of
            // 100, 1234.0 becomes 12.34 and then raw 1234 again. A failed conversion yields null.
            const auto m = Money::fromDouble(v.toDouble() / double(Money::Scale));
            return m ? QVariant(qlonglong(m->raw())) : QVariant();
        }
        return QVariant(v.toLongLong());
    case TFieldKind::Integer:
        return QVariant(v.toLongLong());
    case TFieldKind::Date:
        // Only the first ten characters are kept, so a stored date-time still parses as its ISO
        // date.
        return QVariant(QDate::fromString(v.toString().left(10), Qt::ISODate));
    case TFieldKind::Text:
        return QVariant(v.toString());
    }
    return v;
}

void TSummaryQuery::Open(TDbConnection &db)
{
    TDbParams params;
    for (const auto &p : FParams)
        params << qMakePair(QLatin1Char(':') + p.first, p.second);
    TDbQuery q = db.query(FUseAlternate ? FAlternateSql : FSql, params);
    const QList<TMemField> &fields = FTable->fields();
    QList<int> columns;
    QList<TFieldKind> kinds;
    for (const TMemField &f : fields) {
        // A field missing from the result gets index -1 and is filled with null.
        columns << q.columnIndex(f.name);
        kinds << f.kind;
    }
    const int keep = FTable->currentRow();
    {
        TMemoryTable::TLoad load(*FTable);
        QVariantList row;
        while (q.next()) {
            row.clear();
            for (int i = 0; i < columns.size(); ++i)
                row << (columns[i] < 0 ? QVariant() : convert(q.value(columns[i]), kinds[i]));
            FTable->appendRow(row);
        }
    }
    // The old position is restored after the reload, and with no rows the current row becomes -1.
    FTable->setCurrentRow(keep < 0 ? 0 : keep);
    if (FTable->recordCount() == 0)
        FTable->setCurrentRow(-1);
    FActive = true;
}

void TSummaryQuery::Close()
{
    FTable->clear();
    FActive = false;
}
