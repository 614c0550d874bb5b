/*
 * Maps a language file's code to a QLocale and keeps at most one Qt translation installed,
 * together with the locale it was loaded for, in function-local statics. InstallQtTranslations
 * removes the previous translator before loading another one, and LanguageLocale also gives
 * calendars their locale.
 */
#include "qt_translations.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {

std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// The locale the installed translation is for.
QLocale &installedFor()
{
    static QLocale locale(QLocale::C);
    return locale;
}

} // namespace

QLocale LanguageLocale(const QString &code)
{
    // "de-de" becomes "de_de", a form QLocale parses; an empty code or "default" means English.
    const QString name = code.trimmed().replace(QLatin1Char('-'), QLatin1Char('_'));
    const QLocale wanted(name.isEmpty() || name == QLatin1String("default") ? QStringLiteral("en") : name);
    // QLocale yields the C locale for a name it cannot parse, and the desktop's locale is used
    // then.
    if (wanted.language() == QLocale::C)
        return QLocale();
    // Same language as the desktop: its locale is returned, so "de" on a de_AT desktop gives
    // de_AT.
    return QLocale().language() == wanted.language() ? QLocale() : wanted;
}

bool InstallQtTranslations(const QString &code)
{
    const QLocale locale = LanguageLocale(code);
    // Every start-up question asks again: the same language is not loaded twice.
    if (installed() && installedFor() == locale)
        return true;
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    // The previous translation was removed above, so switching to English leaves none installed.
    if (locale.language() == QLocale::English)
        return false;
    auto translator = std::make_unique<QTranslator>();
    // Looks for a qtbase file with "_" and one of the locale's UI language names in Qt's
    // translations directory.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    installedFor() = locale;
    return true;
}

void FollowLanguage(QCalendarWidget *calendar, const QString &code)
{
    // Read before setLocale, so the week starts on the desktop region's day and not the
    // language's.
    const Qt::DayOfWeek first = QLocale().firstDayOfWeek();
    calendar->setLocale(LanguageLocale(code));
    calendar->setFirstDayOfWeek(first);
}
