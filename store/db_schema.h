#pragma once
// Brings a budget file in line with the declared schema: creates what is missing,
// adjusts columns whose type or size differ, re-creates indexes that differ.
// Nothing is dropped except an index that is being re-created.
#include "schema_model.h"

#include <QStringList>

class TDbConnection;
struct TDbColumnInfo;

class TDBSchema
{
public:
    virtual ~TDBSchema() = default;
    virtual int Execute(const QString &sql) = 0;
    virtual void GetTableNames(QStringList &list) = 0;
    virtual void GetTableStructures(TNamedList<TTableStructure> &list);
    virtual void GetFieldNames(const QString &table, TNamedList<TFieldDescription> &list) = 0;
    virtual void GetIndexNames(const QString &table, TNamedList<TIndexDescription> &list) = 0;
    virtual void PerformCheck(const TSchema &schema);
    virtual void AddDBField(const QString &table, const TFieldDescription &field) = 0;
    virtual void AdjustDBField(const QString &table, const TFieldDescription &field) = 0;
    virtual void AddDBIndex(const QString &table, const TIndexDescription &index, bool recreate) = 0;
    virtual bool CreateTable(const TTableStructure &structure) = 0;
};

class TADODBSchema : public TDBSchema
{
public:
    explicit TADODBSchema(TDbConnection &connection);

    int Execute(const QString &sql) override;
    void GetTableNames(QStringList &list) override;
    void GetFieldNames(const QString &table, TNamedList<TFieldDescription> &list) override;
    void GetIndexNames(const QString &table, TNamedList<TIndexDescription> &list) override;
    void AddDBField(const QString &table, const TFieldDescription &field) override;
    void AdjustDBField(const QString &table, const TFieldDescription &field) override;
    void AddDBIndex(const QString &table, const TIndexDescription &index, bool recreate) override;
    bool CreateTable(const TTableStructure &structure) override;

    void DropDBIndex(const QString &table, const QString &indexName);
    void DropDBIndex(const QString &table, const TIndexDescription &index);

    static QString GetFieldClause(const TFieldDescription &field);
    static QString GetIndexClause(const TIndexDescription &index);
    static TColumnType GetFieldType(const TDbColumnInfo &column);
    static QString GetIndexExpression(const QStringList &columns);

    // Whether the open file is a budget file that PerformCheck may bring in line:
    // marked as one, or holding ledger tables, and every ledger table it holds
    // carries its declared key. Reads only.
    bool IsBudgetFile(const TSchema &schema);

    // Every statement this synchroniser executed, in order.
    const QStringList &executedStatements() const { return m_executed; }

private:
    void rebuildTable(const QString &table, const TFieldDescription &field);
    TDbConnection &m_db;
    QStringList m_executed;
};
