/*
 * Tests the transaction side of the data module against a real budget file. It covers loading a
 * month or a day into the memory table and the order of the rows, and a transaction's round trip
 * through add, update, read and delete. It also covers category changes, the search filter,
 * deleting a row, the remembered last transaction, and how a row's type follows its money and
 * category. Most tests add rows, set the period with UpdateMonth or UpdateDays, and call
 * RefreshTransactions before reading tmTransactions, an order every test keeps.
 */
#include "ledger_fixture.h"

#include "base/settings_store.h"

using Transactions = LedgerFixture;

TEST_F(Transactions, PeriodLoadsItsRowsInDateThenIdOrder)
{
    const qint32 food = addCategory(QStringLiteral("Food"), 1);
    // b is added before a but has the later date, and c shares b's date with a higher id. The
    // expected order a, b, c therefore checks date first and id second.
    const qint32 b = addTransaction(QDate(2024, 2, 29), 1, "2", food, QStringLiteral("b"));
    const qint32 a = addTransaction(QDate(2024, 2, 1), 1, "1", food, QStringLiteral("a"));
    // c has category 0, which matches no category, yet it still loads as one of the month's rows.
    const qint32 c = addTransaction(QDate(2024, 2, 29), 2, "3", 0, QStringLiteral("c"));
    // These two lie just outside February: 1 March is the exclusive upper bound and 31 January is
    // before the start, so exactly three rows load.
    addTransaction(QDate(2024, 3, 1), 1, "9", food);
    addTransaction(QDate(2024, 1, 31), 1, "9", food);

    // Any day of the month sets the half-open period from 1 February up to, but not including, 1
    // March.
    dm->UpdateMonth(QDate(2024, 2, 17));
    EXPECT_EQ(dm->FromDate, QDate(2024, 2, 1));
    EXPECT_EQ(dm->ToDate, QDate(2024, 3, 1));
    // Passing c's id also makes that row current, which is checked a few lines below.
    dm->RefreshTransactions(c);
    TMemoryTable &t = dm->tmTransactions();
    ASSERT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.value(0, QStringLiteral("tid")).toInt(), a);
    EXPECT_EQ(t.value(1, QStringLiteral("tid")).toInt(), b);
    EXPECT_EQ(t.value(2, QStringLiteral("tid")).toInt(), c);
    EXPECT_EQ(t.value(0, QStringLiteral("name")).toString(), QStringLiteral("Food"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("tid")).toInt(), c); // positioned on the tid asked for
    // Row 1 is b, an outflow of 2 shown with two decimals. Its empty inflow cell displays as a
    // single space, not as 0.00.
    EXPECT_EQ(t.data(t.index(1, t.fieldIndex(QStringLiteral("outflow"))), Qt::DisplayRole).toString(), QStringLiteral("2.00"));
    EXPECT_EQ(t.data(t.index(1, t.fieldIndex(QStringLiteral("inflow"))), Qt::DisplayRole).toString(), QStringLiteral(" "));
    EXPECT_EQ(t.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Date"));

    // Narrowing the period to one day leaves only b and c, the two rows on 29 February.
    dm->UpdateDays(QDate(2024, 2, 29));
    dm->RefreshTransactions();
    EXPECT_EQ(t.recordCount(), 2);
    // LocateDate succeeds for a day that has a loaded row and fails for a day without one.
    EXPECT_TRUE(dm->LocateDate(QDate(2024, 2, 29)));
    EXPECT_FALSE(dm->LocateDate(QDate(2024, 2, 28)));

    dm->UpdateMonth(QDate(2024, 2, 1));
    // With this sort the refreshed table puts c ahead of a and b, so the sort outlives
    // RefreshTransactions and orders the notes from c down to a.
    dm->SortMemoryDataset(QStringLiteral("notes"), true);
    dm->RefreshTransactions();
    EXPECT_EQ(t.value(0, QStringLiteral("notes")).toString(), QStringLiteral("c"));
}

