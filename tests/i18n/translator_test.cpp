/*
 * Tests TParlexTranslator, which picks a language from locales and the files it finds, loads .lng
 * texts from its folders or from built-in resources, and applies them to the objects it has
 * translated. Each test builds fresh program and data folders through Folders, then writes or
 * copies language files into them. It then checks what a TRecorder logs when Translate or a
 * language switch reaches it. The log has one "<name> <key>=<text>" line per applied text and a
 * closing "<name> post" line, so its order shows the call order the translator keeps. Lookup goes
 * from the data folder to the program folder to the built-in texts, and "default" applies nothing.
 */
#include "i18n/builtin_languages.h"
#include "i18n/translator.h"
#include "i18n_test_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A translator whose program folder and user data folder are fresh, with the
// C locale so that it starts in "default".
struct Folders
{
    // Each member calls freshTestDir, so every Folders value starts with its own empty folders.
    // The program folder goes to the translator's constructor, and makeTranslator adds the data
    // folder afterwards.
    QString program = freshTestDir(QStringLiteral("program"));
    QString data = freshTestDir(QStringLiteral("data"));
};

// InsertPath puts the data folder ahead of the program folder, as FileNamesAndPaths checks, so a
// file written to f.data wins over one of the same name in f.program.
std::unique_ptr<TParlexTranslator> makeTranslator(const Folders &f)
{
    auto t = std::make_unique<TParlexTranslator>(f.program, QLocale::c());
    t->InsertPath(f.data);
    return t;
}

// Runs a whole Translate on a throwaway recorder and returns the text applied to key 15001.
// mid(18) cuts off exactly the 18 characters of "TfmCategory 15001=". When no line for that key is
// logged, as under "default", the marker "<untranslated>" comes back instead.
QString categoryText(TParlexTranslator &t)
{
    QStringList log;
    TRecorder rec(QStringLiteral("TfmCategory"), &log);
    t.Translate(&rec);
    for (const QString &line : log)
        if (line.startsWith(QLatin1String("TfmCategory 15001=")))
            return line.mid(18);
    return QStringLiteral("<untranslated>");
}

// The C locale matches no language, so only the cleaned program folder is listed and the language
// stays "default".
TEST(Translator, StartsWithDefaultWhenNothingMatchesTheLocale)
{
    Folders f;
    TParlexTranslator t(f.program, QLocale::c());
    EXPECT_EQ(t.GetLanguage(), "default");
    EXPECT_EQ(t.GetPathList(), QStringList{QDir::cleanPath(f.program)});
    EXPECT_EQ(t.GetAppName(), "Tallowby");
    // "default" is the windows' own texts: nothing is applied, PostTranslate still runs.
    QStringList log;
    TRecorder rec(QStringLiteral("TfmCategory"), &log);
    t.Translate(&rec);
    EXPECT_EQ(log, QStringList{"TfmCategory post"});
    // Translate registers the object even when it applies no text, so a later switch still reaches
    // it.
    EXPECT_TRUE(t.IsRegistered(&rec));
}

// Shows the three lookup levels for one code: first the built-in resource, then a program-folder
// file over it, then a data-folder file over both. Each categoryText call runs Translate again, so
// a newly written file shows up without another SetLanguage.
TEST(Translator, DataFolderWinsOverProgramFolderWhichWinsOverBuiltIn)
{
    Folders f;
    auto t = makeTranslator(f);
    ASSERT_TRUE(t->SetLanguage(QStringLiteral("en")));

    // Before any file exists, "en" comes from the built-in resource. Its 15001 text must not be
    // empty, or the later comparisons would prove nothing.
    EXPECT_EQ(t->GetTranslationType(QStringLiteral("en")), tlftResource);
    EXPECT_EQ(categoryText(*t), builtinText(QStringLiteral("TfmCategory"), 15001));
    EXPECT_FALSE(categoryText(*t).isEmpty());

    writeLng(f.program, QStringLiteral("en"), "[TfmCategory]\n15001 = from program folder\n");
    // Once en.lng sits in the program folder, the type turns to tlftFile and GetFileName points at
    // that file.
    EXPECT_EQ(t->GetTranslationType(QStringLiteral("en")), tlftFile);
    EXPECT_EQ(t->GetFileName(QStringLiteral("en")), QDir(f.program).filePath("en.lng"));
    EXPECT_EQ(categoryText(*t), "from program folder");

    writeLng(f.data, QStringLiteral("en"), "[TfmCategory]\n15001 = from data folder\n");
    EXPECT_EQ(t->GetFileName(QStringLiteral("en")), QDir(f.data).filePath("en.lng"));
    EXPECT_EQ(categoryText(*t), "from data folder");

    QStringList lines;
    // GetLanguageFile returns the chosen file's lines without their line ends.
    ASSERT_TRUE(t->GetLanguageFile(QStringLiteral("en"), lines));
    EXPECT_EQ(lines, (QStringList{"[TfmCategory]", "15001 = from data folder"}));
}

