/*
 * Checks Money, an exact fixed-point amount kept as a qint64 count of ten-thousandths: 1234.56 is
 * raw 12345600, and the largest magnitude is 100000000000000 units. The tests cover parsing text
 * and converting doubles with rounding half away from zero, and the range limits. They also cover
 * checked arithmetic that throws on overflow, and the point, grid, label and two-decimal formats
 * under US English and German locales.
 */
#include <gtest/gtest.h>

#include "ledger/money.h"
#include "money_print.h"

#include <QLocale>
#include <QVariant>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Throws on text that does not parse, so a bad literal fails the test instead of dereferencing an
// empty optional.
Money m(const char *text)
{
    std::optional<Money> value = Money::parse(QString::fromLatin1(text));
    if (!value)
        throw std::invalid_argument(text);
    return *value;
}

} // namespace

TEST(Money, ParsesDecimalTextExactly)
{
    struct Case { const char *text; qint64 raw; };
    // Raw is the value times 10000; digits past the fourth decimal round, so 1.99995 is 19999.5
    // raw and becomes 20000.
    const Case cases[] = {
        {"1234.56", 12345600},
        {"-0.5", -5000},
        {"0", 0},
        {"-0", 0},
        {"+3.", 30000},
        {".5", 5000},
        {"0.0001", 1},
        {"  42.10  ", 421000},
        {"007.25", 72500},
        {"0.00005", 1},          // fifth decimal rounds half away from zero
        {"-0.00005", -1},
        {"0.000049999", 0},
        {"1.99995", 20000},      // carry into the units
        {"100000000000000", Money::MaxRaw},
        {"-100000000000000", -Money::MaxRaw},
        {"0.1", 1000},           // exact, unlike a double
    };
    for (const Case &c : cases) {
        const std::optional<Money> value = Money::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(value->raw(), c.raw) << c.text;
    }
}

TEST(Money, RejectsMalformedOrHugeText)
{
    // Besides bad syntax, values past the limit fail even by one ten-thousandth, as in
    // 100000000000000.0001.
    const char *bad[] = {"", "   ", "-", "+", ".", "1,5", "1.2.3", "1e3", "12a", "a12", "--1",
                         "1 000", "0x10", "100000000000000.0001", "100000000000001",
                         "99999999999999999999999", "nan", "inf"};
    for (const char *text : bad)
        EXPECT_FALSE(Money::parse(QString::fromLatin1(text)).has_value()) << text;
}

TEST(Money, FromDoubleRoundsNeverTruncates)
{
    struct Case { double value; qint64 raw; };
    // Each double rounds to four decimals, half away from zero: 123456.78915 becomes raw
    // 1234567892.
    const Case cases[] = {
        {0.1 + 0.2, 3000},        // 0.30000000000000004
        {1.00005, 10001},         // shortest form 1.00005 rounds up, not down
        {-1.00005, -10001},
        {19.99, 199900},          // 19.989999999999998... as a double
        {0.00004, 0},
        {123456.78915, 1234567892},
        {-0.0, 0},
        {1e14, Money::MaxRaw},
        {2.675, 26750},
    };
    for (const Case &c : cases) {
        const std::optional<Money> value = Money::fromDouble(c.value);
        ASSERT_TRUE(value.has_value()) << c.value;
        EXPECT_EQ(value->raw(), c.raw) << c.value;
    }
}

TEST(Money, FromDoubleRefusesNonFiniteAndAbsurdValues)
{
    // 1e15 and 100000000000001 lie above the 1e14 limit, which 1e14 itself reaches exactly.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e15, -1e15, 1e300,
                          100000000000001.0};
    for (double value : bad)
        EXPECT_FALSE(Money::fromDouble(value).has_value()) << value;
}

TEST(Money, UnitsAndRaw)
{
    // fromUnits multiplies by 10000 and returns nothing past MaxUnits.
    EXPECT_EQ(Money::fromUnits(12)->raw(), 120000);
    EXPECT_EQ(Money::fromUnits(-3)->raw(), -30000);
    EXPECT_FALSE(Money::fromUnits(Money::MaxUnits + 1).has_value());
    EXPECT_EQ(m("12.3456").units(), 12);
    EXPECT_EQ(m("-12.3456").units(), -12);
    // units and fraction both keep the sign: -12.3456 splits into -12 and -3456.
    EXPECT_EQ(m("-12.3456").fraction(), -3456);
    EXPECT_DOUBLE_EQ(m("-12.5").toDouble(), -12.5);
    EXPECT_EQ(Money::fromRaw(7).raw(), 7);
}