TEST_F(Transactions, AddUpdateReadDeleteKeepExactMoney)
{
    addCategory(QStringLiteral("Food"), 1);
    TTransaction t;
    // Type 3, notes of 250 characters and an amount with four decimals. The read-back expects the
    // notes cut to 200 characters and all four decimals kept.
    dm->AssignTransaction(t, 3, QString(250, QLatin1Char('n')), *Money::parse(QStringLiteral("1234.5678")), 1, QDate(2024, 5, 6));
    t.FReference = QStringLiteral("FITID-1");
    const qint32 id = dm->AddTransactionToDB(t);
    ASSERT_GT(id, 0);
    TTransaction back;
    ASSERT_TRUE(dm->GetTransactionData(id, back));
    EXPECT_EQ(back.FAmountIn.toString(), QStringLiteral("1234.5678"));
    EXPECT_EQ(back.FNotes.size(), 200);
    EXPECT_EQ(back.FReference, QStringLiteral("FITID-1"));
    EXPECT_EQ(back.FTransactionType, 3); // a stored type is kept as it is

    // Both kinds of quote in the new notes must survive the update, and the update must keep the
    // reference set before adding.
    back.FNotes = QStringLiteral("it's \"fine\"");
    dm->UpdateTransactionInDB(back);
    TTransaction again;
    ASSERT_TRUE(dm->GetTransactionData(id, again));
    EXPECT_EQ(again.FNotes, back.FNotes);
    EXPECT_EQ(again.FReference, QStringLiteral("FITID-1"));

    // After the delete the read must fail, and Dirty must be set.
    dm->DeleteTransaction(id);
    EXPECT_FALSE(dm->GetTransactionData(id, again));
    EXPECT_TRUE(dm->Dirty);
}

TEST_F(Transactions, CategoryChangeShowsAtOnceAndStampsNow)
{
    const qint32 food = addCategory(QStringLiteral("Food"), 1);
    const qint32 car = addCategory(QStringLiteral("Car"), 1);
    const qint32 id = addTransaction(QDate(2024, 4, 2), 1, "7", food);
    // Backdates every stamp so the check below can tell a fresh stamp from the old one.
    dm->Connection().execute(QStringLiteral("UPDATE transactions SET stamp='2000-01-01 00:00:00'"));
    dm->UpdateMonth(QDate(2024, 4, 1));
    dm->RefreshTransactions(id);
    // Acts on the current row, the one RefreshTransactions(id) positioned on. The memory row's
    // joined name must change without another refresh, and the stored row must get the new catid
    // and today's date in its stamp.
    dm->UpdateTransactionCategory(car);
    EXPECT_EQ(dm->tmTransactions().fieldByName(QStringLiteral("name")).toString(), QStringLiteral("Car"));
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT catid FROM transactions")).toInt(), car);
    EXPECT_TRUE(dm->GetOne(QStringLiteral("SELECT stamp FROM transactions")).toString().startsWith(QDate::currentDate().toString(Qt::ISODate)));
}

