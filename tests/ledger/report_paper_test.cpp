#include "ledger/report_paper.h"

#include <gtest/gtest.h>

TEST(ReportPaper, TheLocalesPaperUnlessOneWasChosen)
{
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
        EXPECT_EQ(ChosenPaper(QStringLiteral("nonsense"), c.locale), c.paper) << c.locale.name().toStdString();
        // A choice in the page set-up wins over the locale.
        EXPECT_EQ(ChosenPaper(QStringLiteral("a4"), c.locale), TPaper::A4);
        EXPECT_EQ(ChosenPaper(QStringLiteral("Letter"), c.locale), TPaper::Letter);
    }
    EXPECT_EQ(PaperSizeMm(TPaper::A4), QSizeF(210.0, 297.0));
    EXPECT_EQ(PaperSizeMm(TPaper::Letter), QSizeF(215.9, 279.4));
    for (TPaper p : {TPaper::A4, TPaper::Letter})
        EXPECT_EQ(PaperByName(PaperName(p)), p);
    EXPECT_FALSE(PaperByName(QStringLiteral("legal")).has_value());
}
