// Every language the program carries is complete and laid out like the English
// file: same sections and keys in the same order, a text for every key, the same
// placeholders, one accelerator where English has one; UTF-8 with a byte-order
// mark and CR LF line ends.
#include "i18n/builtin_languages.h"
#include "i18n/language_direction.h"
#include "i18n/lng_file.h"
#include "i18n/translator.h"
#include "i18n_test_util.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

namespace {

// The UTF-8 byte-order mark every carried file must begin with.
const QByteArray kBom("\xEF\xBB\xBF");

// The exact set of language codes the program must carry; the test below checks both that each is
// carried and that nothing else is.
const char *const kBuiltinSet[] = {"ar-sy", "da-dk", "de-de", "el-gr", "en", "es", "et-ee", "fr-ca", "fr-fr",
                                   "he-il", "hr", "hr-hr", "hu-hu", "id-id", "it-it", "lt-lt", "lv-lv", "nb-no",
                                   "nl", "pl-pl", "pt", "pt-br", "ro-ro", "ru", "tr-tr", "uk", "zh-cn"};

// "%s" and "%d" in order of appearance ("%%" is a percent sign).
QStringList placeholders(const QString &text)
{
    QStringList found;
    // For "Delete %d rows from %s?" this yields ["%d", "%s"]; the order matters to the comparison
    // with English.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'%')
            continue;
        const QChar next = text.at(i + 1);
        if (next == u's' || next == u'd')
            found << QString(text.mid(i, 2));
        // Skips the character after every "%", so in "%%s" the "s" is not read as a placeholder
        // and the result is empty.
        ++i;
    }
    return found;
}

// Single "&" marks ("&&" is a literal "&"); *onLetter counts those before a
// letter or digit, which make an accelerator.
int ampersands(const QString &text, int *onLetter)
{
    // Examples: "Save && Close" gives 0 marks; "&Spei&chern" gives 2 marks, both on letters; "Cafe
    // & Take out" gives 1 mark with none on a letter, because a space follows it.
    int marks = 0;
    *onLetter = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (i + 1 < text.size() && text.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        ++marks;
        if (i + 1 < text.size() && text.at(i + 1).isLetterOrNumber())
            ++*onLetter;
    }
    return marks;
}

// One parsed language file, with every layout fault found while reading kept in problems.
struct TParsedFile
{
    QStringList sections;                           // in file order, "credits" left out
    QHash<QString, QList<quint16>> keys;             // section -> keys in file order
    QHash<QString, QHash<quint16, QString>> values;  // section -> key -> text
    QStringList problems;
};

// Reads a file line by line; blank lines and the whole credits section are skipped. A repeated
// section or key is reported and its first occurrence kept. A line outside any section, or one
// whose key parses as 0 (such as "abc=x"), is reported and dropped.
TParsedFile parse(const QByteArray &data)
{
    TParsedFile file;
    QString section;
    bool credits = false;
    for (const QString &line : SplitLanguageFileLines(data)) {
        if (TrimLngBlanks(line).isEmpty())
            continue;
        QString name;
        if (IsSectionHeader(line, &name)) {
            credits = name.compare(QLatin1String("credits"), Qt::CaseInsensitive) == 0;
            section = name;
            if (credits)
                continue;
            if (file.sections.contains(name))
                file.problems << QStringLiteral("section [%1] given twice").arg(name);
            else
                file.sections << name;
            continue;
        }
        if (credits)
            continue;
        const TTranslationLine entry = ParseTranslationLine(line);
        if (section.isEmpty() || entry.key == 0) {
            file.problems << QStringLiteral("not a keyed line of a section: ") + line;
            continue;
        }
        const QString where = QStringLiteral("[%1] %2").arg(section).arg(entry.key);
        if (file.values[section].contains(entry.key)) {
            file.problems << where + QStringLiteral(" given twice");
            continue;
        }
        // An empty text is reported, but the key is still recorded, so it is not also reported as
        // missing.
        if (entry.value.isEmpty())
            file.problems << where + QStringLiteral(" has no text");
        file.keys[section] << entry.key;
        file.values[section].insert(entry.key, entry.value);
    }
    return file;
}

