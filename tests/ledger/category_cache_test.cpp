/*
 * Tests TCategoryCache on in-memory rows, with no database. load turns TCategoryRow values into
 * records, builds sorted full, expense and income lists plus a group list, and the lookups read
 * these lists. Typed lists sit between the special Unknown and Add new... entries, and they share
 * record objects with the full list. Static helpers give the texts written back to the table.
 */
#include <gtest/gtest.h>

#include "ledger/category_cache.h"
#include "money_print.h"

namespace {

// Empty colour texts stand for empty colour columns.
TCategoryRow row(qint32 id, const char *name, qint32 type, const char *backcolor = "",
                 const char *group = "", const char *color = "")
{
    TCategoryRow r;
    r.catid = id;
    r.name = QString::fromUtf8(name);
    r.typeId = type;
    r.backcolor = QString::fromLatin1(backcolor);
    r.groupname = QString::fromUtf8(group);
    r.color = QString::fromLatin1(color);
    return r;
}

QStringList names(const QList<TCategory *> &list)
{
    QStringList result;
    for (const TCategory *c : list)
        result.append(c->FName);
    return result;
}

// A small budget file's categories, in table order.
QList<TCategoryRow> sampleRows()
{
    return {
        row(1, "Salary", 2, "$04CCFFFF", " Work "),
        row(2, "food", 1, "clRed", "Home"),
        row(3, "Car", 1, "", "  "),
        row(4, "Bonus", 2, "", "work"),       // same group, other case
        row(5, "Gifts", 3, "garbage", "Family"),  // type 3 counts as expense
        row(6, "Apartment", 1, "clWindow", "Home", "clBlue"),
    };
}

} // namespace

// Even with no rows, both typed lists hold Unknown (id 0) and Add new... (id -1).
TEST(CategoryCache, EmptyFileGivesOnlyTheSpecialEntries)
{
    TCategoryCache cache;
    cache.load({});
    EXPECT_TRUE(cache.Categories().isEmpty());
    for (int type : {1, 2}) {
        const QList<TCategory *> *list = cache.GetCategoryList(type);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size(), 2);
        EXPECT_EQ(list->at(0)->FId, 0);
        EXPECT_EQ(list->at(0)->FName, QStringLiteral("Unknown"));
        EXPECT_EQ(list->at(1)->FId, -1);
        EXPECT_EQ(list->at(1)->FName, QStringLiteral("Add new..."));
    }
    EXPECT_TRUE(cache.CategoryGroups().isEmpty());
}

// Names sort regardless of case, so food sits between Car and Gifts. Groups are trimmed, merged
// across case and stripped of blanks, so " Work " and "work" give one Work.
TEST(CategoryCache, ListsAreSortedAndTyped)
{
    TCategoryCache cache;
    cache.load(sampleRows());
    EXPECT_EQ(names(cache.Categories()),
              QStringList({"Apartment", "Bonus", "Car", "food", "Gifts", "Salary"}));
    EXPECT_EQ(names(cache.CategoriesExpense()),
              QStringList({"Unknown", "Apartment", "Car", "food", "Gifts", "Add new..."}));
    EXPECT_EQ(names(cache.CategoriesIncome()),
              QStringList({"Unknown", "Bonus", "Salary", "Add new..."}));
    EXPECT_EQ(cache.CategoryGroups(), QStringList({"Family", "Home", "Work"}));
    // The same record stands in the full list and in its typed list.
    EXPECT_EQ(cache.GetCategoryById(0, 2), cache.GetCategoryById(1, 2));
}