TEST(Money, ExactArithmeticAndComparison)
{
    // Ten times 0.1 is exactly 1, which doubles do not promise.
    Money sum;
    // Ten additions of raw 1000 give exactly raw 10000.
    for (int i = 0; i < 10; ++i)
        sum += m("0.1");
    EXPECT_EQ(sum, m("1"));

    EXPECT_EQ(m("10") - m("4.25"), m("5.75"));
    EXPECT_EQ(-m("3.5"), m("-3.5"));
    EXPECT_EQ(m("2.5") * 3, m("7.5"));
    EXPECT_EQ(4 * m("-0.0001"), m("-0.0004"));
    Money x = m("1");
    x -= m("2");
    x *= 5;
    EXPECT_EQ(x, m("-5"));
    EXPECT_LT(m("-0.0001"), Money());
    EXPECT_GT(m("0.0001"), Money());
    EXPECT_LE(m("1.00"), m("1"));
    EXPECT_NE(m("1.0001"), m("1"));
    EXPECT_TRUE(Money().isZero());
}

TEST(Money, OverflowThrowsInsteadOfWrapping)
{
    // Adding raw 10000 to the maximum less one overflows; the negated minimum has no qint64 value
    // since it exceeds the maximum by one.
    const Money big = Money::fromRaw(std::numeric_limits<qint64>::max() - 1);
    EXPECT_THROW(big + m("1"), std::overflow_error);
    EXPECT_THROW(-big - m("1"), std::overflow_error);
    EXPECT_THROW(big * 2, std::overflow_error);
    EXPECT_THROW(-Money::fromRaw(std::numeric_limits<qint64>::min()), std::overflow_error);
}

TEST(Money, ToStringUsesPointAndAtLeastTwoDecimals)
{
    struct Case { const char *in; const char *out; };
    // toString keeps every nonzero decimal, pads to two and never groups digits, so its output
    // parses back to the same value.
    const Case cases[] = {
        {"1234.56", "1234.56"}, {"-0.5", "-0.50"}, {"0.0001", "0.0001"}, {"0", "0.00"},
        {"7", "7.00"}, {"-12.345", "-12.345"}, {"100000000000000", "100000000000000.00"},
        {"-0.0001", "-0.0001"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(m(c.in).toString(), QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(Money::parse(m(c.in).toString()), m(c.in)) << c.in;
    }
}

TEST(Money, GridAndLabelFormats)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case { const char *in; const char *grid; const char *label; const char *gridDe; };
    // The grid shows a single space for anything that rounds to 0.00 at two decimals, while the
    // label shows 0.00; 999.995 rounds up into 1,000.00.
    const Case cases[] = {
        {"1234.56", "1,234.56", "1,234.56", "1.234,56"},
        {"-1234.56", "-1,234.56", "-1,234.56", "-1.234,56"},
        {"0", " ", "0.00", " "},
        {"0.004", " ", "0.00", " "},            // shows as zero: the zero section
        {"-0.004", " ", "0.00", " "},
        {"0.005", "0.01", "0.01", "0,01"},      // halves away from zero
        {"-0.005", "-0.01", "-0.01", "-0,01"},
        {"999.995", "1,000.00", "1,000.00", "1.000,00"},
        {"12", "12.00", "12.00", "12,00"},
        {"123456", "123,456.00", "123,456.00", "123.456,00"},
        {"1234567.8", "1,234,567.80", "1,234,567.80", "1.234.567,80"},
        {"-100000000000000", "-100,000,000,000,000.00", "-100,000,000,000,000.00",
         "-100.000.000.000.000,00"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(m(c.in).formatGrid(english), QString::fromLatin1(c.grid)) << c.in;
        EXPECT_EQ(m(c.in).formatLabel(english), QString::fromLatin1(c.label)) << c.in;
        EXPECT_EQ(m(c.in).formatGrid(german), QString::fromLatin1(c.gridDe)) << c.in;
    }
}

TEST(Money, Hash2Format)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case { const char *in; const char *out; const char *outDe; };
    // Hash2 rounds to at most two decimals, drops trailing zeros and never groups: 1234.567 gives
    // 1234.57, and -0.004 rounds to a plain 0 without sign.
    const Case cases[] = {
        {"12", "12", "12"}, {"12.5", "12.5", "12,5"}, {"12.50", "12.5", "12,5"},
        {"120", "120", "120"}, {"1234.567", "1234.57", "1234,57"}, {"0.004", "0", "0"},
        {"-0.004", "0", "0"}, {"-3.1", "-3.1", "-3,1"}, {"0.995", "1", "1"}, {"0", "0", "0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(m(c.in).formatHash2(english), QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(m(c.in).formatHash2(german), QString::fromLatin1(c.outDe)) << c.in;
    }
}

TEST(Money, TravelsInAVariant)
{
    // The variant holds a Money that converts back and compares by value.
    const QVariant variant = QVariant::fromValue(m("-12.34"));
    ASSERT_TRUE(variant.canConvert<Money>());
    EXPECT_EQ(variant.value<Money>(), m("-12.34"));
    EXPECT_EQ(variant, QVariant::fromValue(m("-12.34")));
    EXPECT_NE(variant, QVariant::fromValue(m("12.34")));
}
