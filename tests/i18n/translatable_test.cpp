/*
 * Tests how translated texts reach the program. TTranslationTable maps keys to strings, callbacks
 * or properties and fills them when a text is applied; builtinText reads the English file carried
 * by the program. TMessageText holds a message's English text until a translator sets another, and
 * a TTranslatableObject registers its texts and follows the translator's language changes. The
 * module-level messages are shared by every test here, so a test that changes one resets it before
 * and after.
 */
#include "i18n/builtin_languages.h"
#include "i18n/message_text.h"
#include "i18n/translator.h"
#include "i18n_test_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Module-level message variables, as a window's code declares them.
TMessageText msgBaseAlias(u"TDM", 30018);
TMessageText msgWelcome(u"TfmWelcome", 26001);

// Only 26001, 29003 and 29127 get %s replaced by the program name when applied; 29086 keeps its %s
// for formatting.
TEST(TranslationTable, ProgramNameGoesIntoItsThreeKeysOnly)
{
    QString welcome, about, filter, other;
    TTranslationTable table;
    table.text(26001, &welcome).text(29003, &about).text(29127, &filter).text(29086, &other);
    table.apply(26001, QStringLiteral("Welcome to %s!"));
    table.apply(29003, QString::fromUtf8("\xC3\x9C" "ber %s"));
    table.apply(29127, QStringLiteral("%s Dateien"));
    table.apply(29086, QStringLiteral("Delete \"%s\" category?"));
    EXPECT_EQ(welcome, "Welcome to Tallowby!");
    EXPECT_EQ(about, QString::fromUtf8("\xC3\x9C" "ber Tallowby"));
    EXPECT_EQ(filter + QStringLiteral("(*.tlwf, *.mdb)|*.mdb;*.tlwf"),
              "Tallowby Dateien(*.tlwf, *.mdb)|*.mdb;*.tlwf");
    EXPECT_EQ(other, "Delete \"%s\" category?"); // filled when the message is shown

    // A translation that dropped or doubled the placeholder still shows something sane.
    table.apply(26001, QStringLiteral("Willkommen!"));
    EXPECT_EQ(welcome, "Willkommen!");
    // Only the first %s is replaced, so a doubled placeholder leaves the second visible.
    table.apply(26001, QStringLiteral("%s %s"));
    EXPECT_EQ(welcome, "Tallowby %s");
}

TEST(TranslationTable, OneKeyManyActionsUnknownKeysIgnored)
{
    QString a, b;
    int calls = 0;
    TTranslationTable table;
    // Both actions on one key run; apply returns false for keys with none, and calls staying at 1
    // shows those applies reached no action.
    table.text(30004, &a).text(30004, [&](const QString &v) { b = v + u'!'; ++calls; });
    EXPECT_TRUE(table.apply(30004, QStringLiteral("Kategorie")));
    EXPECT_EQ(a, "Kategorie");
    EXPECT_EQ(b, "Kategorie!");
    EXPECT_FALSE(table.apply(0, QStringLiteral("x")));
    EXPECT_FALSE(table.apply(9999, QStringLiteral("outside every block")));
    EXPECT_EQ(calls, 1);
    // The key is listed once although registered twice.
    EXPECT_EQ(table.keys(), QList<quint16>{30004});
}

TEST(TranslationTable, PropertyOfAnObjectThatMayGoAway)
{
    auto label = std::make_unique<QObject>();
    TTranslationTable table;
    // Binds a named Qt property; after the object is deleted, apply still reports the key as
    // known.
    table.property(15001, label.get(), "text");
    table.apply(15001, QStringLiteral("Kategorie"));
    EXPECT_EQ(label->property("text").toString(), "Kategorie");
    label.reset();
    EXPECT_TRUE(table.apply(15001, QStringLiteral("again"))); // no crash on a deleted object
}

