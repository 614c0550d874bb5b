/*
 * TDBSchema::PerformCheck reads what the file holds through the Get* hooks, compares it with the
 * declared schema and calls CreateTable, AddDBField, AdjustDBField or AddDBIndex for each
 * difference. TADODBSchema implements those hooks over a TDbConnection: it maps engine column
 * types to column kinds and back, records each statement run through Execute, and rebuilds a table
 * whenever a column must change or a key column must be added. IsBudgetFile is the read-only test
 * to pass before PerformCheck changes anything.
 */
#include "db_schema.h"

#include "engine.h"

#include <algorithm>

// Each table name becomes one structure carrying its fields and indexes, which the list then owns.
void TDBSchema::GetTableStructures(TNamedList<TTableStructure> &list)
{
    QStringList names;
    GetTableNames(names);
    for (const QString &name : names) {
        auto table = std::make_unique<TTableStructure>(name);
        GetFieldNames(name, table->Fields);
        GetIndexNames(name, table->Indexes);
        list.add(std::move(table));
    }
}

void TDBSchema::PerformCheck(const TSchema &schema)
{
    TNamedList<TTableStructure> existing;
    GetTableStructures(existing);
    // Only declared tables are visited, so tables, columns and indexes the declaration lacks are
    // left untouched.
    for (const auto &declared : schema.FTables) {
        const TTableStructure *actual = existing.find(declared->Name);
        if (!actual) {
            CreateTable(*declared);
            continue;
        }
        for (const auto &field : declared->Fields) {
            const TFieldDescription *have = actual->Fields.find(field->Name);
            if (!have)
                AddDBField(declared->Name, *field);
            else if (have->FieldType != field->FieldType
                     || (field->FieldType == ctString && have->Size != field->Size))
                AdjustDBField(declared->Name, *field);
        }
        for (const auto &index : declared->Indexes) {
            const TIndexDescription *have = actual->Indexes.find(index->Name);
            // Indexes are compared by their definition text, which the reading side lowercases and
            // joins with commas; a different definition drops and re-creates the index.
            if (!have)
                AddDBIndex(declared->Name, *index, false);
            else if (have->Definition != index->Definition)
                AddDBIndex(declared->Name, *index, true);
        }
    }
}

TADODBSchema::TADODBSchema(TDbConnection &connection) : m_db(connection) {}

int TADODBSchema::Execute(const QString &sql)
{
    // A statement is added to the record only once execute has returned.
    const int rows = m_db.execute(sql);
    m_executed << sql;
    return rows;
}

void TADODBSchema::GetTableNames(QStringList &list) { list << m_db.tableNames(); }

void TADODBSchema::GetFieldNames(const QString &table, TNamedList<TFieldDescription> &list)
{
    for (const TDbColumnInfo &c : m_db.columns(table))
        list.add(std::make_unique<TFieldDescription>(c.name, GetFieldType(c), c.size, c.precision));
}

void TADODBSchema::GetIndexNames(const QString &table, TNamedList<TIndexDescription> &list)
{
    for (const TDbIndexInfo &i : m_db.indexes(table))
        list.add(std::make_unique<TIndexDescription>(i.name, GetIndexExpression(i.columns)));
}

QString TADODBSchema::GetFieldClause(const TFieldDescription &field)
{
    QString type;
    switch (field.FieldType) {
    case ctAutoNumber:
        // AUTOINCREMENT keeps the table's counter in sqlite_sequence, which rebuildTable later
        // restores.
        type = QStringLiteral("INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT");
        break;
    case ctLongInteger:
        type = QStringLiteral("INTEGER");
        break;
    case ctByte:
        type = QStringLiteral("TINYINT");
        break;
    case ctNumber:
        type = QStringLiteral("FLOAT");
        break;
    case ctCurrency:
        type = QStringLiteral("MONEY");
        break;
    case ctString:
        // For example a string field "name" of size 31 gives "name TEXT(31)".
        type = QStringLiteral("TEXT(%1)").arg(field.Size);
        break;
    case ctDateTime:
        type = QStringLiteral("DATETIME");
        break;
    case ctUnknown:
        type = QStringLiteral("TEXT(10)");
        break;
    }
    return field.Name + QLatin1Char(' ') + type;
}

QString TADODBSchema::GetIndexClause(const TIndexDescription &index)
{
    return index.Name + QStringLiteral(" (") + index.Definition + QLatin1Char(')');
}