// "$04CCFFFF" and "clRed" read as their values. An empty text, an unreadable text, clWindow and an
// id not in the cache all give clWindow. The text colour falls back to clWindowText.
TEST(CategoryCache, ColoursAndGroupsFromTheRows)
{
    TCategoryCache cache;
    cache.load(sampleRows());
    EXPECT_EQ(cache.GetCategoryBackColor(2, 1), 0x04CCFFFFu);
    EXPECT_EQ(cache.GetCategoryBackColor(1, 2), 0x000000FFu);
    EXPECT_EQ(cache.GetCategoryBackColor(1, 3), clWindow);   // empty text: no colour
    EXPECT_EQ(cache.GetCategoryBackColor(1, 5), clWindow);   // unreadable text: no colour
    EXPECT_EQ(cache.GetCategoryBackColor(1, 6), clWindow);
    EXPECT_EQ(cache.GetCategoryBackColor(1, 99), clWindow);  // not cached
    EXPECT_EQ(cache.GetCategoryById(0, 6)->FColor, 0x00FF0000u);
    EXPECT_EQ(cache.GetCategoryById(0, 3)->FColor, clWindowText);
    EXPECT_EQ(cache.GetCategoryById(0, 1)->FBackColorDefault, clWindow);
    EXPECT_EQ(cache.GetCategoryById(0, 1)->FGroupName, QStringLiteral("Work"));
    EXPECT_EQ(cache.GetCategoryById(0, 3)->FGroupName, QString());
}

// Type 0 uses the full list, 1 and 3 the expense list, 2 the income list, and any other type no
// list, giving -1. In the expense list Unknown, Apartment, Car, food, Gifts, Add new..., food (id
// 2) sits at 3. On the income list Unknown, Bonus, Salary, Add new..., position 1 gives Bonus (4),
// and positions out of range give 0. Special entries are not found by id, and categoryTypeOf
// treats 0 as no category.
TEST(CategoryCache, LookUps)
{
    TCategoryCache cache;
    cache.load(sampleRows());
    EXPECT_EQ(cache.GetCategoryIndex(1, 0), 0);    // "Unknown"
    EXPECT_EQ(cache.GetCategoryIndex(0, 0), -1);   // not in the full list
    EXPECT_EQ(cache.GetCategoryIndex(3, 2), 3);    // refunds use the expense list
    EXPECT_EQ(cache.GetCategoryIndex(2, 2), -1);   // an expense category in the income list
    EXPECT_EQ(cache.GetCategoryIndex(7, 2), -1);   // no list
    EXPECT_EQ(cache.GetCategoryIndex(1, -1), 5);   // "Add new..." is last

    EXPECT_EQ(cache.GetCategoryId(2, 0), 0);
    EXPECT_EQ(cache.GetCategoryId(2, 1), 4);
    EXPECT_EQ(cache.GetCategoryId(2, 3), -1);      // last position
    EXPECT_EQ(cache.GetCategoryId(2, 4), 0);       // out of range
    EXPECT_EQ(cache.GetCategoryId(2, -1), 0);
    EXPECT_EQ(cache.GetCategoryId(9, 0), 0);

    EXPECT_EQ(cache.GetCategoryById(1, 0), nullptr);
    EXPECT_EQ(cache.GetCategoryById(1, -1), nullptr);
    EXPECT_EQ(cache.GetCategoryNameById(0, 3), QStringLiteral("Car"));
    EXPECT_EQ(cache.GetCategoryNameById(2, 3), QString());
    EXPECT_EQ(cache.GetCategoryNameById(0, 42), QString());
    EXPECT_EQ(cache.GetCategoryTypeById(0, 5), 3);
    EXPECT_EQ(cache.GetCategoryTypeById(0, 42), 0);
    EXPECT_EQ(cache.categoryTypeOf(1), 2);
    EXPECT_EQ(cache.categoryTypeOf(0), std::nullopt);
    EXPECT_EQ(cache.categoryTypeOf(42), std::nullopt);
}

// Names are trimmed and only a-z compared without case, so CAFé matches Café but CAFÉ does not.
TEST(CategoryCache, NameCheckIgnoresBlanksAndCase)
{
    TCategoryCache cache;
    cache.load({row(1, "Food", 1), row(2, " Café ", 1)});
    EXPECT_TRUE(cache.CheckCategoryNameExists(QStringLiteral("  food  ")));
    EXPECT_TRUE(cache.CheckCategoryNameExists(QStringLiteral("FOOD")));
    EXPECT_TRUE(cache.CheckCategoryNameExists(QStringLiteral("CAFé")));
    // Only the letters a-z are compared without case.
    EXPECT_FALSE(cache.CheckCategoryNameExists(QStringLiteral("CAFÉ")));
    EXPECT_FALSE(cache.CheckCategoryNameExists(QStringLiteral("Foods")));
    EXPECT_FALSE(cache.CheckCategoryNameExists(QString()));
}

