#pragma once
// The ledger tables that sync between computers (docs/sync.md, "How a table
// joins the sync"): each with its integer id column, local to one computer,
// and the columns that hold ids of rows of other synced tables, which travel
// as global ids. Every other column travels as a value.
#include <QList>
#include <QString>
#include <QStringList>

struct TSyncReference
{
    QString column;
    QString table; // the synced table whose id the column holds
    // A row whose reference shows no row is not shown (it waits for one).
    bool required = false;
};

struct TSyncTable
{
    QString name;
    QString id; // INTEGER PRIMARY KEY AUTOINCREMENT: an id is never given twice
    QList<TSyncReference> references;
    // The column a person names it by, compared for joining equal ones (categories); empty when none.
    QString joinByName;
    // What names a row besides its id, as SQL expressions over the ledger row (a
    // reference column named alone stands for the global id of the row it points
    // at): a new row's global id is derived from them, so two computers making the
    // same row make one, and alive rows that come to be equal (their category
    // joined another) are joined by the repair (docs/sync.md, rule 7). Empty: none.
    QStringList naturalKey;
};

// In the order in which rows may refer to each other: a table comes after those it refers to.
const QList<TSyncTable> &SyncTables();
const TSyncTable *SyncTableNamed(const QString &name);