TColumnType TADODBSchema::GetFieldType(const TDbColumnInfo &column)
{
    // Tested first, so an auto-increment INTEGER key reads as an autonumber and not as a long
    // integer.
    if (column.autoIncrement)
        return ctAutoNumber;
    const QString t = column.baseType;
    // String types match by part of the name, so VARCHAR or NCHAR count; every other kind needs
    // the exact type name.
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT"))
        || t.contains(QLatin1String("CLOB")) || t == QLatin1String("STRING"))
        return ctString;
    if (t == QLatin1String("TINYINT") || t == QLatin1String("SMALLINT") || t == QLatin1String("BYTE"))
        return ctByte;
    if (t == QLatin1String("INTEGER") || t == QLatin1String("INT") || t == QLatin1String("LONG"))
        return ctLongInteger;
    if (t == QLatin1String("FLOAT") || t == QLatin1String("REAL") || t == QLatin1String("DOUBLE")
        || t == QLatin1String("MONEY") || t == QLatin1String("CURRENCY") || t == QLatin1String("DECIMAL")
        || t == QLatin1String("NUMERIC"))
        return ctCurrency;
    if (t == QLatin1String("DATETIME") || t == QLatin1String("DATE") || t == QLatin1String("TIME"))
        return ctDateTime;
    // An unknown type differs from every declared type, so PerformCheck adjusts such a column.
    return ctUnknown;
}

QString TADODBSchema::GetIndexExpression(const QStringList &columns)
{
    // For example the columns acid and tdate give "acid,tdate", the form the declared definitions
    // use.
    return columns.join(QLatin1Char(',')).replace(QLatin1Char(';'), QLatin1Char(',')).toLower();
}

bool TADODBSchema::IsBudgetFile(const TSchema &schema)
{
    const QStringList names = m_db.tableNames();
    bool anyLedgerTable = false;
    for (const auto &declared : schema.FTables) {
        QString actual;
        // Names match without regard to case; when several match, the last one listed is used.
        for (const QString &n : names)
            if (n.compare(declared->Name, Qt::CaseInsensitive) == 0)
                actual = n;
        if (actual.isEmpty())
            continue;
        anyLedgerTable = true;
        const QList<TDbColumnInfo> columns = m_db.columns(actual);
        for (const auto &field : declared->Fields) {
            // Only autonumber fields are checked: each must be present as an INTEGER primary key,
            // or the file is refused.
            if (field->FieldType != ctAutoNumber)
                continue;
            const bool keyed = std::any_of(columns.begin(), columns.end(), [&](const TDbColumnInfo &c) {
                return c.name.compare(field->Name, Qt::CaseInsensitive) == 0 && c.primaryKey
                       && c.baseType == QLatin1String("INTEGER");
            });
            if (!keyed)
                return false;
        }
    }
    // A file without any ledger table passes only when its application id is the budget file id.
    return anyLedgerTable || m_db.applicationId() == TDbConnection::budgetFileId();
}

bool TADODBSchema::CreateTable(const TTableStructure &structure)
{
    // A declared table without fields is not created.
    if (structure.Fields.count() == 0)
        return false;
    QStringList clauses;
    for (const auto &f : structure.Fields)
        clauses << GetFieldClause(*f);
    try {
        Execute(QStringLiteral("CREATE TABLE ") + structure.Name + QStringLiteral(" (")
                + clauses.join(QLatin1Char(',')) + QLatin1Char(')'));
        for (const auto &i : structure.Indexes)
            Execute(QStringLiteral("CREATE INDEX ") + i->Name + QStringLiteral(" ON ") + structure.Name
                    + QStringLiteral(" (") + i->Definition + QLatin1Char(')'));
    } catch (const TDbError &) {
        // Statements that ran before the failing one stay in effect, so the table may exist
        // without some of its indexes.
        return false;
    }
    return true;
}

void TADODBSchema::AddDBField(const QString &table, const TFieldDescription &field)
{
    // SQLite cannot add a key column to a table; the rebuild adds it with its values.
    if (field.FieldType == ctAutoNumber) {
        rebuildTable(table, field);
        return;
    }
    // Any other field is appended to the end of the table by ALTER TABLE.
    Execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + GetFieldClause(field));
}

void TADODBSchema::AdjustDBField(const QString &table, const TFieldDescription &field)
{
    rebuildTable(table, field);
}

void TADODBSchema::AddDBIndex(const QString &table, const TIndexDescription &index, bool recreate)
{
    if (recreate) {
        try {
            // A failed drop, such as of an index that is missing, does not stop the index being
            // created.
            DropDBIndex(table, index);
        } catch (const TDbError &) {
        }
    }
    Execute(QStringLiteral("CREATE INDEX ") + index.Name + QStringLiteral(" ON ") + table
            + QStringLiteral(" (") + index.Definition + QLatin1Char(')'));
}

