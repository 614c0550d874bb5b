/*
 * Checks the ledger's business rules without a database: defaults of new records, which column a
 * transaction's amount goes to, the code tables, the schedule type mapping, how FixTransactionType
 * settles type and amounts, the copies between schedules and transactions, and the chart palette.
 * Each test builds its own values, so they share no state and can run in any order. The helpers
 * turn text literals into Money and text entries into QString to keep the expectations readable.
 */
#include <gtest/gtest.h>

#include "ledger/business_model.h"
#include "money_print.h"

#include <QSet>
#include <map>

namespace {

// Takes the parsed value directly, so every literal in these tests must be one Money::parse
// accepts.
Money m(const char *text)
{
    return Money::parse(QString::fromLatin1(text)).value();
}

QString english(const TDmText &text)
{
    return QString::fromLatin1(text.English);
}

} // namespace

// A default record has id 0, invalid dates, zero amounts, type 0 and no parsed transaction. A
// default category uses the plain window colours and reports no colour of its own.
TEST(Records, NewRecordsAreEmpty)
{
    const TTransaction t;
    EXPECT_EQ(t.Id(), 0);
    EXPECT_FALSE(t.Date().isValid());
    EXPECT_EQ(t.TransactionType(), 0);
    EXPECT_TRUE(t.AmountIn().isZero());
    EXPECT_TRUE(t.AmountOut().isZero());
    EXPECT_EQ(t.Category(), 0);
    EXPECT_TRUE(t.Notes().isEmpty());
    EXPECT_EQ(t.AutoId(), 0);
    EXPECT_EQ(t.parsedtransaction(), nullptr);

    const TSchedule s;
    EXPECT_FALSE(s.EndDate().isValid());
    EXPECT_FALSE(s.Hold());

    const TCategory c;
    EXPECT_EQ(c.Id(), 0);
    EXPECT_EQ(c.BackColor(), clWindow);
    EXPECT_EQ(c.Color(), clWindowText);
    EXPECT_EQ(c.BackColorDefault(), clWindow);
    EXPECT_FALSE(c.hasOwnColor());
}

// setAmountForType writes into one column and clears the other, so the 99 and 98 set beforehand
// must both vanish. Income and refund put 12.34 into the inflow column. Expense, type 0 and the
// unknown type 7 put it into the outflow column, which makes NetAmount -12.34.
TEST(Records, AmountGoesToTheColumnOfItsType)
{
    struct Case { int type; bool inflow; };
    const Case cases[] = {{ttExpense, false}, {ttIncome, true}, {ttRefund, true}, {0, false}, {7, false}};
    for (const Case &c : cases) {
        TTransaction t;
        t.FAmountIn = m("99");
        t.FAmountOut = m("98");
        t.setAmountForType(c.type, m("12.34"));
        EXPECT_EQ(t.AmountIn(), c.inflow ? m("12.34") : Money()) << c.type;
        EXPECT_EQ(t.AmountOut(), c.inflow ? Money() : m("12.34")) << c.type;
        EXPECT_EQ(t.NetAmount(), c.inflow ? m("12.34") : m("-12.34")) << c.type;
    }
}

// Transaction types 1 and 2 have text entries; refund and type 0 have none. cTypeIdText reads
// stored category types 1 and 2, while cTypeIdTextInReport reads report codes 10 and 20, with the
// income key on 10. Neither accepts the other's codes.
TEST(CodeTables, TypeTexts)
{
    EXPECT_EQ(transactionTypeText(1).Key, 30037);
    EXPECT_EQ(english(transactionTypeText(1)), QStringLiteral("Expense"));
    EXPECT_EQ(transactionTypeText(2).Key, 30036);
    EXPECT_EQ(english(transactionTypeText(2)), QStringLiteral("Income"));
    EXPECT_TRUE(transactionTypeText(3).isEmpty());   // refund has no text
    EXPECT_TRUE(transactionTypeText(0).isEmpty());

    EXPECT_EQ(cTypeIdText(1).Key, 30037);
    EXPECT_EQ(cTypeIdText(2).Key, 30036);
    EXPECT_TRUE(cTypeIdText(10).isEmpty());
    EXPECT_EQ(cTypeIdTextInReport(10).Key, 30036);
    EXPECT_EQ(cTypeIdTextInReport(20).Key, 30037);
    EXPECT_TRUE(cTypeIdTextInReport(1).isEmpty());
    EXPECT_TRUE(cTypeIdTextInReport(2).isEmpty());

    EXPECT_EQ(DmTextUnknown.Key, 30020);
    EXPECT_EQ(DmTextAddNew.Key, 30001);
    EXPECT_EQ(english(DmTextAddNew), QStringLiteral("Add new..."));
}

