// The set-up dialogs: welcome, initial categories, budget file manager, backup
// settings and the new password, driven through their own steps.
#include "base/ini_constants.h"
#include "base/settings_store.h"
#include "i18n/translator.h"
#include "import/data_module.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"
#include "ui/fm_backup_setup.h"
#include "ui/fm_budget_file_manager.h"
#include "ui/fm_initial_setup.h"
#include "ui/main/fm_main.h"
#include "ui/fm_set_db_password.h"
#include "ui/fm_welcome.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <QComboBox>

namespace {

// Creates a budget database file at the given path, failing the test if that fails, and returns
// the path so it can be used in initialisers.
QString makeFile(const QString &name)
{
    EXPECT_TRUE(TDbConnection::createFile(name, {}));
    return name;
}

TEST(Welcome, ProceedChecksInOrderAndStaysOpenOnTheFirstProblem)
{
    const QString dir = freshTestDir(QStringLiteral("welcome"));
    const QString existing = makeFile(QDir(dir).filePath(QStringLiteral("have.tlwf")));
    const QString fresh = QDir(dir).filePath(QStringLiteral("new.tlwf"));
    const QString noFolder = QDir(dir).filePath(QStringLiteral("missing/new.tlwf"));
    // Each row sets a mode, an alias and a file name, then expects either one message with the
    // dialog kept open or no message with the dialog accepted.
    const struct
    {
        int action;
        const char *alias;
        QString fileName;
        const char *message; // empty: the dialog closes with OK
    } cases[] = {
        {TWelcomeRequest::acCreate, "Taken", fresh, "This alias is already used for another file."},
        {TWelcomeRequest::acCreate, "taken", fresh, ""}, // letter case counts
        {TWelcomeRequest::acUse, "Mine", QStringLiteral(" listed.tlwf "), "This file name is already used for another file."},
        {TWelcomeRequest::acCreate, "Mine", existing, "This file name already exists."},
        {TWelcomeRequest::acCreate, "Mine", noFolder, "Directory does not exist."},
        {TWelcomeRequest::acUse, "Mine", fresh, "This file name does not exist."},
        {TWelcomeRequest::acUse, "Mine", existing, ""},
        {TWelcomeRequest::acRestore, "Mine", existing, ""},
    };
    for (const auto &c : cases) {
        TWelcomeRequest request;
        request.DialogType = TWelcomeRequest::dtEdit;
        // Only the alias "Taken" and the file name "listed.tlwf" count as in use.
        request.AliasTaken = [](const QString &a) { return a == QStringLiteral("Taken"); };
        request.FileNameTaken = [](const QString &f) { return f == QStringLiteral("listed.tlwf"); };
        TfmWelcome dialog;
        dialog.LoadRequest(request);
        QStringList shown;
        dialog.Inform = [&](const QString &t) { shown << t; };
        // Indexed by the action value; slot 0 stays empty because the cases use only create, use
        // and restore.
        QRadioButton *rb[] = {nullptr, dialog.rbCreate, dialog.rbUse, dialog.rbRestore};
        rb[c.action]->setChecked(true);
        dialog.edAlias->setText(QLatin1String(c.alias));
        dialog.edDatabase->setText(c.fileName);
        // The dialog is shown so that isVisible tells whether Proceed closed it.
        dialog.show();
        dialog.btProceedClick();
        const QString expected = QLatin1String(c.message);
        // At most one message appears, because the checks stop at the first problem.
        EXPECT_EQ(shown, expected.isEmpty() ? QStringList() : QStringList{expected}) << c.message;
        EXPECT_EQ(dialog.result(), expected.isEmpty() ? QDialog::Accepted : QDialog::Rejected) << c.message;
        EXPECT_EQ(dialog.isVisible(), !expected.isEmpty()) << c.message;
    }
}

TEST(Welcome, EachModeHasItsTitleAndFirstChoice)
{
    const struct
    {
        int type;
        const char *title;
        const char *exit;
        // A pointer to the radio button member that the mode must check first.
        QRadioButton *TfmWelcome::*checked;
    } cases[] = {{TWelcomeRequest::dtFirstStart, "Welcome to Tallowby!", "Exit", &TfmWelcome::rbCreate},
                 {TWelcomeRequest::dtAdd, "Add New File", "Cancel", &TfmWelcome::rbCreate},
                 {TWelcomeRequest::dtEdit, "Edit Existing File", "Cancel", &TfmWelcome::rbUse}};
    for (const auto &c : cases) {
        TfmWelcome dialog;
        TWelcomeRequest request;
        request.DialogType = c.type;
        request.FileName = QDir(freshTestDir()).filePath(QStringLiteral("x.tlwf")); // not there yet
        request.Alias = QStringLiteral("My Finances");
        dialog.LoadRequest(request);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QLatin1String(c.title));
        EXPECT_EQ(dialog.btExit->text(), QLatin1String(c.exit));
        EXPECT_TRUE((dialog.*c.checked)->isChecked()) << c.title;
        // The backup file entry is visible only while Restore is chosen.
        EXPECT_FALSE(dialog.edBackup->isVisible());
        dialog.rbRestore->setChecked(true);
        EXPECT_TRUE(dialog.edBackup->isVisible());
        EXPECT_EQ(dialog.ActionType(), TWelcomeRequest::acRestore);
        dialog.edAlias->setText(QStringLiteral("  Spaced  "));
        dialog.StoreRequest(request);
        // StoreRequest writes back the trimmed alias.
        EXPECT_EQ(request.Alias, QStringLiteral("Spaced"));
    }
}

