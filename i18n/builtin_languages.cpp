/*
 * Gives access to the language files compiled in as Qt resources under ":/lng/", each named LNG_
 * plus the code in upper case with its first "-" as "_". Lookups call EnsureBuiltinLanguages
 * first, so the resource is registered before QFile or QDir reads it. A code must pass
 * IsPlainLanguageCode before a path is built from it, and BuiltinLanguageCodes maps resource names
 * back to codes. The English file is parsed once, on first use, into a table that builtinText and
 * builtinSection read.
 */
#include "builtin_languages.h"

#include "lng_file.h"

#include <QDir>
#include <QFile>

// Wrapped in a function so the static initializer below can call it as an expression.
static void initLanguagesResource() { Q_INIT_RESOURCE(languages); }

void EnsureBuiltinLanguages()
{
    // A function-local static, so registration happens on the first call only, even when several
    // threads call at once.
    static const bool done = (initLanguagesResource(), true);
    Q_UNUSED(done);
}

QString GetResourceLanguageName(const QString &code)
{
    // Only the first dash is replaced: "pt-br" gives "PT_BR", while "a-b-c" gives "A_B-C".
    QString name = code.toUpper();
    const qsizetype dash = name.indexOf(u'-');
    if (dash >= 0)
        name[dash] = u'_';
    return name;
}

QString GetResourceLanguageFileName(const QString &code)
{
    return QStringLiteral("LNG_") + GetResourceLanguageName(code);
}

bool IsPlainLanguageCode(const QString &code)
{
    // Only ASCII letters, digits, "-" and "_" are allowed, at most 32 characters, so the code can
    // never carry a "/", "." or ":" into a resource path.
    if (code.isEmpty() || code.size() > 32)
        return false;
    for (QChar c : code)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            return false;
    return true;
}

QString BuiltinLanguagePath(const QString &code)
{
    return QStringLiteral(":/lng/") + GetResourceLanguageFileName(code);
}

bool IsBuiltinLanguage(const QString &code)
{
    EnsureBuiltinLanguages();
    // The plain-code test runs before the path is built, so a code like "../x" never reaches
    // QFile::exists.
    return IsPlainLanguageCode(code) && QFile::exists(BuiltinLanguagePath(code));
}

QByteArray ReadBuiltinLanguage(const QString &code)
{
    if (!IsBuiltinLanguage(code))
        return {};
    QFile file(BuiltinLanguagePath(code));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList BuiltinLanguageCodes()
{
    EnsureBuiltinLanguages();
    const QString prefix = QStringLiteral("LNG_");
    QStringList codes;
    for (const QString &name : QDir(QStringLiteral(":/lng")).entryList(QDir::Files, QDir::Name)) {
        if (!name.startsWith(prefix))
            continue;
        // The resource name keeps one "_" for the "-" of the code (LNG_PT_BR is pt-br).
        QString code = name.mid(prefix.size()).toLower();
        const qsizetype underscore = code.indexOf(u'_');
        if (underscore >= 0)
            code[underscore] = u'-';
        // Names that do not map back to a plain code are skipped.
        if (IsPlainLanguageCode(code))
            codes << code;
    }
    // Sorted again, because lower-casing and the "-" swap can change the order: "PTA" sorts before
    // "PT_BR", but "pt-br" sorts before "pta".
    codes.sort();
    return codes;
}

namespace {
// Built from en.lng. Only the first section of each lower-cased name is kept; within it, a later
// line of the same key overwrites the earlier one through insert.
struct TBuiltinEnglish
{
    // section (lower case) -> key -> text; only the first section of a name counts
    QHash<QString, QHash<quint16, QString>> sections;

    TBuiltinEnglish()
    {
        const TLanguageFileContent content = ParseLanguageFile(ReadBuiltinLanguage(QStringLiteral("en")));
        for (const TLanguageSection &section : content) {
            const QString name = section.name.toLower();
            if (sections.contains(name))
                continue;
            QHash<quint16, QString> &keys = sections[name];
            for (const QString &line : section.lines) {
                const TTranslationLine entry = ParseTranslationLine(line);
                // Key 0 marks a line without a usable numeric key, and such lines are left out.
                if (entry.key != 0)
                    keys.insert(entry.key, entry.value);
            }
        }
    }
};

const TBuiltinEnglish &builtinEnglish()
{
    // Built on the first call and shared after that. If the English resource is missing, the table
    // is empty and every text comes back empty.
    static const TBuiltinEnglish english;
    return english;
}
} // namespace

QString builtinText(const QString &section, quint16 key)
{
    // The section name is lower-cased to match the table, so lookups ignore letter case; a missing
    // section or key gives an empty string.
    return builtinEnglish().sections.value(section.toLower()).value(key);
}

QHash<quint16, QString> builtinSection(const QString &section)
{
    return builtinEnglish().sections.value(section.toLower());
}
