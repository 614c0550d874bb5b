/*
 * Tests the money entry field TCalcEdit and its calculator. Typing an operator moves the rest of
 * the input into the calculator, and Enter closes it and writes the result back into the field.
 * The tests also cover the length and character limits, parsing under different locales with the
 * reasons for a refusal, the money limit and rounding, and the colours of refused text.
 * TCalculator is also tested on its own for exact arithmetic and what it displays.
 */
#include "ui/widgets/calc_edit.h"
#include "ui/widgets/calculator.h"
#include "ui/widgets/theme_colors.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Dereferences the parse result unchecked, so callers pass only literals that parse.
Money money(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

struct CalcEditTest : ::testing::Test
{
    void SetUp() override
    {
        // The C locale makes "." the decimal point for every expectation; the locale test sets its
        // own locale on the field.
        QLocale::setDefault(QLocale::c());
        edit = std::make_unique<TCalcEdit>();
        edit->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
        // The field needs focus for the typed keys to reach it, and a later clearFocus is what
        // makes it tidy its text.
        edit->setFocus();
    }
    // Types into the field; text after the first operator goes to the calculator, which
    // Enter closes when the script ends with "\n".
    void type(const QString &keys)
    {
        for (QChar k : keys) {
            // The target is chosen again for each key because an operator opens the calculator
            // part way through. For "12+3.5" the keys "12" go to the field and "+3.5" go to the
            // calculator.
            QWidget *target = edit->calculator()->isVisible() ? static_cast<QWidget *>(edit->calculator())
                                                              : static_cast<QWidget *>(edit.get());
            if (k == QLatin1Char('\n'))
                QTest::keyClick(target, Qt::Key_Return);
            else
                QTest::keyClicks(target, QString(k));
        }
    }
    std::unique_ptr<TCalcEdit> edit;
};

TEST_F(CalcEditTest, StartsAtZeroAndShowsTwoDecimals)
{
    EXPECT_EQ(edit->text(), QStringLiteral("0.00"));
    edit->clear();
    type(QStringLiteral("12"));
    edit->clearFocus();
    // Leaving the field rewrites 12 as "12.00".
    EXPECT_EQ(edit->text(), QStringLiteral("12.00"));
    EXPECT_EQ(edit->value(), money("12"));
}

TEST_F(CalcEditTest, OperatorKeysFinishTheSumInTheCalculator)
{
    struct TCase { const char *keys; const char *shown; };
    // In "2*3+4*2" each operator applies at once: 2*3=6, 6+4=10, 10*2=20, not 14. In "4+\n" the
    // pending operator is dropped and the result stays 4.
    const TCase cases[] = {
        {"12+3.5\n", "15.50"},          // the operator carries on from the typed amount
        {"10/3\n", "3.33"},
        {"1/8\n", "0.13"},              // 0.125 rounds half away from zero
        {"0.1+0.2\n", "0.30"},
        {"5-8\n", "-3.00"},
        {"7=5\n", "5.00"},              // "=" only opens; the typed number replaces the amount
        {"2*3+4*2\n", "20.00"},         // left to right, as a pocket calculator
        {"4+\n", "4.00"},
    };
    for (const TCase &c : cases) {
        edit->clear();
        type(QString::fromLatin1(c.keys));
        EXPECT_FALSE(edit->calculator()->isVisible()) << c.keys;
        EXPECT_EQ(edit->text(), QLatin1String(c.shown)) << c.keys;
    }
}

TEST_F(CalcEditTest, TypingStopsAtFourteenCharactersAndLetters)
{
    edit->clear();
    // Seventeen digits are typed and only the first fourteen are kept.
    type(QStringLiteral("12345678901234567"));
    EXPECT_EQ(edit->text(), QStringLiteral("12345678901234"));
    edit->clear();
    // The letter is dropped and the digits on either side of it are kept.
    type(QStringLiteral("1x2"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
}

TEST_F(CalcEditTest, TypedTextIsReadInEitherFormOrRefusedWithItsReason)
{
    struct TCase { const char *locale, *keys, *shown, *problemStart; };
    const TCase cases[] = {
        {"en_US", "12,50\n", "12.50", nullptr},
        {"en_US", "1.234,56\n", "1234.56", nullptr},
        {"de_DE", "12.50\n", "12,50", nullptr},
        {"fr_FR", "1 234,5\n", "1234,50", nullptr},
        {"en_US", "1.239\n", "1.239", "1.239 is ambiguous"},
        {"de_DE", "0,125\n", "0,125", "0,125 has more than two decimals"},
    };
    for (const TCase &c : cases) {
        edit->setLocale(QLocale(QString::fromLatin1(c.locale)));
        QSignalSpy enter(edit.get(), &TCalcEdit::enterPressed);
        edit->clear();
        type(QString::fromUtf8(c.keys));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.locale << " " << c.keys;
        // enterPressed fires only when the text is accepted; a refused text keeps the field as
        // typed.
        EXPECT_EQ(enter.count(), c.problemStart ? 0 : 1) << c.keys;
        if (c.problemStart) {
            EXPECT_TRUE(edit->inputProblem().startsWith(QLatin1String(c.problemStart))) << edit->inputProblem().toStdString();
            EXPECT_EQ(edit->accessibleDescription(), edit->inputProblem()) << "a screen reader hears the reason";
            EXPECT_FALSE(edit->readValue().has_value());
            // Leaving the field keeps the text for the user to mend.
            edit->clearFocus();
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
            edit->setFocus();
        } else {
            EXPECT_TRUE(edit->accessibleDescription().isEmpty());
        }
    }
}

TEST_F(CalcEditTest, ResultsBeyondTheMoneyLimitAreRefused)
{
    edit->clear();
    // The product exceeds the money limit, so the calculator shows Error and stays open instead of
    // writing the result.
    type(QStringLiteral("99999999999999*10\n"));
    EXPECT_TRUE(edit->calculator()->isVisible()) << "the calculator stays open on an error";
    EXPECT_EQ(edit->calculator()->display(), QStringLiteral("Error"));
    QTest::keyClick(edit->calculator(), Qt::Key_Escape);
    EXPECT_FALSE(edit->calculator()->isVisible());
    // Escape discards the calculation and leaves the amount as it was before the operator.
    EXPECT_EQ(edit->text(), QStringLiteral("99999999999999.00"));

    edit->clear();
    type(QStringLiteral("5/0\n"));
    EXPECT_EQ(edit->calculator()->display(), QStringLiteral("Error"));
    QTest::keyClick(edit->calculator(), Qt::Key_Escape);
    EXPECT_EQ(edit->value(), money("5"));

    // setValue clamps to plus or minus MaxRaw in both directions.
    edit->setValue(Money::fromRaw(Money::MaxRaw) + money("1"));
    EXPECT_EQ(edit->value(), Money::fromRaw(Money::MaxRaw));
    edit->setValue(-Money::fromRaw(Money::MaxRaw) - money("1"));
    EXPECT_EQ(edit->value(), -Money::fromRaw(Money::MaxRaw));
    // 2.345 shows as 2.35, rounding half away from zero.
    edit->setValue(money("2.345"));
    EXPECT_EQ(edit->text(), QStringLiteral("2.35"));
}

TEST_F(CalcEditTest, EnterIsReportedAndTheAmountTidied)
{
    QSignalSpy enter(edit.get(), &TCalcEdit::enterPressed);
    edit->clear();
    type(QStringLiteral("8.5\n"));
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("8.50"));
}

TEST_F(CalcEditTest, ARefusedTextIsMarkedReadablyInLightAndDarkPalettes)
{
    const QColor base = edit->palette().color(QPalette::Base);
    // The default palette serves as the light case; the dark case sets Base and Text explicitly.
    for (const bool dark : {false, true}) {
        QPalette palette;
        if (dark) {
            palette.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
            palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        }
        edit->setPalette(palette);
        edit->setText(QStringLiteral("1..2"));
        EXPECT_FALSE(edit->checkInput());
        const QPalette shown = edit->palette();
        EXPECT_NE(shown.color(QPalette::Text), palette.color(QPalette::Text)) << "the refused text is marked";
        // The marked text must still meet kReadableContrast against the background in both
        // palettes.
        EXPECT_GE(ContrastRatio(shown.color(QPalette::Text), shown.color(QPalette::Base)), kReadableContrast) << dark;
        edit->setText(QStringLiteral("2"));
        EXPECT_TRUE(edit->checkInput());
        edit->setPalette(QPalette());
    }
    // Accepting valid input and resetting the palette restores the original background.
    EXPECT_EQ(edit->palette().color(QPalette::Base), base);
}

TEST(Calculator, ExactOperations)
{
    EXPECT_EQ(TCalculator::apply(money("0.1"), QLatin1Char('*'), money("0.1")), money("0.01"));
    // Division keeps four decimals: 1/3 gives 0.3333, and 2/3 gives 0.6667, rounded up.
    EXPECT_EQ(TCalculator::apply(money("1"), QLatin1Char('/'), money("3")), money("0.3333"));
    EXPECT_EQ(TCalculator::apply(money("2"), QLatin1Char('/'), money("3")), money("0.6667"));
    EXPECT_EQ(TCalculator::apply(money("1"), QLatin1Char('/'), money("0")), std::nullopt);
    // One step of 0.0001 past the limit gives nullopt rather than a wrapped or clamped value.
    EXPECT_EQ(TCalculator::apply(Money::fromRaw(Money::MaxRaw), QLatin1Char('+'), money("0.0001")), std::nullopt);

    TCalculator c(money("12.5"));
    c.key(QLatin1Char('+'));
    // After an operator the display shows the pending operand and the operator. The next digits
    // replace it, and result() finishes the sum and shows the total.
    EXPECT_EQ(c.display(), QStringLiteral("12.5 +"));
    c.keys(QStringLiteral("0.25"));
    EXPECT_EQ(c.display(), QStringLiteral("0.25"));
    EXPECT_EQ(c.result(), money("12.75"));
    EXPECT_EQ(c.display(), QStringLiteral("12.75"));
}

} // namespace