TEST(Translator, FileNamesAndPaths)
{
    Folders f;
    auto t = makeTranslator(f);
    // New folders go to the front of the list, and the folder to write to is the data folder,
    // which is listed first here.
    EXPECT_EQ(t->GetPathList(), (QStringList{QDir::cleanPath(f.data), QDir::cleanPath(f.program)}));
    EXPECT_EQ(t->GetPathToWrite(), QDir::cleanPath(f.data));
    // a folder already listed is not added again
    t->InsertPath(f.program + QStringLiteral("/"));
    t->InsertPath(f.data);
    EXPECT_EQ(t->GetPathList().size(), 2);

    // With an explicit folder the result is simply folder/code.lng, whether or not that file
    // exists.
    EXPECT_EQ(t->GetFileName(QStringLiteral("de-de"), QStringLiteral("/x/y")), "/x/y/de-de.lng");
    // none exists: the name in the last folder
    EXPECT_EQ(t->GetFileName(QStringLiteral("de-de")), QDir(f.program).filePath("de-de.lng"));
    // Swedish is not among the built-in languages
    EXPECT_EQ(t->GetTranslationType(QStringLiteral("sv-se")), tlftNotAvailable);
    EXPECT_FALSE(t->IsTranslationAvailable(QStringLiteral("sv-se")));
    // No folder holds a de-de file, but de-de is built in, so it reports tlftResource.
    EXPECT_EQ(t->GetTranslationType(QStringLiteral("de-de")), tlftResource);

    // a code is never a path
    writeLng(f.program, QStringLiteral("evil"), "[TfmCategory]\n15001 = x\n");
    // This code reaches the program folder through a parent step, and evil.lng really exists
    // there. Even so, GetFileName gives an empty string and the language counts as unavailable.
    const QString sneaky = QStringLiteral("../") + QFileInfo(f.program).fileName() + QStringLiteral("/evil");
    EXPECT_EQ(t->GetFileName(sneaky), QString());
    EXPECT_FALSE(t->IsTranslationAvailable(sneaky));
    EXPECT_FALSE(t->IsTranslationAvailable(QString()) && t->GetLanguage() == "default");
    // "default" never reads a file, even one called default.lng
    writeLng(f.data, QStringLiteral("default"), "[TfmCategory]\n15001 = x\n");
    EXPECT_FALSE(t->IsTranslationAvailable(QStringLiteral("default")));
    // The language is still "default", so key 15001 gets nothing even with a default.lng in the
    // data folder.
    EXPECT_EQ(categoryText(*t), "<untranslated>");
}

TEST(Translator, BuiltInResourceNames)
{
    // GetResourceLanguageName upper-cases the code and turns only its first hyphen into an
    // underscore, so "a-b-c" becomes "A_B-C". The file name adds the LNG_ prefix to that.
    EXPECT_EQ(TParlexTranslator::GetResourceLanguageName("de-de"), "DE_DE");
    EXPECT_EQ(TParlexTranslator::GetResourceLanguageName("en"), "EN");
    EXPECT_EQ(TParlexTranslator::GetResourceLanguageName("a-b-c"), "A_B-C");
    EXPECT_EQ(TParlexTranslator::GetResourceLanguageFileName("pt-br"), "LNG_PT_BR");
    EXPECT_TRUE(TParlexTranslator::IsResourceLanguageFileAvailable("en"));
    EXPECT_TRUE(TParlexTranslator::IsResourceLanguageFileAvailable("de-de"));
    EXPECT_FALSE(TParlexTranslator::IsResourceLanguageFileAvailable("sv-se"));
    // A code made of path parts is not a built-in language, even when its last part names one.
    EXPECT_FALSE(TParlexTranslator::IsResourceLanguageFileAvailable("../lng/LNG_EN"));

    Folders f;
    auto t = makeTranslator(f);
    QStringList lines;
    ASSERT_TRUE(t->GetLanguageFile(QStringLiteral("en"), lines));
    EXPECT_TRUE(lines.contains(QStringLiteral("[TDM]")));
    // The built-in text arrives without a byte-order mark in front of its first line.
    EXPECT_FALSE(lines.first().startsWith(QChar(0xFEFF)));
    EXPECT_FALSE(t->GetLanguageFile(QStringLiteral("xx"), lines));
    // A failed lookup also empties the list, which still held the English lines until now.
    EXPECT_TRUE(lines.isEmpty());
}

