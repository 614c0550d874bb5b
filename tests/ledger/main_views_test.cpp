/*
 * Drives TMainViews, which marks views dirty and refreshes them according to the page shown. Each
 * refresh signal appends one letter to a string: A actual totals, T transactions, R recurring, E
 * expected totals, C categories, O overview. A test then compares the order of refreshes as text.
 * The tests cover month changes from calendar clicks, the masks and force flag of MarkDirty, the
 * day view entered by double-click, GoToDate and a full reload.
 */
#include "ledger_fixture.h"

#include "base/clock.h"
#include "ledger/main_views.h"

#include <QSignalSpy>
#include <utility>

namespace {

// Rows in March and April 2024, two categories, one recurring transaction.
struct MainViewsTest : LedgerFixture
{
    // March holds two food outflows of 10 and 5 on the 5th and a salary inflow of 100 on the 6th;
    // April holds one food outflow of 7; the monthly schedule of 40 starts on 20 March.
    void SetUp() override
    {
        LedgerFixture::SetUp();
        food = addCategory(QStringLiteral("Food"), 1);
        salary = addCategory(QStringLiteral("Salary"), 2);
        addTransaction(QDate(2024, 3, 5), 1, "10", food);
        addTransaction(QDate(2024, 3, 5), 1, "5", food);
        march6 = addTransaction(QDate(2024, 3, 6), 2, "100", salary);
        addTransaction(QDate(2024, 4, 2), 1, "7", food);
        TSchedule s;
        s.FDate = QDate(2024, 3, 20);
        s.FScheduleType = stMonthly;
        s.FTransactionType = 1;
        s.FAmountOut = *Money::parse(QStringLiteral("40"));
        s.FCategory = food;
        dm->AddScheduleToDB(s);
        views = std::make_unique<TMainViews>(*dm);
        // The refresh steps in the order they ran.
        QObject::connect(views.get(), &TMainViews::actualTotalsRefreshed, [this] { steps += 'A'; });
        QObject::connect(views.get(), &TMainViews::transactionsRefreshed, [this] { steps += 'T'; });
        // The int carried by recurringRefreshed is ignored here;
        // RecurringRefreshReportsTheDueHeldCount checks it.
        QObject::connect(views.get(), &TMainViews::recurringRefreshed, [this](int) { steps += 'R'; });
        QObject::connect(views.get(), &TMainViews::expectedTotalsRefreshed, [this] { steps += 'E'; });
        QObject::connect(views.get(), &TMainViews::categoriesRefreshed, [this] { steps += 'C'; });
        QObject::connect(views.get(), &TMainViews::overviewRefreshRequested, [this] { steps += 'O'; });
    }
    // Returns the letters so far and empties the string, so each check sees only the refreshes
    // since the last take.
    std::string take() { return std::exchange(steps, {}); }
    int shownRows() { return dm->tmTransactions().recordCount(); }

    qint32 food = 0, salary = 0, march6 = 0;
    std::unique_ptr<TMainViews> views;
    std::string steps;
};

} // namespace

