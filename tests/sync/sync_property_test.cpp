// Several computers edit one ledger offline at random (add, edit, delete, set
// category, import, approve due items, add and delete categories, budgets of
// every month, of one month and carry-over, undo, redo),
// with clocks hours apart, and exchange their folders in random order, half
// delivered, twice delivered or not at all. At the end, once every folder has
// every file, every ledger is identical, equals the reference (all records
// folded by the merge), and a computer that joins late gets the same ledger
// from the snapshots and what is left of the logs.
//
// TALLOWBY_SYNC_SEEDS="1 2 3" and TALLOWBY_SYNC_STEPS=N choose the runs
// (bench/sync_property.sh runs many).
#include "sync_fixture.h"

using namespace synctest;

namespace {

struct TSimulation
{
    TSimulation(SyncFixture &f, quint32 seed) : fixture(f), random(seed) {}

    SyncFixture &fixture;
    QRandomGenerator random;
    QList<TComputer *> computers;
    QList<qint64> skewMinutes;
    int minute = 0;
    int notes = 0;

    int pick(int n) { return int(random.bounded(n)); }
    void tick(int who)
    {
        minute += 1 + pick(30);
        TClock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(8, 0)).addSecs(60 * (minute + skewMinutes[who])));
    }
    QList<qint32> ids(TComputer &c, const QString &sql)
    {
        QList<qint32> list;
        TDbQuery q = c.db().query(sql);
        while (q.next())
            list << qint32(q.int64(0));
        return list;
    }
    qint32 anyCategory(TComputer &c)
    {
        const QList<qint32> cats = ids(c, QStringLiteral("SELECT catid FROM categories ORDER BY catid"));
        return cats.isEmpty() || pick(8) == 0 ? 0 : cats[pick(int(cats.size()))];
    }
    QList<TTransaction> statement(int which)
    {
        QList<TTransaction> s;
        for (int i = 0; i < 6; ++i) {
            const bool withReference = which == 0 || i % 2 == 0;
            s << entry(QDate(2024, 4, 1 + i + 7 * which), i % 3 == 0 ? "5" : "7.25",
                       QStringLiteral("SHOP %1").arg(i % 3), withReference ? QStringLiteral("S%1-%2").arg(which).arg(i) : QString());
        }
        return s;
    }

    void step()
    {
        const int who = pick(int(computers.size()));
        TComputer &c = *computers[who];
        tick(who);
        const QList<qint32> tids = ids(c, QStringLiteral("SELECT tid FROM transactions ORDER BY tid"));
        switch (pick(15)) {
        case 0:
        case 1:
            c.add(QDate(2024, 4, 1 + pick(28)), pick(2) ? "3.50" : "120", anyCategory(c), QStringLiteral("n%1").arg(++notes));
            break;
        case 2:
            if (!tids.isEmpty()) {
                TTransaction t = c.stored(tids[pick(int(tids.size()))]);
                switch (pick(3)) {
                case 0: t.FNotes = QStringLiteral("e%1").arg(++notes); break;
                case 1: t.FAmountOut = M(pick(2) ? "9.99" : "42"); break;
                default: t.FDate = t.FDate.addDays(1 + pick(3)); break;
                }
                EXPECT_TRUE(c.edits->UpdateTransactions({t}).Ok);
            }
            break;
        case 3:
            if (!tids.isEmpty())
                EXPECT_TRUE(c.edits->DeleteTransactions({tids[pick(int(tids.size()))]}).Ok);
            break;
        case 4:
            if (!tids.isEmpty())
                EXPECT_TRUE(c.edits->SetCategory({tids[pick(int(tids.size()))], tids[pick(int(tids.size()))]}, anyCategory(c)).Ok);
            break;
        case 5: EXPECT_TRUE(c.import(statement(pick(2))).Ok); break;
        case 6: c.approveDue(); break;
        case 7: {
            static const QStringList names{QStringLiteral("Travel"), QStringLiteral("Gifts"), QStringLiteral("Books")};
            const QString name = names[pick(int(names.size()))];
            if (c.categoryId(name) == 0)
                c.category(name);
            break;
        }
        case 8: {
            const QList<qint32> cats = ids(c, QStringLiteral("SELECT catid FROM categories ORDER BY catid"));
            if (cats.size() < 3)
                break;
            const qint32 gone = cats[pick(int(cats.size()))];
            const bool used = c.count(QStringLiteral("SELECT count(*) FROM transactions WHERE catid=?1"), {{QString(), gone}})
                    + c.count(QStringLiteral("SELECT count(*) FROM schedule WHERE catid=?1"), {{QString(), gone}})
                > 0;
            qint32 replacement = cats[pick(int(cats.size()))];
            if (replacement == gone)
                replacement = 0;
            EXPECT_TRUE(c.edits->DeleteCategory(gone, used ? replacement : -1).Ok);
            break;
        }
        case 9: c.edits->Undo(); break;
        case 10: c.edits->Redo(); break;
        case 11:
        case 12: {
            const qint32 cat = anyCategory(c);
            if (cat == 0)
                break;
            TBudgetChange change;
            change.Category = cat;
            change.Month = QDate(2024, 5 + pick(3), 1);
            if (pick(4) == 0) {
                change.Carry = pick(2) == 0;
            } else {
                change.OneMonth = pick(2) == 0;
                change.SetAmount = true;
                if (pick(5) > 0)
                    change.Amount = M(pick(2) ? "100" : "250");
            }
            EXPECT_TRUE(c.edits->ChangeBudget(change).Ok);
            break;
        }
        default: exchange(c); break;
        }
    }
    // c syncs, then the tool moves some files between some folders.
    void exchange(TComputer &c)
    {
        const TSyncReport r = c.sync();
        EXPECT_TRUE(r.Ok) << qPrintable(r.Problems.join(QLatin1Char('\n')));
        for (int moves = pick(4); moves > 0; --moves) {
            TComputer &from = *computers[pick(int(computers.size()))];
            TComputer &to = *computers[pick(int(computers.size()))];
            deliver(from, to, pick(3) == 0 ? TDelivery::Cut : TDelivery::Whole, &random);
        }
    }
};