// Position 0 lists all categories, 1 and 3 the expense ones, and 2 the income ones; any other
// position gives None. Only stored type 2 is income.
TEST(CodeTables, CategoryListSelector)
{
    EXPECT_EQ(categoryListForSelector(0), TCategoryListKind::All);
    EXPECT_EQ(categoryListForSelector(1), TCategoryListKind::Expense);
    EXPECT_EQ(categoryListForSelector(3), TCategoryListKind::Expense);  // refunds use expense categories
    EXPECT_EQ(categoryListForSelector(2), TCategoryListKind::Income);
    EXPECT_EQ(categoryListForSelector(4), TCategoryListKind::None);
    EXPECT_EQ(categoryListForSelector(-1), TCategoryListKind::None);
    EXPECT_TRUE(isIncomeCategoryType(2));
    EXPECT_FALSE(isIncomeCategoryType(3));   // any other stored type counts as expense
}

// Each row ties a list position to a stored schedule code, a text key and an English name.
// Positions and codes are numbered independently: position 0 is code 6 (Random), and position 5 is
// code 12. Both lookup directions are checked, so the table must stay one-to-one.
TEST(ScheduleTypes, PositionsCodesAndNames)
{
    struct Case { int position; int code; int key; const char *name; };
    const Case cases[] = {
        {0, 6, 30021, "Random"},           {1, 0, 30022, "Daily"},
        {2, 1, 30023, "Weekly"},           {3, 2, 30024, "Bi-Weekly"},
        {4, 3, 30025, "Semi-Monthly"},     {5, 12, 30026, "Every three weeks"},
        {6, 11, 30027, "Every four weeks"}, {7, 4, 30028, "Monthly"},
        {8, 13, 30029, "Every five weeks"}, {9, 14, 30030, "Every six weeks"},
        {10, 5, 30031, "Yearly"},          {11, 7, 30032, "Every two months"},
        {12, 8, 30033, "Every three months"}, {13, 9, 30034, "Every four months"},
        {14, 10, 30035, "Every half-year"},
    };
    const TScheduleTypeNames names;
    ASSERT_EQ(scheduleTypeTable().size(), ScheduleTypeCount);
    for (const Case &c : cases) {
        EXPECT_EQ(scheduleTypeTable().at(c.position).Key, c.key);
        EXPECT_EQ(GetScheduleIdByIndex(c.position), c.code) << c.position;
        EXPECT_EQ(GetScheduleIndexById(c.code), c.position) << c.code;
        EXPECT_EQ(names.GetScheduleNameByIndex(c.position), QString::fromLatin1(c.name));
        EXPECT_EQ(names.GetScheduleNameById(c.code), QString::fromLatin1(c.name));
    }
}

// Index 0 and every index outside 0..14 give stRandom, while unknown codes give -1. A bad position
// has an empty name, but an unknown code is shown as "#" plus the number, so 20 gives "#20".
TEST(ScheduleTypes, OutOfRangeLookups)
{
    const TScheduleTypeNames names;
    EXPECT_EQ(GetScheduleIdByIndex(0), stRandom);
    EXPECT_EQ(GetScheduleIdByIndex(15), stRandom);
    EXPECT_EQ(GetScheduleIdByIndex(-1), stRandom);
    EXPECT_EQ(GetScheduleIndexById(15), -1);
    EXPECT_EQ(GetScheduleIndexById(-1), -1);
    EXPECT_EQ(names.GetScheduleNameByIndex(-1), QString());
    EXPECT_EQ(names.GetScheduleNameByIndex(15), QString());
    EXPECT_EQ(names.GetScheduleNameById(20), QStringLiteral("#20"));
    EXPECT_EQ(names.GetScheduleNameById(-3), QStringLiteral("#-3"));
}

// load calls the callback once per key, in ascending order from 30021 to 30035, passing the
// English text as the fallback. Only keys the callback translates change; the others keep their
// English names, and all 15 names remain.
TEST(ScheduleTypes, NamesFollowTheTranslation)
{
    TScheduleTypeNames names;
    std::map<int, QString> german = {{30028, QStringLiteral("Monatlich")}, {30021, QStringLiteral("Zufällig")}};
    QList<int> asked;
    names.load([&](int key, const QString &fallback) {
        asked.append(key);
        auto it = german.find(key);
        return it == german.end() ? fallback : it->second;
    });
    QList<int> keys;
    for (int key = 30021; key <= 30035; ++key)
        keys.append(key);
    EXPECT_EQ(asked, keys);   // key order
    EXPECT_EQ(names.GetScheduleNameById(stMonthly), QStringLiteral("Monatlich"));
    EXPECT_EQ(names.GetScheduleNameByIndex(0), QStringLiteral("Zufällig"));
    EXPECT_EQ(names.GetScheduleNameById(stDaily), QStringLiteral("Daily"));
    EXPECT_EQ(names.names().size(), 15);
}