TEST_F(MainViewsTest, MonthChangeRefreshesOnlyTheShownPageAndAHiddenPageWhenShown)
{
    // The first click enters March and returns true; on the transactions page T refreshes, while
    // categories and overview are only marked dirty and the categories query stays closed.
    ASSERT_TRUE(views->CalendarClick(QDate(2024, 3, 10)));
    EXPECT_EQ(take(), "ATRE");
    EXPECT_EQ(shownRows(), 3);
    // 15 is the two March outflows, 10 plus 5; April's 7 is left out.
    EXPECT_EQ(dm->TotalOut, *Money::parse(QStringLiteral("15")));
    EXPECT_EQ(dm->ExpectedOut, *Money::parse(QStringLiteral("40")));
    // The month is encoded as year times 100 plus month, and currentEDate is the month's last day.
    EXPECT_EQ(views->currentMonth(), 202403);
    EXPECT_EQ(views->currentEDate(), QDate(2024, 3, 31));
    EXPECT_TRUE(views->isDirty(rfCategories));
    EXPECT_TRUE(views->isDirty(rfOverview));
    EXPECT_FALSE(dm->quCategories().Active());

    views->setShownPage(TMainViews::pgCategories);
    views->RefreshDirtyViews(false);
    EXPECT_EQ(take(), "AEC"); // the totals always, then the categories
    EXPECT_FALSE(views->isDirty(rfCategories));
    ASSERT_TRUE(dm->quCategories().Active());
    EXPECT_TRUE(dm->quCategories().Locate(QStringLiteral("catid"), qlonglong(food)));
    // tcount 2 counts the two March rows of Food, not the April one.
    EXPECT_EQ(dm->quCategories().fieldByName(QStringLiteral("tcount")).toInt(), 2);

    // A month change on the categories page leaves the transactions for later.
    ASSERT_TRUE(views->CalendarClick(QDate(2024, 4, 1)));
    // Recurring refreshes here on the categories page too, while the grid still shows March's
    // three rows.
    EXPECT_EQ(take(), "AREC");
    EXPECT_EQ(shownRows(), 3);
    EXPECT_TRUE(views->isDirty(rfTransactions));
    views->setShownPage(TMainViews::pgOverview);
    // Showing the overview refreshes the totals again and then requests the overview; the
    // transactions stay dirty until their page is shown.
    views->RefreshDirtyViews(false);
    EXPECT_EQ(take(), "AEO");
    views->setShownPage(TMainViews::pgTransactions);
    views->RefreshDirtyViews(false);
    EXPECT_EQ(take(), "ATE");
    EXPECT_EQ(shownRows(), 1);
}

TEST_F(MainViewsTest, MasksRaiseTheirFlagsAndTotalsStayRaised)
{
    // Both the controller's calendar and the data module are put on March, so every controller
    // below works on the same month.
    views->setCalendarDate(QDate(2024, 3, 1));
    dm->UpdateMonth(QDate(2024, 3, 1));
    struct Case
    {
        int mask;
        int page;
        bool force;
        const char *steps;
    };
    // One fresh controller per case.
    const Case cases[] = {
        {rmAll, TMainViews::pgTransactions, false, "ATRE"},
        {rmAll, TMainViews::pgRecurring, true, "ATREC"},
        {rmAllButTransactions, TMainViews::pgCategories, false, "AREC"},
        {rmAllButRecurring, TMainViews::pgOverview, false, "AEO"},
        {rmRecurringAndExpected, TMainViews::pgTransactions, false, "RE"},
        {rfCategories, TMainViews::pgTransactions, false, ""},
        {rfCategories, TMainViews::pgTransactions, true, "C"},
        {rfRecurring, TMainViews::pgCategories, false, "R"},
        {rfTransactions, TMainViews::pgRecurring, false, ""},
        {rfTransactions, TMainViews::pgRecurring, true, "T"},
    };
    // A new TMainViews for each case keeps dirty flags from carrying over between cases.
    for (const Case &c : cases) {
        TMainViews v(*dm);
        std::string got;
        QObject::connect(&v, &TMainViews::actualTotalsRefreshed, [&] { got += 'A'; });
        QObject::connect(&v, &TMainViews::transactionsRefreshed, [&] { got += 'T'; });
        QObject::connect(&v, &TMainViews::recurringRefreshed, [&](int) { got += 'R'; });
        QObject::connect(&v, &TMainViews::expectedTotalsRefreshed, [&] { got += 'E'; });
        QObject::connect(&v, &TMainViews::categoriesRefreshed, [&] { got += 'C'; });
        QObject::connect(&v, &TMainViews::overviewRefreshRequested, [&] { got += 'O'; });
        v.setShownPage(c.page);
        // With refresh false, MarkDirty only raises flags and emits nothing, even when forced.
        v.MarkDirty(c.mask, false, c.force);
        EXPECT_EQ(got, "") << "mask " << c.mask;
        // Force also refreshes views of hidden pages: rfCategories on the transactions page gives
        // C only when forced, while rfRecurring refreshes on the categories page without it and
        // rfTransactions waits on the recurring page.
        v.RefreshDirtyViews(c.force);
        EXPECT_EQ(got, c.steps) << "mask " << c.mask << " page " << c.page;
        // The totals flags of the mask stay raised for every later refresh.
        got.clear();
        v.MarkDirty(rfRecurring, true, false);
        // A comes first when the mask held rfActualTotals, and E comes last when it held
        // rfScheduleTotals, around the R asked for here.
        std::string later = (c.mask & rfActualTotals) ? "AR" : "R";
        if (c.mask & rfScheduleTotals)
            later += 'E';
        EXPECT_EQ(got, later) << "mask " << c.mask;
    }
}

