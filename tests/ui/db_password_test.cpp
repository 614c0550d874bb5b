/*
 * Checks the database password dialog. It shows English texts and a masked entry, and its
 * wrong-password line appears only when the dialog is built for a retry. Its texts follow a loaded
 * language file, and an untranslated one falls back to English. The static GetPassword changes the
 * caller's string only when OK is pressed.
 */
#include <gtest/gtest.h>

#include "ui/fm_db_password.h"
#include "i18n/i18n_test_util.h"
#include "i18n/translator.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TEST(DBPassword, SaysWhyItIsBackOnlyAfterAFailedPassword)
{
    TfmDBPassword first(false);
    EXPECT_EQ(first.windowTitle(), "Database is protected");
    EXPECT_EQ(first.laPassword->text(), "Please enter the password for your database:");
    EXPECT_EQ(first.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(first.laWrong->isHidden());

    TfmDBPassword again(true);
    EXPECT_FALSE(again.laWrong->isHidden());
    EXPECT_EQ(again.laWrong->text(), "The password is wrong, or the file is not a budget file.");
}

TEST(DBPassword, ShowsTheCurrentLanguage)
{
    const QString folder = freshTestDir(QStringLiteral("lng"));
    // Entries are numeric keys under the dialog's class section; no entry is given for the OK
    // button.
    writeLng(folder, QStringLiteral("de-de"),
             "[TfmDBPassword]\n17001 = Datenbank ist geschützt\n17004 = Abbrechen\n"
             "17005 = Falsches Passwort oder keine Haushaltsdatei.\n");
    TParlexTranslator &translator = TParlexTranslator::Instance();
    translator.InsertPath(folder);
    ASSERT_TRUE(translator.SwitchLanguage(QStringLiteral("de-de")));
    TfmDBPassword dialog(true);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Datenbank ist geschützt"));
    EXPECT_EQ(dialog.btCancel->text(), "Abbrechen");
    EXPECT_EQ(dialog.laWrong->text(), "Falsches Passwort oder keine Haushaltsdatei.");
    EXPECT_EQ(dialog.btOk->text(), "Ok"); // missing from the file: English
    // The translator is reset so later tests do not run in German.
    TParlexTranslator::ResetInstance();
}

TEST(DBPassword, ReturnsWhatWasTypedOnlyOnOk)
{
    const struct
    {
        bool ok;
        const char *typed;
        bool result;
        const char *password;
    } cases[] = {{true, "geheim", true, "geheim"}, {true, "", true, ""}, {false, "geheim", false, "unchanged"}};
    for (const auto &c : cases) {
        QString password = QStringLiteral("unchanged");
        // GetPassword runs a modal loop, so the typing and click are queued on a zero-delay timer.
        // The timer fires inside that loop and finds the dialog as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TfmDBPassword *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            dialog->edPassword->setText(QString::fromUtf8(c.typed));
            (c.ok ? dialog->btOk : dialog->btCancel)->click();
        });
        EXPECT_EQ(TfmDBPassword::GetPassword(&password, false), c.result) << c.typed;
        EXPECT_EQ(password, QString::fromUtf8(c.password)) << c.typed;
    }
}
