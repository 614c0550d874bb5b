// The translator's view of system locales: language codes, the default
// language, and the items of the "Language" menu.
#include "translator.h"

#include "builtin_languages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

static QString languageCode(const QLocale &locale)
{
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QString();
    return QLocale::languageToCode(locale.language()).toLower();
}

static QString countryCode(const QLocale &locale)
{
    if (locale.territory() == QLocale::AnyTerritory)
        return QString();
    return QLocale::territoryToCode(locale.territory()).toLower();
}

QString TParlexTranslator::GetLanguageForLocale(const QLocale &locale, bool addCountry)
{
    const QString language = languageCode(locale);
    const QString country = countryCode(locale);
    if (language.isEmpty())
        return QString();
    if (addCountry && !country.isEmpty())
        return language + u'-' + country;
    return language;
}

QString TParlexTranslator::GetDefaultLanguage() const { return GetLanguageForLocale(FCurrentLocale, true); }

QString TParlexTranslator::GetDefaultCountry() const { return countryCode(FCurrentLocale); }

QLocale TParlexTranslator::GetInstallerLocale() const { return FCurrentLocale; }

QString TParlexTranslator::GetDefaultAvailableLanguage() const
{
    return GetDefaultAvailableLanguage(GetInstallerLocale(), FCurrentLocale);
}

QString TParlexTranslator::GetDefaultAvailableLanguage(const QLocale &installerLocale,
                                                       const QLocale &userLocale) const
{
    for (const QLocale &locale : {installerLocale, userLocale}) {
        // The locale's own list first: it holds the user's further languages (LANGUAGE).
        QStringList tags = locale.uiLanguages();
        if (tags.isEmpty())
            tags << locale.name();
        for (const QString &tag : std::as_const(tags)) {
            const QString code = GetAvailableLanguageForTag(tag);
            if (!code.isEmpty())
                return code;
        }
    }
    return QStringLiteral("default");
}

QStringList TParlexTranslator::GetAvailableLanguageCodes() const
{
    QStringList codes = BuiltinLanguageCodes();
    for (const QString &folder : FPathList)
        for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.lng")}, QDir::Files)) {
            const QString code = file.completeBaseName().toLower();
            if (IsPlainLanguageCode(code) && !codes.contains(code))
                codes << code;
        }
    codes.sort();
    return codes;
}

// The script a language code is written in, as its locale says: zh-cn Simplified Han,
// zh-tw Traditional Han, de-de Latin.
static QLocale::Script scriptOf(const QString &code)
{
    return QLocale(code).script();
}

QString TParlexTranslator::GetAvailableLanguageForTag(const QString &tag) const
{
    const QLocale locale(tag);
    const QString language = languageCode(locale);
    if (language.isEmpty())
        return {};
    const QLocale::Script script = locale.script();
    auto readable = [&](const QString &code) {
        return IsTranslationAvailable(code) && scriptOf(code) == script;
    };
    // The language of the country, then the language alone.
    for (bool addCountry : {true, false}) {
        const QString code = GetLanguageForLocale(locale, addCountry);
        if (!code.isEmpty() && readable(code))
            return code;
    }
    // Then the language of another country, the language's home country first:
    // an Austrian reads the German of Germany rather than English.
    const QString home = GetLanguageForLocale(QLocale(QLocale::codeToLanguage(language), script, QLocale::AnyTerritory), true);
    QString other;
    for (const QString &code : GetAvailableLanguageCodes()) {
        if (code.section(u'-', 0, 0).section(u'_', 0, 0) != language || !readable(code))
            continue;
        if (code == home)
            return code;
        if (other.isEmpty())
            other = code;
    }
    return other;
}

// A name written right to left kept apart from the code and brackets around it, so
// that "ar - العربية ( سوريا )" does not run into "ar - ( سوريا العربية )".
static QString isolated(const QString &name)
{
    return name.isRightToLeft() ? QChar(0x2068) + name + QChar(0x2069) : name;
}

TMyLocaleInfo TParlexTranslator::GetMyLocaleInfo(const QLocale &locale, bool captionCountry)
{
    TMyLocaleInfo info;
    info.LocaleID = locale.name();
    info.Language = languageCode(locale);
    info.Country = countryCode(locale);
    QString nativeLanguage = locale.nativeLanguageName();
    if (nativeLanguage.isEmpty())
        nativeLanguage = info.Language;
    if (captionCountry && !info.Country.isEmpty()) {
        QString nativeCountry = locale.nativeTerritoryName();
        if (nativeCountry.isEmpty())
            nativeCountry = info.Country;
        info.CountryLanguage = info.Language + u'-' + info.Country;
        info.Caption =
            QStringLiteral("%1 - %2 ( %3 )").arg(info.Language, isolated(nativeLanguage), isolated(nativeCountry));
    } else {
        info.CountryLanguage = info.Language;
        info.Caption = QStringLiteral("%1 - %2").arg(info.Language, isolated(nativeLanguage));
    }
    return info;
}

// The name most locales of a language give it: "English" rather than the
// "American English" of en_US, "português" rather than "português europeu".
QHash<QString, QString> CommonNativeLanguageNames(const QList<QLocale> &locales)
{
    QHash<QString, QHash<QString, int>> counts;
    QHash<QString, QString> best;
    for (const QLocale &locale : locales) {
        const QString code = languageCode(locale);
        const QString name = locale.nativeLanguageName();
        if (code.isEmpty() || name.isEmpty())
            continue;
        const int n = ++counts[code][name];
        if (!best.contains(code) || n > counts[code][best[code]])
            best[code] = name;
    }
    return best;
}

QList<TLanguageMenuItem> TParlexTranslator::GetLanguageMenuItems() const
{
    // Many locales share a code; look each code up once.
    QHash<QString, bool> available;
    auto isAvailable = [&](const QString &code) {
        auto it = available.constFind(code);
        if (it != available.constEnd())
            return *it;
        const bool yes = !code.isEmpty() && IsTranslationAvailable(code);
        available.insert(code, yes);
        return yes;
    };

    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    const QHash<QString, QString> languageNames = CommonNativeLanguageNames(locales);

    QList<TLanguageMenuItem> items;
    QSet<QString> captions;
    QSet<QString> codes;
    for (const QLocale &locale : locales) {
        if (languageCode(locale).isEmpty())
            continue;
        TMyLocaleInfo info = GetMyLocaleInfo(locale, true);
        if (!isAvailable(info.CountryLanguage)) {
            info = GetMyLocaleInfo(locale, false);
            const QString name = languageNames.value(info.Language);
            if (!name.isEmpty())
                info.Caption = QStringLiteral("%1 - %2").arg(info.Language, isolated(name));
        }
        // One item per code: several locales (en_US, en_GB, ...) lead to the same file.
        if (!isAvailable(info.CountryLanguage) || captions.contains(info.Caption)
            || codes.contains(info.CountryLanguage))
            continue;
        captions.insert(info.Caption);
        codes.insert(info.CountryLanguage);
        items.append(TLanguageMenuItem{info.Caption, info.CountryLanguage,
                                       info.CountryLanguage.compare(FLanguage, Qt::CaseInsensitive) == 0});
    }
    std::stable_sort(items.begin(), items.end(), [](const TLanguageMenuItem &a, const TLanguageMenuItem &b) {
        return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
    });
    return items;
}