// Everything wrong with a translation against the English file, one entry per fault.
QStringList translationProblems(const QByteArray &english, const QByteArray &translation)
{
    QStringList problems;
    // Every later step works on the body after the mark, whether or not the mark was there.
    if (!translation.startsWith(kBom))
        problems << QStringLiteral("no byte-order mark");
    const QByteArray body = translation.startsWith(kBom) ? translation.mid(kBom.size()) : translation;
    // Invalid bytes decode to replacement characters, so re-encoding no longer gives the same
    // bytes.
    if (QString::fromUtf8(body).toUtf8() != body)
        problems << QStringLiteral("not valid UTF-8");
    // Only the first bare LF or bare CR is reported, so one broken file yields one problem.
    for (qsizetype i = 0; i < body.size(); ++i) {
        const bool bareLf = body.at(i) == '\n' && (i == 0 || body.at(i - 1) != '\r');
        const bool bareCr = body.at(i) == '\r' && (i + 1 == body.size() || body.at(i + 1) != '\n');
        if (bareLf || bareCr) {
            problems << QStringLiteral("a line does not end with CR LF (byte %1)").arg(i + kBom.size());
            break;
        }
    }

    // The English file's own problems are not added; only the translation's are.
    const TParsedFile en = parse(english);
    const TParsedFile tr = parse(translation);
    problems << tr.problems;
    QStringList common;
    for (const QString &s : en.sections) {
        if (tr.sections.contains(s))
            common << s;
        else
            problems << QStringLiteral("section [%1] missing").arg(s);
    }
    for (const QString &s : tr.sections)
        if (!en.sections.contains(s))
            problems << QStringLiteral("section [%1] is not in English").arg(s);
    // Order is judged only on sections both files share, in each file's order; for English [A, B]
    // and translation [B, A] this gives [B, A] against [A, B]. A missing or extra section
    // therefore gives no order fault as well.
    QStringList trCommon = tr.sections;
    trCommon.removeIf([&](const QString &s) { return !en.sections.contains(s); });
    if (trCommon != common)
        problems << QStringLiteral("sections in another order than in English");

    for (const QString &s : common) {
        const QList<quint16> &enKeys = en.keys.value(s);
        const QList<quint16> &trKeys = tr.keys.value(s);
        bool sameSet = true;
        for (quint16 k : enKeys)
            if (!trKeys.contains(k)) {
                problems << QStringLiteral("[%1] %2 missing").arg(s).arg(k);
                sameSet = false;
            }
        for (quint16 k : trKeys)
            if (!enKeys.contains(k)) {
                problems << QStringLiteral("[%1] %2 is not in English").arg(s).arg(k);
                sameSet = false;
            }
        // Order is checked only when the key sets match, so a missing or extra key is not reported
        // a second time as an order fault.
        if (sameSet && trKeys != enKeys)
            problems << QStringLiteral("[%1] keys in another order than in English").arg(s);

        for (quint16 k : enKeys) {
            // Missing and empty texts were reported above and are not checked again.
            if (!trKeys.contains(k) || tr.values[s][k].isEmpty())
                continue;
            const QString enText = en.values[s][k];
            const QString trText = tr.values[s][k];
            const QString where = QStringLiteral("[%1] %2 = %3: ").arg(s).arg(k).arg(trText);
            // Lists are compared in order: "%d Zeilen aus %s" against "%s: %d Zeilen" differs,
            // although both hold one "%d" and one "%s".
            if (placeholders(trText) != placeholders(enText))
                problems << where + QStringLiteral("placeholders differ from \"%1\"").arg(enText);
            int enAccel = 0, trAccel = 0;
            ampersands(enText, &enAccel);
            // More than one mark is always a fault; a text with no mark is a fault only where
            // English had a mark on a letter, so "Café und Imbiss" passes against "Cafe & Take
            // out".
            if (ampersands(trText, &trAccel) > 1)
                problems << where + QStringLiteral("more than one &");
            else if (enAccel > 0 && trAccel == 0)
                problems << where + QStringLiteral("the accelerator & is lost");
        }
    }
    return problems;
}

// The good translation, English itself and a trailing credits section must give no problem. Each
// faulty variant must give exactly one, which also shows that no fault is counted twice.
TEST(LanguageFileCheck, FindsEachKindOfFault)
{
    const QByteArray english = kBom + "[TfmA]\r\n1=&Save\r\n2=Delete %d rows from %s?\r\n3=Save && Close\r\n"
                                      "[TfmB]\r\n4=Cafe & Take out\r\n";
    const QByteArray good = kBom + "[TfmA]\r\n1=&Speichern\r\n2=%d Zeilen aus %s l\xC3\xB6schen?\r\n"
                                   "3=Speichern && Schlie\xC3\x9F" "en\r\n[TfmB]\r\n4=Caf\xC3\xA9 und Imbiss\r\n";
    EXPECT_EQ(translationProblems(english, good), QStringList());
    EXPECT_EQ(translationProblems(english, english), QStringList());
    EXPECT_EQ(translationProblems(english, good + "[credits]\r\n1=A. Translator\r\n"), QStringList());

    // Replaces the first occurrence of from; aborting when it is absent keeps a mistyped fault
    // from silently testing the good file.
    auto with = [&](const char *from, const char *to) {
        QByteArray changed = good;
        const qsizetype at = changed.indexOf(from);
        if (at < 0)
            qFatal("no %s in the good file", from);
        return changed.replace(at, qstrlen(from), to);
    };
    const QByteArray faults[] = {
        good.mid(kBom.size()),                                        // no byte-order mark
        with("\r\n[TfmB]", "\n[TfmB]"),                               // a bare LF
        with("Imbiss", "Imbi\xC3\x28"),                               // broken UTF-8
        with("2=%d Zeilen aus %s l\xC3\xB6schen?\r\n", ""),           // key missing
        with("[TfmB]\r\n", "[TfmB]\r\n5=extra\r\n"),                  // key English lacks
        with("1=&Speichern\r\n2=%d Zeilen aus %s l\xC3\xB6schen?", "2=%d Zeilen aus %s l\xC3\xB6schen?\r\n1=&Speichern"),
        with("1=&Speichern\r\n", "1=&Speichern\r\n1=&Sichern\r\n"),   // key twice
        with("1=&Speichern", "1= "),                                  // empty text
        with("%d Zeilen aus %s", "%s: %d Zeilen"),                    // placeholders reordered
        with("%d Zeilen aus %s", "Zeilen aus %s"),                    // placeholder lost
        with("&Speichern", "&Spei&chern"),                            // two accelerators
        with("&Speichern", "Speichern"),                              // accelerator lost
        with("[TfmB]\r\n4=Caf\xC3\xA9 und Imbiss\r\n", ""),           // section missing
        with("[TfmB]", "[TfmC]\r\n[TfmB]"),                           // section English lacks
        with("[TfmB]\r\n", "[TfmB]\r\nabc=x\r\n"),                    // key not a number
    };
    for (const QByteArray &fault : faults)
        EXPECT_EQ(translationProblems(english, fault).size(), 1)
            << fault.toStdString() << "\n" << translationProblems(english, fault).join(u'\n').toStdString();
}

