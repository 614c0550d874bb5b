/*
 * Supplies the data of a translation table and of the language list. LocaleLanguageItems makes one
 * entry per distinct code and caption from Qt's locales, and ExistingTranslationItems keeps those
 * the translator has a translation for. TranslationRows pairs each line of a target file with the
 * same key's text in a reference file. TranslationLines turns edited rows back into lines, and
 * WriteLanguageFile stores them as UTF-8 with a byte-order mark and CR LF breaks.
 */
#include "self_translate.h"

#include "lng_file.h"
#include "translator.h"

#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <algorithm>

QList<TLanguageItem> LocaleLanguageItems(const QList<QLocale> &locales)
{
    const QHash<QString, QString> languageNames = CommonNativeLanguageNames(locales);
    QList<TLanguageItem> items;
    QSet<QString> captions;
    QSet<QString> codes;
    // Both the caption and the code must be new, so the first locale to produce either one wins
    // and later ones are dropped.
    auto add = [&](const TMyLocaleInfo &info) {
        // Locales of other scripts (sr_Cyrl_RS, sr_Latn_RS) share a code: one file, one entry.
        if (info.Language.isEmpty() || captions.contains(info.Caption) || codes.contains(info.CountryLanguage))
            return;
        captions.insert(info.Caption);
        codes.insert(info.CountryLanguage);
        items.append(TLanguageItem{info.CountryLanguage, info.Caption});
    };
    for (const QLocale &locale : locales) {
        // The C and any-language locales carry no language of their own and are skipped.
        if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
            continue;
        TMyLocaleInfo alone = TParlexTranslator::GetMyLocaleInfo(locale, false);
        const QString name = languageNames.value(alone.Language);
        // When the shared native name of the language is known, the caption becomes "language -
        // name".
        if (!name.isEmpty())
            alone.Caption = QStringLiteral("%1 - %2").arg(alone.Language, name);
        add(alone);
        // The country variant is added only when its code differs from the language-only one.
        const TMyLocaleInfo withCountry = TParlexTranslator::GetMyLocaleInfo(locale, true);
        if (withCountry.CountryLanguage != alone.CountryLanguage)
            add(withCountry);
    }
    // The sort is stable, so captions that compare equal ignoring case keep the order in which the
    // locales arrived.
    std::stable_sort(items.begin(), items.end(), [](const TLanguageItem &a, const TLanguageItem &b) {
        return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
    });
    return items;
}

QList<TLanguageItem> AllLocaleLanguageItems()
{
    return LocaleLanguageItems(QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                        QLocale::AnyTerritory));
}

QList<TLanguageItem> ExistingTranslationItems(const TParlexTranslator &translator, const QList<TLanguageItem> &all)
{
    QList<TLanguageItem> items;
    for (const TLanguageItem &item : all)
        if (translator.IsTranslationAvailable(item.Language))
            items.append(item);
    return items;
}

namespace {
// Section name (lower case) + "/" + key -> the line's text.
QHash<QString, QString> textsByKey(const QStringList &lines)
{
    QHash<QString, QString> texts;
    // The section stays empty until the first header, so keys before it get ids such as "/10".
    QString section;
    for (const QString &line : lines) {
        QString name;
        if (IsSectionHeader(line, &name)) {
            section = name.toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        // The key is kept as trimmed text, not parsed, so "010" and "10" are different ids.
        const QString id = section + u'/' + TrimLngBlanks(line.left(eq));
        // The first line of a key in a section wins.
        if (!texts.contains(id))
            texts.insert(id, TrimLngBlanks(line.mid(eq + 1)));
    }
    return texts;
}

QStringList withoutEmptyLines(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines)
        if (!TrimLngBlanks(line).isEmpty())
            kept << line;
    return kept;
}
} // namespace

QList<TTranslationRow> TranslationRows(const QStringList &targetLines, const QStringList &referenceLines)
{
    // Empty lines are dropped; a target with no content lines takes the reference lines instead,
    // so a new translation starts from the reference.
    QStringList lines = withoutEmptyLines(targetLines);
    if (lines.isEmpty())
        lines = withoutEmptyLines(referenceLines);
    const QHash<QString, QString> reference = textsByKey(referenceLines);
    QList<TTranslationRow> rows;
    QString section;
    for (const QString &line : std::as_const(lines)) {
        TTranslationRow row;
        QString name;
        // Headers are tested first, so a header containing "=" stays a header. Lines without "="
        // become read-only rows that keep their text.
        const qsizetype eq = IsSectionHeader(line, &name) ? -1 : line.indexOf(u'=');
        if (eq < 0) {
            if (IsSectionHeader(line, &name))
                section = name.toLower();
            row.Value = line;
            row.Original = line;
        } else {
            row.Editable = true;
            row.Key = TrimLngBlanks(line.left(eq));
            row.Value = TrimLngBlanks(line.mid(eq + 1));
            const QString original = reference.value(section + u'/' + row.Key);
            // A key missing from the reference, or with an empty reference text, shows its own
            // value as the original.
            row.Original = original.isEmpty() ? row.Value : original;
        }
        rows.append(row);
    }
    return rows;
}

QStringList TranslationLines(const QList<TTranslationRow> &rows)
{
    QStringList lines;
    for (const TTranslationRow &row : rows) {
        QString value = row.Value;
        // A line break in a value would split it into several lines on writing, so each break
        // becomes a space. CR LF is replaced first, so it gives one space, not two.
        value.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        // Key and "=" are joined without blanks; read-only rows are written back unchanged.
        lines << (row.Editable ? row.Key + u'=' + value : value);
    }
    return lines;
}

bool WriteLanguageFile(const QString &fileName, const QStringList &lines, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The same byte-order mark that SplitLanguageFileLines skips when reading.
    QByteArray data("\xEF\xBB\xBF");
    for (const QString &line : lines)
        data += line.toUtf8() + "\r\n";
    // A short write also counts as failure, and the error then carries QSaveFile's error string.
    if (file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString TranslationTargetFile(const TParlexTranslator &translator, const QString &code)
{
    return translator.GetFileName(code, translator.GetPathToWrite());
}