// A file with only a few keys changes those keys; every other text keeps what
// it showed before the switch, in the earlier language.
class TCategoryWindow : public TTranslatableObject
{
public:
    // Texts() binds keys 15001 to 15003 to the three fields, and StartTranslation fills them at
    // once in the translator's current language.
    explicit TCategoryWindow(TParlexTranslator &t) : TTranslatableObject(QStringLiteral("TfmCategory"))
    {
        Texts().text(15001, &caption).text(15002, &name).text(15003, &other);
        StartTranslation(t);
    }
    // Each field keeps the last text applied to it, so a key missing from a later file leaves the
    // earlier language's text in place.
    QString caption, name, other;
};

// As the expectations show, the de-de fixture sets 15001 and 15002 of TfmCategory, while the pt
// fixture sets only 15001.
TEST(Translator, PartialFileChangesOnlyItsKeys)
{
    Folders f;
    copyFixture(QStringLiteral("de-de.lng"), f.program);
    copyFixture(QStringLiteral("pt.lng"), f.program);
    auto t = makeTranslator(f);
    ASSERT_TRUE(t->SetLanguage(QStringLiteral("en")));

    TCategoryWindow w(*t);
    const QString english15003 = builtinText(QStringLiteral("TfmCategory"), 15003);
    ASSERT_FALSE(english15003.isEmpty());
    EXPECT_EQ(w.caption, builtinText(QStringLiteral("TfmCategory"), 15001));

    // Switching retranslates the existing window in place. The two German keys change, and 15003,
    // which the file lacks, keeps its English text.
    t->SetLanguage(QStringLiteral("de-de"));
    EXPECT_EQ(w.caption, "Kategorie");
    EXPECT_EQ(w.name, "Name");
    EXPECT_EQ(w.other, english15003);

    t->SetLanguage(QStringLiteral("pt"));
    EXPECT_EQ(w.caption, "Categoria");
    EXPECT_EQ(w.name, "Name"); // still the German text
    EXPECT_EQ(w.other, english15003);

    // A window created now starts from English and gets only the pt keys.
    TCategoryWindow fresh(*t);
    EXPECT_EQ(fresh.caption, "Categoria");
    EXPECT_EQ(fresh.name, builtinText(QStringLiteral("TfmCategory"), 15002));
}

// Keys and values are trimmed of spaces and tabs, and the non-numeric key "abc" is passed as 0.
// Brackets inside a value do not open a section. The [TfmMain] section never reaches this
// recorder.
TEST(Translator, ValuesTrimmedAndNonNumericKeyIsZero)
{
    Folders f;
    writeLng(f.data, QStringLiteral("xx"),
             "[TfmCategory]\n15001 \t=   Category  \t\nabc = x\n15002 = Press [Enter]\n[TfmMain]\n29002 = y\n");
    auto t = makeTranslator(f);
    t->SetLanguage(QStringLiteral("xx"));
    QStringList log;
    TRecorder rec(QStringLiteral("tfmcategory"), &log); // any letter case
    t->Translate(&rec);
    // Texts come in file order and are followed by the single post call.
    EXPECT_EQ(log, (QStringList{"tfmcategory 15001=Category", "tfmcategory 0=x",
                                "tfmcategory 15002=Press [Enter]", "tfmcategory post"}));
}

