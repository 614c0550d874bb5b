/*
 * Checks that the ledger's table models (transactions, schedules and the two category summaries)
 * stay valid Qt item models and report each change with the fitting signal. The TableModels
 * fixture fills a ledger with eight transactions in March and April 2024 and three monthly
 * schedules, then builds TMainViews over the data module. Each test drives month clicks, page
 * switches, sorts, search filters, edits and deletions, and watches the models through
 * QAbstractItemModelTester and QSignalSpy counts. A last test checks a bare TMemoryTable that
 * filters out many scattered rows.
 */
#include "ledger_fixture.h"

#include "ledger/main_views.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

namespace {

// Complaints of the model testers, collected instead of printed.
QStringList g_modelComplaints;
// Installed as the Qt message handler while the testers run. It keeps only non-debug messages of
// the qt.modeltest category, so tester failures logged as warnings end up in g_modelComplaints.
// Every other message is dropped, not forwarded.
void collectModelComplaints(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtDebugMsg && qstrcmp(context.category, "qt.modeltest") == 0)
        g_modelComplaints << text;
}

struct TableModels : LedgerFixture
{
    void SetUp() override
    {
        LedgerFixture::SetUp();
        food = addCategory(QStringLiteral("Food"), 1);
        rent = addCategory(QStringLiteral("Rent"), 1);
        salary = addCategory(QStringLiteral("Salary"), 2);
        const char *notes[] = {"bread", "apples", "coffee", "milk", "cheese", "tea"};
        // Six March rows on days 1 to 6, even indexes in Food and odd ones in Rent, so bread,
        // coffee and cheese are Food. With the 15 March salary, March shows seven rows and April
        // one.
        for (int i = 0; i < 6; ++i)
            addTransaction(QDate(2024, 3, 1 + i), 1, "10", i % 2 ? rent : food, QString::fromLatin1(notes[i]));
        addTransaction(QDate(2024, 3, 15), 2, "900", salary, QStringLiteral("pay"));
        addTransaction(QDate(2024, 4, 3), 1, "12", food, QStringLiteral("bread"));
        // Three monthly schedules on 10 to 12 March, the first in Rent. Their notes run plan 3,
        // plan 2, plan 1, the reverse of their dates, so a sort by notes visibly reorders them.
        for (int i = 0; i < 3; ++i) {
            TSchedule s;
            s.FDate = QDate(2024, 3, 10 + i);
            s.FScheduleType = stMonthly;
            s.FTransactionType = 1;
            s.FAmountOut = *Money::parse(QStringLiteral("5"));
            s.FCategory = i ? food : rent;
            s.FNotes = QStringLiteral("plan %1").arg(3 - i);
            dm->AddScheduleToDB(s);
        }
        views = std::make_unique<TMainViews>(*dm);
    }
    TMemoryTable &transactions() { return dm->tmTransactions(); }
    // Notes of the rows the transaction table currently shows, in row order, so a sort or filter
    // shows up in the list.
    QStringList notes()
    {
        QStringList n;
        for (int r = 0; r < transactions().recordCount(); ++r)
            n << transactions().value(r, QStringLiteral("notes")).toString();
        return n;
    }

    qint32 food = 0, rent = 0, salary = 0;
    std::unique_ptr<TMainViews> views;
};

} // namespace

