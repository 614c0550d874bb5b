#pragma once
// The ledger tables that sync between computers (docs/sync.md, "How a table
// joins the sync"): each with its integer id column, local to one computer,
// and the columns that hold ids of rows of other synced tables, which travel
// as global ids. Every other column travels as a value.
#include <QList>
#include <QString>

struct TSyncReference
{
    QString column;
    QString table; // the synced table whose id the column holds
};

struct TSyncTable
{
    QString name;
    QString id; // INTEGER PRIMARY KEY AUTOINCREMENT: an id is never given twice
    QList<TSyncReference> references;
    // The column a person names it by, compared for joining equal ones (categories); empty when none.
    QString joinByName;
};

// In the order in which rows may refer to each other: a table comes after those it refers to.
const QList<TSyncTable> &SyncTables();
const TSyncTable *SyncTableNamed(const QString &name);
