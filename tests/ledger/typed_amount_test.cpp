#include <gtest/gtest.h>

#include "ledger/typed_amount.h"

#include <QLocale>

namespace {

// What a person types, per locale, and what is stored: an amount, or the reason it is refused.
struct Case
{
    const char *locale;
    const char *typed; // UTF-8
    const char *stored; // Money::toString(), or nullptr when refused
    TAmountProblem problem;
};

constexpr auto None = TAmountProblem::None;

const Case cases[] = {
    // Both decimal separators before one or two decimals, everywhere.
    {"en_US", "12,50", "12.50", None},
    {"en_US", "12.50", "12.50", None},
    {"de_DE", "12,50", "12.50", None},
    {"de_DE", "12.50", "12.50", None},
    {"fr_FR", "12.5", "12.50", None},
    {"ru_RU", "12,5", "12.50", None},
    {"en_GB", ",5", "0.50", None},
    {"en_US", "12.", "12.00", None},
    // Grouped thousands in any common form.
    {"en_US", "1.234,56", "1234.56", None},
    {"en_US", "1,234.56", "1234.56", None},
    {"de_DE", "1.234,56", "1234.56", None},
    {"de_DE", "1,234.56", "1234.56", None},
    {"fr_FR", "1 234,56", "1234.56", None},
    {"fr_FR", "1\u202f234,56", "1234.56", None},
    {"ru_RU", "1\u00a0234,56", "1234.56", None},
    {"en_GB", "1,234,567", "1234567.00", None},
    {"de_DE", "1.234.567", "1234567.00", None},
    {"de_CH", "1'234.50", "1234.50", None},
    // One separator and three digits: a thousand where the locale groups with it, else a question.
    {"en_US", "1,234", "1234.00", None},
    {"de_DE", "1.234", "1234.00", None},
    {"en_US", "1.234", nullptr, TAmountProblem::Ambiguous},
    {"de_DE", "1,234", nullptr, TAmountProblem::Ambiguous},
    {"fr_FR", "1.234", nullptr, TAmountProblem::Ambiguous},
    {"ru_RU", "1,234", nullptr, TAmountProblem::Ambiguous},
    // Signs and the locale's currency symbol.
    {"en_US", "-5", "-5.00", None},
    {"en_US", "(5.00)", "-5.00", None},
    {"en_US", "$12.50", "12.50", None},
    {"de_DE", "12,50 €", "12.50", None},
    {"en_GB", "+3", "3.00", None},
    // Never a digit dropped: more decimals than cents, broken groups, stray text.
    {"en_US", "12.345", nullptr, TAmountProblem::Ambiguous},
    {"en_US", "0.125", nullptr, TAmountProblem::TooManyDecimals},
    {"de_DE", "12,5000", nullptr, TAmountProblem::TooManyDecimals},
    {"en_US", "1,234.567", nullptr, TAmountProblem::TooManyDecimals},
    {"en_US", "1,23.45", nullptr, TAmountProblem::BadGrouping},
    {"en_US", "12345,678", nullptr, TAmountProblem::BadGrouping},
    {"en_US", "1.234.56", nullptr, TAmountProblem::BadGrouping},
    {"en_US", "1,234.567.8", nullptr, TAmountProblem::BadGrouping},
    {"en_US", "12a", nullptr, TAmountProblem::NotANumber},
    {"en_US", "1..2", nullptr, TAmountProblem::NotANumber},
    {"en_US", "-(5)", nullptr, TAmountProblem::NotANumber},
    {"en_US", "", nullptr, TAmountProblem::Empty},
    {"en_US", "123456789012345", nullptr, TAmountProblem::TooLarge},
};

} // namespace

TEST(TypedAmount, EachLocaleStoresWhatWasMeantOrRefuses)
{
    for (const Case &c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        const TTypedAmount read = ReadTypedAmount(QString::fromUtf8(c.typed), locale);
        EXPECT_EQ(read.Problem, c.problem) << c.locale << " " << c.typed;
        if (c.stored) {
            ASSERT_TRUE(read.Value.has_value()) << c.locale << " " << c.typed;
            EXPECT_EQ(read.Value->toString(), QString::fromLatin1(c.stored)) << c.locale << " " << c.typed;
        } else {
            EXPECT_FALSE(read.Value.has_value()) << c.locale << " " << c.typed;
        }
    }
}

TEST(TypedAmount, RefusalsNameTheText)
{
    const QString message = TypedAmountMessage(TAmountProblem::Ambiguous, QStringLiteral(" 1.234 "));
    EXPECT_TRUE(message.startsWith(QStringLiteral("1.234 is ambiguous"))) << message.toStdString();
    EXPECT_TRUE(TypedAmountMessage(TAmountProblem::None, QStringLiteral("1")).isEmpty());
}
