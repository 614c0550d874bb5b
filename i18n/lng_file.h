#pragma once
// Reading of language files (*.lng): lines, sections and "key = value" entries.
// Pure functions, no file access, so they can be fed any bytes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Lines before the first section header form this pseudo-section; it applies
// to every object whose own section is missing.
inline constexpr char16_t kDefaultSectionName[] = u"---default---";

struct TLanguageSection
{
    QString name;      // as written in the header (compared without letter case)
    QStringList lines; // the section's lines, unchanged, empty lines left out
};

// Section name to its lines, in file order. A name can occur twice; the first wins.
using TLanguageFileContent = QList<TLanguageSection>;

// Decodes UTF-8 (a leading byte-order mark is skipped) and splits at CR LF, LF or CR.
// Every line is kept, empty ones included.
QStringList SplitLanguageFileLines(const QByteArray &data);

// Removes leading and trailing blanks and tabs (nothing else).
QString TrimLngBlanks(const QString &text);

// A header is a line whose first non-blank character is "[". The name runs from
// there to the first "]" (or the end of the line), without surrounding blanks.
// A "[" later in a line ("10 = Press [Enter]") does not make a header.
bool IsSectionHeader(const QString &line, QString *name = nullptr);

// Groups lines into sections. A header followed by no lines creates no entry.
TLanguageFileContent ParseLanguageLines(const QStringList &lines);
TLanguageFileContent ParseLanguageFile(const QByteArray &data);

// The lines of the first section with that name (any letter case); when there
// is none, those of the "---default---" pseudo-section; otherwise nullptr.
const QStringList *FindSectionLines(const TLanguageFileContent &content, const QString &name);

struct TTranslationLine
{
    quint16 key = 0; // 0 when the key is not a number from 1 to 65535
    QString value;   // trimmed of blanks and tabs
};

// "key = value": the key is the text before the first "=", the value the text after it.
// A line without "=" is key 0 with an empty value.
TTranslationLine ParseTranslationLine(const QString &line);
