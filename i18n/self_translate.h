#pragma once
// What the translation editor works on, without any window: its two language
// lists, the rows of its grid, and the file it writes.
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

class TParlexTranslator;

// One entry of a language list: the code and the caption shown for it.
struct TLanguageItem
{
    QString Language;
    QString Caption;
};

// Every locale the system knows, as language alone and as language-country,
// one entry per caption and code, sorted by caption.
QList<TLanguageItem> LocaleLanguageItems(const QList<QLocale> &locales);
QList<TLanguageItem> AllLocaleLanguageItems();
// The entries of those that already have a translation (a file or a built-in one).
QList<TLanguageItem> ExistingTranslationItems(const TParlexTranslator &translator,
                                              const QList<TLanguageItem> &all);

// One row of the grid. A line with "=" is an editable text (Key, Value); any
// other line (a section header) is a read-only row showing the line itself.
struct TTranslationRow
{
    bool Editable = false;
    QString Key;      // the text before the first "=", trimmed
    QString Value;    // the text after it, trimmed; the line itself for read-only rows
    QString Original; // what the left column shows
};

// Grid rows from the written language's lines, or the reference's when those
// give none. Each editable row shows the reference's text of the same section
// and key, or its own text when the reference has none.
QList<TTranslationRow> TranslationRows(const QStringList &targetLines, const QStringList &referenceLines);

// The rows as file lines, in order. A line break typed into a text would split
// it in two, so it becomes a blank.
QStringList TranslationLines(const QList<TTranslationRow> &rows);

// Writes the lines as UTF-8 with a byte-order mark and CR LF line ends. The
// file is replaced only when everything was written.
bool WriteLanguageFile(const QString &fileName, const QStringList &lines, QString *error = nullptr);

// Where the editor saves a language: the translator's write folder + code + ".lng".
QString TranslationTargetFile(const TParlexTranslator &translator, const QString &code);