TEST(InitialSetup, OffersWhatIsMissingAndAddsOnlyTheCheckedRows)
{
    TfmInitialSetup dialog(QStringLiteral("Expense"));
    const QStringList have{QStringLiteral("Groceries"), QStringLiteral("Phone")};
    // Two of the 39 built-in rows already exist and are skipped, so 37 are offered. The return
    // value is the count of rows built.
    EXPECT_EQ(dialog.BuildRows([&](const QString &n) { return have.contains(n); }), 37);
    QTreeWidgetItem *first = dialog.lvCategories->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("Bank Charges"));
    EXPECT_EQ(first->text(1), QStringLiteral("Financials"));
    EXPECT_EQ(first->text(2), QStringLiteral("Expense"));
    // A salary has a place: a small income group ends the list, checked like every row.
    const QStringList incomeNames{QStringLiteral("Salary"), QStringLiteral("Interest"), QStringLiteral("Other Income")};
    for (int i = 0; i < 3; ++i) {
        // The three income rows are the last three, at indices 34 to 36 of the 37.
        QTreeWidgetItem *row = dialog.lvCategories->topLevelItem(34 + i);
        EXPECT_EQ(row->text(0), incomeNames[i]);
        EXPECT_EQ(row->text(1), QStringLiteral("Income"));
        EXPECT_EQ(row->text(2), QStringLiteral("Income"));
        EXPECT_EQ(row->checkState(0), Qt::Checked);
    }
    QList<TCategory> all;
    EXPECT_TRUE(dialog.AddChecked([&](TCategory &c) { all << c; }));
    ASSERT_EQ(all.size(), 37);
    for (const TCategory &c : all)
        EXPECT_EQ(c.FCategoryType, incomeNames.contains(c.FName) ? int(ctIncome) : int(ctExpense)) << c.FName.toStdString();
    // Clearing Select All clears every row's tick.
    dialog.ckSelectAll->setChecked(false);
    EXPECT_EQ(dialog.lvCategories->topLevelItem(35)->checkState(0), Qt::Unchecked);
    dialog.lvCategories->topLevelItem(1)->setCheckState(0, Qt::Checked);
    dialog.lvCategories->topLevelItem(33)->setCheckState(0, Qt::Checked);
    QList<TCategory> added;
    EXPECT_TRUE(dialog.AddChecked([&](TCategory &c) { added << c; }));
    ASSERT_EQ(added.size(), 2);
    // Added categories come out in row order, here rows 1 and 33.
    EXPECT_EQ(added[0].FName, QStringLiteral("Car Finance"));
    EXPECT_EQ(added[1].FName, QStringLiteral("Car Gas"));
    EXPECT_EQ(added[1].FGroupName, QStringLiteral("Transportation"));
    EXPECT_EQ(added[1].FCategoryType, int(ctExpense));
    dialog.ckSelectAll->setChecked(true);
    dialog.ckSelectAll->setChecked(false);
    // Ticking and clearing Select All again leaves no row ticked, and AddChecked then reports
    // false.
    EXPECT_FALSE(dialog.AddChecked([&](TCategory &c) { added << c; }));

    TfmInitialSetup none(QStringLiteral("Expense"));
    // When every name exists, no row is offered.
    EXPECT_EQ(none.BuildRows([](const QString &) { return true; }), 0);
}