TEST_F(MainViewsTest, RecurringRefreshReportsTheDueHeldCount)
{
    TSchedule held;
    // Dated yesterday from TClock, the held schedule is due whatever day the test runs.
    held.FDate = TClock::today().addDays(-1);
    held.FScheduleType = stMonthly;
    held.FTransactionType = 1;
    held.FAmountOut = *Money::parse(QStringLiteral("1"));
    held.FHold = true;
    dm->AddScheduleToDB(held);
    QSignalSpy spy(views.get(), &TMainViews::recurringRefreshed);
    views->MarkDirty(rfRecurring, true, false);
    ASSERT_EQ(spy.count(), 1);
    // Only the held due schedule counts; the fixture's schedule is not held.
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(dm->tmSchedule().recordCount(), 2);
}

TEST_F(MainViewsTest, DoubleClickEntersAndLeavesTheDayView)
{
    QSignalSpy dayView(views.get(), &TMainViews::dayViewChanged);
    // A click that changes the month never toggles the day view.
    views->CalendarClick(QDate(2024, 3, 5));
    // The click just before moved into March, so this double-click leaves the day view off and all
    // three March rows show.
    views->CalendarDoubleClick(QDate(2024, 3, 5));
    EXPECT_FALSE(views->DoubleClickDay());
    EXPECT_EQ(shownRows(), 3);

    views->CalendarClick(QDate(2024, 3, 5));
    take();
    // After a click that kept the month, the double-click enters the day view of the 5th: totals
    // and transactions refresh, the grid shows its two rows and FromDate becomes that day.
    views->CalendarDoubleClick(QDate(2024, 3, 5));
    EXPECT_TRUE(views->DoubleClickDay());
    EXPECT_EQ(take(), "ATE");
    EXPECT_EQ(shownRows(), 2);
    EXPECT_EQ(dm->FromDate, QDate(2024, 3, 5));
    EXPECT_EQ(dm->TotalIn, *Money::parse(QStringLiteral("100"))); // the totals keep the month
    ASSERT_EQ(dayView.count(), 1);
    EXPECT_TRUE(dayView.at(0).at(0).toBool());

    // A click on another day of the month shows that day.
    EXPECT_FALSE(views->CalendarClick(QDate(2024, 3, 6)));
    EXPECT_TRUE(views->DoubleClickDay());
    EXPECT_EQ(views->DoubleClickDate(), QDate(2024, 3, 6));
    EXPECT_EQ(shownRows(), 1);

    // Double-clicking the day shown goes back to the month, on that day's row.
    QSignalSpy cleared(views.get(), &TMainViews::transactionSelectionCleared);
    // The grid returns to the month with its current row on the salary row of the 6th, and the
    // selection is cleared once.
    views->CalendarDoubleClick(QDate(2024, 3, 6));
    EXPECT_FALSE(views->DoubleClickDay());
    EXPECT_EQ(shownRows(), 3);
    EXPECT_EQ(dm->tmTransactions().fieldByName(QStringLiteral("tid")).toInt(), march6);
    EXPECT_EQ(cleared.count(), 1);

    // Double-clicking another day than the one shown moves the day view there.
    views->CalendarClick(QDate(2024, 3, 5));
    views->CalendarDoubleClick(QDate(2024, 3, 5));
    ASSERT_TRUE(views->DoubleClickDay());
    views->CalendarClick(QDate(2024, 3, 6));
    views->CalendarDoubleClick(QDate(2024, 3, 6));
    EXPECT_FALSE(views->DoubleClickDay()); // the 6th was shown since the click: toggled off
    views->CalendarDoubleClick(QDate(2024, 3, 5));
    EXPECT_TRUE(views->DoubleClickDay());
    EXPECT_EQ(shownRows(), 2);

    // A month change leaves the day view.
    EXPECT_TRUE(views->CalendarClick(QDate(2024, 4, 2)));
    EXPECT_FALSE(views->DoubleClickDay());
    EXPECT_FALSE(dayView.last().at(0).toBool());
    EXPECT_EQ(shownRows(), 1);
}

