#pragma once
// A summary result set of the data module: fixed SQL with named parameters, its
// rows read into a TMemoryTable (typed fields, filter, current row, Qt model).
// Setting a parameter to the value it holds leaves the rows alone, so asking
// for the same month twice does not run the query again.
#include "ledger/memory_table.h"
#include "store/engine.h"

#include <QMetaType>
#include <memory>

class TSummaryQuery
{
public:
    TSummaryQuery(const QString &sql, QList<TMemField> fields);

    const QString &sql() const { return FSql; }
    // A second SQL with the same parameters and the same result, faster where it
    // applies; Open runs it while useAlternate is set.
    void setAlternateSql(const QString &sql) { FAlternateSql = sql; }
    bool hasAlternateSql() const { return !FAlternateSql.isEmpty(); }
    void setUseAlternate(bool on) { FUseAlternate = on && hasAlternateSql(); }
    bool usesAlternate() const { return FUseAlternate; }
    TMemoryTable &table() { return *FTable; }
    const TMemoryTable &table() const { return *FTable; }

    // ---- parameters: the names of the SQL (":from_date") without the colon
    bool hasParam(const QString &name) const;
    QVariant param(const QString &name) const;
    void setParam(const QString &name, const QVariant &value);
    QStringList paramNames() const;

    // ---- rows
    bool Active() const { return FActive; }
    // Runs the SQL with the current parameters and replaces the rows; the current
    // row is kept by position when possible.
    void Open(TDbConnection &db);
    void Close();
    int recordCount() const { return FTable->recordCount(); }
    QVariant fieldByName(const QString &field) const { return FTable->fieldByName(field); }
    bool Locate(const QString &field, const QVariant &value) { return FTable->Locate(field, value); }

private:
    static QVariant convert(const QVariant &v, TFieldKind kind);

    QString FSql;
    QString FAlternateSql;
    bool FUseAlternate = false;
    std::unique_ptr<TMemoryTable> FTable;
    QList<QPair<QString, QVariant>> FParams;
    bool FActive = false;
};
