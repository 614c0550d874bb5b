// The record of texts that reach the program: what a window applies counts at
// once, a message only when it is read with a translated text.
#include "i18n/key_use.h"
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "i18n/translator.h"
#include "i18n_test_util.h"

#include <gtest/gtest.h>

namespace {

// Registers key 15002 into caption plus the given message and translates at once with the
// translator's current language, so it must be built after SetLanguage for caption to get the
// file's text.
struct TWindow : TTranslatableObject
{
    TWindow(TParlexTranslator &t, TMessageText &message) : TTranslatableObject(QStringLiteral("TfmCategory"))
    {
        Texts().text(15002, &caption).message(message);
        StartTranslation(t);
    }
    QString caption;
};

struct KeyUseRecord : ::testing::Test
{
    void SetUp() override
    {
        folder = freshTestDir(QStringLiteral("key-use"));
        // The file gives all three keys a text, so the tests differ only in what gets recorded.
        writeLng(folder, QStringLiteral("xx"), "[TfmCategory]\n15002 = Name\n15012 = Empty\n15013 = Exists\n");
    }
    // Recording is process-wide, so each test ends it.
    void TearDown() override { KeyUse::StopRecording(); }
    // Recorded entries carry the lower-cased section name.
    static TKeyUse use(quint16 key) { return TKeyUse{QStringLiteral("tfmcategory"), key}; }
    QString folder;
};

TEST_F(KeyUseRecord, ACaptionCountsWhenAppliedAMessageWhenShown)
{
    TParlexTranslator t(folder, QLocale::c());
    t.SetLanguage(QStringLiteral("xx"));
    TMessageText message(u"TfmCategory", 15012);
    KeyUse::StartRecording();
    TWindow window(t, message);
    EXPECT_EQ(window.caption, QStringLiteral("Name"));
    // The window has handed 15012 to the message, yet only the caption counts until text() reads
    // it.
    EXPECT_EQ(KeyUse::Recorded(), QSet<TKeyUse>{use(15002)});
    EXPECT_EQ(message.text(), QStringLiteral("Empty"));
    EXPECT_EQ(KeyUse::Recorded(), (QSet<TKeyUse>{use(15002), use(15012)}));
}

TEST_F(KeyUseRecord, AMessageNoTranslationReachesDoesNotCount)
{
    TParlexTranslator t(folder, QLocale::c());
    t.SetLanguage(QStringLiteral("xx"));
    TMessageText registered(u"TfmCategory", 15012);
    KeyUse::StartRecording();
    TWindow window(t, registered);
    // A message made on the spot is never handed the file's text: it shows English.
    TMessageText onTheSpot(u"TfmCategory", 15013);
    EXPECT_EQ(onTheSpot.text(), QStringLiteral("Category \"%s\" already exists."));
    EXPECT_FALSE(KeyUse::Recorded().contains(use(15013)));
}

TEST_F(KeyUseRecord, NothingIsNotedWhileOffAndAStartForgetsTheLastRecord)
{
    TParlexTranslator t(folder, QLocale::c());
    t.SetLanguage(QStringLiteral("xx"));
    TMessageText message(u"TfmCategory", 15012);
    KeyUse::StartRecording();
    KeyUse::StopRecording();
    {
        TWindow window(t, message);
        message.text();
    }
    // A window applied and a message read while recording is off leave no entry.
    EXPECT_TRUE(KeyUse::Recorded().isEmpty());
    KeyUse::StartRecording();
    TWindow window(t, message);
    KeyUse::StopRecording();
    message.text();
    // The window applied while on counts; the message read after the stop does not.
    EXPECT_EQ(KeyUse::Recorded(), QSet<TKeyUse>{use(15002)});
    KeyUse::StartRecording();
    // Starting again clears the previous record.
    EXPECT_TRUE(KeyUse::Recorded().isEmpty());
}

} // namespace