// Lines that come before any section header apply to every object translated, so both recorders
// receive the same two keys.
TEST(Translator, FileWithoutSectionsAppliesToEveryObject)
{
    Folders f;
    writeLng(f.data, QStringLiteral("xx"), "15001 = one\n30018 = two\n");
    auto t = makeTranslator(f);
    t->SetLanguage(QStringLiteral("xx"));
    QStringList log;
    TRecorder a(QStringLiteral("TfmCategory"), &log), b(QStringLiteral("TDM"), &log);
    t->Translate(&a);
    t->Translate(&b);
    EXPECT_EQ(log, (QStringList{"TfmCategory 15001=one", "TfmCategory 30018=two", "TfmCategory post",
                                "TDM 15001=one", "TDM 30018=two", "TDM post"}));
}

// The fixture is copied into the data folder. The expected log shows that its first section is
// still recognized and that no line end is left on any value.
TEST(Translator, BomAndCrLfFile)
{
    Folders f;
    copyFixture(QStringLiteral("de-de.lng"), f.data);
    auto t = makeTranslator(f);
    t->SetLanguage(QStringLiteral("de-de"));
    QStringList log;
    TRecorder main(QStringLiteral("TfmMain"), &log), dm(QStringLiteral("TDM"), &log);
    t->Translate(&main);
    t->Translate(&dm);
    EXPECT_EQ(log, (QStringList{QString::fromUtf8("TfmMain 29003=\xC3\x9C" "ber %s"), "TfmMain 29127=%s Dateien",
                                "TfmMain post", "TDM 30018=Meine Finanzen", "TDM post"}));
}

// The registration order is the order of the first Translate calls. A switch replays that order,
// and each object gets its texts and then its post call.
TEST(Translator, LanguageSwitchRetranslatesInRegistrationOrder)
{
    Folders f;
    writeLng(f.data, QStringLiteral("aa"), "[TDM]\n30018 = a\n[TfmMain]\n29002 = a\n[TfmCategory]\n15001 = a\n");
    writeLng(f.data, QStringLiteral("bb"), "[TDM]\n30018 = b\n[TfmMain]\n29002 = b\n[TfmCategory]\n15001 = b\n");
    auto t = makeTranslator(f);
    QStringList log;
    auto dm = std::make_unique<TRecorder>(QStringLiteral("TDM"), &log);
    auto main = std::make_unique<TRecorder>(QStringLiteral("TfmMain"), &log);
    auto category = std::make_unique<TRecorder>(QStringLiteral("TfmCategory"), &log);
    t->Translate(dm.get());
    t->Translate(main.get());
    t->Translate(category.get());
    t->Translate(main.get()); // translated again: still registered once, in its first place
    // Translating main a second time left the list unchanged: there are three entries, and main is
    // still second.
    EXPECT_EQ(t->GetTranslatedForms(), (QList<ITranslatable *>{dm.get(), main.get(), category.get()}));

    log.clear();
    // SwitchLanguage returns true here because the language actually changes, from "default" to
    // "aa".
    EXPECT_TRUE(t->SwitchLanguage(QStringLiteral("aa")));
    EXPECT_EQ(t->GetLanguage(), "aa");
    EXPECT_EQ(log, (QStringList{"TDM 30018=a", "TDM post", "TfmMain 29002=a", "TfmMain post",
                                "TfmCategory 15001=a", "TfmCategory post"}));

    // The same code again, or an empty one, does nothing.
    log.clear();
    EXPECT_FALSE(t->SwitchLanguage(QStringLiteral("aa")));
    EXPECT_FALSE(t->SwitchLanguage(QString()));
    EXPECT_TRUE(log.isEmpty());

    // A destroyed object is never called again; nor is a removed one.
    main.reset();
    t->RemoveForm(category.get());
    log.clear();
    t->SwitchLanguage(QStringLiteral("bb"));
    EXPECT_EQ(log, (QStringList{"TDM 30018=b", "TDM post"}));
    // After the destroyed object and the removed one drop out, only dm remains registered.
    EXPECT_EQ(t->GetTranslatedForms(), QList<ITranslatable *>{dm.get()});
}

