/*
 * Drives TGuiUi's dialogs through real modal loops and reads what the user would see. Each test
 * queues a zero-delay timer before opening a dialog; the timer fires inside that dialog's modal
 * loop, inspects QApplication::activeModalWidget() and closes it. Two checks cover the message
 * dialog: it takes its layout direction from the chosen language, and warning questions default to
 * No. A third opens the welcome's file dialog from inside the welcome and checks its German texts.
 * The language is switched back to English at the end, so later tests start from English.
 */
#include <gtest/gtest.h>

#include "app/gui/gui_ui.h"
#include "i18n/translator.h"
#include "ui/fm_welcome.h"
#include "ui/qt_translations.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QToolButton>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// A start-up question asked in a right-to-left language reads right to left,
// although the main window, which sets the direction, does not exist yet.
TEST(GuiUi, StartUpQuestionsFollowTheLanguageDirection)
{
    // Two right-to-left languages and one left-to-right language as a control.
    struct Case
    {
        const char *language;
        Qt::LayoutDirection expected;
    } cases[] = {{"he-il", Qt::RightToLeft}, {"ar-sy", Qt::RightToLeft}, {"de-de", Qt::LeftToRight}};
    TGuiUi ui;
    for (const Case &c : cases) {
        ASSERT_TRUE(ParlexTranslator().SetLanguage(QLatin1String(c.language))) << c.language;
        // The application direction is set opposite to the expected one, so the test passes only
        // if the dialog takes its direction from the language and not from the application.
        QGuiApplication::setLayoutDirection(c.expected == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
        Qt::LayoutDirection seen = Qt::LayoutDirectionAuto;
        // Fires once MessageDlg's modal loop runs; the box is accepted so MessageDlg returns.
        QTimer::singleShot(0, [&seen] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seen = box->layoutDirection();
                box->accept();
            }
        });
        // Blocks until the timer above accepts the box.
        ui.MessageDlg(QStringLiteral("?"), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        EXPECT_EQ(seen, c.expected) << c.language;
    }
    // Restores English and left-to-right for the tests that follow.
    ParlexTranslator().SetLanguage(QStringLiteral("en"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// Enter in a warning question (the one before a bulk delete) answers No.
TEST(GuiUi, WarningQuestionsDefaultToNo)
{
    TGuiUi ui;
    QPushButton *shownDefault = nullptr, *no = nullptr;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shownDefault = box->defaultButton();
        no = qobject_cast<QPushButton *>(box->button(QMessageBox::No));
        // Return presses the box's default button, so the answer shows which button that is.
        QTest::keyClick(box, Qt::Key_Return);
    });
    const int answer = ui.MessageDlg(QStringLiteral("Delete?"), TDataModuleUi::mtWarning, TDataModuleUi::mbYesNo);
    EXPECT_EQ(answer, TDataModuleUi::mrNo);
    ASSERT_NE(no, nullptr);
    // The No button must be the default itself, not merely give the same answer.
    EXPECT_EQ(shownDefault, no);
}

// At the first start in German the welcome's file dialog ("..." beside the budget
// file) speaks German too, although the main window that loads Qt's texts does not
// exist yet.
TEST(GuiUi, WelcomeFileDialogInTheLanguage)
{
    ASSERT_TRUE(ParlexTranslator().SetLanguage(QStringLiteral("de-de")));
    TGuiUi ui;
    QString cancel, fileName;
    bool welcomed = false;
    // Two nested timers: this one fires inside the welcome's modal loop, the inner one inside the
    // file dialog's loop opened by the click below.
    QTimer::singleShot(0, [&] {
        auto *welcome = qobject_cast<TfmWelcome *>(QApplication::activeModalWidget());
        if (!welcome)
            return;
        welcomed = true;
        // welcome is captured by value because the outer lambda's local is gone when the inner
        // timer fires.
        QTimer::singleShot(0, [&, welcome] {
            if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                if (auto *box = files->findChild<QDialogButtonBox *>())
                    if (QAbstractButton *b = box->button(QDialogButtonBox::Cancel))
                        cancel = b->text();
                // The file name label is found by its object name.
                if (auto *label = files->findChild<QLabel *>(QStringLiteral("fileNameLabel")))
                    fileName = label->text();
                files->reject();
            }
            // Closing the welcome after the file dialog lets both modal loops unwind and Welcome
            // return.
            welcome->reject();
        });
        welcome->sbDatabase->click();
    });
    TWelcomeRequest request;
    request.DialogType = TWelcomeRequest::dtFirstStart;
    request.FileName = QDir::temp().filePath(QStringLiteral("Haushalt.tlwf"));
    // A rejected welcome answers with no action.
    EXPECT_EQ(ui.Welcome(request), int(TWelcomeRequest::acNone));
    EXPECT_TRUE(welcomed);
    EXPECT_EQ(cancel, QStringLiteral("Abbrechen"));
    // The "&" in the label marks its keyboard accelerator.
    EXPECT_EQ(fileName, QStringLiteral("Datei&name:"));
    // Switches both the program's texts and Qt's own texts back to English.
    ParlexTranslator().SetLanguage(QStringLiteral("en"));
    InstallQtTranslations(QStringLiteral("en"));
}
