#include "language_direction.h"

#include <QLocale>

Qt::LayoutDirection LanguageLayoutDirection(const QString &code)
{
    // Only the language part decides: "he" is right to left in every country.
    const QString language = code.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
    if (language.isEmpty())
        return Qt::LeftToRight;
    const QLocale::Language known = QLocale::codeToLanguage(language);
    if (known == QLocale::AnyLanguage || known == QLocale::C)
        return Qt::LeftToRight;
    return QLocale(known).textDirection();
}