TEST_F(Transactions, SearchFilterOnTheMonth)
{
    const qint32 food = addCategory(QStringLiteral("Food"), 1);
    // shown says whether the filter " 12 " is expected to keep the row.
    struct Row { const char *amount; const char *notes; bool shown; };
    // The filter is expected to keep amounts that start with 12 (12.00, 120.00, 12.50) and the
    // notes containing 12. It must drop 112 and 4, so the blanks around the search text do not
    // stop the amount 12 from matching.
    const Row rows[] = {{"12", "", true}, {"120", "", true}, {"12.5", "", true}, {"112", "", false},
                        {"3", "order 12 pcs", true}, {"4", "", false}};
    for (const Row &r : rows)
        addTransaction(QDate(2024, 6, 3), 1, r.amount, food, QLatin1String(r.notes));
    dm->UpdateMonth(QDate(2024, 6, 1));
    dm->RefreshTransactions();
    dm->SetViewFilter(veTransactions, QStringLiteral(" 12 "));
    TMemoryTable &t = dm->tmTransactions();
    QStringList shown;
    for (int r = 0; r < t.recordCount(); ++r)
        shown << Money::fromRaw(t.value(r, QStringLiteral("outflow")).toLongLong()).toString();
    EXPECT_EQ(shown, QStringList({QStringLiteral("12.00"), QStringLiteral("120.00"), QStringLiteral("12.50"), QStringLiteral("3.00")}));
    dm->RefreshTransactions(); // filtering survives a reload
    EXPECT_EQ(t.recordCount(), 4);
    // Each new filter replaces the previous one: this text keeps all six rows, and the empty
    // filter after it shows all six as well.
    dm->SetViewFilter(veTransactions, QStringLiteral("food_@_"));
    EXPECT_EQ(t.recordCount(), 6);
    dm->SetViewFilter(veTransactions, QString());
    EXPECT_EQ(t.recordCount(), 6);
}

TEST_F(Transactions, NeighborAndMemoryRowDeletion)
{
    // Three rows on 1, 2 and 3 July, with no category.
    for (int d = 1; d <= 3; ++d)
        addTransaction(QDate(2024, 7, d), 1, "1", 0);
    dm->UpdateMonth(QDate(2024, 7, 1));
    dm->RefreshTransactions();
    TMemoryTable &t = dm->tmTransactions();
    // GetNeighbor gives the next row's tid, or the previous row's tid when the current row is the
    // last.
    t.setCurrentRow(1);
    EXPECT_EQ(dm->GetNeighbor(t, QStringLiteral("tid")), t.value(2, QStringLiteral("tid")).toInt());
    t.setCurrentRow(2);
    EXPECT_EQ(dm->GetNeighbor(t, QStringLiteral("tid")), t.value(1, QStringLiteral("tid")).toInt());

    // The scripted answer to the confirmation decides the outcome. No keeps the row, and Yes
    // removes it from the memory table only, as the database count still at 3 shows.
    ui.answer = TDataModuleUi::mrNo;
    EXPECT_FALSE(dm->DeleteCurrentMemoryRow());
    ui.answer = TDataModuleUi::mrYes;
    EXPECT_TRUE(dm->DeleteCurrentMemoryRow());
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(), 3);
}

TEST_F(Transactions, LastTransactionIsRememberedPerAlias)
{
    // Uses its own settings file and a second module on the fixture's file, registered under an
    // alias, because the last transaction is remembered per alias.
    TSettingsStore settings(QDir(freshTestDir()).filePath(QStringLiteral("t.ini")));
    Tdm withSettings(&settings, &ui);
    withSettings.CurrentBudgetFile = withSettings.AddBudgetFile(file, QStringLiteral("Haushalt 2"));
    // Releases the fixture's module before the new one opens the same file with InitData.
    dm.reset();
    withSettings.InitData();
    TTransaction t;
    // The 2023 row is added first and the 2022 row second, so "newest" means the latest date, not
    // the latest insert.
    withSettings.AssignTransaction(t, 1, {}, Money::fromUnits(1).value(), 0, QDate(2023, 1, 5));
    const qint32 newest = withSettings.AddTransactionToDB(t);
    withSettings.AssignTransaction(t, 1, {}, Money::fromUnits(1).value(), 0, QDate(2022, 1, 5));
    withSettings.AddTransactionToDB(t);

    // Nothing remembered, nothing today, an empty month: the newest transaction's month.
    withSettings.UpdateMonth(QDate(2030, 1, 1));
    withSettings.RefreshTransactions();
    QDate asked;
    // The callback receives the date to show and must load that month itself. Here it gets 5
    // January 2023, the newest row's date, and the row it loads becomes current.
    withSettings.RestoreLastTransactionId([&](const QDate &d) {
        asked = d;
        withSettings.UpdateMonth(d);
        withSettings.RefreshTransactions();
    });
    EXPECT_EQ(asked, QDate(2023, 1, 5));
    EXPECT_EQ(withSettings.tmTransactions().fieldByName(QStringLiteral("tid")).toInt(), newest);

    withSettings.SaveCurrentTransactionId();
    // The settings key is the alias followed by _LastTransaction.
    EXPECT_EQ(settings.readInteger(QStringLiteral("Haushalt 2_LastTransaction"), 0), newest);
}

