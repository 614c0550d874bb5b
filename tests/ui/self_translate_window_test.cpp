/*
 * Tests the self-translation editor TfmSelfTranslate, opened either from the main window's menu or
 * built directly on a translator. The fixture resets the translator singleton, points its write
 * path at a fresh per-test folder and starts in English. openEditor hooks ask.RunSelfTranslate so
 * the menu item runs the dialog with a driver callback in place of the user. Helpers find a key's
 * grid row within its section and a built-in language's text for a key, so results can be checked
 * against the built-in texts. Tests cover creating a language, overriding a built-in one, showing
 * saved texts at once, cancelling, a refusing folder and sending the file.
 */
#include "i18n/translator.h"
#include "support/main_window_fixture.h"
#include "ui/fm_self_translate.h"
#include "update/form_server.h"
#include "update/support_address.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

namespace {

QByteArray readAll(const QString &fileName)
{
    QFile f(fileName);
    // An unreadable or missing file gives an empty array, so the content checks fail rather than
    // the test crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void choose(QComboBox *combo, const char *code)
{
    // Looks the entry up by its item data, not its shown text. The ASSERT returns from this helper
    // only, so the caller carries on after a failure.
    const int index = combo->findData(QLatin1String(code));
    ASSERT_GE(index, 0) << code;
    combo->setCurrentIndex(index);
}

// The grid row of a key in a section; -1 when missing.
int rowOfKey(const TfmSelfTranslate &d, const QString &section, const QString &key)
{
    // Each non-editable row sets inSection to whether it reads "[section]". A key therefore
    // matches only after its section's header and before the next non-editable row.
    const QList<TTranslationRow> rows = d.Rows();
    bool inSection = false;
    for (int r = 0; r < rows.size(); ++r) {
        if (!rows[r].Editable)
            inSection = rows[r].Value.trimmed() == u'[' + section + u']';
        else if (inSection && rows[r].Key == key)
            return r;
    }
    return -1;
}

// A built-in language's text of a key.
QString builtinText(const char *code, const QString &section, const QString &key)
{
    QStringList lines;
    TParlexTranslator::Instance().GetLanguageFile(QLatin1String(code), lines);
    // Splits the language file into rows with an empty second argument, then scans them the same
    // way as rowOfKey; an empty string means the key was not found.
    const QList<TTranslationRow> rows = TranslationRows(lines, {});
    bool inSection = false;
    for (const TTranslationRow &row : rows) {
        if (!row.Editable)
            inSection = row.Value.trimmed() == u'[' + section + u']';
        else if (inSection && row.Key == key)
            return row.Value;
    }
    return {};
}

struct SelfTranslateWindow : MainWindowFixture
{
    void SetUp() override
    {
        // The singleton is reset before the window is built, so translator state from an earlier
        // test does not carry over.
        TParlexTranslator::ResetInstance();
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A data folder of this test's own: the program's folder is shared by
        // test processes running side by side.
        ParlexTranslator().InsertPath(freshTestDir(QStringLiteral("st-data")));
        // The write path is read back and must lie under the test home, which shows that the
        // inserted folder took precedence.
        dataFolder = ParlexTranslator().GetPathToWrite();
        ASSERT_TRUE(dataFolder.startsWith(testHome()));
        ParlexTranslator().SwitchLanguage(QStringLiteral("en"));
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // Reset again once the window is gone, so the next test gets a fresh translator.
        TParlexTranslator::ResetInstance();
    }
    // Opens the editor from the menu; drive runs it instead of the user.
    void openEditor(const std::function<int(TfmSelfTranslate &)> &drive)
    {
        // drive is captured by value because ask keeps this lambda after openEditor returns.
        ask.RunSelfTranslate = [drive](const QString &current) {
            return TfmSelfTranslate::ShowSelfTranslate(current, QStringLiteral("tlw"), QStringLiteral("1.9.3.2"),
                                                       QUrl(), nullptr, drive);
        };
        QAction *item = child<QAction>("mnAddEditTranslation");
        // Inside this void member, ASSERT returns from openEditor only; the test body goes on and
        // fails on its own checks.
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }
    QString lng(const char *code) { return QDir(dataFolder).filePath(QLatin1String(code) + QStringLiteral(".lng")); }
    QString storedLanguage() { return settings->readString(IniConstants::Language, QString()); }

    QString dataFolder;
};

TEST_F(SelfTranslateWindow, ANewLanguageStartsFromTheReferenceIsSavedAndTakenIntoUse)
{
    QString asked;
    openEditor([&](TfmSelfTranslate &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Translate yourself! (Thank you in advance!)"));
        EXPECT_EQ(d.listTranslation->accessibleName(), QStringLiteral("Translation"));
        EXPECT_EQ(d.listTranslation->horizontalHeaderItem(0)->text(), QStringLiteral("Original"));
        d.rbCreateNewTranslation->setChecked(true);
        EXPECT_TRUE(d.cbLanguageLocale->isVisibleTo(&d));
        // de-at is the new language, and de-de is the reference whose texts fill both columns of
        // the grid.
        choose(d.cbLanguageLocale, "de-at");
        choose(d.cbExistingLanguageLocale, "de-de");
        const int row = rowOfKey(d, QStringLiteral("TfmSelfTranslate"), QStringLiteral("32002"));
        EXPECT_GE(row, 0);
        // Returning early keeps the item() calls below from indexing row -1.
        if (row < 0)
            return int(QDialog::Rejected);
        EXPECT_EQ(d.listTranslation->item(row, 0)->text(), QStringLiteral("Neue Übersetzung erstellen"));
        EXPECT_EQ(d.listTranslation->item(row, 1)->text(), QStringLiteral("Neue Übersetzung erstellen"));
        // Two rows above the key is the section header: it is shown, but its second column cannot
        // be edited.
        EXPECT_EQ(d.listTranslation->item(row - 2, 0)->text(), QStringLiteral("[TfmSelfTranslate]"));
        EXPECT_FALSE(d.listTranslation->item(row - 2, 1)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(d.listTranslation->item(row, 1)->flags() & Qt::ItemIsEditable);
        d.listTranslation->item(row, 1)->setText(QStringLiteral("Neu anlegen"));
        EXPECT_TRUE(d.IsDirty());
        // No to sending the file; the question is recorded so its wording can be checked after the
        // dialog closes.
        d.AskYesNo = [&](const QString &q) { asked = q; return false; };
        EXPECT_TRUE(d.SaveClick());
        return d.result();
    });
    EXPECT_EQ(asked, QStringLiteral("Would you like to send the language file to us to be included on the "
                                    "official release?"));
    const QByteArray saved = readAll(lng("de-at"));
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF[")) << saved.left(20).constData();
    // Lines are saved with CRLF endings, and keys left untouched keep the reference text.
    EXPECT_TRUE(saved.contains("\r\n32002=Neu anlegen\r\n"));
    EXPECT_TRUE(saved.contains("\r\n32003=Vorhandene \xC3\x9C"
                               "bersetzung bearbeiten\r\n"));
    // Saving takes the new language into use and stores it in the settings. The File menu then
    // shows the de-de text copied from the reference, which differs from English.
    EXPECT_EQ(ParlexTranslator().GetLanguage(), QStringLiteral("de-at"));
    EXPECT_EQ(storedLanguage(), QStringLiteral("de-at"));
    EXPECT_EQ(child<QMenu>("File1")->title(), builtinText("de-de", QStringLiteral("TfmMain"), QStringLiteral("29031")));
    EXPECT_NE(child<QMenu>("File1")->title(), builtinText("en", QStringLiteral("TfmMain"), QStringLiteral("29031")));
}

TEST_F(SelfTranslateWindow, AnEditedBuiltInLanguageIsWrittenToTheDataFolderAndWins)
{
    openEditor([&](TfmSelfTranslate &d) {
        d.rbEditExistingTranslation->setChecked(true);
        // In edit mode the new-locale combo is hidden.
        EXPECT_FALSE(d.cbLanguageLocale->isVisibleTo(&d));
        choose(d.cbExistingLanguageLocale, "de-de");
        const int row = rowOfKey(d, QStringLiteral("TfmSelfTranslate"), QStringLiteral("32010"));
        EXPECT_GE(row, 0);
        if (row < 0)
            return int(QDialog::Rejected);
        EXPECT_EQ(d.listTranslation->item(row, 1)->text(), QStringLiteral("Speichern"));
        d.listTranslation->item(row, 1)->setText(QStringLiteral("Sichern"));
        d.AskYesNo = [](const QString &) { return false; };
        d.SaveClick();
        return d.result();
    });
    // The edited built-in language is written as a file into the data folder and from then on
    // counts as a file translation. A fresh dialog shows the edited Save caption, while the
    // untouched Load caption keeps the built-in German.
    EXPECT_TRUE(QFile::exists(lng("de-de")));
    EXPECT_EQ(ParlexTranslator().GetTranslationType(QStringLiteral("de-de")), tlftFile);
    EXPECT_EQ(ParlexTranslator().GetLanguage(), QStringLiteral("de-de"));
    TfmSelfTranslate next(ParlexTranslator());
    EXPECT_EQ(next.btSave->text(), QStringLiteral("Sichern"));
    EXPECT_EQ(next.btLoad->text(), QStringLiteral("Laden"));
}

TEST_F(SelfTranslateWindow, SavingTheLanguageInUseShowsItsNewTextsAtOnce)
{
    // The data module is translated first, as at the program's start, so its texts follow the
    // language switch below.
    ParlexTranslator().Translate(dm.get()); // as at the program's start
    window->SwitchLanguage(QStringLiteral("de-de"));
    ASSERT_EQ(ParlexTranslator().GetLanguage(), QStringLiteral("de-de"));
    const QString addNew = builtinText("de-de", QStringLiteral("TDM"), QStringLiteral("30001"));
    // The last category combo entry is the add-new item, whose text comes from TDM key 30001.
    ASSERT_EQ(combo()->itemText(combo()->count() - 1), addNew);
    QString editorTitleAfterSave;
    openEditor([&](TfmSelfTranslate &d) {
        // The editor opens on the language in use, already in edit mode.
        EXPECT_TRUE(d.rbEditExistingTranslation->isChecked());
        EXPECT_EQ(d.WrittenLanguage(), QStringLiteral("de-de"));
        const struct { const char *section, *key, *text; } edits[] = {
            {"TfmMain", "29031", "Ablage"},
            {"TDM", "30001", "Neue Kategorie..."},
            {"TfmSelfTranslate", "32001", "Selbst übersetzen"},
        };
        for (const auto &e : edits) {
            const int row = rowOfKey(d, QLatin1String(e.section), QLatin1String(e.key));
            EXPECT_GE(row, 0) << e.key;
            if (row >= 0)
                d.listTranslation->item(row, 1)->setText(QString::fromUtf8(e.text));
        }
        // The send question comes after saving, so the title read here is the one the dialog shows
        // once the saved texts have been applied to it.
        d.AskYesNo = [&](const QString &) {
            editorTitleAfterSave = d.windowTitle();
            return false;
        };
        EXPECT_TRUE(d.SaveClick());
        return d.result();
    });
    EXPECT_EQ(ParlexTranslator().GetLanguage(), QStringLiteral("de-de"));
    EXPECT_EQ(ParlexTranslator().GetTranslationType(), tlftFile);
    EXPECT_EQ(editorTitleAfterSave, QStringLiteral("Selbst übersetzen"));
    EXPECT_EQ(child<QMenu>("File1")->title(), QStringLiteral("Ablage"));
    EXPECT_EQ(combo()->itemText(combo()->count() - 1), QStringLiteral("Neue Kategorie..."));
}

TEST_F(SelfTranslateWindow, CancellingChangesNothing)
{
    openEditor([&](TfmSelfTranslate &d) {
        choose(d.cbExistingLanguageLocale, "de-de");
        d.rbEditExistingTranslation->setChecked(true);
        // Row 1 is edited but nothing is saved. Returning Rejected must leave no file, English in
        // use and the stored setting unchanged.
        d.listTranslation->item(1, 1)->setText(QStringLiteral("changed"));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(QFile::exists(lng("de-de")));
    EXPECT_EQ(ParlexTranslator().GetLanguage(), QStringLiteral("en"));
    EXPECT_NE(storedLanguage(), QStringLiteral("de-de"));
}

TEST(SelfTranslateSave, AFolderThatRefusesTheFileLeadsToTheMessageAndTheSaveDialog)
{
    const QString base = freshTestDir(QStringLiteral("st-refuse"));
    // The inserted folder does not exist, so the first write fails; this produces the message and
    // then the save dialog.
    TParlexTranslator translator(base + QStringLiteral("/program"), QLocale(QStringLiteral("de_DE")));
    translator.InsertPath(base + QStringLiteral("/no-such-folder"));
    const QString elsewhere = base + QStringLiteral("/de-at.lng");

    struct Case
    {
        const char *name;
        QStringList answers; // the save dialog's answers, in turn
        bool saved;
        int messages;
    };
    // The save dialog's answers are given in turn. A path under a missing folder fails again and
    // adds a second message before the next answer succeeds. A cancelled dialog leaves one
    // message, no file and a rejected result.
    const Case cases[] = {
        {"another place", {elsewhere}, true, 1},
        {"a refusing place, then another", {base + QStringLiteral("/missing/x.lng"), elsewhere}, true, 2},
        {"cancelled", {QString()}, false, 1},
    };
    for (const Case &c : cases) {
        // Each case starts without the target file.
        QFile::remove(elsewhere);
        TfmSelfTranslate d(translator);
        d.FillLists(QStringLiteral("de-de"));
        choose(d.cbLanguageLocale, "de-at");
        choose(d.cbExistingLanguageLocale, "de-de");
        // More than 100 rows shows the reference language really loaded.
        ASSERT_GT(d.Rows().size(), 100) << c.name;
        QStringList messages, proposed;
        d.Message = [&](const QString &text, QMessageBox::Icon icon) {
            messages << text;
            EXPECT_EQ(icon, QMessageBox::Critical);
        };
        int turn = 0;
        d.AskSaveFileName = [&](const QString &name) {
            proposed << name;
            // value() past the end returns an empty string, which acts as a cancelled dialog.
            return c.answers.value(turn++);
        };
        d.AskYesNo = [](const QString &) { return false; };
        EXPECT_EQ(d.SaveClick(), c.saved) << c.name;
        EXPECT_EQ(d.result(), c.saved ? QDialog::Accepted : QDialog::Rejected) << c.name;
        EXPECT_EQ(messages.size(), c.messages) << c.name;
        EXPECT_EQ(messages.value(0), QStringLiteral("Die Sprachdatei konnte nicht gespeichert werden. Bitte wählen Sie "
                                                     "einen anderen Speicherort"))
            << c.name;
        // The first name offered is the language's file name in the folder that refused it.
        EXPECT_EQ(proposed.value(0), translator.GetFileName(QStringLiteral("de-at"), base + QStringLiteral("/no-such-folder")))
            << c.name;
        EXPECT_EQ(proposed.size(), c.answers.size()) << c.name;
        EXPECT_EQ(QFile::exists(elsewhere), c.saved) << c.name;
        EXPECT_FALSE(QFile::exists(base + QStringLiteral("/missing/x.lng")));
    }
}

// Closes the next message box after noting its text and format.
struct TMessageCatcher
{
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Polls every 20 ms through single-shot timers until a modal QMessageBox is active, then notes
    // its text, format and icon and accepts it. The timers fire only while an event loop runs,
    // such as the one inside the modal box.
    void arm()
    {
        QTimer::singleShot(20, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return arm();
            text = box->text();
            format = box->textFormat();
            icon = box->icon();
            box->accept();
        });
    }
};

TEST(SelfTranslateSend, TheAnswerIsShownAsPlainTextAndAFailureNamesTheAddress)
{
    TParlexTranslator translator(freshTestDir(QStringLiteral("st-send-program")), QLocale(QStringLiteral("en_GB")));
    const QString data = freshTestDir(QStringLiteral("st-send-data"));
    translator.InsertPath(data);
    // The server answers with this body. gone is destroyed at the end of the block, so its address
    // has nothing listening and sending to it fails.
    TFormServer server("<b>Thanks</b>, got it");
    QUrl down;
    {
        TFormServer gone("x");
        down = gone.base();
    }
    struct Case
    {
        QUrl site;
        QString shown;
        QMessageBox::Icon icon;
    };
    // The answer is shown as plain text, so "<b>" appears literally. The failure message names the
    // support address.
    const Case cases[] = {
        {server.base(), QStringLiteral("Received response:\n<b>Thanks</b>, got it"), QMessageBox::Information},
        {down, QStringLiteral("Unable to send the file. Please send us the file by email %1.").arg(SupportEmailAddress()),
         QMessageBox::Critical},
    };
    for (const Case &c : cases) {
        TfmSelfTranslate d(translator);
        d.FillLists(QStringLiteral("en"));
        choose(d.cbLanguageLocale, "en-gb");
        d.LoadClick();
        d.UrlHome = c.site.toString();
        // Allows plain HTTP to the loopback address so the local server can be reached.
        d.AllowLoopbackHttp = true;
        d.AskYesNo = [](const QString &) { return true; };
        TMessageCatcher catcher;
        // Armed before SaveClick because the box is modal and blocks inside SaveClick.
        catcher.arm();
        EXPECT_TRUE(d.SaveClick());
        EXPECT_EQ(catcher.text, c.shown);
        EXPECT_EQ(catcher.format, Qt::PlainText);
        EXPECT_EQ(catcher.icon, c.icon);
    }
    // The upload carries a language field with the locale code and the file under the name
    // en-gb.lng.
    EXPECT_TRUE(server.request.contains("name=\"language\"\r\n\r\nen-gb\r\n"));
    EXPECT_TRUE(server.request.contains("filename=\"en-gb.lng\""));
}

} // namespace
