#pragma once
// Month names in the program's language, as the calendar shows them, not in the desktop's.
#include <QDate>
#include <QString>

QString LanguageMonthName(int month);
// "March 2025" in the program's language.
QString LanguageMonthAndYear(const QDate &day);
