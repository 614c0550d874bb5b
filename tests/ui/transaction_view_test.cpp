/*
 * Tests TfmTransactionView, a window that lists one category's transactions, or all of them, over
 * a date range. RangeOf turns a range code and a day into first and last dates. OpenView fills
 * Table, sets the window title and makes the newest row current. The search box filters the same
 * table, and DeleteClick removes the current row after ConfirmDelete and reports through Changed.
 * SetUp adds transactions around month and year borders, one under rent and one with no category,
 * before the view is built so it sees them all.
 */
#include "support/ui_budget_fixture.h"
#include "ui/fm_transaction_view.h"
#include "ui/widgets/data_grid.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

struct TransactionViewTest : TUiBudgetFixture
{
    void SetUp() override
    {
        TUiBudgetFixture::SetUp();
        addTransaction(QDate(2024, 3, 31), 1, "25.00", food, QStringLiteral("last day"));
        addTransaction(QDate(2024, 3, 10), 1, "250.00", food, QStringLiteral("big"));
        addTransaction(QDate(2024, 2, 5), 1, "2.50", food, QStringLiteral("small"));
        addTransaction(QDate(2024, 1, 2), 1, "125.00", food, QStringLiteral("Ticket X25"));
        addTransaction(QDate(2023, 12, 30), 1, "25.00", food, QStringLiteral("last year"));
        addTransaction(QDate(2024, 3, 5), 1, "25.00", rent, QStringLiteral("rent"));
        addTransaction(QDate(2024, 3, 6), 1, "9.00", 0, QStringLiteral("loose"));
        view = std::make_unique<TfmTransactionView>(*dm);
    }
    void TearDown() override
    {
        view.reset();
        TUiBudgetFixture::TearDown();
    }
    // Reads the notes column in table order, so comparisons also check the order of the rows.
    QStringList notes()
    {
        QStringList out;
        TMemoryTable &t = view->Table();
        for (int r = 0; r < t.recordCount(); ++r)
            out << t.value(r, QStringLiteral("notes")).toString();
        return out;
    }
    // Builds the expected title with the current locale's short date format, so the test does not
    // depend on the machine's locale.
    QString title(const char *name, const QDate &from, const QDate &to)
    {
        const QLocale l;
        return QStringLiteral("%1 %2 - %3")
            .arg(QLatin1String(name), l.toString(from, QLocale::ShortFormat), l.toString(to, QLocale::ShortFormat));
    }
    std::unique_ptr<TfmTransactionView> view;
};

