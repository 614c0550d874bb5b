#pragma once
// Qt's own texts (standard buttons, the print and file dialogs) and the calendar's month
// and day names in the program's language, not only in the desktop's.
#include <QLocale>
#include <QString>

class QCalendarWidget;

// The locale a language file's code stands for ("de-de" is de_DE, "nl" is Dutch); the
// desktop's own locale when it speaks that language already, so its region is kept.
QLocale LanguageLocale(const QString &code);

// Replaces the Qt translation installed for the previous language with the one for code,
// from the system's Qt translations. False when there is none (English needs none). The
// translation already installed for the same language stays.
bool InstallQtTranslations(const QString &code);

// The calendar names months and days in the language; the first day of the week stays the region's.
void FollowLanguage(QCalendarWidget *calendar, const QString &code);
