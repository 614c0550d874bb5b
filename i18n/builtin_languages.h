#pragma once
// The language files built into the program (Qt resources ":/lng/LNG_<CODE>").
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// Registers the resources; needed because the library is linked from a static archive.
void EnsureBuiltinLanguages();

// Letters, digits, "-" and "_" only: a code never carries a path.
bool IsPlainLanguageCode(const QString &code);

// "de-de" -> "DE_DE" (upper case, the first "-" as "_").
QString GetResourceLanguageName(const QString &code);
// "de-de" -> "LNG_DE_DE".
QString GetResourceLanguageFileName(const QString &code);
// ":/lng/LNG_DE_DE"
QString BuiltinLanguagePath(const QString &code);
bool IsBuiltinLanguage(const QString &code);
// The raw bytes of a built-in language file; empty when there is none.
QByteArray ReadBuiltinLanguage(const QString &code);
// The codes of every language the program carries ("de-de", "en", ...), sorted.
QStringList BuiltinLanguageCodes();

// The English text of a key as the program carries it (the one source of the
// English texts). Empty when en.lng lacks the key. Within a section the last
// line of a key wins, as it does when a file is applied.
QString builtinText(const QString &section, quint16 key);
// Every key of a section of the built-in English file.
QHash<quint16, QString> builtinSection(const QString &section);