// German names are longer ("Auto- & Hausratversicherung"): each is shown whole,
// beside its tick box.
TEST(InitialSetup, LongNamesAreShownWhole)
{
    // The switch to German is undone at the end, so later tests read English names.
    ASSERT_TRUE(ParlexTranslator().SetLanguage(QStringLiteral("de-de")));
    {
        TfmInitialSetup dialog(QStringLiteral("Ausgabe"));
        ASSERT_GT(dialog.BuildRows([](const QString &) { return false; }), 0);
        const QTreeWidget *list = dialog.lvCategories;
        const int tick = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
        bool seen = false;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = list->topLevelItem(i);
            seen = seen || row->text(0) == QStringLiteral("Auto- & Hausratversicherung");
            // The first column must fit each name plus the width of the tick box beside it.
            EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance(row->text(0)) + tick)
                << row->text(0).toStdString();
            EXPECT_GE(list->columnWidth(1), list->fontMetrics().horizontalAdvance(row->text(1)))
                << row->text(1).toStdString();
        }
        EXPECT_TRUE(seen);
    }
    ParlexTranslator().SetLanguage(QStringLiteral("en"));
}

TEST(InitialSetup, FirstStartOnAnEmptyProfileCreatesTheChosenCategories)
{
    const QString dir = freshTestDir(QStringLiteral("first"));
    TSettingsStore settings(QDir(dir).filePath(QStringLiteral("tallowby.ini")));
    // Netbook is written as 0 before the data module reads these settings.
    settings.writeInteger(IniConstants::Netbook, 0);
    TScriptedUi ui;
    QList<TWelcomeRequest> greeted;
    // Stands in for the welcome dialog: it accepts the preset choice to create a file and records
    // the request it was given.
    ui.welcome = [&](TWelcomeRequest &r) {
        greeted << r;
        TfmWelcome dialog;
        dialog.LoadRequest(r);
        EXPECT_TRUE(dialog.rbCreate->isChecked());
        dialog.btProceedClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        dialog.StoreRequest(r);
        return dialog.ActionType();
    };
    int shown = 0;
    ui.initialCategories = [&](const auto &exists, const auto &add, const QString &expenseName) {
        ++shown;
        TfmInitialSetup dialog(expenseName);
        // The profile has no categories, so all 39 rows are offered.
        EXPECT_EQ(dialog.BuildRows(exists), 39);
        dialog.ckSelectAll->setChecked(false);
        dialog.lvCategories->topLevelItem(4)->setCheckState(0, Qt::Checked); // Groceries
        dialog.lvCategories->topLevelItem(15)->setCheckState(0, Qt::Checked); // Phone
        return dialog.AddChecked(add);
    };
    // No default file is stored yet, so loading goes through the first-start welcome request.
    Tdm dm(&settings, &ui);
    dm.LoadBudgetFiles();
    dm.CurrentBudgetFile = dm.GetBudgetFileToLoad();
    ASSERT_TRUE(dm.CurrentBudgetFile);
    ASSERT_EQ(greeted.size(), 1);
    EXPECT_EQ(greeted[0].DialogType, TWelcomeRequest::dtFirstStart);
    EXPECT_EQ(dm.CurrentBudgetFile->FileName, greeted[0].FileName);
    EXPECT_TRUE(greeted[0].FileName.endsWith(QStringLiteral("/Tallowby/tallowby.tlwf")));
    EXPECT_EQ(dm.CurrentBudgetFile->Alias, QStringLiteral("My Finances"));
    EXPECT_TRUE(dm.IsBudgetFileDefault(dm.CurrentBudgetFile));
    dm.InitData();
    ASSERT_TRUE(dm.CheckConnection());
    // The new file starts with no categories; that state is what the main window's prompt for
    // starting categories reacts to.
    ASSERT_TRUE(dm.Categories().isEmpty());
    {
        TfmMain window(dm);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QTest::qWait(50);
        // If showing the window has not already run the prompt, it is started here, so the count
        // below is exactly one either way.
        if (shown == 0)
            window.CheckEmptyCategories();
        // The quick-entry list offers the new categories at once.
        auto *combo = window.findChild<QComboBox *>(QStringLiteral("cbCategory"));
        ASSERT_TRUE(combo);
        EXPECT_GE(combo->findText(QStringLiteral("Groceries")), 0);
    }
    EXPECT_EQ(shown, 1);
    QStringList names;
    for (const TCategory *c : dm.Categories())
        names << c->FName;
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Groceries"), QStringLiteral("Phone")}));
    // The starting categories are one step of the history.
    TLedgerEdits edits(dm);
    EXPECT_EQ(edits.UndoName(), QStringLiteral("Undo Add 2 Categories"));
    ASSERT_TRUE(edits.Undo().Ok);
    EXPECT_TRUE(dm.Categories().isEmpty());
}

