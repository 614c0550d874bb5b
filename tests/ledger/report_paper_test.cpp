/*
 * Checks how the paper size for reports is picked. A name chosen in the page set-up wins.
 * Otherwise the C library's locale variables decide, and when they give no country, the QLocale
 * passed in decides. PaperName and PaperByName must round-trip, and PaperSizeMm must give the A4
 * and Letter sizes in millimetres. LocaleVariables changes the process environment for the length
 * of one scope, so each case sees only its own variables.
 */
#include "ledger/report_paper.h"

#include <gtest/gtest.h>

namespace {
// Sets the locale variables of the C library for one test and puts them back after it.
struct LocaleVariables
{
    static constexpr const char *names[] = {"LC_ALL", "LC_PAPER", "LANG"};
    QByteArray saved[3];
    // saved alone cannot tell an unset variable from one set to an empty string; wasSet keeps them
    // apart so the destructor restores the exact earlier state.
    bool wasSet[3];
    LocaleVariables(const char *lcAll, const char *lcPaper, const char *lang)
    {
        const char *values[] = {lcAll, lcPaper, lang};
        for (int i = 0; i < 3; ++i) {
            wasSet[i] = qEnvironmentVariableIsSet(names[i]);
            saved[i] = qgetenv(names[i]);
            // A null value unsets the variable rather than setting it to empty.
            if (values[i])
                qputenv(names[i], values[i]);
            else
                qunsetenv(names[i]);
        }
    }
    ~LocaleVariables()
    {
        for (int i = 0; i < 3; ++i) {
            if (wasSet[i])
                qputenv(names[i], saved[i]);
            else
                qunsetenv(names[i]);
        }
    }
};
} // namespace

TEST(ReportPaper, TheLocalesPaperUnlessOneWasChosen)
{
    // All three variables are cleared, so the environment names no paper locale and the QLocale
    // given alone decides.
    const LocaleVariables none(nullptr, nullptr, nullptr);
    const struct
    {
        QLocale locale;
        TPaper paper;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), TPaper::Letter},
        {QLocale(QLocale::English, QLocale::Canada), TPaper::Letter},
        {QLocale(QLocale::French, QLocale::Canada), TPaper::Letter},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), TPaper::A4},
        {QLocale(QLocale::German, QLocale::Germany), TPaper::A4},
        {QLocale(QLocale::French, QLocale::France), TPaper::A4},
        {QLocale(QLocale::Japanese, QLocale::Japan), TPaper::A4},
        {QLocale(QLocale::English, QLocale::Australia), TPaper::A4},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PaperOfLocale(c.locale), c.paper) << c.locale.name().toStdString();
        EXPECT_EQ(ChosenPaper(QString(), c.locale), c.paper) << c.locale.name().toStdString();
        // An unknown name falls back to the locale just as an empty one does.
        EXPECT_EQ(ChosenPaper(QStringLiteral("nonsense"), c.locale), c.paper) << c.locale.name().toStdString();
        // A choice in the page set-up wins over the locale.
        EXPECT_EQ(ChosenPaper(QStringLiteral("a4"), c.locale), TPaper::A4);
        EXPECT_EQ(ChosenPaper(QStringLiteral("Letter"), c.locale), TPaper::Letter);
    }
    EXPECT_EQ(PaperSizeMm(TPaper::A4), QSizeF(210.0, 297.0));
    // Letter is 8.5 by 11 inches, which is 215.9 by 279.4 millimetres.
    EXPECT_EQ(PaperSizeMm(TPaper::Letter), QSizeF(215.9, 279.4));
    for (TPaper p : {TPaper::A4, TPaper::Letter})
        EXPECT_EQ(PaperByName(PaperName(p)), p);
    EXPECT_FALSE(PaperByName(QStringLiteral("legal")).has_value());
}

// The paper follows the paper locale of the C library: LC_ALL, else LC_PAPER, else LANG.
TEST(ReportPaper, ThePaperLocaleOfTheEnvironmentDecides)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale germany(QLocale::German, QLocale::Germany);
    const struct
    {
        const char *lcAll, *lcPaper, *lang;
        QLocale locale;
        TPaper paper;
    } cases[] = {
        {nullptr, "de_DE.UTF-8", "en_US.UTF-8", us, TPaper::A4},     // an English desktop with German paper
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", germany, TPaper::Letter},
        {nullptr, "fr_CA", nullptr, germany, TPaper::Letter},
        {nullptr, nullptr, "en_GB.UTF-8", us, TPaper::A4},           // LANG where LC_PAPER is not set
        {"en_US.UTF-8", "de_DE.UTF-8", nullptr, germany, TPaper::Letter}, // LC_ALL wins
        {"", "de_DE@euro", "en_US", us, TPaper::A4},                // an empty variable counts as unset
        {nullptr, "C.UTF-8", "de_DE.UTF-8", us, TPaper::Letter},     // no country: the locale's paper
        {nullptr, nullptr, nullptr, germany, TPaper::A4},
        {nullptr, nullptr, nullptr, us, TPaper::Letter},
    };
    for (const auto &c : cases) {
        // Declared inside the loop so each case's variables are restored before the next case sets
        // its own.
        const LocaleVariables env(c.lcAll, c.lcPaper, c.lang);
        EXPECT_EQ(PaperOfEnvironment(c.locale), c.paper) << (c.lcPaper ? c.lcPaper : "-") << " " << (c.lang ? c.lang : "-");
        EXPECT_EQ(ChosenPaper(QString(), c.locale), c.paper);
        // Both "Letter" and "letter" select Letter, and a named choice overrides the environment
        // as well as the locale.
        EXPECT_EQ(ChosenPaper(QStringLiteral("letter"), c.locale), TPaper::Letter);
    }
}
