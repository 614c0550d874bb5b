/*
 * Checks the transaction search: text is matched against a row's name and notes without regard to
 * case, and a search that reads as a number in the given locale is also compared with the start of
 * the row's inflow and outflow amounts. TestFilter is tried one row at a time through accepts,
 * while TFilterMatcher is built once per search and then asked about many rows. The two must
 * agree, and the matcher must carry nothing from one row into the next. FilterNumberText and
 * FormatHash2 are checked on their own for the number text each side is reduced to.
 */
#include <gtest/gtest.h>

#include "ledger/filter.h"
#include "money_print.h"

#include <QLocale>

namespace {

Money m(const char *text)
{
    // Every amount in these tables is written with a dot, whatever locale the case uses, since
    // parse takes no locale.
    return Money::parse(QString::fromLatin1(text)).value();
}

// English takes a dot as decimal point and a comma for groups, German the reverse; the separator
// cases depend on that difference.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

struct Row
{
    const char *name;
    const char *notes;
    const char *inflow;
    const char *outflow;
};

// Converts the row as UTF-8 so names with umlauts arrive intact; the locale defaults to English,
// and only the separator cases pass German.
bool accepts(const char *filter, const Row &row, const QLocale &locale = english)
{
    return TestFilter(QString::fromUtf8(filter), QString::fromUtf8(row.name),
                      QString::fromUtf8(row.notes), m(row.inflow), m(row.outflow), locale);
}

} // namespace

TEST(TestFilter, EmptySearchAcceptsEverything)
{
    // An empty search accepts every row, even one with empty text and zero amounts.
    EXPECT_TRUE(accepts("", {"", "", "0", "0"}));
    EXPECT_TRUE(accepts("", {"Food", "bread", "0", "3.5"}));
}

