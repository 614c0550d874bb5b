/*
 * Builds a throwaway ledger for tests: the constructor creates an empty budget file in a fresh
 * test folder, opens it and runs the database check, and only then may the helpers insert
 * categories, transactions and schedule rows with plain SQL. showMonth runs a TMainViews over the
 * same object to reproduce a click into a month. literalBalanceBefore gives an SQL-computed
 * balance, so a test can compare it with what the totals layer reports.
 */
#pragma once
// A real budget file in a fresh folder with the totals layer on top, and rows
// written straight into its tables.
#include "ledger/dm_totals.h"
#include "ledger/main_views.h"
#include "support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

// Dereferences the parse result unchecked, so it takes only literals known to parse, such as
// "12.50".
inline Money M(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

class TotalsLedger
{
public:
    // ui is declared before dm, so it is constructed first and its address can be passed here.
    // Create, open and check run in that order, and a failed step is reported through EXPECT
    // without stopping construction.
    TotalsLedger() : dm(nullptr, &ui)
    {
        file = QDir(freshTestDir(QStringLiteral("totals"))).filePath(QStringLiteral("ledger.tlwf"));
        EXPECT_TRUE(TDbConnection::createFile(file, {}));
        EXPECT_EQ(dm.OpenFile(file, {}), TOpenResult::Opened);
        dm.CheckDatabase();
    }

    TDbConnection &db() { return dm.Connection(); }

    // The month as the window shows it on a page after a click into it: the
    // totals, and the category summary on the categories page.
    void showMonth(const QDate &date, int page = TMainViews::pgCategories)
    {
        TMainViews views(dm);
        views.setShownPage(page);
        views.CalendarClick(date);
    }

    // Reloads the categories after the insert, so the totals object knows the new category before
    // any transaction refers to it.
    qint64 category(const QString &name, int type, const QVariant &group = {}, const QVariant &backcolor = {})
    {
        db().execute(QStringLiteral("INSERT INTO categories(name,typeid,groupname,backcolor) VALUES(?,?,?,?)"),
                     {{{}, name}, {{}, type}, {{}, group}, {{}, backcolor}});
        dm.LoadCategories();
        return db().lastInsertId();
    }

    // The stored type comes from the money: any positive inflow gives typeid 2, otherwise 1. For
    // example, tx(d, M("5"), Money(), id) stores typeid 2.
    qint64 tx(const QDate &date, Money in, Money out, const QVariant &catid, const QString &notes = {})
    {
        db().execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,typeid,notes) VALUES(?,?,?,?,?,?)"),
                     {{{}, date}, {{}, in.raw()}, {{}, out.raw()}, {{}, catid}, {{}, in.raw() > 0 ? 2 : 1}, {{}, notes}});
        return db().lastInsertId();
    }

    // Schedule rows always get category 0, type 1 and empty notes, and hold is stored as 1 or 0.
    // next and end are variants so a test can pass an empty one.
    qint64 schedule(const QVariant &next, const QVariant &end, int stype, Money in, Money out, bool hold = false)
    {
        db().execute(QStringLiteral("INSERT INTO schedule(tnext,tend,stype,inflow,outflow,catid,typeid,notes,hold) "
                                    "VALUES(?,?,?,?,?,0,1,'',?)"),
                     {{{}, next}, {{}, end}, {{}, stype}, {{}, in.raw()}, {{}, out.raw()}, {{}, hold ? 1 : 0}});
        return db().lastInsertId();
    }

    // Sums inflow minus outflow over every transaction dated strictly before d, straight from the
    // table and independent of the totals code.
    Money literalBalanceBefore(const QDate &d)
    {
        return Money::fromRaw(db().scalar(QStringLiteral("SELECT sum(inflow-outflow) FROM transactions WHERE tdate < ?"),
                                          {{{}, d}})
                                  .toLongLong());
    }

    TSilentUi ui;
    TdmTotals dm;
    QString file;
};
