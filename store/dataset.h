#pragma once
// A result set read into memory: navigable both ways, fields by name, rows
// located by value, and re-runnable when it came from a query.
#include "engine.h"

#include <QDate>
#include <QVariantList>

class TDataSet
{
public:
    TDataSet() = default;
    // Runs sql with params on db and keeps both, so Requery can run it again.
    TDataSet(TDbConnection &db, const QString &sql, const TDbParams &params = {});

    void Requery();
    bool fromQuery() const { return m_db != nullptr; }

    int recordCount() const { return int(m_rows.size()); }
    int fieldCount() const { return int(m_fields.size()); }
    const QStringList &fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const; // -1 when absent

    void First() { m_row = 0; }
    void Last() { m_row = recordCount() - 1; }
    void Next() { if (m_row < recordCount()) ++m_row; }
    void Prior() { if (m_row >= 0) --m_row; }
    bool Eof() const { return m_row >= recordCount() || recordCount() == 0; }
    bool Bof() const { return m_row < 0 || recordCount() == 0; }
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }

    QVariant fieldByName(const QString &name) const;
    QVariant value(int row, int field) const { return m_rows[row][field]; }
    // Moves to the first row whose field equals value; false (and no move) when none.
    bool Locate(const QString &field, const QVariant &value);

private:
    TDbConnection *m_db = nullptr;
    QString m_sql;
    TDbParams m_params;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    int m_row = 0;
};

// One row of a table opened for editing: an existing row, or (id 0) a new one
// that gets its id when posted.
class TDbRecord
{
public:
    TDbRecord(TDbConnection &db, const QString &table, const QString &idName, qint64 id);
    bool isEmpty() const { return m_id == 0; }
    QVariant value(const QString &field) const { return m_values.value(field.toLower()); }
    void setValue(const QString &field, const QVariant &value);
    // Inserts or updates the row; returns its id.
    qint64 Post();
    qint64 id() const { return m_id; }

private:
    TDbConnection &m_db;
    QString m_table, m_idName;
    qint64 m_id = 0;
    QVariantMap m_values;
    QStringList m_changed;
};

// Identifiers the program puts into SQL text must be plain names.
bool isPlainIdentifier(const QString &name);
// Ledger dates are ISO text in the file; a stamp may carry a time.
QDateTime dateTimeFromDb(const QVariant &value);
// dateTimeFromDb(value).date(), without the local-time work for a plain day.
QDate dateFromDb(const QVariant &value);
