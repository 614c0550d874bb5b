// Qt's own texts and the calendar follow the program's language.
#include "i18n/translator.h"
#include "support/main_window_fixture.h"
#include "ui/qt_translations.h"

#include <QCalendarWidget>
#include <QCoreApplication>

namespace {

// What Qt writes on a standard Cancel button.
QString cancelText() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

} // namespace

// The languages are installed one after another, so each install must replace the last. English
// and "default" load no Qt catalogue, yet the text still returns to English.
TEST(QtTranslations, QtsOwnTextsInTheProgramsLanguage)
{
    const struct
    {
        const char *code;
        bool loaded;
        const char *cancel;
    } cases[] = {
        {"de-de", true, "Abbrechen"}, {"fr-fr", true, "Annuler"}, {"en", false, "Cancel"},
        {"pl-pl", true, "Anuluj"},    {"zh-cn", true, nullptr},   {"default", false, "Cancel"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(InstallQtTranslations(QLatin1String(c.code)), c.loaded) << c.code;
        // For zh-cn the test only checks that the text differs from the English one.
        if (c.cancel)
            EXPECT_EQ(cancelText(), QString::fromUtf8(c.cancel)) << c.code;
        else
            EXPECT_NE(cancelText(), QStringLiteral("Cancel")) << c.code;
    }
    // Back to English: nothing of the last language is left.
    InstallQtTranslations(QStringLiteral("de-de"));
    InstallQtTranslations(QStringLiteral("en"));
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

// The default locale's region is kept when the code names the same language, as with en giving
// English (United Kingdom). A code with its own region, such as fr-ca, gives that region.
TEST(QtTranslations, LanguageLocaleKeepsTheRegionOfTheSameLanguage)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(LanguageLocale(QStringLiteral("en")), QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(LanguageLocale(QStringLiteral("de-de")).language(), QLocale::German);
    EXPECT_EQ(LanguageLocale(QStringLiteral("fr-ca")), QLocale(QLocale::French, QLocale::Canada));
    EXPECT_EQ(LanguageLocale(QStringLiteral("nl")).language(), QLocale::Dutch);
    // Restores the default locale so that later tests do not inherit the British one.
    QLocale::setDefault(QLocale::system());
}

namespace {
struct CalendarLanguage : MainWindowFixture
{
    // Switches the window back to English while it still exists, then tears down the fixture, then
    // resets Qt's texts and the default locale, so that the next test starts in English.
    void TearDown() override
    {
        if (window)
            window->SwitchLanguage(QStringLiteral("en"));
        MainWindowFixture::TearDown();
        InstallQtTranslations(QStringLiteral("en"));
        QLocale::setDefault(QLocale::system());
    }
};
} // namespace

TEST_F(CalendarLanguage, MonthAndDayNamesFollowTheLanguageMenu)
{
    auto *calendar = child<QCalendarWidget>("mcActivityCalendar");
    // Recorded before any switch, so the week start can be compared against it after each
    // language.
    const Qt::DayOfWeek firstDay = calendar->firstDayOfWeek();
    const struct
    {
        const char *code;
        QLocale::Language language;
        const char *may;
    } cases[] = {{"de-de", QLocale::German, "Mai"}, {"fr-fr", QLocale::French, "mai"}, {"en", QLocale::English, "May"}};
    for (const auto &c : cases) {
        window->SwitchLanguage(QLatin1String(c.code));
        EXPECT_EQ(ParlexTranslator().GetLanguage(), QLatin1String(c.code));
        EXPECT_EQ(calendar->locale().language(), c.language) << c.code;
        // Month 5 is May, named as it appears in the calendar's header.
        EXPECT_EQ(calendar->locale().standaloneMonthName(5), QString::fromUtf8(c.may)) << c.code;
        // The week still starts on the region's day.
        EXPECT_EQ(calendar->firstDayOfWeek(), firstDay) << c.code;
    }
}