TEST(TestFilter, TextMatchesNameAndNotesIgnoringCase)
{
    struct Case { const char *filter; Row row; bool expected; };
    // The cases fit a search of name_@_notes_@_ lowered, so a leading marker anchors at the start
    // of the notes and a trailing one at the end of the name or the notes. grüße is found through
    // the second word of the notes: lowering GRÜSSE gives grüsse, so this case says nothing about
    // ß and ss being equal.
    const Case cases[] = {
        {"food", {"Food", "", "0", "1"}, true},
        {"ood", {"Food", "", "0", "1"}, true},
        {"bread", {"Food", "Whole Bread", "0", "1"}, true},
        {"whole bread", {"Food", "Whole Bread", "0", "1"}, true},
        {"milk", {"Food", "Whole Bread", "0", "1"}, false},
        {"grüße", {"Post", "GRÜSSE und Grüße", "0", "1"}, true},
        // Name and notes are joined by the marker, so text cannot run across them.
        {"foodbread", {"Food", "bread", "0", "1"}, false},
        // Ending in the marker: names or notes that end with the text.
        {"food_@_", {"Food", "bread", "0", "1"}, true},
        {"food_@_", {"Fast food", "bread", "0", "1"}, true},
        {"food_@_", {"Foods", "bread", "0", "1"}, false},
        {"bread_@_", {"Food", "white bread", "0", "1"}, true},
        {"bread_@_", {"Food", "bread rolls", "0", "1"}, false},
        // Starting with the marker: notes that begin with the text.
        {"_@_bread", {"Food", "bread rolls", "0", "1"}, true},
        {"_@_bread", {"Food", "white bread", "0", "1"}, false},
        {"_@_bread", {"Bread", "rolls", "0", "1"}, false},
        // Both: the notes are exactly the text.
        {"_@_rent_@_", {"Home", "Rent", "0", "1"}, true},
        {"_@_rent_@_", {"Home", "Rent May", "0", "1"}, false},
        // Empty notes: "name_@__@_".
        {"home_@__@_", {"Home", "", "0", "1"}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(accepts(c.filter, c.row), c.expected) << c.filter << " / " << c.row.name
                                                         << " / " << c.row.notes;
}

TEST(TestFilter, NumberMatchesTheStartOfAnAmount)
{
    struct Case { const char *filter; Row row; bool expected; };
    // The results fit a prefix comparison of number text. Trace: 12.50 is written 12.5, and 12.55
    // begins with 12.5, so it matches; 112 contains 12 but does not begin with it. 1e1 is 10, the
    // start of 10.25, and 12. is 12, the start of 12.05.
    const Case cases[] = {
        {"12", {"Food", "", "0", "12"}, true},
        {"12", {"Food", "", "120", "0"}, true},
        {"12", {"Food", "", "12.5", "0"}, true},
        {"12", {"Food", "", "0", "112"}, false},
        {"12", {"Food", "bill 12", "0", "112"}, true},      // by its notes
        {"12", {"Flat 12", "", "0", "5"}, true},           // by its name
        {"12.5", {"Food", "", "0", "12.5"}, true},
        {"12.50", {"Food", "", "0", "12.5"}, true},         // both written as 12.5
        {"12.50", {"Food", "", "0", "12.55"}, true},        // "12.55" begins with "12.5"
        {"12.5", {"Food", "", "0", "12.05"}, false},
        {"12.", {"Food", "", "0", "12.05"}, true},          // 12. is the number 12
        {"12.345", {"Food", "", "0", "12.35"}, true},       // the search is rounded too
        {"12.344", {"Food", "", "0", "12.35"}, false},
        {"0.5", {"Food", "", "0.5", "0"}, true},
        {"-3", {"Adjust", "", "0", "-3.5"}, true},
        {"1e1", {"Food", "", "10.25", "0"}, true},          // a number with exponent
        {"1,234", {"Food", "", "0", "1234"}, true},         // grouped as in the amount fields
        {"12a", {"Food", "", "0", "12"}, false},            // not a number, no text match
        {"nan", {"Food", "", "0", "12"}, false},
        {"inf", {"Food", "", "0", "12"}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(accepts(c.filter, c.row), c.expected) << c.filter << " vs " << c.row.inflow
                                                         << "/" << c.row.outflow;
}

TEST(TestFilter, NumberUsesTheLocaleDecimalSeparator)
{
    // With the German locale the comma is the decimal point: 12,5 is 12.5, and 12,50 also reduces
    // to 12.5, a prefix of 12.55.
    EXPECT_TRUE(accepts("12,5", {"Essen", "", "0", "12.5"}, german));
    EXPECT_TRUE(accepts("12,50", {"Essen", "", "0", "12.55"}, german));
    // Either separator before one or two decimals is read as the decimal point, as in the amount fields.
    EXPECT_TRUE(accepts("12.5", {"Essen", "", "0", "12.5"}, german));
    EXPECT_TRUE(accepts("12,5", {"Food", "", "0", "12.5"}, english));
    EXPECT_TRUE(accepts("1.234,5", {"Miete", "", "0", "1234.5"}, german));
    // A comma before one digit is a decimal point even in English, so 12,5 is 12.5, whose text is
    // no prefix of 125; before three digits, as in 1,234 or 1,000, the comma groups instead.
    EXPECT_FALSE(accepts("12,5", {"Food", "", "0", "125"}, english));
}

TEST(TestFilter, NumberTextAndHash2)
{
    struct Case { const char *filter; const char *expected; };
    // Trace of the rounding to two decimals: -0.001 becomes 0 with no sign, 0.995 carries to 1 and
    // 99.999 to 100, trailing zeros go (12.50 to 12.5) and leading ones too (007 to 7).
    const Case cases[] = {
        {"12", "12"}, {"12.50", "12.5"}, {"12.345", "12.35"}, {"-0.001", "0"},
        {"0.995", "1"}, {"99.999", "100"}, {"007", "7"}, {"1e3", "1000"}, {"-2.5", "-2.5"},
    };
    for (const Case &c : cases) {
        const std::optional<QString> text = FilterNumberText(QString::fromLatin1(c.filter), english);
        ASSERT_TRUE(text.has_value()) << c.filter;
        EXPECT_EQ(*text, QString::fromLatin1(c.expected)) << c.filter;
    }
    EXPECT_FALSE(FilterNumberText(QStringLiteral("abc"), english).has_value());
    EXPECT_EQ(FilterNumberText(QStringLiteral("1,000"), english), QStringLiteral("1000"));
    // No group separator is written, the German comma marks the decimals, and .891 rounds to .89.
    EXPECT_EQ(FormatHash2(1234567.891, german), QStringLiteral("1234567,89"));
    // The double nearest 2.675 lies just below it, so this expects the rounding to go up where the
    // raw binary value would give 2.67.
    EXPECT_EQ(FormatHash2(2.675, english), QStringLiteral("2.68"));
}

TEST(TestFilter, PreparedMatcherOverManyRows)
{
    // Trace of 12 over these rows: Food matches by its notes, Salary by 1200, Gifts by 12.5; Car's
    // 112.25 does not begin with 12 and its name and notes hold no 12.
    const Row rows[] = {{"Food", "bread 12", "0", "3.5"}, {"Salary", "", "1200", "0"},
                        {"Car", "fuel", "0", "112.25"}, {"Gifts", "", "12.5", "0"}};
    struct Case { const char *filter; bool expected[4]; };
    const Case cases[] = {
        {"", {true, true, true, true}},
        {"12", {true, true, false, true}},
        {"food_@_", {true, false, false, false}},
        {"_@_fuel", {false, false, true, false}},
        {"3.5", {true, false, false, false}},
        {"x", {false, false, false, false}},
    };
    for (const Case &c : cases) {
        // One matcher per search, reused for all four rows, must answer as TestFilter would for
        // each.
        const TFilterMatcher matcher(QString::fromLatin1(c.filter), english);
        for (int i = 0; i < 4; ++i) {
            const Row &row = rows[i];
            EXPECT_EQ(matcher.matches(QString::fromLatin1(row.name), QString::fromLatin1(row.notes),
                                      m(row.inflow), m(row.outflow)),
                      c.expected[i])
                << c.filter << " / " << row.name;
        }
    }
}

// One matcher over rows in turn: nothing of a longer row before is searched with a
// shorter one, and rows with letters beyond ASCII are lowered as QString does it.
TEST(TestFilter, PreparedMatcherKeepsRowsApart)
{
    struct Row2 { const char *name; const char *notes; };
    // The long Groceries row comes first: Fuel with notes hall must fail market hall, which it
    // could only match through text left from that row. ÄPFEL and Ümit are found by lowercase
    // searches only if the matcher lowers them as QString does.
    const Row2 rows[] = {{"Groceries", "weekly shop at the market hall"}, {"Rent", ""},
                         {"ÄPFEL", "Markthalle"}, {"Fuel", "hall"}, {"Ümit", "MARKET HALL"}};
    struct Case { const char *filter; bool expected[5]; };
    const Case cases[] = {
        {"market hall", {true, false, false, false, true}},
        {"hall_@_", {true, false, false, true, true}},
        {"rent_@__@_", {false, true, false, false, false}},
        {"äpfel_@_markt", {false, false, true, false, false}},
        {"ümit", {false, false, false, false, true}},
    };
    for (const Case &c : cases) {
        const TFilterMatcher matcher(QString::fromUtf8(c.filter), english);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(matcher.matches(QString::fromUtf8(rows[i].name), QString::fromUtf8(rows[i].notes), m("0"),
                                      m("1")),
                      c.expected[i])
                << c.filter << " / " << rows[i].name;
    }
}