TEST(BuiltinText, ComesFromTheEmbeddedEnglishFile)
{
    EXPECT_EQ(builtinText(QStringLiteral("TDM"), 30018), "My Finances");
    EXPECT_EQ(builtinText(QStringLiteral("tdm"), 30018), "My Finances");
    EXPECT_EQ(builtinText(QStringLiteral("TfmInitialSetup"), 10101), "Initial Setup for Categories");
    // Keys are looked up within the named section only, whose name is matched without letter case.
    EXPECT_EQ(builtinText(QStringLiteral("TDM"), 10101), "");
    EXPECT_EQ(builtinText(QStringLiteral("NoSuchWindow"), 1), "");
    EXPECT_TRUE(builtinSection(QStringLiteral("TDM")).contains(30018));
}

// The data module: a message variable and a field label.
class TDataModule : public TTranslatableObject
{
public:
    // Registers the module message and a label under the same key 30018, then translates with the
    // current language.
    explicit TDataModule(TParlexTranslator &t) : TTranslatableObject(QStringLiteral("TDM"))
    {
        Texts().message(msgBaseAlias).text(30018, &label);
        StartTranslation(t);
    }
    QString label;
};

TEST(MessageText, HoldsEnglishUntilTranslatedAndFollowsSwitches)
{
    // Restores English in case an earlier test changed the shared message.
    msgBaseAlias.reset();
    EXPECT_EQ(msgBaseAlias.text(), "My Finances");
    EXPECT_EQ(QString(msgWelcome), "Welcome to Tallowby!");

    const QString folder = freshTestDir(QStringLiteral("msg"));
    copyFixture(QStringLiteral("de-de.lng"), folder);
    writeLng(folder, QStringLiteral("xx"), "[TfmCategory]\n15001 = x\n");
    // The xx file has only a TfmCategory key, so switching to it gives no text for 30018.
    TParlexTranslator t(folder, QLocale::c());
    {
        TDataModule dm(t);
        EXPECT_EQ(dm.label, "My Finances");
        // One switch updates both the live object's label and the module message.
        t.SetLanguage(QStringLiteral("de-de"));
        EXPECT_EQ(msgBaseAlias.text(), "Meine Finanzen");
        EXPECT_EQ(dm.label, "Meine Finanzen");
        // A language without the key keeps the German text, also for an object created now.
        t.SetLanguage(QStringLiteral("xx"));
        // The message keeps German because xx lacks 30018, while the new object's label starts in
        // English.
        TDataModule second(t);
        EXPECT_EQ(msgBaseAlias.text(), "Meine Finanzen");
        EXPECT_EQ(second.label, "My Finances"); // controls of a new window start in English
        // Back to English: the message variable changes at once.
        t.SetLanguage(QStringLiteral("en"));
        EXPECT_EQ(msgBaseAlias.text(), "My Finances");
        EXPECT_EQ(dm.label, "My Finances");
    }
    // Both objects are destroyed, and the translator then lists no translated forms.
    EXPECT_TRUE(t.GetTranslatedForms().isEmpty());
    msgBaseAlias.reset();
}

TEST(MessageText, FormatFillsPlaceholdersWhenShown)
{
    TMessageText msg(u"TfmMain", 29087);
    EXPECT_EQ(msg.format({12, QStringLiteral("1/1/2024"), QStringLiteral("2/1/2024")}),
              "Delete 12 transactions between 1/1/2024 and 2/1/2024?");
    // Arguments go by position, so in the reordered text 12 lands in the first %s.
    msg.set(QStringLiteral("%s bis %s: %d löschen?"));
    EXPECT_EQ(msg.format({12, QStringLiteral("a"), QStringLiteral("b")}),
              QString::fromUtf8("12 bis a: b l\xC3\xB6schen?"));
}

TEST(MessageText, ReportsKeysMissingFromEnglishFile)
{
    EXPECT_TRUE(TMessageText::MissingBuiltinTexts().isEmpty()) << TMessageText::MissingBuiltinTexts().join(u',').toStdString();
    {
        // An unknown key gives empty text and is listed as "section/key" only while the message
        // exists.
        TMessageText missing(u"TDM", 30999);
        EXPECT_EQ(missing.text(), "");
        EXPECT_EQ(TMessageText::MissingBuiltinTexts(), QStringList{"TDM/30999"});
    }
    EXPECT_TRUE(TMessageText::MissingBuiltinTexts().isEmpty());
}

} // namespace