TEST(BuiltinLanguages, EveryCarriedFileIsCompleteAndLaidOutLikeEnglish)
{
    const QByteArray english = ReadBuiltinLanguage(QStringLiteral("en"));
    ASSERT_FALSE(english.isEmpty());
    const QStringList codes = BuiltinLanguageCodes();
    for (const char *code : kBuiltinSet)
        EXPECT_TRUE(codes.contains(QLatin1String(code))) << code;
    // Each carried file must belong to the set and pass every layout check against English.
    for (const QString &code : codes) {
        EXPECT_TRUE(std::find(std::begin(kBuiltinSet), std::end(kBuiltinSet), code) != std::end(kBuiltinSet))
            << "not a language of the built-in set: " << code.toStdString();
        const QStringList problems = translationProblems(english, ReadBuiltinLanguage(code));
        EXPECT_TRUE(problems.isEmpty()) << code.toStdString() << ":\n" << problems.join(u'\n').toStdString();
    }
}

TEST(BuiltinLanguages, LanguageMenuListsEachOnceByItsNativeName)
{
    // A fresh folder and an en_US locale, so the menu is built from the carried languages alone.
    TParlexTranslator translator(freshTestDir(), QLocale(QStringLiteral("en_US")));
    QHash<QString, QString> captions;
    for (const TLanguageMenuItem &item : translator.GetLanguageMenuItems()) {
        EXPECT_FALSE(captions.contains(item.Code)) << item.Code.toStdString();
        captions.insert(item.Code, item.Caption);
    }
    for (const QString &code : BuiltinLanguageCodes())
        EXPECT_TRUE(captions.contains(code)) << code.toStdString();
    // Captions take the form "code - native language name", followed by the native country name in
    // brackets where the code names a country.
    const struct { const char *code, *caption; } named[] = {
        {"de-de", "de - Deutsch ( Deutschland )"},
        {"fr-ca", "fr - français canadien ( Canada )"},
        {"pt-br", "pt - português ( Brasil )"},
        {"pt", "pt - português"},
        {"es", "es - español"},
        {"nl", "nl - Nederlands"},
        {"en", "en - English"},
    };
    for (const auto &n : named)
        EXPECT_EQ(captions.value(QLatin1String(n.code)), QString::fromUtf8(n.caption)) << n.code;
}

TEST(BuiltinLanguages, GermanIsFoundUnderItsResourceName)
{
    // Resource names are upper case with the dash turned into an underscore.
    EXPECT_EQ(BuiltinLanguagePath(QStringLiteral("pt-br")), QStringLiteral(":/lng/LNG_PT_BR"));
    // A German locale alone must pick de-de from the carried resources.
    TParlexTranslator translator(freshTestDir(), QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(translator.GetLanguage(), QStringLiteral("de-de"));
    EXPECT_EQ(translator.GetTranslationType(), tlftResource);
    QStringList log;
    TRecorder main(QStringLiteral("TfmMain"), &log);
    translator.Translate(&main);
    // The recorder logs each translated text as form name, key, "=" and text.
    EXPECT_TRUE(log.contains(QStringLiteral("TfmMain 29127=%s Dateien")));
}

TEST(LanguageDirection, OnlyRightToLeftScriptsTurnTheLayout)
{
    for (const char *code : {"ar-sy", "he-il", "he", "ar", "HE-IL"})
        EXPECT_EQ(LanguageLayoutDirection(QLatin1String(code)), Qt::RightToLeft) << code;
    // Case does not matter, and "../he" stays left to right, so other characters before a
    // right-to-left code stop it from matching.
    for (const char *code : {"de-de", "en", "zh-cn", "ru", "default", "", "zz-zz", "../he"})
        EXPECT_EQ(LanguageLayoutDirection(QLatin1String(code)), Qt::LeftToRight) << code;
}

} // namespace