// The recorders are translated in the order A, B, C. A's hook destroys B in the middle of the
// switch, and the switch must notice this before it reaches B.
TEST(Translator, ObjectDestroyedDuringSwitchIsSkipped)
{
    Folders f;
    writeLng(f.data, QStringLiteral("aa"), "[A]\n1 = a\n[B]\n1 = b\n[C]\n1 = c\n");
    auto t = makeTranslator(f);
    QStringList log;
    auto a = std::make_unique<TRecorder>(QStringLiteral("A"), &log);
    auto b = std::make_unique<TRecorder>(QStringLiteral("B"), &log);
    auto c = std::make_unique<TRecorder>(QStringLiteral("C"), &log);
    t->Translate(a.get());
    t->Translate(b.get());
    t->Translate(c.get());
    // Applying a text to A closes window B.
    a->onTranslate = [&b] { b.reset(); };
    log.clear();
    t->SetLanguage(QStringLiteral("aa"));
    // B logs nothing at all, and C is still translated after it.
    EXPECT_EQ(log, (QStringList{"A 1=a", "A post", "C 1=c", "C post"}));
}

// An object must be destroyable after its translator is gone, and ResetInstance must clear the
// registrations of the process-wide translator.
TEST(Translator, TranslatorGoneBeforeItsObjects)
{
    QStringList log;
    auto rec = std::make_unique<TRecorder>(QStringLiteral("TDM"), &log);
    {
        Folders f;
        auto t = makeTranslator(f);
        t->Translate(rec.get());
    }
    rec.reset(); // must not touch the destroyed translator

    TRecorder registered(QStringLiteral("TDM"), &log);
    // ParlexTranslator() returns the shared instance, which is the same object that
    // TParlexTranslator::Instance() gives, as the last check shows.
    ParlexTranslator().Translate(&registered);
    EXPECT_TRUE(ParlexTranslator().IsRegistered(&registered));
    TParlexTranslator::ResetInstance();
    // ResetInstance forgets the registered recorder, though the recorder itself still exists.
    EXPECT_FALSE(ParlexTranslator().IsRegistered(&registered));
    EXPECT_EQ(&ParlexTranslator(), &TParlexTranslator::Instance());
}