TEST_F(MainViewsTest, GoToDateMovesToAnotherMonthExceptOnTheCategoriesPage)
{
    views->CalendarClick(QDate(2024, 3, 5));
    QSignalSpy moved(views.get(), &TMainViews::calendarDateChanged);
    views->setShownPage(TMainViews::pgCategories);
    // On the categories page GoToDate changes neither the calendar nor the data module's month.
    views->GoToDate(QDate(2024, 4, 2));
    EXPECT_EQ(views->calendarDate(), QDate(2024, 3, 5));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(dm->FromDate, QDate(2024, 3, 1));

    views->setShownPage(TMainViews::pgTransactions);
    views->GoToDate(QDate(2024, 3, 6)); // same month: the calendar stays
    EXPECT_EQ(views->calendarDate(), QDate(2024, 3, 5));
    // A date in another month moves the calendar, emits calendarDateChanged once with that date
    // and loads April.
    views->GoToDate(QDate(2024, 4, 2));
    EXPECT_EQ(views->calendarDate(), QDate(2024, 4, 2));
    EXPECT_EQ(views->currentMonth(), 202404);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toDate(), QDate(2024, 4, 2));
    EXPECT_EQ(shownRows(), 1);
}

TEST_F(MainViewsTest, ReloadOpensTheCalendarMonthAndAfterActivationMovesToTheLatestTransaction)
{
    // Each pass uses a new controller over the same data module; activated sets ActiveFirstTime
    // false.
    for (bool activated : {false, true}) {
        TMainViews v(*dm);
        QSignalSpy reloaded(&v, &TMainViews::databaseViewsReloaded);
        v.setCalendarDate(QDate(2020, 1, 15)); // a month without transactions
        v.ActiveFirstTime = !activated;
        // After the reload the connection, the categories query and the schedule model are open,
        // and databaseViewsReloaded has fired once.
        v.ReloadDatabaseViews();
        EXPECT_TRUE(dm->CheckConnection());
        EXPECT_EQ(reloaded.count(), 1);
        EXPECT_TRUE(dm->quCategories().Active());
        EXPECT_TRUE(dm->tmScheduleOpen());
        if (activated) {
            // With ActiveFirstTime false the calendar jumps to the latest transaction, 2 April
            // 2024, so the month starts on 1 April.
            EXPECT_EQ(v.calendarDate(), QDate(2024, 4, 2));
            EXPECT_EQ(dm->FromDate, QDate(2024, 4, 1));
            EXPECT_EQ(shownRows(), 1);
        } else {
            EXPECT_EQ(v.calendarDate(), QDate(2020, 1, 15));
            EXPECT_EQ(dm->FromDate, QDate(2020, 1, 1));
            EXPECT_EQ(shownRows(), 0);
        }
        // Every view was marked; the shown page's were refreshed.
        EXPECT_FALSE(v.isDirty(rfTransactions));
        EXPECT_TRUE(v.isDirty(rfCategories));
    }
}

TEST_F(MainViewsTest, CategoriesKeepTheRowOfTheGridOrTheLastCategory)
{
    views->setShownPage(TMainViews::pgCategories);
    views->CalendarClick(QDate(2024, 3, 5));
    // With no provider set, a refresh keeps the grid's current row, here Salary.
    ASSERT_TRUE(dm->quCategories().Locate(QStringLiteral("catid"), qlonglong(salary)));
    views->MarkDirty(rfCategories, true, false);
    EXPECT_EQ(dm->quCategories().fieldByName(QStringLiteral("catid")).toInt(), salary);

    // A provider's category wins over the grid row.
    views->setCurrentCategoryProvider([this] { return food; });
    views->MarkDirty(rfCategories, true, false);
    EXPECT_EQ(dm->quCategories().fieldByName(QStringLiteral("catid")).toInt(), food);

    // Forced on another page: the data module's last category.
    views->setShownPage(TMainViews::pgTransactions);
    dm->LastCategory = salary;
    // Forced while the transactions page is shown, the refresh positions on dm->LastCategory.
    views->MarkDirty(rfCategories, true, true);
    EXPECT_EQ(dm->quCategories().fieldByName(QStringLiteral("catid")).toInt(), salary);
}
