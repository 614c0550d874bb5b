#include "sync_tables.h"

const QList<TSyncTable> &SyncTables()
{
    // A table joins the sync here (and in the undo history's list, where its
    // changes are captured).
    static const QList<TSyncTable> tables = {
        {QStringLiteral("categories"), QStringLiteral("catid"), {}, QStringLiteral("name")},
        // Joined by name like categories: the one account each older file got at open ends as one.
        {QStringLiteral("accounts"), QStringLiteral("acid"), {}, QStringLiteral("name")},
        {QStringLiteral("schedule"), QStringLiteral("atid"),
         {{QStringLiteral("catid"), QStringLiteral("categories")}, {QStringLiteral("acid"), QStringLiteral("accounts")}},
         QString()},
        {QStringLiteral("transactions"), QStringLiteral("tid"),
         {{QStringLiteral("catid"), QStringLiteral("categories")}, {QStringLiteral("atid"), QStringLiteral("schedule")},
          {QStringLiteral("acid"), QStringLiteral("accounts")}, {QStringLiteral("xferid"), QStringLiteral("transactions")}},
         QString()},
        {QStringLiteral("catimle"), QStringLiteral("cilid"),
         {{QStringLiteral("catid"), QStringLiteral("categories")}}, QString()},
        // One amount per category and kind, per month for a single month's; the
        // month of a carry-over is where it starts, a value that the later one sets.
        // A budget without a category means nothing: it waits for one (a category
        // deleted into "no category" while another computer budgeted it).
        {QStringLiteral("budget"), QStringLiteral("budid"),
         {{QStringLiteral("catid"), QStringLiteral("categories"), true}}, QString(),
         {QStringLiteral("catid"), QStringLiteral("kind"), QStringLiteral("CASE WHEN kind=2 THEN month END")}},
        {QStringLiteral("accountid"), QStringLiteral("aiid"), {{QStringLiteral("acid"), QStringLiteral("accounts")}},
         QString()},
    };
    return tables;
}

const TSyncTable *SyncTableNamed(const QString &name)
{
    for (const TSyncTable &t : SyncTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}
