/*
 * Tests the import helpers that turn bank-statement text into exact amounts, which TParsedAmount
 * holds as ten-thousandths, along with a few small text helpers. A parameterized suite runs each
 * case through TryParseAmount and ParseAmount under an English locale. A German-locale test then
 * shows that the decimal separator is judged from the text itself. The strict
 * TryParseLocaleNumber, the formatter ParsedAmountToString, DecodeAmpersand and TryTextToInt are
 * checked directly.
 */
#include "import/parser_helper.h"
#include "import/parse_utils.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// One row holds the input text, whether it must parse, and the expected amount. Every failing row
// expects 0.
struct AmountCase {
    const char *text;
    bool ok;
    TParsedAmount value; // ten-thousandths
};

// Lets gtest name a failing case by its quoted text instead of dumping the struct's bytes.
void PrintTo(const AmountCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class AmountPointLocale : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountPointLocale, ReadsAsBanksWriteIt)
{
    const AmountCase &c = GetParam();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The value starts at -1, so a failed parse passes only if it actively sets 0.
    TParsedAmount value = -1;
    EXPECT_EQ(TryParseAmount(QString::fromUtf8(c.text), value, english), c.ok);
    EXPECT_EQ(value, c.value) << "got " << ParsedAmountToString(value).toStdString();
    // ParseAmount must agree with TryParseAmount and return 0 for text it cannot read.
    EXPECT_EQ(ParseAmount(QString::fromUtf8(c.text), english), c.value);
}

// Worked scale: "$1,234.56" is 1234.56, and 1234.56 × 10000 gives 12345600. A comma followed by
// exactly three digits is read as grouping, so "1,234" is 1234, while "12,34" and "12,3456" use
// the comma as a decimal. Past four decimals the value is rounded: "0.00005" gives 1 and "0.00004"
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    Examples, AmountPointLocale,
    ::testing::Values(
        AmountCase{"$1,234.56", true, 12345600}, AmountCase{"(45.00)", true, -450000},
        AmountCase{"1.234,56", true, 12345600}, AmountCase{"1 234,56", true, 12345600},
        AmountCase{"12,34", true, 123400}, AmountCase{"12,3456", true, 123456},
        AmountCase{"1,234", true, 12340000},
        // A lone comma before one digit is a decimal comma.
        AmountCase{"1,5", true, 15000},
        AmountCase{"EUR 12.50", true, 125000},
        // A trailing minus is a sign.
        AmountCase{"12.50-", true, -125000},
        AmountCase{"-20.00 CR", true, -200000}, AmountCase{"ABC", false, 0}, AmountCase{"()", false, 0},
        AmountCase{"( )", false, 0},
        // Grouping, decimal comma and currency codes together.
        AmountCase{"1,234.56", true, 12345600}, AmountCase{"-23,45", true, -234500},
        AmountCase{"-110.70 EUR", true, -1107000}, AmountCase{"12,5 EUR", true, 125000},
        AmountCase{"1 234,56 EUR", true, 12345600}, AmountCase{"12,50 \u20AC", true, 125000},
        AmountCase{"USD -1,000.00", true, -10000000}, AmountCase{"- 12.50", true, -125000},
        AmountCase{"1,234,567", true, 12345670000}, AmountCase{"1.234.567,89", true, 12345678900},
        AmountCase{"\u20AC 1.234,56", true, 12345600}, AmountCase{"\u00A3-3.5", true, -35000},
        AmountCase{"1\u00A0234,56", true, 12345600}, AmountCase{"+7", true, 70000},
        AmountCase{"-0.005", true, -50}, AmountCase{"0.00005", true, 1}, AmountCase{"0.00004", true, 0},
        AmountCase{".5", true, 5000}, AmountCase{",5", true, 5000}, AmountCase{"0", true, 0},
        AmountCase{"-12.34", true, -123400}, AmountCase{"(12.50-)", true, -125000},
        AmountCase{"", false, 0}, AmountCase{"-", false, 0}, AmountCase{".", false, 0},
        AmountCase{"1-2", false, 0},
        // Too large for the exact amount type: unreadable, not wrapped.
        AmountCase{"99999999999999999999", false, 0}, AmountCase{"922337203685477.5807", true, 9223372036854775807},
        AmountCase{"922337203685477.5808", false, 0}));