QList<quint32> seeds()
{
    QList<quint32> list;
    for (const QByteArray &s : qgetenv("TALLOWBY_SYNC_SEEDS").split(' '))
        if (!s.trimmed().isEmpty())
            list << s.trimmed().toUInt();
    return list.isEmpty() ? QList<quint32>{1, 2, 3} : list;
}

int steps()
{
    const int n = qEnvironmentVariableIntValue("TALLOWBY_SYNC_STEPS");
    return n > 0 ? n : 60;
}

struct PropertyTest : SyncFixture
{
};

} // namespace

TEST_F(PropertyTest, ComputersEditingOfflineEndIdenticalAndEqualToTheReference)
{
    for (const quint32 seed : seeds()) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        dir = freshTestDir();
        computers.clear();
        TSimulation sim(*this, seed);
        TComputer &a = computer(QStringLiteral("a%1").arg(seed));
        a.snapshotEvery = 20;
        const qint32 food = a.category(QStringLiteral("Food"));
        a.category(QStringLiteral("Rent"));
        a.category(QStringLiteral("Salary"), 2);
        a.recurring(QDate(2024, 5, 1), food, QStringLiteral("weekly shop"));
        a.add(QDate(2024, 4, 2), "10", food, QStringLiteral("start"));
        ASSERT_TRUE(a.sync().Ok);
        sim.computers << &a;
        for (const char *name : {"b", "c"}) {
            TComputer &c = computer(QLatin1String(name) + QString::number(seed));
            c.snapshotEvery = 20;
            deliver(a, c);
            const TSyncReport joined = c.sync();
            ASSERT_TRUE(joined.Ok) << qPrintable(joined.Problems.join(QLatin1Char('\n')));
            sim.computers << &c;
        }
        // Month tables in place, as after the first month shown: kept exact through every apply.
        for (TComputer *c : all())
            EnsureMonthTotalsCache(c->db());
        sim.skewMinutes = {0, 3 * 60, -90};
        for (int i = 0; i < steps(); ++i)
            sim.step();
        TClock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(8, 0)).addSecs(60 * (sim.minute + 600)));
        settleAll(all(), 8);
        const QStringList expected = referenceView(all(), a.db());
        for (TComputer *c : all()) {
            EXPECT_TRUE(sameRows(ledgerView(c->db()), expected)) << qPrintable(c->name);
            // Every reference shows a row that is there: none silently lost its category.
            EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM transactions WHERE catid>0 AND catid NOT IN"
                                              " (SELECT catid FROM categories)")),
                      0);
            // One category per name.
            EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) - count(DISTINCT upper(trim(name))) FROM categories")), 0);
            // One budget row per category and kind, and per month for a single month's; none of a category not there.
            EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) - count(DISTINCT catid || '|' || kind || '|'"
                                              " || coalesce(CASE WHEN kind=2 THEN month END, '')) FROM budget")),
                      0);
            EXPECT_EQ(c->count(QStringLiteral("SELECT count(*) FROM budget WHERE catid NOT IN (SELECT catid FROM categories)")),
                      0);
            expectMonthTablesExact(c->db());
        }
        // A computer that joins now starts from snapshots and the logs left.
        TComputer &late = computer(QStringLiteral("late%1").arg(seed));
        deliverAll(all());
        const TSyncReport joined = late.sync();
        EXPECT_TRUE(joined.Ok) << qPrintable(joined.Problems.join(QLatin1Char('\n')));
        EXPECT_TRUE(sameRows(ledgerView(late.db()), expected)) << "joined late";
    }
}
