/*
 * Month names come from the locale of the program's chosen language rather than the desktop's
 * locale.
 */
#include "month_names.h"

#include "i18n/translator.h"
#include "qt_translations.h"

QString LanguageMonthName(int month)
{
    return LanguageLocale(ParlexTranslator().GetLanguage()).standaloneMonthName(month);
}

QString LanguageMonthAndYear(const QDate &day)
{
    return LanguageMonthName(day.month()) + QLatin1Char(' ') + QString::number(day.year());
}