TEST_F(TableModels, StayConsistentThroughMonthsSortsFiltersEditsAndDeletions)
{
    g_modelComplaints.clear();
    // The previous handler is kept and put back only after the testers' block, so checks made
    // while the testers are destroyed still reach the collector.
    const QtMessageHandler previous = qInstallMessageHandler(collectModelComplaints);
    {
        using Tester = QAbstractItemModelTester;
        // Warning mode logs a failed check instead of aborting, so the complaints of the whole
        // sequence are gathered.
        Tester a(&transactions(), Tester::FailureReportingMode::Warning);
        Tester b(&dm->tmSchedule(), Tester::FailureReportingMode::Warning);
        Tester c(&dm->quCategories().table(), Tester::FailureReportingMode::Warning);
        Tester d(&dm->quTransCat().table(), Tester::FailureReportingMode::Warning);

        views->CalendarClick(QDate(2024, 3, 1));
        views->setShownPage(TMainViews::pgCategories);
        views->RefreshDirtyViews(false);
        dm->SortMemoryDataset(QStringLiteral("notes"), false);
        dm->SortMemoryDatasetRecurring(QStringLiteral("notes"), true);
        dm->SetViewFilter(veTransactions, QStringLiteral("e"));
        dm->SetViewFilter(veSchedule, QStringLiteral("plan 2"));
        dm->SetViewFilter(veCategories, QStringLiteral("o"));
        dm->SetViewFilter(veTransCat, QStringLiteral("bread"));
        // Row 1 of the filtered table becomes current, so the category edit and the deletion below
        // act on it.
        transactions().setCurrentRow(1);
        dm->UpdateTransactionCategory(salary);
        // Answer yes so the deletion goes ahead and returns true.
        ui.answer = TDataModuleUi::mrYes;
        EXPECT_TRUE(dm->DeleteCurrentMemoryRow());
        dm->tmSchedule().removeRow(0);
        dm->SortMemoryDataset(QStringLiteral("tdate"), true);
        views->CalendarClick(QDate(2024, 4, 1));
        dm->SetViewFilter(veTransactions, {});
        dm->SetViewFilter(veCategories, {});
        views->setShownPage(TMainViews::pgTransactions);
        views->RefreshDirtyViews(false);
        views->CalendarClick(QDate(2024, 3, 20));
        dm->SetViewFilter(veTransactions, QStringLiteral("t"));
    }
    qInstallMessageHandler(previous);
    // Comparing the joined text with an empty string prints every complaint in the failure
    // message.
    EXPECT_EQ(g_modelComplaints.join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(TableModels, AMonthChangeResetsEachModelOnce)
{
    views->CalendarClick(QDate(2024, 4, 1));
    views->setShownPage(TMainViews::pgCategories);
    views->RefreshDirtyViews(false);
    for (int page : {TMainViews::pgTransactions, TMainViews::pgCategories}) {
        views->setShownPage(page);
        QList<TMemoryTable *> tables{&dm->tmSchedule()};
        tables << (page == TMainViews::pgTransactions
                       ? QList<TMemoryTable *>{&transactions()}
                       : QList<TMemoryTable *>{&dm->quCategories().table(), &dm->quTransCat().table()});
        std::vector<std::unique_ptr<QSignalSpy>> resets, changes;
        for (TMemoryTable *t : tables) {
            resets.push_back(std::make_unique<QSignalSpy>(t, &QAbstractItemModel::modelReset));
            changes.push_back(std::make_unique<QSignalSpy>(t, &QAbstractItemModel::dataChanged));
        }
        // Every click is a real month change: on the transactions page from April to March, and on
        // the categories page from that March back to April.
        views->CalendarClick(page == TMainViews::pgTransactions ? QDate(2024, 3, 1) : QDate(2024, 4, 1));
        for (size_t i = 0; i < resets.size(); ++i) {
            // A month change must reload each table with exactly one reset and no dataChanged.
            EXPECT_EQ(resets[i]->count(), 1) << "page " << page << " table " << i;
            EXPECT_EQ(changes[i]->count(), 0) << "page " << page << " table " << i;
        }
    }
}

TEST_F(TableModels, SortsFiltersEditsAndDeletionsSayWhatChanged)
{
    views->CalendarClick(QDate(2024, 3, 1));
    TMemoryTable &t = transactions();
    // Seven March rows: the six on days 1 to 6 plus the salary.
    ASSERT_EQ(t.recordCount(), 7);
    QSignalSpy reset(&t, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&t, &QAbstractItemModel::layoutChanged);
    QSignalSpy removed(&t, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&t, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&t, &QAbstractItemModel::dataChanged);
    QSignalSpy current(&t, &TMemoryTable::currentRowChanged);

    // A sort: a new order, and a held index stays on its row.
    const QPersistentModelIndex coffee = t.index(2, t.fieldIndex(QStringLiteral("notes")));
    t.setCurrentRow(2);
    // Coffee moves from row 2 to row 3. The persistent index and the current row follow it inside
    // a single layout change.
    dm->SortMemoryDataset(QStringLiteral("notes"), false);
    EXPECT_EQ(notes(), (QStringList{"apples", "bread", "cheese", "coffee", "milk", "pay", "tea"}));
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(coffee.row(), 3);
    EXPECT_EQ(coffee.data().toString(), QStringLiteral("coffee"));
    EXPECT_EQ(t.currentRow(), 3);
    EXPECT_EQ(current.count(), 2); // the click on row 2, then the sort moving it

    // A search hides rows and shows them again, the order kept.
    dm->SetViewFilter(veTransactions, QStringLiteral("ee"));
    // Only cheese and coffee contain ee, and the current row follows coffee to row 1. The hidden
    // rows form two blocks, rows 0–1 and 4–6, hence at least two rowsRemoved.
    EXPECT_EQ(notes(), (QStringList{"cheese", "coffee"}));
    EXPECT_EQ(coffee.row(), 1);
    EXPECT_EQ(t.fieldByName(QStringLiteral("notes")).toString(), QStringLiteral("coffee"));
    EXPECT_GE(removed.count(), 2);
    dm->SetViewFilter(veTransactions, {});
    EXPECT_EQ(notes(), (QStringList{"apples", "bread", "cheese", "coffee", "milk", "pay", "tea"}));
    EXPECT_GE(inserted.count(), 2);
    EXPECT_EQ(coffee.row(), 3);
    // Still the sort's single layout change: this filter hid and showed rows only through removals
    // and insertions.
    EXPECT_EQ(layout.count(), 1);

    // One edited row, one deleted row.
    dm->UpdateTransactionCategory(salary);
    ASSERT_EQ(changed.count(), 2); // category id and name
    // The second dataChanged names row 3, where coffee is current.
    EXPECT_EQ(changed.at(1).at(0).toModelIndex().row(), 3);
    removed.clear();
    ui.answer = TDataModuleUi::mrYes;
    ASSERT_TRUE(dm->DeleteCurrentMemoryRow());
    ASSERT_EQ(removed.count(), 1);
    // Argument 1 of rowsRemoved is the first removed row, coffee's row 3. Milk then takes row 3
    // and becomes current.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 3);
    EXPECT_FALSE(coffee.isValid());
    EXPECT_EQ(t.fieldByName(QStringLiteral("notes")).toString(), QStringLiteral("milk"));
    // No reset across the sort, filter, edit and deletion.
    EXPECT_EQ(reset.count(), 0);

    // A reload resets once.
    views->MarkDirty(rfTransactions, true, false);
    // Marking transactions dirty reloads the table, signalled by exactly one reset.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(t.recordCount(), 7);
}

namespace {

// A search that hides every second row of a long table: one layout change, the
// rows that stay in order, held indexes and the current row following them.
TEST(MemoryTableFilter, ManyScatteredRowsLeaveInOneLayoutChange)
{
    TMemoryTable t({{QStringLiteral("n"), TFieldKind::Integer, {}, 0, true}});
    t.beginLoad();
    // Row r holds value r, so once filtered to even values, row r holds 2r.
    for (int i = 0; i < 200; ++i)
        t.appendRow({i});
    t.endLoad();
    QAbstractItemModelTester tester(&t, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The rows stay unfiltered until setFiltered(true), so row 101 below still holds 101.
    t.setFilter([](const TMemoryTable &table, int row) { return table.rowValue(row, 0).toInt() % 2 == 0; });
    // Row 51 holds 51, which the filter will hide.
    t.setCurrentRow(51);
    const QPersistentModelIndex kept = t.index(100, 0), hidden = t.index(101, 0);
    QSignalSpy layout(&t, &QAbstractItemModel::layoutChanged);
    QSignalSpy removed(&t, &QAbstractItemModel::rowsRemoved);

    t.setFiltered(true);
    // A hundred one-row gaps are reported as one layoutChanged, not as rowsRemoved.
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(t.recordCount(), 100);
    EXPECT_EQ(t.value(10, QStringLiteral("n")).toInt(), 20);
    // Value 100 sits at row 100 / 2 = 50 among the even rows.
    EXPECT_EQ(kept.row(), 50);
    EXPECT_EQ(kept.data().toInt(), 100);
    EXPECT_FALSE(hidden.isValid());
    EXPECT_EQ(t.currentRow(), 0) << "the current row was hidden";

    // Row 25 of the filtered table holds 50, which is row 50 unfiltered.
    t.setCurrentRow(25);
    t.setFiltered(false);
    EXPECT_EQ(layout.count(), 2);
    EXPECT_EQ(t.recordCount(), 200);
    EXPECT_EQ(kept.row(), 100);
    EXPECT_EQ(t.currentRow(), 50) << "row 50 stays current";
}

} // namespace