// The month's rows hold what the literal query returns, whatever is stored: dates
// with a time, repeated, missing and unknown categories, empty and missing texts.
TEST_F(Transactions, MonthRowsEqualTheLiteralQuery)
{
    const qint32 food = addCategory(QStringLiteral("Food"), 1);
    const qint32 cafe = addCategory(QStringLiteral("Caf\u00e9"), 1);
    TDbConnection &db = dm->Connection();
    // Eight category ids cycle with i: food three times, cafe twice, and then NULL, 0 and 999,
    // none of which match a category.
    const QVariant catids[] = {food, cafe, QVariant(), 0, 999, food, cafe, food};
    // Four texts cycle for notes, reference and account at offsets 0, 1 and 2: a plain one, NULL,
    // an empty one and one in a non-Latin script.
    const QVariant texts[] = {QStringLiteral("a"), QVariant(), QStringLiteral(""), QStringLiteral("\u0645\u0631\u062d\u0628\u0627")};
    constexpr int kRows = 600;
    // One transaction wraps the 600 inserts and is committed before the data module reads the
    // table.
    TDbTransaction tr(db);
    for (int i = 0; i < kRows; ++i) {
        // Days cycle from 1 to 28, and every third row also carries a time; for example, i = 3
        // gives "2024-02-04 12:30:00".
        const QString day = QStringLiteral("2024-02-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                            + (i % 3 == 0 ? QStringLiteral(" 12:30:00") : QString());
        // inflow is i * 100 raw units, outflow is always 5, typeid alternates between 1 and 2, and
        // atid is 3 on every fifth row and NULL otherwise.
        db.execute(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, notes, typeid, atid, reference, account) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
                   {{{}, day}, {{}, i * 100}, {{}, 5}, {{}, catids[i % 8]}, {{}, texts[i % 4]}, {{}, 1 + i % 2},
                    {{}, i % 5 ? QVariant() : QVariant(3)}, {{}, texts[(i + 1) % 4]}, {{}, texts[(i + 2) % 4]}});
    }
    tr.commit();
    auto expectLiteralRows = [&](int expectedRows) {
        dm->UpdateMonth(QDate(2024, 2, 1));
        dm->RefreshTransactions();
        TMemoryTable &t = dm->tmTransactions();
        // The reference query uses a LEFT JOIN, so rows without a matching category keep a NULL
        // name. Its string bounds keep rows with a time inside February.
        TDbQuery q = db.query(QStringLiteral(
            "SELECT t.tid, t.tdate, c.name, t.notes, t.inflow, t.outflow, t.atid, t.catid, t.typeid, t.reference, t.account "
            "FROM transactions t LEFT JOIN categories c ON c.catid = t.catid "
            "WHERE t.tdate >= '2024-02-01' AND t.tdate < '2024-03-01' ORDER BY t.tdate, t.tid"));
        int row = 0;
        while (q.next()) {
            ASSERT_LT(row, t.totalCount());
            // Field index f is both the query's column and the memory table's field. Ids, amounts
            // and type compare as 64-bit integers.
            for (int f : {0, 4, 5, 8})
                EXPECT_EQ(t.rowValue(row, f), QVariant(q.int64(f))) << "row " << row << " field " << f;
            for (int f : {6, 7}) // ids may be missing
                EXPECT_EQ(t.rowValue(row, f), q.value(f)) << "row " << row << " field " << f;
            // The loaded date must equal the stored text's first ten characters, so a time part is
            // dropped.
            EXPECT_EQ(t.rowValue(row, 1), QVariant(QDate::fromString(q.text(1).left(10), Qt::ISODate))) << "row " << row;
            for (int f : {2, 3, 9, 10}) { // texts: a missing one is a null string
                const QVariant actual = t.rowValue(row, f);
                // Even a NULL text must load as a QString variant, a null one.
                EXPECT_EQ(actual.metaType(), QMetaType::fromType<QString>()) << "row " << row << " field " << f;
                EXPECT_EQ(actual.toString(), q.text(f)) << "row " << row << " field " << f;
                EXPECT_EQ(actual.toString().isNull(), q.text(f).isNull()) << "row " << row << " field " << f;
            }
            ++row;
        }
        EXPECT_EQ(row, expectedRows);
        EXPECT_EQ(t.totalCount(), expectedRows);
    };
    expectLiteralRows(kRows);
    TMemoryTable &t = dm->tmTransactions();
    QList<int> foodRows; // rows of one category share its name
    // Looks only at the last 100 rows, which is enough to find at least two food rows.
    for (int r = kRows - 100; r < kRows; ++r)
        if (t.rowValue(r, 7) == QVariant(qlonglong(food)))
            foodRows << r;
    ASSERT_GE(foodRows.size(), 2);
    EXPECT_EQ(t.rowValue(foodRows[0], 2).toString(), QStringLiteral("Food"));
    // Comparing constData checks that the name is shared storage, not just equal text.
    EXPECT_EQ(t.rowValue(foodRows[0], 2).toString().constData(), t.rowValue(foodRows[1], 2).toString().constData());
    // A file from elsewhere may give two categories one id: each row then comes twice, with each name.
    db.execute(QStringLiteral("CREATE TABLE categories2 AS SELECT * FROM categories"));
    db.execute(QStringLiteral("DROP TABLE categories"));
    db.execute(QStringLiteral("ALTER TABLE categories2 RENAME TO categories"));
    db.execute(QStringLiteral("INSERT INTO categories (catid, name, typeid) VALUES (?1, 'Groceries', 1)"), {{{}, food}});
    // food is three of the eight ids in the cycle, so 600 / 8 * 3 = 225 rows each gain a second
    // copy, one under each name.
    expectLiteralRows(kRows + kRows / 8 * 3);
}