void TADODBSchema::DropDBIndex(const QString &table, const QString &indexName)
{
    Q_UNUSED(table); // index names are global in this engine
    // An index of this name is left in place.
    if (indexName == QLatin1String("primarykey"))
        return;
    Execute(QStringLiteral("DROP INDEX ") + TDbConnection::quoteIdentifier(indexName));
}

void TADODBSchema::DropDBIndex(const QString &table, const TIndexDescription &index)
{
    DropDBIndex(table, index.Name);
}

// The engine has no ALTER COLUMN: the table is re-created with the column's new
// declaration inside one transaction, keeping every row, every other column, every
// index and the autonumber counter (so deleted ids never come back).
void TADODBSchema::rebuildTable(const QString &table, const TFieldDescription &field)
{
    // The columns are read before anything changes, as is the table's real spelling, since the
    // file may spell the name differently from the declaration.
    const QList<TDbColumnInfo> columns = m_db.columns(table);
    QString actualName = table;
    for (const QString &n : m_db.tableNames())
        if (n.compare(table, Qt::CaseInsensitive) == 0)
            actualName = n;
    QStringList indexSql;
    for (const TDbIndexInfo &i : m_db.indexes(actualName))
        if (!i.sql.isEmpty())
            indexSql << i.sql;

    QStringList clauses, copied;
    bool present = false;
    for (const TDbColumnInfo &c : columns) {
        // The named column takes its new declaration; any other auto-increment column keeps its
        // key declaration unless the key is the column being added; every other column repeats its
        // declared type, NOT NULL and default.
        if (c.name.compare(field.Name, Qt::CaseInsensitive) == 0) {
            present = true;
            clauses << GetFieldClause(field);
        } else if (c.autoIncrement && field.FieldType != ctAutoNumber) {
            clauses << TDbConnection::quoteIdentifier(c.name)
                           + QStringLiteral(" INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT");
        } else {
            QString clause = TDbConnection::quoteIdentifier(c.name);
            if (!c.declaredType.isEmpty())
                clause += QLatin1Char(' ') + c.declaredType;
            if (c.notNull)
                clause += QStringLiteral(" NOT NULL");
            if (!c.defaultValue.isEmpty())
                clause += QStringLiteral(" DEFAULT ") + c.defaultValue;
            clauses << clause;
        }
        // Each existing column, including the changed one, is copied by name, so its values reach
        // the new declaration.
        copied << TDbConnection::quoteIdentifier(c.name);
    }
    if (!present)
        clauses.prepend(GetFieldClause(field));

    const QString temp = QStringLiteral("tlw_rebuild_") + table;
    // sqlite_sequence exists only once some table uses AUTOINCREMENT, and the counter is read
    // before anything changes.
    const bool counters = m_db.scalar(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'")).toInt() > 0;
    const QVariant sequence = counters ? m_db.scalar(
        QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE"), {{QString(), actualName}})
                                       : QVariant();
    // Every step from here up to commit runs in this one transaction.
    TDbTransaction tx(m_db);
    Execute(QStringLiteral("CREATE TABLE ") + temp + QStringLiteral(" (") + clauses.join(QLatin1Char(',')) + QLatin1Char(')'));
    Execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                .arg(temp, copied.join(QLatin1Char(',')), TDbConnection::quoteIdentifier(actualName)));
    // The old table is dropped before the rename frees its name; dropping it also removes its
    // indexes, which is why their SQL was saved first.
    Execute(QStringLiteral("DROP TABLE ") + TDbConnection::quoteIdentifier(actualName));
    Execute(QStringLiteral("ALTER TABLE ") + temp + QStringLiteral(" RENAME TO ") + TDbConnection::quoteIdentifier(actualName));
    for (const QString &sql : indexSql)
        Execute(sql);
    // For example, with a counter of 120 and 95 as the largest id left, the copied counter row
    // below 120 is deleted and 120 is written back, so the next id is 121.
    if (!sequence.isNull()) {
        // Keep the counter at least where it was; the copy alone would lower it to the largest id left.
        m_db.execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?1 AND seq < ?2"),
                     {{QString(), actualName}, {QString(), sequence.toLongLong()}});
        if (m_db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name = ?1"), {{QString(), actualName}}).toInt() == 0)
            m_db.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"),
                         {{QString(), actualName}, {QString(), sequence.toLongLong()}});
    }
    tx.commit();
}