// The fixture lists three entries over two files. The "Office again" entry shares office.tlwf, and
// office is opened as the current file.
struct ManagerTest : ::testing::Test
{
    void SetUp() override
    {
        dir = freshTestDir(QStringLiteral("manager"));
        settings = std::make_unique<TSettingsStore>(QDir(dir).filePath(QStringLiteral("tallowby.ini")));
        dm = std::make_unique<Tdm>(settings.get(), &ui);
        home = dm->AddBudgetFile(makeFile(path("home.tlwf")), QStringLiteral("Home"));
        office = dm->AddBudgetFile(makeFile(path("office.tlwf")), QStringLiteral("Office"));
        // A second entry for the open file.
        alias = dm->AddBudgetFile(path("office.tlwf"), QStringLiteral("Office again"));
        dm->SaveBudgetFiles();
        dm->CurrentBudgetFile = office;
        dm->InitData();
        ASSERT_TRUE(dm->CheckConnection());
    }
    QString path(const char *name) const { return QDir(dir).filePath(QLatin1String(name)); }
    QStringList aliases() const
    {
        QStringList out;
        for (const auto &b : dm->GetBudgetFileList())
            out << b->Alias;
        return out;
    }
    // Selecting an entry means rebuilding the view with that entry chosen.
    void select(TfmBudgetFileManager &m, TBudgetFile *b) { m.UpdateBudgetFilesView(b); }

    QString dir;
    TScriptedUi ui;
    std::unique_ptr<TSettingsStore> settings;
    std::unique_ptr<Tdm> dm;
    TBudgetFile *home = nullptr, *office = nullptr, *alias = nullptr;
};

TEST_F(ManagerTest, OpensOnTheCurrentFileAndMarksTheDefault)
{
    TfmBudgetFileManager m(*dm);
    m.UpdateBudgetFilesView(dm->CurrentBudgetFile);
    EXPECT_EQ(m.SelectedBudgetFile(), office);
    EXPECT_EQ(m.lvBudgetFiles->topLevelItemCount(), 3);
    EXPECT_FALSE(m.cbMarkDefault->isChecked());
    m.cbMarkDefault->click();
    // Marking the default stores the file name, not the entry, in the settings.
    EXPECT_EQ(settings->readString(IniConstants::DB), path("office.tlwf"));
    EXPECT_TRUE(dm->IsBudgetFileDefault(office));
    select(m, home);
    EXPECT_FALSE(m.cbMarkDefault->isChecked());
    select(m, alias); // same file name: the default too
    // The alias shares office's file name, so it shows as the default as well.
    EXPECT_TRUE(m.cbMarkDefault->isChecked());
    m.cbMarkDefault->click();
    // Unticking removes the stored default key entirely.
    EXPECT_FALSE(settings->valueExists(IniConstants::DB));
}

