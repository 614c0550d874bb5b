/*
 * Checks that each listed dialog puts its push buttons in a single QDialogButtonBox, each with the
 * expected role, a non-empty text, and the expected default flag. It also checks that Escape hides
 * every dialog once it is shown. Both tests walk the same table. Each case names a dialog and
 * gives a factory that builds a fresh one, the expected buttons by object name with their roles,
 * and the object name of the button Enter presses. Every dialog made is owned by a unique_ptr for
 * the length of one loop pass.
 */
#include "i18n/translator.h"
#include "support/ui_budget_fixture.h"
#include "ui/fm_backup_setup.h"
#include "ui/fm_budget_file_manager.h"
#include "ui/fm_bulk_delete.h"
#include "ui/fm_category.h"
#include "ui/fm_db_password.h"
#include "ui/fm_initial_setup.h"
#include "ui/fm_replace_deleting_category.h"
#include "ui/fm_schedule.h"
#include "ui/fm_self_translate.h"
#include "ui/fm_self_update.h"
#include "ui/fm_set_db_password.h"
#include "ui/fm_transaction.h"
#include "ui/fm_transaction_view.h"
#include "ui/fm_update_check.h"
#include "ui/fm_welcome.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

namespace {

using TRole = QDialogButtonBox::ButtonRole;

struct DialogButtonRowsTest : TUiBudgetFixture
{
    // One expected button: its object name and the role it must hold in the box.
    struct TButton
    {
        const char *name;
        TRole role;
    };
    // One dialog to check, with a label used only in failure messages.
    struct TCase
    {
        const char *dialog;
        // Returns a new dialog that the caller owns. Factories that capture this build the dialog
        // on the fixture's data module.
        std::function<QDialog *()> make;
        std::vector<TButton> buttons;
        // The button Enter presses; empty when the row has none.
        const char *defaultButton;
    };

    // The table is built anew on each call, so each test gets its own factories.
    std::vector<TCase> cases()
    {
        return {
            {"transaction", [this] { return new TfmTransaction(*dm); },
             {{"btSave", QDialogButtonBox::AcceptRole}, {"btCancel", QDialogButtonBox::RejectRole}}, "btSave"},
            {"schedule", [this] { return new TfmSchedule(*dm); },
             {{"btSaveAndProcess", QDialogButtonBox::AcceptRole},
              {"btSave", QDialogButtonBox::AcceptRole},
              {"btCancel", QDialogButtonBox::RejectRole}},
             "btSaveAndProcess"},
            {"category", [] { return new TfmCategory; },
             {{"btSaveAndAddAnother", QDialogButtonBox::ActionRole},
              {"btOk", QDialogButtonBox::AcceptRole},
              {"btCancel", QDialogButtonBox::RejectRole}},
             "btOk"},
            {"replace deleting category", [this] { return new TfmReplaceDeletingCategory(*dm, {}); },
             {{"btOk", QDialogButtonBox::AcceptRole}, {"btCancel", QDialogButtonBox::RejectRole}}, "btOk"},
            {"bulk delete", [] { return new TfmBulkDelete; },
             {{"Button1", QDialogButtonBox::AcceptRole}, {"Button2", QDialogButtonBox::RejectRole}}, "Button1"},
            {"backup setup", [] { return new TfmBackupSetup; },
             {{"Button1", QDialogButtonBox::AcceptRole}, {"Button2", QDialogButtonBox::RejectRole}}, "Button1"},
            {"database password", [] { return new TfmDBPassword(false); },
             {{"Button1", QDialogButtonBox::AcceptRole}, {"Button2", QDialogButtonBox::RejectRole}}, "Button1"},
            {"set database password", [] { return new TfmSetDBPassword; },
             {{"Button1", QDialogButtonBox::AcceptRole}, {"Button2", QDialogButtonBox::RejectRole}}, "Button1"},
            {"initial setup", [] { return new TfmInitialSetup(QStringLiteral("Food")); },
             {{"btAddSelected", QDialogButtonBox::AcceptRole}, {"btClose", QDialogButtonBox::RejectRole}},
             "btAddSelected"},
            {"budget files", [this] { return new TfmBudgetFileManager(*dm); },
             {{"btOpenSelected", QDialogButtonBox::AcceptRole}}, "btOpenSelected"},
            {"transaction view", [this] { return new TfmTransactionView(*dm); },
             {{"Button1", QDialogButtonBox::RejectRole}}, ""},
            {"welcome", [] { return new TfmWelcome; },
             {{"btProceed", QDialogButtonBox::AcceptRole}, {"btExit", QDialogButtonBox::RejectRole}}, "btProceed"},
            {"self update", [] { return new TfmSelfUpdate; },
             {{"btUpdate", QDialogButtonBox::AcceptRole}, {"btLater", QDialogButtonBox::RejectRole}}, "btUpdate"},
            {"update check", [] { return new TfmUpdateCheck; },
             {{"btCheck", QDialogButtonBox::AcceptRole}, {"btClose", QDialogButtonBox::RejectRole}}, "btCheck"},
            {"self translate", [] { return new TfmSelfTranslate(TParlexTranslator::Instance()); },
             {{"btSave", QDialogButtonBox::AcceptRole}}, "btSave"},
        };
    }
};

TEST_F(DialogButtonRowsTest, ButtonsSitInAPlatformRowWithTheirRolesNamesAndTexts)
{
    for (const TCase &c : cases()) {
        std::unique_ptr<QDialog> dialog(c.make());
        QDialogButtonBox *row = nullptr;
        for (const TButton &b : c.buttons) {
            auto *button = dialog->findChild<QPushButton *>(QLatin1String(b.name));
            ASSERT_TRUE(button) << c.dialog << ' ' << b.name;
            auto *box = qobject_cast<QDialogButtonBox *>(button->parentWidget());
            ASSERT_TRUE(box) << c.dialog << ' ' << b.name;
            // The first button found sets the row, and every later button must sit in that same
            // box.
            EXPECT_TRUE(!row || row == box) << c.dialog << ": one row for all its buttons";
            row = box;
            EXPECT_EQ(box->buttonRole(button), b.role) << c.dialog << ' ' << b.name;
            EXPECT_FALSE(button->text().isEmpty()) << c.dialog << ' ' << b.name;
            // A button must be default exactly when its name equals defaultButton. With "" for the
            // transaction view, none of its buttons may be default.
            EXPECT_EQ(button->isDefault(), QLatin1String(b.name) == QLatin1String(c.defaultButton))
                << c.dialog << ' ' << b.name;
        }
        // The box must hold no more buttons than the table lists, so an extra button fails the
        // check.
        EXPECT_EQ(row->buttons().size(), qsizetype(c.buttons.size())) << c.dialog;
    }
}

TEST_F(DialogButtonRowsTest, EscapeClosesEveryDialog)
{
    for (const TCase &c : cases()) {
        std::unique_ptr<QDialog> dialog(c.make());
        dialog->show();
        // The test waits until the window is exposed so the key event reaches a shown dialog.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << c.dialog;
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        // Escape goes through the dialog's reject path, which hides it.
        EXPECT_FALSE(dialog->isVisible()) << c.dialog;
    }
}

} // namespace