// What a row counts as, by the way its money goes and its category: a refund
// needs an expense category to come back to; without one ("Unknown", none, a
// deleted one) money in is income, whatever type the row was stored with. The
// day's sums and the type read back for the editors agree.
TEST_F(Transactions, TypeFollowsMoneyAndCategory)
{
    const qint32 food = addCategory(QStringLiteral("Food"), ctExpense);
    const qint32 salary = addCategory(QStringLiteral("Salary"), ctIncome);
    // Unknown is id 0, and Deleted is id 4242, which no category row has.
    enum TCat { None, Unknown, Deleted, Expense, Income };
    struct Case
    {
        bool in;
        TCat category;
        int stored;
        int read;
        // The expected income, expense and refund sums of the case's day, as money text.
        const char *income, *expense, *refund;
    };
    // Each case goes on its own day, i + 1, so the daily totals keep the 13 cases apart within
    // March.
    const Case cases[] = {
        {true, None, ttIncome, ttIncome, "10", "0", "0"},
        {true, None, ttRefund, ttIncome, "10", "0", "0"},
        {true, Unknown, ttIncome, ttIncome, "10", "0", "0"},
        {true, Unknown, ttRefund, ttIncome, "10", "0", "0"},
        {true, Deleted, ttRefund, ttIncome, "10", "0", "0"},
        {true, Expense, ttRefund, ttRefund, "0", "0", "10"},
        {true, Income, ttIncome, ttIncome, "10", "0", "0"},
        {true, Income, ttRefund, ttIncome, "10", "0", "0"},
        {false, None, ttExpense, ttExpense, "0", "10", "0"},
        {false, Unknown, ttExpense, ttExpense, "0", "10", "0"},
        {false, Deleted, ttExpense, ttExpense, "0", "10", "0"},
        {false, Expense, ttExpense, ttExpense, "0", "10", "0"},
        {false, Income, ttIncome, ttIncome, "0", "0", "0"}, // reaches the month's total only
    };
    const Money ten = *Money::parse(QStringLiteral("10"));
    QList<qint32> ids;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        const QVariant catid = c.category == None      ? QVariant()
                               : c.category == Unknown ? QVariant(0)
                               : c.category == Deleted ? QVariant(4242)
                               : c.category == Expense ? QVariant(food)
                                                       : QVariant(salary);
        // Plain SQL lets the stored type contradict the money and the category, which the editors
        // would not allow.
        dm->Connection().execute(
            QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,typeid,notes) VALUES(?,?,?,?,?,'')"),
            {{{}, QDate(2024, 3, i + 1)}, {{}, c.in ? ten.raw() : 0}, {{}, c.in ? 0 : ten.raw()}, {{}, catid}, {{}, c.stored}});
        ids << qint32(dm->Connection().lastInsertId());
    }
    dm->UpdateMonth(QDate(2024, 3, 1));
    // Fills DailyTotals for the month set just above; the sums are then read per day.
    dm->RefreshActualTotals();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        const int day = i + 1;
        auto money = [](const char *text) { return Money::parse(QString::fromLatin1(text))->toString(); };
        EXPECT_EQ(dm->DailyTotals.GetTotalIncome(day).toString(), money(c.income));
        EXPECT_EQ(dm->DailyTotals.GetTotalExpense(day).toString(), money(c.expense));
        EXPECT_EQ(dm->DailyTotals.GetTotalRefund(day).toString(), money(c.refund));
        TTransaction back;
        ASSERT_TRUE(dm->GetTransactionData(ids[i], back));
        // The type read back must agree with the daily sums, not with the stored typeid.
        EXPECT_EQ(back.FTransactionType, c.read);
        EXPECT_EQ(back.FAmountIn, c.in ? ten : Money()); // amounts stay where they were
    }
}

