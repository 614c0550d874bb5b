/*
 * Tests TCategoryListModel, which shows one kind of category from the data module's cache, under
 * QAbstractItemModelTester in fatal mode. Each row gives the name as display text, the id under
 * Qt::UserRole, and colours under the model's own roles. The model resets once when its kind
 * changes and once on each cache reload.
 */
#include "ledger_fixture.h"

#include "ledger/category_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

struct CategoryList : LedgerFixture
{
    // Adds a category with its own background colour and returns its id.
    qint32 coloured(const QString &name, int type, TColor back)
    {
        TCategory c;
        c.FName = name;
        c.FCategoryType = type;
        c.FBackColor = back;
        return dm->AddCategory(c, true);
    }
    static QStringList names(const TCategoryListModel &m)
    {
        QStringList n;
        for (int r = 0; r < m.rowCount(); ++r)
            n << m.index(r).data().toString();
        return n;
    }
    static QList<qint32> ids(const TCategoryListModel &m)
    {
        QList<qint32> n;
        for (int r = 0; r < m.rowCount(); ++r)
            n << m.index(r).data(Qt::UserRole).toInt();
        return n;
    }
};

} // namespace

// Kind 1 lists the expense categories by name between Unknown and Add new..., so income Salary is
// left out. Only Food has its own colour and shows a swatch. Rent reports clWindow as its
// background.
TEST_F(CategoryList, ItemsOfAKindWithIdsAndSwatchColours)
{
    const qint32 rent = addCategory(QStringLiteral("Rent"), 1);
    const qint32 food = coloured(QStringLiteral("Food"), 1, 0x000000FF);
    const qint32 salary = coloured(QStringLiteral("Salary"), 2, 0x0000FF00);
    TCategoryListModel m(*dm, 1);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(names(m), (QStringList{"Unknown", "Food", "Rent", "Add new..."}));
    EXPECT_EQ(ids(m), (QList<qint32>{0, food, rent, -1}));
    EXPECT_EQ(m.categoryId(3), -1);
    EXPECT_EQ(m.rowOfCategory(rent), 2);
    // Only a category with its own colours shows a swatch; the special items never do.
    const bool swatch[] = {false, true, false, false};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(m.index(r).data(TCategoryListModel::SwatchRole).toBool(), swatch[r]) << r;
    EXPECT_EQ(m.index(1).data(TCategoryListModel::BackColorRole).toUInt(), 0x000000FFu);
    EXPECT_EQ(m.index(1).data(TCategoryListModel::TextColorRole).toUInt(), clWindowText);
    EXPECT_EQ(m.index(2).data(TCategoryListModel::BackColorRole).toUInt(), clWindow);

    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    m.setKind(2);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(ids(m), (QList<qint32>{0, salary, -1}));
}

// Each add, update and delete resets the model exactly once, so the count climbs from 1 to 3.
// Colours come from the reloaded cache.
TEST_F(CategoryList, FollowsEveryReloadOfTheCacheWithOneReset)
{
    const qint32 food = addCategory(QStringLiteral("Food"), 1);
    TCategoryListModel m(*dm, 1);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);

    const qint32 bread = addCategory(QStringLiteral("Bread"), 1);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(ids(m), (QList<qint32>{0, bread, food, -1}));

    // The colour is read from the reloaded cache, not from a record kept by the list.
    TCategory changed = *dm->GetCategoryById(0, food);
    changed.FBackColor = 0x00FF0000;
    dm->UpdateCategory(changed);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(m.index(m.rowOfCategory(food)).data(TCategoryListModel::BackColorRole).toUInt(), 0x00FF0000u);
    EXPECT_TRUE(m.index(m.rowOfCategory(food)).data(TCategoryListModel::SwatchRole).toBool());

    dm->DeleteCategory(bread);
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(names(m), (QStringList{"Unknown", "Food", "Add new..."}));
}