// A locale with a decimal comma still reads point-decimal text as the same amounts, so "12.50" is
// not taken as grouping.
TEST(AmountCommaLocale, DecimalCommaLocaleReadsBothStyles)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    ASSERT_EQ(LocaleDecimalSeparator(german), QLatin1Char(','));
    EXPECT_EQ(ParseAmount(QStringLiteral("1.234,56"), german), 12345600);
    EXPECT_EQ(ParseAmount(QStringLiteral("1,234.56"), german), 12345600);
    EXPECT_EQ(ParseAmount(QStringLiteral("12.50"), german), 125000);
    EXPECT_EQ(ParseAmount(QStringLiteral("-23,45"), german), -234500);
    EXPECT_EQ(ParseAmount(QStringLiteral("1,5"), german), 15000);
    EXPECT_EQ(ParseAmount(QStringLiteral("1,234"), german), 12340000);
}

TEST(LocaleNumber, StrictRuleRejectsGroupingAndCurrency)
{
    TParsedAmount v = 0;
    // Only a sign, digits and the given separator are accepted, with the surrounding spaces
    // trimmed.
    EXPECT_TRUE(TryParseLocaleNumber(QStringLiteral(" -12.5 "), QLatin1Char('.'), v));
    EXPECT_EQ(v, -125000);
    EXPECT_TRUE(TryParseLocaleNumber(QStringLiteral("12,50"), QLatin1Char(','), v));
    EXPECT_EQ(v, 125000);
    EXPECT_FALSE(TryParseLocaleNumber(QStringLiteral("1,234.56"), QLatin1Char('.'), v));
    // A failed parse leaves 0, not the previous value.
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(TryParseLocaleNumber(QStringLiteral("$5"), QLatin1Char('.'), v));
    EXPECT_FALSE(TryParseLocaleNumber(QString(), QLatin1Char('.'), v));
    EXPECT_FALSE(TryParseLocaleNumber(QStringLiteral("1e3"), QLatin1Char('.'), v));
}

TEST(AmountText, FormatsExactly)
{
    EXPECT_EQ(ParsedAmountToString(125000), QStringLiteral("12.5"));
    EXPECT_EQ(ParsedAmountToString(-50), QStringLiteral("-0.005"));
    EXPECT_EQ(ParsedAmountToString(0), QStringLiteral("0"));
    // The smallest qint64 formats without overflowing, and its four last digits become the
    // decimals.
    EXPECT_EQ(ParsedAmountToString(std::numeric_limits<qint64>::min()), QStringLiteral("-922337203685477.5808"));
}

TEST(DecodeAmpersand, OnlyAmpEntityAnyCase)
{
    EXPECT_EQ(DecodeAmpersand(QStringLiteral("AT&amp;T")), QStringLiteral("AT&T"));
    EXPECT_EQ(DecodeAmpersand(QStringLiteral("A&AMP;B&Amp;C")), QStringLiteral("A&B&C"));
    EXPECT_EQ(DecodeAmpersand(QStringLiteral("a &lt; b")), QStringLiteral("a &lt; b"));
    // Decoding makes a single pass, so "&amp;amp;" turns into "&amp;" rather than "&". Other
    // entities are left alone.
    EXPECT_EQ(DecodeAmpersand(QStringLiteral("&amp;amp;")), QStringLiteral("&amp;"));
}

TEST(TextToInt, ReadsWholeNumbersOnly)
{
    int v = -1;
    EXPECT_TRUE(TryTextToInt(QStringLiteral("1234"), v));
    EXPECT_EQ(v, 1234);
    EXPECT_TRUE(TryTextToInt(QStringLiteral(" -7"), v));
    EXPECT_EQ(v, -7);
    EXPECT_FALSE(TryTextToInt(QStringLiteral("ATM"), v));
    EXPECT_FALSE(TryTextToInt(QStringLiteral("12a"), v));
    EXPECT_FALSE(TryTextToInt(QString(), v));
    // 99999999999 is beyond int's range and fails instead of wrapping, while int's minimum itself
    // still reads.
    EXPECT_FALSE(TryTextToInt(QStringLiteral("99999999999"), v));
    EXPECT_TRUE(TryTextToInt(QStringLiteral("-2147483648"), v));
    EXPECT_EQ(v, std::numeric_limits<int>::min());
    EXPECT_EQ(UpperFileExtension(QStringLiteral("/x/y/Stmt.qif")), QStringLiteral("QIF"));
    // Only the file part is looked at, so the dot in the folder name "x.d" gives no extension.
    EXPECT_EQ(UpperFileExtension(QStringLiteral("/x.d/noext")), QString());
    EXPECT_EQ(FileNameWithoutFolder(QStringLiteral("/a/b/s.ofx")), QStringLiteral("s.ofx"));
}

} // namespace