// Every range ends on the last day of the given day's month. The month range starts on the first
// of that month and the year range on the first of January. The twelve-month range starts on the
// first of the month after the same month a year earlier.
TEST_F(TransactionViewTest, RangesEndWithTheMonthOfTheDay)
{
    struct TCase { int range; QDate from, to; };
    const TCase cases[] = {
        {TfmTransactionView::vrMonth, QDate(2024, 3, 1), QDate(2024, 3, 31)},
        {TfmTransactionView::vrYear, QDate(2024, 1, 1), QDate(2024, 3, 31)},
        {TfmTransactionView::vrTwelveMonths, QDate(2023, 4, 1), QDate(2024, 3, 31)},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(TfmTransactionView::RangeOf(c.range, QDate(2024, 3, 15)), std::make_pair(c.from, c.to)) << c.range;
}

TEST_F(TransactionViewTest, ListsTheCategoryOverTheRangeWithTheNewestCurrent)
{
    ASSERT_TRUE(view->OpenView(TfmTransactionView::vrMonth, food, QDate(2024, 3, 15)));
    EXPECT_EQ(view->windowTitle(), title("Food", QDate(2024, 3, 1), QDate(2024, 3, 31)));
    // Rows come oldest first, yet the newest row is the current one.
    EXPECT_EQ(notes(), (QStringList{"big", "last day"}));
    EXPECT_EQ(view->Table().value(view->Table().currentRow(), QStringLiteral("notes")).toString(),
              QStringLiteral("last day"));
    EXPECT_TRUE(view->btTransactionEdit->isEnabled());
    EXPECT_TRUE(view->btPrint->isEnabled()); // printing needs no current row

    ASSERT_TRUE(view->OpenView(TfmTransactionView::vrYear, food, QDate(2024, 3, 15)));
    EXPECT_EQ(view->windowTitle(), title("Food", QDate(2024, 1, 1), QDate(2024, 3, 31)));
    EXPECT_EQ(notes(), (QStringList{"Ticket X25", "small", "big", "last day"}));

    // Category 0 lists only transactions without a category, titled Undefined Category. Category
    // -1 lists every category: in this month two food rows, rent and the loose one.
    ASSERT_TRUE(view->OpenView(TfmTransactionView::vrMonth, 0, QDate(2024, 3, 15)));
    EXPECT_EQ(view->windowTitle(), title("Undefined Category", QDate(2024, 3, 1), QDate(2024, 3, 31)));
    EXPECT_EQ(notes(), QStringList{"loose"});

    ASSERT_TRUE(view->OpenView(TfmTransactionView::vrMonth, -1, QDate(2024, 3, 15)));
    EXPECT_EQ(view->windowTitle(), title("Transactions", QDate(2024, 3, 1), QDate(2024, 3, 31)));
    EXPECT_EQ(notes().size(), 4);
}

// The twelve-month range also takes in the December row of the year before.
TEST_F(TransactionViewTest, SearchByTextAndByAmount)
{
    ASSERT_TRUE(view->OpenView(TfmTransactionView::vrTwelveMonths, food, QDate(2024, 3, 15)));
    struct TCase { const char *typed; QStringList shown; };
    const TCase cases[] = {
        {"25", {"last year", "Ticket X25", "big", "last day"}}, // 25.00, 250.00 and the notes "X25"
        {"  TICKET ", {"Ticket X25"}},
        {"food", {"last year", "Ticket X25", "small", "big", "last day"}},
        {"2.5", {"small"}},
        {"", {"last year", "Ticket X25", "small", "big", "last day"}},
    };
    // Worked matches: "2.5" finds 2.50 but not 25.00 or 125.00. The padded, upper-case "TICKET" is
    // trimmed and compared without case. "food" matches the category name, so every row stays.
    for (const TCase &c : cases) {
        view->edSearchTransactions->setText(QLatin1String(c.typed));
        EXPECT_EQ(notes(), c.shown) << c.typed;
    }
    // With no rows left there is no current row, so the edit and delete buttons are disabled.
    view->edSearchTransactions->setText(QStringLiteral("nothing like it"));
    EXPECT_EQ(view->Table().recordCount(), 0);
    EXPECT_FALSE(view->btTransactionEdit->isEnabled()) << "no row: nothing to edit";
    EXPECT_FALSE(view->btTransactionDelete->isEnabled());
}

TEST_F(TransactionViewTest, DeleteRemovesTheRowAndTellsTheOwner)
{
    ASSERT_TRUE(view->OpenView(TfmTransactionView::vrMonth, food, QDate(2024, 3, 15)));
    int changed = 0;
    // Changed counts how often the owner is told. ConfirmDelete stands in for the question.
    view->Changed = [&] { ++changed; };
    view->ConfirmDelete = [] { return false; };
    // A refused confirmation deletes nothing, so both rows stay and Changed is not called.
    view->DeleteClick();
    EXPECT_EQ(notes().size(), 2);
    view->ConfirmDelete = [] { return true; };
    // The current row is the newest one, last day. After it is deleted only big remains, and the
    // data module has no transaction left on that day.
    view->DeleteClick();
    EXPECT_EQ(notes(), QStringList{"big"});
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(view->CurrentTid() > 0, true) << "the neighbour becomes current";
    EXPECT_EQ(dm->GetTransactionCount(QDate(2024, 3, 31), QDate(2024, 3, 31)), 0);
}

} // namespace