// The installer's locale is tried fully, first with its country and then by language alone, before
// the user's locale is tried. When neither matches, the result is "default".
TEST(Translator, DefaultAvailableLanguage)
{
    Folders f;
    copyFixture(QStringLiteral("de-de.lng"), f.program);
    copyFixture(QStringLiteral("pt.lng"), f.program);
    auto t = makeTranslator(f);
    // Each row holds the installer locale, the user locale and the code expected from
    // GetDefaultAvailableLanguage.
    struct Case { const char *installer; const char *user; const char *expected; };
    const Case cases[] = {
        {"de_DE", "C", "de-de"},     // language and country
        {"en_US", "C", "en"},        // no en-us: the built-in en
        {"pt_PT", "C", "pt"},        // no pt-pt: pt
        {"pt_BR", "de_DE", "pt-br"}, // the installer's language and country before the user's
        {"pt_AO", "de_DE", "pt"},    // the installer's language before the user's
        {"sv_SE", "de_DE", "de-de"}, // nothing for the installer: the user's
        {"sv_SE", "fi_FI", "default"},
        {"C", "C", "default"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(t->GetDefaultAvailableLanguage(QLocale(QString::fromLatin1(c.installer)),
                                                 QLocale(QString::fromLatin1(c.user))),
                  QString::fromLatin1(c.expected))
            << c.installer << " " << c.user;

    // Without an installer record the user's locale decides, at creation.
    TParlexTranslator german(f.program, QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(german.GetLanguage(), "de-de");
    EXPECT_EQ(german.GetDefaultLanguage(), "de-de");
    // The country part is reported in lower case, the same way codes are written.
    EXPECT_EQ(german.GetDefaultCountry(), "de");
    EXPECT_EQ(german.GetInstallerLocale(), QLocale(QStringLiteral("de_DE")));
    TParlexTranslator swiss(f.program, QLocale(QStringLiteral("fr_CH")));
    // No fr-ch exists, so another country's French, fr-fr, is chosen instead of English.
    EXPECT_EQ(swiss.GetLanguage(), "fr-fr");
}

// A user whose country has no translation of its own reads the language of
// another country, never English; a language written in another script does not count.
TEST(Translator, EveryCountryGetsItsLanguage)
{
    Folders f;
    const struct
    {
        const char *locale;
        const char *expected;
    } cases[] = {
        {"de_DE", "de-de"}, {"de_AT", "de-de"}, {"de_CH", "de-de"},   {"fr_BE", "fr-fr"}, {"fr_CH", "fr-fr"},
        {"fr_CA", "fr-ca"}, {"ar_EG", "ar-sy"}, {"ar_SA", "ar-sy"},   {"pt_BR", "pt-br"}, {"pt_PT", "pt"},
        {"pt_AO", "pt"},    {"es_MX", "es"},    {"en_AU", "en"},      {"nl_BE", "nl"},    {"he_IL", "he-il"},
        {"zh_CN", "zh-cn"}, {"zh_SG", "zh-cn"}, {"zh_TW", "default"}, {"zh_HK", "default"}, {"sv_SE", "default"},
        {"C", "default"},
    };
    // Each locale gets its own translator, because the language is chosen at construction from the
    // locale and from the files in the folders.
    for (const auto &c : cases) {
        TParlexTranslator t(f.program, QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(t.GetLanguage(), QString::fromLatin1(c.expected)) << c.locale;
    }
    // A language file of the user's own country wins over the fallback, and a file of
    // the language in the data folder counts like a built-in one.
    writeLng(f.program, QStringLiteral("de-at"), "[TfmCategory]\n15001 = Servus\n");
    // Now that de-at.lng exists, de_AT picks it. de_CH still gets de-de, because only a file for
    // the user's own country beats the fallback.
    EXPECT_EQ(TParlexTranslator(f.program, QLocale(QStringLiteral("de_AT"))).GetLanguage(), "de-at");
    EXPECT_EQ(TParlexTranslator(f.program, QLocale(QStringLiteral("de_CH"))).GetLanguage(), "de-de");
    writeLng(f.program, QStringLiteral("sv-se"), "[TfmCategory]\n15001 = Hej\n");
    // A Swedish user in Finland gets the sv-se file through the same other-country fallback that
    // built-in languages use.
    EXPECT_EQ(TParlexTranslator(f.program, QLocale(QStringLiteral("sv_FI"))).GetLanguage(), "sv-se");
    // The user's further languages are tried in their order.
    EXPECT_EQ(TParlexTranslator(f.program, QLocale(QStringLiteral("fi_FI"))).GetAvailableLanguageForTag(
                  QStringLiteral("it-CH")),
              "it-it");
}

// ApplyStoredLanguage takes a saved code and the folder to write to. A code naming an available
// language replaces the one chosen from the locale.
TEST(Translator, ApplyStoredLanguageAtStart)
{
    Folders f;
    copyFixture(QStringLiteral("pt.lng"), f.data);
    {
        TParlexTranslator t(f.program, QLocale(QStringLiteral("en_GB")));
        EXPECT_EQ(t.GetLanguage(), "en");
        t.ApplyStoredLanguage(QStringLiteral("pt"), f.data);
        EXPECT_EQ(t.GetPathToWrite(), QDir::cleanPath(f.data));
        EXPECT_EQ(t.GetLanguage(), "pt");
    }
    // The rows are an unknown code, an empty one, one with a path step, and "default". That last
    // one is rejected even though it is a valid language.
    for (const char *stored : {"xx", "", "../data/pt", "default"}) {
        TParlexTranslator t(f.program, QLocale(QStringLiteral("en_GB")));
        t.ApplyStoredLanguage(QString::fromLatin1(stored), f.data);
        EXPECT_EQ(t.GetLanguage(), "en") << stored; // not applied: the system's choice stays
    }
}

// GetTranslateStrings reads the section's raw lines from disk on every call, so rewriting the file
// changes its result without another SetLanguage.
TEST(Translator, GetTranslateStringsReadsTheFileAgainEachTime)
{
    Folders f;
    writeLng(f.data, QStringLiteral("xx"), "[TfmCategory]\n15001 = one\n");
    auto t = makeTranslator(f);
    t->SetLanguage(QStringLiteral("xx"));
    EXPECT_EQ(t->GetTranslateStrings(QStringLiteral("TfmCategory")), QStringList{"15001 = one"});
    writeLng(f.data, QStringLiteral("xx"), "[TfmCategory]\n15001 = two\n");
    EXPECT_EQ(t->GetTranslateStrings(QStringLiteral("TfmCategory")), QStringList{"15001 = two"});
    // A section the file lacks gives an empty list.
    EXPECT_TRUE(t->GetTranslateStrings(QStringLiteral("TfmMain")).isEmpty());
    EXPECT_EQ(t->GetLanguageFileContent().size(), 1);
}

TEST(Translator, LocaleInfo)
{
    const QLocale de(QStringLiteral("de_DE"));
    // With the country flag, the code is language-country and the caption adds the native country
    // name in brackets. Without it, only the language is used.
    const TMyLocaleInfo withCountry = TParlexTranslator::GetMyLocaleInfo(de, true);
    EXPECT_EQ(withCountry.Language, "de");
    EXPECT_EQ(withCountry.Country, "de");
    EXPECT_EQ(withCountry.CountryLanguage, "de-de");
    EXPECT_EQ(withCountry.Caption, "de - Deutsch ( Deutschland )");
    const TMyLocaleInfo plain = TParlexTranslator::GetMyLocaleInfo(de, false);
    EXPECT_EQ(plain.CountryLanguage, "de");
    EXPECT_EQ(plain.Caption, "de - Deutsch");
    EXPECT_EQ(TParlexTranslator::GetLanguageForLocale(QLocale(QStringLiteral("pt_BR")), true), "pt-br");
    EXPECT_EQ(TParlexTranslator::GetLanguageForLocale(QLocale(QStringLiteral("pt_BR")), false), "pt");
    // The C locale has no language, so the code is empty.
    EXPECT_EQ(TParlexTranslator::GetLanguageForLocale(QLocale::c(), true), "");

    // Names written right to left are isolated from the code and the brackets around them.
    const QLocale syria(QStringLiteral("ar_SY"));
    const QChar fsi(0x2068), pdi(0x2069);
    // The expected caption is built with arg() from the locale's own native names, with FSI before
    // each name and PDI after it.
    EXPECT_EQ(TParlexTranslator::GetMyLocaleInfo(syria, true).Caption,
              QStringLiteral("ar - %1%2%3 ( %1%4%3 )").arg(fsi).arg(syria.nativeLanguageName()).arg(pdi).arg(syria.nativeTerritoryName()));
    EXPECT_EQ(TParlexTranslator::GetMyLocaleInfo(syria, false).Caption,
              QStringLiteral("ar - %1%2%3").arg(fsi).arg(syria.nativeLanguageName()).arg(pdi));
}

// The four watched codes cover a built-in language that also has a program-folder file (de-de), a
// built-in one only (en), a data-folder file that is also current (pt), and a data-folder file
// with no built-in (sv-se).
TEST(Translator, LanguageMenuListsEachTranslatedLanguageOnce)
{
    Folders f;
    copyFixture(QStringLiteral("de-de.lng"), f.program);
    copyFixture(QStringLiteral("pt.lng"), f.data);
    writeLng(f.data, QStringLiteral("sv-se"), "[TfmCategory]\n15001 = Kategori\n");
    auto t = makeTranslator(f);
    t->SetLanguage(QStringLiteral("pt"));
    const QList<TLanguageMenuItem> items = t->GetLanguageMenuItems();
    // The built-in languages are listed too; these four stand for the kinds of source.
    const QStringList watched{"de-de", "en", "pt", "sv-se"};
    QStringList shown, codes;
    int checked = 0;
    for (const TLanguageMenuItem &item : items) {
        // Each code may appear only once, even when a file and a built-in text both supply it.
        EXPECT_FALSE(codes.contains(item.Code)) << item.Code.toStdString();
        codes << item.Code;
        checked += item.Checked ? 1 : 0;
        if (watched.contains(item.Code))
            shown.append(QStringLiteral("%1|%2|%3").arg(item.Caption, item.Code, item.Checked ? "x" : ""));
    }
    // Exactly one item is checked: pt, the language set above.
    EXPECT_EQ(checked, 1);
    // The captions follow GetMyLocaleInfo, and the country part appears only for codes that have
    // one, as en and pt show.
    EXPECT_EQ(shown, (QStringList{"de - Deutsch ( Deutschland )|de-de|", "en - English|en|",
                                  QString::fromUtf8("pt - portugu\xC3\xAAs|pt|x"), "sv - svenska ( Sverige )|sv-se|"}));
}

} // namespace
