#pragma once
// TParlexTranslator: one object for the whole run. It knows the current language,
// finds its file (the user's, the one beside the program, or the built-in one),
// and applies a section of it to every translatable object, at the object's
// creation and again for all registered objects when the language changes.
#include "lng_file.h"
#include "translatable.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

enum TTranlationLanguageFileType { tlftFile, tlftResource, tlftNotAvailable };

// One system locale as the language menu shows it.
struct TMyLocaleInfo
{
    QString LocaleID;        // the locale's name, e.g. "de_DE"
    QString Language;        // ISO 639, lower case: "de"
    QString Country;         // ISO 3166, lower case: "de" (empty when the locale has none)
    QString CountryLanguage; // the file code: "de-de", or "de"
    QString Caption;         // "de - Deutsch ( Deutschland )" or "de - Deutsch"
};

// One entry of the "Language" menu.
struct TLanguageMenuItem
{
    QString Caption;
    QString Code;
    bool Checked = false;
};

class TParlexTranslator
{
public:
    // programFolder: the folder beside the program (default: the executable's
    // folder); currentLocale: the user's locale (default: the system's).
    // The new translator switches to GetDefaultAvailableLanguage().
    explicit TParlexTranslator(const QString &programFolder = QString(),
                               const QLocale &currentLocale = QLocale::system());
    ~TParlexTranslator();
    TParlexTranslator(const TParlexTranslator &) = delete;
    TParlexTranslator &operator=(const TParlexTranslator &) = delete;

    // The program-wide translator, created on first use.
    static TParlexTranslator &Instance();
    // Drops the program-wide translator; the next Instance() makes a fresh one (tests).
    static void ResetInstance();

    QString GetAppName() const { return FAppName; }
    void SetAppName(const QString &appName) { FAppName = appName; }

    QString GetLanguage() const { return FLanguage; }
    // Makes code current and re-translates every registered object in
    // registration order. False when the language's file exists but cannot be read.
    bool SetLanguage(const QString &code);
    // The main window's language switch: ignores an empty code and the current
    // one (letter case counts). True when the language changed; the caller then
    // stores "language" and reloads what depends on translated texts.
    bool SwitchLanguage(const QString &code);
    // Reads the current language's file again and re-translates every
    // registered object: the file was rewritten while in use. False as SetLanguage.
    bool ReloadLanguage();
    // Start-up: puts the data folder in front of the language-file folders and
    // switches to the stored language when it has a translation and differs
    // from the current one; if that fails, to the default available language.
    void ApplyStoredLanguage(const QString &storedLanguage, const QString &dataFolder);

    // Applies the current language to the object and registers it.
    void Translate(ITranslatable *object);
    // Unregisters the object (also done by ~ITranslatable).
    void RemoveForm(ITranslatable *object);
    bool IsRegistered(const ITranslatable *object) const;
    QList<ITranslatable *> GetTranslatedForms() const { return FTranslatedForms; }

    // The lines of a section of the current language file (read again at every
    // call); the "---default---" lines when the section is missing.
    QStringList GetTranslateStrings(const QString &sectionName);

    bool IsTranslationAvailable(const QString &code) const;
    // An empty code means the current language.
    TTranlationLanguageFileType GetTranslationType(const QString &code = QString()) const;
    // folder + code + ".lng" (empty for a code that is not a plain language code).
    QString GetFileName(const QString &code, const QString &folder) const;
    // The first existing file among the folders in order; when none exists,
    // the name in the last folder.
    QString GetFileName(const QString &code) const;
    static QString GetResourceLanguageName(const QString &code);
    static QString GetResourceLanguageFileName(const QString &code);
    static bool IsResourceLanguageFileAvailable(const QString &code);
    // The raw lines of a language's file (disk file first, else built-in).
    bool GetLanguageFile(const QString &code, QStringList &lines) const;
    // Reads and parses the current language's file. False when a file exists
    // but cannot be read.
    bool LoadLanguageFile();
    const TLanguageFileContent &GetLanguageFileContent() const { return FLanguageFileContent; }

    // Where the translation editor saves files: the first folder (the data folder).
    QString GetPathToWrite() const;
    QStringList GetPathList() const { return FPathList; }
    // Inserts a folder at the head of the list unless it is already listed.
    void InsertPath(const QString &folder);

    QLocale GetCurrentLocale() const { return FCurrentLocale; }
    static QString GetLanguageForLocale(const QLocale &locale, bool addCountry);
    QString GetDefaultLanguage() const;
    QString GetDefaultCountry() const;
    // No installer records a language on this platform: the user's locale.
    QLocale GetInstallerLocale() const;
    // For each language of the installer locale, then of the user's locale (their
    // uiLanguages() in order): the first one with a translation (see
    // GetAvailableLanguageForTag); else "default".
    QString GetDefaultAvailableLanguage() const;
    QString GetDefaultAvailableLanguage(const QLocale &installerLocale, const QLocale &userLocale) const;
    // The translation a language tag ("de-AT", "zh-Hant-TW") is read in: the tag's
    // language and country, else its language alone, else the language of another
    // country in the same script (the language's home country first); empty for none.
    QString GetAvailableLanguageForTag(const QString &tag) const;
    // Every language code with a file: built in or in one of the folders, sorted.
    QStringList GetAvailableLanguageCodes() const;
    static TMyLocaleInfo GetMyLocaleInfo(const QLocale &locale, bool captionCountry);
    // The language items of the "Language" menu, sorted by caption.
    QList<TLanguageMenuItem> GetLanguageMenuItems() const;

    // A plain language code: letters, digits, "-" and "_" only (no path parts).
    static bool IsPlainLanguageCode(const QString &code);

private:
    QString FAppName = QStringLiteral("Tallowby");
    QString FLanguage = QStringLiteral("default");
    QLocale FCurrentLocale;
    QStringList FPathList;
    TLanguageFileContent FLanguageFileContent;
    QList<ITranslatable *> FTranslatedForms;

    enum class TReadResult { Read, NoFile, Failed };
    TReadResult readLanguageBytes(const QString &code, QByteArray *data) const;
};

// Language code to the native name most of its locales give it ("English"
// rather than the "American English" of en_US).
QHash<QString, QString> CommonNativeLanguageNames(const QList<QLocale> &locales);

// The program-wide translator (TParlexTranslator::Instance()).
TParlexTranslator &ParlexTranslator();