// A known code shows its name, and the unknown code 20 shows "Type #20" using the type-number text
// passed in. A second argument of 0, or a negative code, gives an empty text.
TEST(ScheduleTypes, RecurringPageText)
{
    const TScheduleTypeNames names;
    const QString typeNo = QString::fromLatin1(DmTextTypeNo.English);
    EXPECT_EQ(names.displayText(stMonthly, 5, typeNo), QStringLiteral("Monthly"));
    EXPECT_EQ(names.displayText(stRandom, 5, typeNo), QStringLiteral("Random"));
    EXPECT_EQ(names.displayText(20, 5, typeNo), QStringLiteral("Type #20"));
    EXPECT_EQ(names.displayText(stMonthly, 0, typeNo), QString());
    EXPECT_EQ(names.displayText(-1, 5, typeNo), QString());
}

// Each row holds the stored type, inflow, outflow and the category's type (nullopt for no
// category), followed by the type and amounts FixTransactionType must leave behind.
TEST(FixTransactionType, Table)
{
    struct Case {
        int type;
        const char *in;
        const char *out;
        std::optional<int> categoryType;
        int expectedType;
        const char *expectedIn;
        const char *expectedOut;
    };
    // Worked through: type 0 with 10 in and 4 out in an expense category nets to 6. That is
    // positive, so it becomes refund 3 with 6 in and 0 out. In an income category, 4 in and 10 out
    // become type 2 with -6 in. When either amount is zero, nothing is netted. With no category, 5
    // in and 5 out net to 0, which is not positive, so the result is expense with both amounts 0.
    // Types 7 and -1 are decided as type 0 is.
    const Case cases[] = {
        // Expense and income are left alone, amounts included.
        {1, "10", "4", 1, 1, "10", "4"},
        {2, "10", "4", 1, 2, "10", "4"},
        {2, "10", "0", std::nullopt, 2, "10", "0"},
        // A refund stays one in an expense category only; elsewhere it is income, amounts untouched.
        {3, "10", "0", 1, 3, "10", "0"},
        {3, "10", "4", 3, 3, "10", "4"},
        {3, "10", "0", std::nullopt, 2, "10", "0"},
        {3, "0", "4", 2, 2, "0", "4"},
        // Expense category: positive net makes a refund, netted into inflow.
        {0, "10", "4", 1, 3, "6", "0"},
        {0, "4", "10", 1, 1, "0", "6"},
        {0, "0", "10", 1, 1, "0", "10"},
        {0, "10", "0", 1, 3, "10", "0"},
        // Income category: income whatever the sign; netting into inflow.
        {0, "10", "4", 2, 2, "6", "0"},
        {0, "4", "10", 2, 2, "-6", "0"},
        {0, "0", "10", 2, 2, "0", "10"},   // one amount zero: no netting
        // Stored category types other than 2 count as expense.
        {0, "10", "4", 3, 3, "6", "0"},
        {0, "4", "10", 0, 1, "0", "6"},
        // No category: the sign decides.
        {0, "10", "4", std::nullopt, 2, "6", "0"},
        {0, "4", "10", std::nullopt, 1, "0", "6"},
        {0, "5", "5", std::nullopt, 1, "0", "0"},
        {0, "0", "0", std::nullopt, 1, "0", "0"},
        {7, "0", "3", std::nullopt, 1, "0", "3"},
        {-1, "2.5", "0", 1, 3, "2.5", "0"},
    };
    for (const Case &c : cases) {
        TTransaction t;
        t.FTransactionType = c.type;
        t.FAmountIn = m(c.in);
        t.FAmountOut = m(c.out);
        FixTransactionType(t, c.categoryType);
        SCOPED_TRACE(testing::Message() << "type " << c.type << " in " << c.in << " out " << c.out);
        EXPECT_EQ(t.FTransactionType, c.expectedType);
        EXPECT_EQ(t.FAmountIn, m(c.expectedIn));
        EXPECT_EQ(t.FAmountOut, m(c.expectedOut));
    }
}

