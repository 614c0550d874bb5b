/*
 * Tests the helpers behind editing a translation in the program. They build the language list from
 * locales, tell which languages already have a built-in or user-written file, and merge a target
 * file with a reference file into editable rows. Rows turn back into lines, which are written as a
 * .lng file in the translator's data folder. The file tests build a translator over fresh folders
 * and add the data folder with InsertPath. A file written there is then reported as a file
 * translation.
 */
#include "i18n/self_translate.h"
#include "i18n/translator.h"
#include "i18n_test_util.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Keeps the order of the items, so comparisons check the sort as well as the set.
QStringList codes(const QList<TLanguageItem> &items)
{
    QStringList out;
    for (const TLanguageItem &item : items)
        out << item.Language;
    return out;
}

TEST(SelfTranslateLists, EveryLocaleGivesItsLanguageAndItsCountryOnceSortedByCaption)
{
    // Four locales of two languages give six items: each language code once and each
    // language-country code once, lower-case with '-'. The order follows the captions, not the
    // codes, which is why de-ch comes before de-at.
    const QList<TLanguageItem> items =
        LocaleLanguageItems({QLocale(QStringLiteral("de_DE")), QLocale(QStringLiteral("de_AT")),
                             QLocale(QStringLiteral("fr_FR")), QLocale(QStringLiteral("de_CH"))});
    EXPECT_EQ(codes(items), (QStringList{QStringLiteral("de"), QStringLiteral("de-de"), QStringLiteral("de-ch"),
                                         QStringLiteral("de-at"), QStringLiteral("fr"), QStringLiteral("fr-fr")}));
    EXPECT_EQ(items[0].Caption, QStringLiteral("de - Deutsch"));
    EXPECT_EQ(items[3].Caption, QStringLiteral("de - Österreichisches Deutsch ( Österreich )"));

    // Over all locales: no code or caption repeats, and captions ascend when compared without
    // letter case.
    const QList<TLanguageItem> all = AllLocaleLanguageItems();
    QSet<QString> seenCodes, seenCaptions;
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_FALSE(seenCodes.contains(all[i].Language)) << all[i].Language.toStdString();
        EXPECT_FALSE(seenCaptions.contains(all[i].Caption)) << all[i].Caption.toStdString();
        seenCodes.insert(all[i].Language);
        seenCaptions.insert(all[i].Caption);
        if (i > 0)
            EXPECT_LE(all[i - 1].Caption.compare(all[i].Caption, Qt::CaseInsensitive), 0);
    }
    for (const char *code : {"de", "de-de", "de-at", "pt", "pt-br", "en", "en-us", "zh-cn"})
        EXPECT_TRUE(seenCodes.contains(QLatin1String(code))) << code;
}

TEST(SelfTranslateLists, ExistingTranslationsAreBuiltInOrWrittenByTheUser)
{
    const QString data = freshTestDir(QStringLiteral("st-data"));
    // Both folders start empty, yet de-de, pt-br and en must be present, so they come without a
    // file; de-at and en-us must not.
    TParlexTranslator translator(freshTestDir(QStringLiteral("st-program")), QLocale(QStringLiteral("de_DE")));
    translator.InsertPath(data);
    const QList<TLanguageItem> all = AllLocaleLanguageItems();
    QStringList existing = codes(ExistingTranslationItems(translator, all));
    EXPECT_TRUE(existing.contains(QStringLiteral("de-de")));
    EXPECT_TRUE(existing.contains(QStringLiteral("pt-br")));
    EXPECT_TRUE(existing.contains(QStringLiteral("en")));
    EXPECT_FALSE(existing.contains(QStringLiteral("de-at")));
    EXPECT_FALSE(existing.contains(QStringLiteral("en-us")));

    // A file written into the data folder counts at the next call, with the same translator.
    writeLng(data, QStringLiteral("de-at"), "[TfmCategory]\r\n15001=Kategorie\r\n");
    existing = codes(ExistingTranslationItems(translator, all));
    EXPECT_TRUE(existing.contains(QStringLiteral("de-at")));
}