TEST_F(ManagerTest, AddListsOnlyAFileThatIsThere)
{
    TfmBudgetFileManager m(*dm);
    m.UpdateBudgetFilesView(office);
    QList<TWelcomeRequest> asked;
    ui.welcome = [&](TWelcomeRequest &r) {
        asked << r;
        // acNone stands for a cancelled request, so nothing is added.
        return TWelcomeRequest::acNone;
    };
    m.btAddClick();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].DialogType, TWelcomeRequest::dtAdd);
    EXPECT_EQ(asked[0].Alias, QStringLiteral("My Finances"));
    // The request's AliasTaken knows the aliases that are already listed.
    EXPECT_TRUE(asked[0].AliasTaken(QStringLiteral("Home")));
    EXPECT_EQ(aliases().size(), 3);

    const QString created = path("created.tlwf");
    ui.welcome = [&](TWelcomeRequest &r) {
        r.FileName = created;
        r.Alias = QStringLiteral("Created");
        return TWelcomeRequest::acCreate;
    };
    m.btAddClick();
    EXPECT_TRUE(QFileInfo::exists(created));
    EXPECT_EQ(aliases().last(), QStringLiteral("Created"));
    EXPECT_EQ(m.SelectedBudgetFile()->Alias, QStringLiteral("Created"));
    // A fresh data module reading the same settings sees the added file, so the list was saved.
    Tdm reread(settings.get(), &ui);
    reread.LoadBudgetFiles();
    EXPECT_EQ(reread.GetBudgetFileList().size(), 4u);

    // A file in a folder that cannot be made is not listed.
    ui.welcome = [&](TWelcomeRequest &r) {
        // No folder can be created under /proc, so creating the file fails.
        r.FileName = QStringLiteral("/proc/nowhere/x.tlwf");
        r.Alias = QStringLiteral("Nowhere");
        return TWelcomeRequest::acCreate;
    };
    // Any question asked after the failure is answered No.
    ui.answer = TDataModuleUi::mrNo;
    m.btAddClick();
    EXPECT_FALSE(aliases().contains(QStringLiteral("Nowhere")));
}

TEST_F(ManagerTest, RemoveNeverDeletesTheOpenFileAndTrashesOthers)
{
    const struct
    {
        // A pointer to the fixture member holding the entry to remove.
        TBudgetFile *ManagerTest::*entry;
        int answer;
        const char *file;
        bool fileStays;
        QStringList messages;
    } cases[] = {
        {&ManagerTest::alias, TDataModuleUi::mrYes, "office.tlwf", true,
         {QStringLiteral("Would you like also delete the budget file"),
          QStringLiteral("The file %1 is locked and cannot be deleted right now.").arg(path("office.tlwf"))}},
        {&ManagerTest::home, TDataModuleUi::mrNo, "home.tlwf", true,
         {QStringLiteral("Would you like also delete the budget file")}},
    };
    for (const auto &c : cases) {
        TfmBudgetFileManager m(*dm);
        TBudgetFile *entry = this->*c.entry;
        m.UpdateBudgetFilesView(entry);
        ui.answer = c.answer;
        ui.messages.clear();
        m.btDeleteClick();
        EXPECT_EQ(ui.messages, c.messages) << c.file;
        EXPECT_EQ(QFileInfo::exists(path(c.file)), c.fileStays) << c.file;
        // Removing another entry does not touch the current file or its connection.
        EXPECT_EQ(dm->CurrentBudgetFile, office);
        EXPECT_TRUE(dm->CheckConnection());
    }
    EXPECT_EQ(aliases(), QStringList{QStringLiteral("Office")});

    // The current entry: no current file and no connection afterwards, its file kept.
    dm->SetDefaultBudgetFileName(office);
    TfmBudgetFileManager m(*dm);
    m.UpdateBudgetFilesView(office);
    ui.answer = TDataModuleUi::mrYes;
    m.btDeleteClick();
    EXPECT_EQ(dm->CurrentBudgetFile, nullptr);
    EXPECT_FALSE(dm->CheckConnection());
    EXPECT_TRUE(QFileInfo::exists(path("office.tlwf")));
    EXPECT_FALSE(settings->valueExists(IniConstants::DB));
    EXPECT_TRUE(aliases().isEmpty());
    // With no entries left, the default tick is disabled.
    EXPECT_FALSE(m.cbMarkDefault->isEnabled());
}