// The lookup only runs when its answer matters. A stored expense type needs none, and id 0 means
// no category. Type 0 and refunds with a real id are looked up. Category 5 is an expense category
// and 6 is unknown, so the refund moved to category 6 becomes income.
TEST(FixTransactionType, LooksUpTheCategoryOnlyWhenNeeded)
{
    int lookups = 0;
    const auto categoryTypeOf = [&](qint32 catid) -> std::optional<int> {
        ++lookups;
        if (catid == 5)
            return ctExpense;
        return std::nullopt;
    };
    TTransaction known;
    known.FTransactionType = ttExpense;
    known.FCategory = 5;
    FixTransactionType(known, categoryTypeOf);
    EXPECT_EQ(lookups, 0);

    TTransaction refund;
    refund.FCategory = 5;
    refund.FAmountIn = m("10");
    refund.FAmountOut = m("4");
    FixTransactionType(refund, categoryTypeOf);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(refund.FTransactionType, ttRefund);
    EXPECT_EQ(refund.FAmountIn, m("6"));

    // Id 0 is no category: no look-up, the sign decides.
    TTransaction none;
    none.FAmountIn = m("10");
    FixTransactionType(none, categoryTypeOf);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(none.FTransactionType, ttIncome);

    // A refund is looked up: it needs an expense category.
    TTransaction keptRefund;
    keptRefund.FTransactionType = ttRefund;
    keptRefund.FCategory = 5;
    FixTransactionType(keptRefund, categoryTypeOf);
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(keptRefund.FTransactionType, ttRefund);
    TTransaction deletedRefund = keptRefund;
    deletedRefund.FCategory = 6;
    FixTransactionType(deletedRefund, categoryTypeOf);
    EXPECT_EQ(lookups, 3);
    EXPECT_EQ(deletedRefund.FTransactionType, ttIncome);
}

// FillTransactionFromSchedule copies date, type, amounts, category and notes, and puts the
// schedule id into FAutoId. It leaves FId at 0 and FReference untouched. Copying back resets the
// schedule-only settings to an invalid end date, no hold and the random type, whatever they held
// before.
TEST(Conversions, TransactionFromScheduleAndBack)
{
    TSchedule s;
    s.FId = 17;
    s.FDate = QDate(2024, 3, 31);
    s.FEndDate = QDate(2025, 1, 1);
    s.FTransactionType = ttRefund;
    s.FAmountIn = m("12.5");
    s.FCategory = 4;
    s.FNotes = QStringLiteral("rent back");
    s.FScheduleType = stMonthly;
    s.FHold = true;

    TTransaction t;
    t.FReference = QStringLiteral("ref");
    FillTransactionFromSchedule(s, t);
    EXPECT_EQ(t.FDate, s.FDate);
    EXPECT_EQ(t.FTransactionType, ttRefund);
    EXPECT_EQ(t.FAmountIn, m("12.5"));
    EXPECT_TRUE(t.FAmountOut.isZero());
    EXPECT_EQ(t.FCategory, 4);
    EXPECT_EQ(t.FNotes, QStringLiteral("rent back"));
    EXPECT_EQ(t.FAutoId, 17);
    EXPECT_EQ(t.FId, 0);                          // still a new transaction
    EXPECT_EQ(t.FReference, QStringLiteral("ref"));

    TSchedule back;
    back.FEndDate = QDate(2030, 1, 1);
    back.FHold = true;
    back.FScheduleType = stYearly;
    FillScheduleFromTransaction(t, back);
    EXPECT_EQ(back.FDate, s.FDate);
    EXPECT_EQ(back.FAmountIn, m("12.5"));
    EXPECT_EQ(back.FCategory, 4);
    EXPECT_EQ(back.FNotes, QStringLiteral("rent back"));
    EXPECT_FALSE(back.FEndDate.isValid());
    EXPECT_FALSE(back.FHold);
    EXPECT_EQ(back.FScheduleType, stRandom);
}

// Indices below ChartPaletteSize give fixed colours. Larger and negative indices give random
// values no higher than 0x7FFFFFFE. Of 100 draws, more than 90 must be distinct, which a constant
// fallback would fail.
TEST(ChartPalette, FixedEntriesThenRandom)
{
    EXPECT_EQ(chartPaletteColor(0), 0x00FF00u);
    EXPECT_EQ(chartPaletteColor(3), 0x4763FFu);
    EXPECT_EQ(chartPaletteColor(19), 0x0000FFu);
    EXPECT_EQ(chartPaletteColor(117), 0x4F4F2Fu);
    QSet<TColor> seen;
    for (int i = 0; i < 50; ++i) {
        const TColor random = chartPaletteColor(ChartPaletteSize + i);
        EXPECT_LE(random, 0x7FFFFFFEu);
        seen.insert(random);
    }
    for (int i = 0; i < 50; ++i)
        seen.insert(chartPaletteColor(-1 - i));
    EXPECT_GT(seen.size(), 90);   // really random, not one fixed value
}