TEST(SelfTranslateRows, RowsTakeTheWrittenLinesAndTheReferenceTexts)
{
    // "2=" has an empty text, and the trailing empty line must produce no row.
    const QStringList reference{QStringLiteral("[TfmA]"), QStringLiteral("1=Save"), QStringLiteral("2="),
                                QStringLiteral("[TfmB]"), QStringLiteral("1=Close"), QString()};
    struct Case
    {
        const char *name;
        QStringList target;
        QStringList expected; // "ro|line" or "key|value|original"
    };
    // An empty or blank-only target takes the reference's lines, with headers read-only. Otherwise
    // the target's order is kept, key and value are trimmed, and the original is looked up by
    // section and key. Where the reference text is empty (2) or lacks the key (9), the original is
    // the target's own text.
    const Case cases[] = {
        {"new language: the reference's lines",
         {},
         {"ro|[TfmA]", "1|Save|Save", "2||", "ro|[TfmB]", "1|Close|Close"}},
        {"only empty lines count as none",
         {QString(), QStringLiteral("  ")},
         {"ro|[TfmA]", "1|Save|Save", "2||", "ro|[TfmB]", "1|Close|Close"}},
        {"existing language: its lines, the reference's text by section and key",
         {QStringLiteral("[TfmB]"), QStringLiteral(" 1 = Schließen "), QStringLiteral("[TfmA]"),
          QStringLiteral("1=Speichern"), QStringLiteral("2=Leer"), QStringLiteral("9=Neu %s")},
         {"ro|[TfmB]", "1|Schließen|Close", "ro|[TfmA]", "1|Speichern|Save", "2|Leer|Leer", "9|Neu %s|Neu %s"}},
    };
    for (const Case &c : cases) {
        QStringList got;
        for (const TTranslationRow &row : TranslationRows(c.target, reference))
            got << (row.Editable ? row.Key + u'|' + row.Value + u'|' + row.Original
                                 : QStringLiteral("ro|") + row.Value);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(SelfTranslateRows, SavedLinesKeepTheTextAsTypedOnOneLine)
{
    // An empty reference leaves the rows to the target alone.
    QList<TTranslationRow> rows = TranslationRows(
        {QStringLiteral("[TfmA]"), QStringLiteral("1=Save"), QStringLiteral("2=%d of %s")}, {});
    rows[1].Value = QStringLiteral("Speichern\r\nnow");
    rows[2].Value = QStringLiteral(" %s von %d ");
    // A line break inside a value becomes one space, and blanks around it stay as typed; key and
    // value are joined by '=' with no blanks.
    EXPECT_EQ(TranslationLines(rows), (QStringList{QStringLiteral("[TfmA]"), QStringLiteral("1=Speichern now"),
                                                   QStringLiteral("2= %s von %d ")}));
}

TEST(SelfTranslateFile, WritesUtf8WithByteOrderMarkAndCrLfIntoTheDataFolder)
{
    const QString data = freshTestDir(QStringLiteral("st-write"));
    TParlexTranslator translator(freshTestDir(QStringLiteral("st-program")), QLocale(QStringLiteral("de_DE")));
    translator.InsertPath(data);
    // The target is <code>.lng in the folder added with InsertPath, not in the program folder.
    const QString target = TranslationTargetFile(translator, QStringLiteral("de-at"));
    EXPECT_EQ(QFileInfo(target).absoluteFilePath(), QDir(data).absoluteFilePath(QStringLiteral("de-at.lng")));
    ASSERT_TRUE(WriteLanguageFile(target, {QStringLiteral("[TfmA]"), QStringLiteral("1=Schließen")}));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A byte order mark first, then CRLF after every line, the last one included.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF[TfmA]\r\n1=Schlie\xC3\x9F"
                                      "en\r\n"));
    EXPECT_EQ(translator.GetTranslationType(QStringLiteral("de-at")), tlftFile);

    QString error;
    // A missing subfolder is not created: the write returns false, fills error and leaves no file.
    EXPECT_FALSE(WriteLanguageFile(QDir(data).filePath(QStringLiteral("missing/de-at.lng")), {QStringLiteral("x")},
                                   &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("missing/de-at.lng"))));
}

} // namespace