TEST_F(ManagerTest, RemovedFileGoesToTheTrashAndAMissingFileCannotBeOpened)
{
    const QString extra = makeFile(path("extra.tlwf"));
    TBudgetFile *entry = dm->AddBudgetFile(extra, QStringLiteral("Extra"));
    TfmBudgetFileManager m(*dm);
    m.UpdateBudgetFilesView(entry);
    ui.answer = TDataModuleUi::mrYes;
    m.btDeleteClick();
    EXPECT_FALSE(QFileInfo::exists(extra));
    // The trash path follows the shared data location with Trash/files below it.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                          + QStringLiteral("/Trash/files/extra.tlwf");
    EXPECT_TRUE(QFileInfo::exists(trash)) << "moved to the trash, not deleted";

    // Deleting home's file on disk makes its entry point at a missing file.
    QFile::remove(path("home.tlwf"));
    m.UpdateBudgetFilesView(home);
    ui.messages.clear();
    m.show();
    m.btOpenSelectedClick();
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Selected budget file is missing. Please click the Edit button to locate it.")});
    // The manager stays open after the missing-file message.
    EXPECT_TRUE(m.isVisible());
    m.UpdateBudgetFilesView(office);
    m.btOpenSelectedClick();
    EXPECT_EQ(m.result(), QDialog::Accepted);
}

TEST(BackupSetup, ShowsAndReturnsTheSettingsWithinTheRange)
{
    TfmBackupSetup dialog;
    dialog.LoadSettings({QStringLiteral("/backups"), QStringLiteral("_b"), -5});
    // The stored -5 is clamped to 0, and 99 is clamped to the spin box maximum of 20.
    EXPECT_EQ(dialog.udNumber->value(), 0);
    dialog.udNumber->setValue(99);
    EXPECT_EQ(dialog.udNumber->value(), 20);
    dialog.edSuffix->setText(QStringLiteral("_x"));
    TBackupSettings out;
    dialog.StoreSettings(out);
    EXPECT_EQ(out.Location, QStringLiteral("/backups"));
    EXPECT_EQ(out.Suffix, QStringLiteral("_x"));
    // StoreSettings writes back the location it loaded, the edited suffix, and the clamped count.
    EXPECT_EQ(out.Histories, 20);

    const QString dir = freshTestDir(QStringLiteral("loc"));
    // The open blocker is a plain file, so a path below it cannot become a folder.
    QFile blocker(QDir(dir).filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const struct
    {
        QString location;
        bool usable;
    } cases[] = {{QDir(dir).filePath(QStringLiteral("a/b")), true},
                 {dir, true},
                 {QStringLiteral("relative"), false},
                 {QString(), false},
                 {QDir(dir).filePath(QStringLiteral("file/below")), false}};
    for (const auto &c : cases)
        EXPECT_EQ(TfmBackupSetup::IsUsableLocation(c.location), c.usable) << c.location.toStdString();
}

TEST(SetDBPassword, ClosesOnlyWhenBothEntriesMatch)
{
    const struct
    {
        const char *first, *second;
        bool closes;
    } cases[] = {{"abc", "abd", false}, {"", "", true}, {"abc", "abc", true}, {"abc", "", false}};
    for (const auto &c : cases) {
        TfmSetDBPassword dialog;
        QStringList shown;
        dialog.Inform = [&](const QString &t) { shown << t; };
        dialog.show();
        dialog.edPassword->setText(QLatin1String(c.first));
        dialog.edConfirm->setText(QLatin1String(c.second));
        dialog.SetClick();
        EXPECT_EQ(dialog.isVisible(), !c.closes) << c.first << "/" << c.second;
        EXPECT_EQ(shown, c.closes ? QStringList() : QStringList{QStringLiteral("Passwords in both text boxes should match.")});
        // Both dialogs keep the first entry masked whatever the outcome.
        EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
    }
}

} // namespace