// FCategory changes only when the trimmed imported name matches a category. Unknown or blank names
// leave it alone and create nothing.
TEST(CategoryCache, ImportedNameFindsTheCategory)
{
    TCategoryCache cache;
    cache.load(sampleRows());
    TTransaction t;
    t.FCategory = 77;
    t.FImportedCategory = QStringLiteral("  CAR ");
    cache.FindOrAddCategory(t);
    EXPECT_EQ(t.FCategory, 3);

    t.FImportedCategory = QStringLiteral("Unheard of");
    cache.FindOrAddCategory(t);
    EXPECT_EQ(t.FCategory, 3);   // unchanged, nothing created
    EXPECT_EQ(cache.Categories().size(), 6);

    t.FImportedCategory = QStringLiteral("   ");
    t.FCategory = 9;
    cache.FindOrAddCategory(t);
    EXPECT_EQ(t.FCategory, 9);
}

// New special names apply on the next load, which renames the same special records without adding
// them again.
TEST(CategoryCache, SpecialEntriesFollowTheLanguageOnReload)
{
    TCategoryCache cache;
    cache.load(sampleRows());
    TCategory *unknown = cache.GetUnknownCategory();
    cache.setSpecialEntryNames(QStringLiteral("Unbekannt"), QStringLiteral("Neu..."));
    EXPECT_EQ(cache.CategoriesExpense().first()->FName, QStringLiteral("Unknown"));
    cache.load(sampleRows());
    EXPECT_EQ(cache.GetUnknownCategory(), unknown);   // created once, kept
    EXPECT_EQ(cache.CategoriesExpense().first()->FName, QStringLiteral("Unbekannt"));
    EXPECT_EQ(cache.CategoriesIncome().last()->FName, QStringLiteral("Neu..."));
    EXPECT_EQ(cache.CategoriesIncome().size(), 4);    // not added twice
}

// Any colour other than the default background is written as "$" plus eight hex digits. Names and
// group names are cut to 31 characters.
TEST(CategoryCache, StoredTexts)
{
    TCategory c;
    EXPECT_EQ(TCategoryCache::backColorTextForAdd(c), QStringLiteral("clWindow"));
    EXPECT_EQ(TCategoryCache::backColorTextForUpdate(c), QString());
    // Both read back as no colour.
    EXPECT_EQ(stringToColorOr(TCategoryCache::backColorTextForAdd(c), clWindow), clWindow);
    EXPECT_EQ(stringToColorOr(TCategoryCache::backColorTextForUpdate(c), clWindow), clWindow);

    c.FBackColor = 0x04CC99FF;
    EXPECT_EQ(TCategoryCache::backColorTextForAdd(c), QStringLiteral("$04CC99FF"));
    EXPECT_EQ(TCategoryCache::backColorTextForUpdate(c), QStringLiteral("$04CC99FF"));

    c.FName = QString(40, QLatin1Char('n'));
    c.FGroupName = QString(35, QLatin1Char('g'));
    EXPECT_EQ(TCategoryCache::storedName(c).size(), 31);
    EXPECT_EQ(TCategoryCache::storedGroupName(c).size(), 31);
}

TEST(CategoryCache, FixTransactionTypeThroughTheCache)
{
    TCategoryCache cache;
    cache.load(sampleRows());
    TTransaction t;
    t.FCategory = 2;   // food, an expense category
    t.FAmountIn = Money::parse(u"10").value();
    t.FAmountOut = Money::parse(u"4").value();
    FixTransactionType(t, [&](qint32 id) { return cache.categoryTypeOf(id); });
    EXPECT_EQ(t.FTransactionType, ttRefund);
    EXPECT_EQ(t.FAmountIn, Money::parse(u"6").value());
    EXPECT_TRUE(t.FAmountOut.isZero());
}
