/*
 * Runs the data module's category operations on the ledger set up by LedgerFixture, which supplies
 * dm and the addCategory and addTransaction helpers. The tests read back both the cached lists and
 * the rows in the categories, transactions, schedule and catimle tables.
 */
#include "ledger_fixture.h"

using Categories = LedgerFixture;

// With no rows, each typed list holds only Unknown first and Add new... last, and the full list is
// empty. Id 0 is position 0 of the expense list but is absent from the full list.
TEST_F(Categories, EmptyFileHasOnlyTheSpecialEntries)
{
    ASSERT_EQ(dm->CategoriesExpense().size(), 2);
    ASSERT_EQ(dm->CategoriesIncome().size(), 2);
    EXPECT_TRUE(dm->Categories().isEmpty());
    EXPECT_EQ(dm->CategoriesExpense().first()->FName, QStringLiteral("Unknown"));
    EXPECT_EQ(dm->CategoriesExpense().last()->FName, QStringLiteral("Add new..."));
    EXPECT_EQ(dm->GetCategoryIndex(1, 0), 0);
    EXPECT_EQ(dm->GetCategoryIndex(0, 0), -1);
    EXPECT_EQ(dm->GetCategoryId(2, 1), -1);
}

// The type 3 row counts as expense, giving four expense entries and three income ones. The group "
// Home " shows as Home. Names are cut to 31 characters. A new category's default background is
// stored as clWindow text, setting it back to clWindow on update stores an empty text, and both
// read as clWindow. Deleting sets Dirty.
TEST_F(Categories, AddUpdateDeleteAndColoursReadBack)
{
    const qint32 food = addCategory(QStringLiteral("Food"), 1, QStringLiteral(" Home "));
    const qint32 salary = addCategory(QStringLiteral("Salary"), 2);
    dm->Connection().execute(QStringLiteral("INSERT INTO categories (name, typeid) VALUES ('Odd', 3)"));
    dm->LoadCategories();
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT backcolor FROM categories WHERE catid=%1").arg(food)).toString(),
              QStringLiteral("clWindow"));
    EXPECT_EQ(dm->CategoriesExpense().size(), 4); // Unknown, Food, Odd, Add new...
    EXPECT_EQ(dm->CategoriesIncome().size(), 3);
    EXPECT_EQ(dm->CategoryGroups(), QStringList{QStringLiteral("Home")});
    EXPECT_TRUE(dm->CheckCategoryNameExists(QStringLiteral("  food ")));

    TCategory changed = *dm->GetCategoryById(0, food);
    changed.FName = QString(40, QLatin1Char('x'));
    changed.FBackColor = 0x0000FF;
    dm->UpdateCategory(changed);
    EXPECT_EQ(dm->GetCategoryNameById(0, food).size(), 31);
    EXPECT_EQ(dm->GetCategoryBackColor(0, food), TColor(0x0000FF));
    changed = *dm->GetCategoryById(0, food);
    changed.FBackColor = clWindow;
    dm->UpdateCategory(changed);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT backcolor FROM categories WHERE catid=%1").arg(food)).toString(), QString());
    EXPECT_EQ(dm->GetCategoryBackColor(0, food), clWindow);

    dm->Dirty = false;
    dm->DeleteCategory(salary);
    EXPECT_TRUE(dm->Dirty);
    EXPECT_EQ(dm->CategoriesIncome().size(), 2);
}

// ReplaceCategory refuses old id 0. Otherwise it moves transactions, schedules and catimle
// patterns to the new id and stamps the moved transactions with today's date.
TEST_F(Categories, ReplaceMovesRowsSchedulesAndPatterns)
{
    const qint32 oldCat = addCategory(QStringLiteral("Old"), 1);
    const qint32 newCat = addCategory(QStringLiteral("New"), 1);
    addTransaction(QDate(2024, 3, 1), 1, "5", oldCat);
    dm->Connection().execute(QStringLiteral("INSERT INTO schedule (catid) VALUES (%1)").arg(oldCat));
    dm->Connection().execute(QStringLiteral("INSERT INTO catimle (pattern, catid) VALUES ('SHOP', %1)").arg(oldCat));
    EXPECT_TRUE(dm->CheckExistingTransactions(oldCat));
    EXPECT_TRUE(dm->CheckExistingRecurringTransactions(oldCat));
    EXPECT_FALSE(dm->ReplaceCategory(0, newCat));
    ASSERT_TRUE(dm->ReplaceCategory(oldCat, newCat));
    EXPECT_FALSE(dm->CheckExistingTransactions(oldCat));
    EXPECT_FALSE(dm->CheckExistingRecurringTransactions(oldCat));
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT catid FROM catimle")).toInt(), newCat);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT stamp FROM transactions")).toString(), QDate::currentDate().toString(Qt::ISODate));
}

TEST_F(Categories, DeletingTakesTheCategorysPatternsAlong)
{
    const qint32 gone = addCategory(QStringLiteral("Gone"), 1);
    const qint32 kept = addCategory(QStringLiteral("Kept"), 1);
    dm->Connection().execute(QStringLiteral("INSERT INTO catimle (pattern, catid) VALUES ('SHOP', %1)").arg(gone));
    dm->Connection().execute(QStringLiteral("INSERT INTO catimle (pattern, catid) VALUES ('PAY', %1)").arg(kept));
    dm->DeleteCategory(gone);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM catimle WHERE catid = %1").arg(gone)).toInt(), 0);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT group_concat(pattern) FROM catimle")).toString(), QStringLiteral("PAY"));
}

// In expense category Food, 10 in and 4 out become refund 3 with 6 in. The imported "  food "
// finds Food despite blanks and case.
TEST_F(Categories, FixTypeAndFindByImportedName)
{
    const qint32 food = addCategory(QStringLiteral("Food"), 1);
    TTransaction t;
    t.FAmountIn = Money::fromUnits(10).value();
    t.FAmountOut = Money::fromUnits(4).value();
    t.FCategory = food;
    dm->FixTransactionType(t);
    EXPECT_EQ(t.FTransactionType, 3);
    EXPECT_EQ(t.FAmountIn, Money::fromUnits(6).value());
    EXPECT_EQ(t.FAmountOut, Money());

    t.FImportedCategory = QStringLiteral("  food ");
    t.FCategory = 0;
    dm->FindOrAddCategory(t);
    EXPECT_EQ(t.FCategory, food);
}

// Position 15 is out of range and gives code 6, random. GetTypeIdName names only types 1 and 2.
TEST_F(Categories, ScheduleTypeNames)
{
    EXPECT_EQ(dm->ScheduleTypes().size(), 15);
    EXPECT_EQ(dm->GetScheduleNameByIndex(0), QStringLiteral("Random"));
    EXPECT_EQ(dm->GetScheduleIdByIndex(15), 6);
    EXPECT_EQ(dm->GetScheduleNameById(20), QStringLiteral("#20"));
    EXPECT_EQ(dm->GetTypeIdName(2), QStringLiteral("Income"));
    EXPECT_EQ(dm->GetTypeIdName(3), QString());
}