// The quick entry and the editors store a refund chosen with "Unknown" as income;
// with an expense category it stays a refund.
TEST_F(Transactions, EditorsStoreARefundWithoutExpenseCategoryAsIncome)
{
    addCategory(QStringLiteral("Food"), ctExpense); // position 1 of the expense list
    addCategory(QStringLiteral("Salary"), ctIncome);
    const Money amount = *Money::parse(QStringLiteral("2450"));
    struct Case
    {
        // chosen is the type picked, index is the category's position in that type's list (0 being
        // Unknown), and stored is the type expected after assignment.
        int chosen, index, stored;
    };
    const Case cases[] = {
        {ttRefund, 0, ttIncome}, {ttRefund, 1, ttRefund}, {ttIncome, 0, ttIncome},
        {ttIncome, 1, ttIncome}, {ttExpense, 0, ttExpense}, {ttExpense, 1, ttExpense},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.chosen << " position " << c.index);
        TTransaction t;
        dm->AssignTransaction(t, c.chosen, {}, amount, c.index, QDate(2024, 5, 6));
        EXPECT_EQ(t.FTransactionType, c.stored);
        // The amount is expected in inflow for types that take money in, and in outflow otherwise.
        EXPECT_EQ(isInflowType(c.chosen) ? t.FAmountIn : t.FAmountOut, amount);
        TSchedule s;
        // The schedule's assignment must turn the same choices into the same types.
        dm->AssignSchedule(s, QDate(2024, 5, 6), {}, c.chosen, 7, c.index, amount, {}, false);
        EXPECT_EQ(s.FTransactionType, c.stored);
    }
}
