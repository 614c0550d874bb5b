// Every text of the English language file reaches the program. With the record
// of used texts on, the data module, the main window with its pages, menus and
// reports, and every dialog are opened on a real budget file and their messages
// shown; each key of en.lng must then be in the record, or be named below with
// the reason it is not.
#include "i18n/builtin_languages.h"
#include "i18n/key_use.h"
#include "i18n/lng_file.h"
#include "i18n/translator.h"
#include "support/main_window_fixture.h"
#include "ui/main/category_commands.h"
#include "ui/main/quick_entry.h"
#include "ui/main/recurring_page.h"
#include "ui/main/replaced_notice.h"
#include "ui/main/transactions_page.h"
#include "ledger/ledger_edits.h"
#include "ui/fm_accounts.h"
#include "ui/fm_approve_transactions.h"
#include "ui/fm_reconcile.h"
#include "ui/fm_transfer.h"
#include "ui/main/account_view.h"
#include "ledger/accounts.h"
#include "ui/fm_backup_setup.h"
#include "ui/fm_budget_estimate.h"
#include "ui/fm_budget_file_manager.h"
#include "ui/fm_budget_year.h"
#include "ui/main/budget_model.h"
#include "ui/main/budget_page.h"
#include "ui/fm_bulk_delete.h"
#include "ui/fm_category.h"
#include "ui/fm_db_password.h"
#include "ui/fm_help.h"
#include "ui/fm_initial_setup.h"
#include "ui/fm_replace_deleting_category.h"
#include "ui/fm_rule_editor.h"
#include "ui/fm_schedule.h"
#include "ui/fm_self_translate.h"
#include "ui/fm_self_update.h"
#include "ui/fm_sync_folder.h"
#include "ui/fm_set_db_password.h"
#include "ui/fm_transaction.h"
#include "ui/fm_transaction_view.h"
#include "ui/fm_update_check.h"
#include "ui/fm_welcome.h"
#include "ui/import/fm_csv_config.h"
#include "import/csv_presets.h"
#include "import/csv_reader.h"
#include "ui/import/fm_import_loading.h"
#include "ui/import/fm_import_transactions.h"
#include "import/statement_file.h"
#include "import/statement_loader.h"
#include "ui/import/import_list_model.h"
#include "ui/widgets/calc_edit.h"
#include "ui/widgets/category_combo.h"

#include "store/file_ops.h"
#include "support/recurring.h"
#include "ui/budget_file_filter.h"
#include "ui/reports/render/report_document.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QMenu>
#include <QLineEdit>
#include <QTimer>
#include <QTabWidget>
#include <QRadioButton>

namespace {

// Keys of en.lng this test does not reach, each with its reason: texts no
// window shows, and messages whose occasion is slow or needs the program's site.
struct TUnshownKey
{
    // Section name as its header is written in en.lng. It is lower-cased before any comparison, so
    // its case need not match the header's.
    const char *section;
    // Key number within that section. Together with the section it forms one TKeyUse.
    quint16 key;
    // Read only by a person. The check at the end never looks at it.
    const char *reason;
};
// Each entry must name a key that en.lng has and that the run never records. An entry the run does
// record fails as "named as unshown, yet shown", and one en.lng lacks fails as "yet not in
// en.lng". A key listed twice collapses into one set entry.
const TUnshownKey kUnshown[] = {
    {"TDM", 30019, "after a first password on a file that has backups; deriving the key takes seconds"},
    {"TfmSelfUpdate", 31006, "the closing note of an update check that reached the site"},
    {"TfmSelfUpdate", 31007, "the closing note of an update check that could not read the site"},
    {"TfmSelfUpdate", 31008, "Check for Updates of a program the package manager installed (update_windows_test)"},
    {"TfmMain", 29196, "after Help > Save a Log of This Run wrote the file (run_log_test)"},
    {"TfmMain", 29197, "after Help > Save a Log of This Run could not write the file (run_log_test)"},
    {"TfmSelfTranslate", 32012, "the site's answer to a sent language file (the translation editor's test sends one)"},
    {"TDM", 30144, "an amount beyond the ledger's limit is longer than the amount field's 14 characters; tallowby-cli add-transaction says it"},
    {"TDM", 30145, "an empty amount field reads as zero; tallowby-cli add-transaction says it for an empty AMOUNT"},
    {"TDM", 30192, "a statement that is a pipe, socket or device; the import window refuses it before reading"},
    {"TDM", 30193, "a statement the system refuses to read (no permission, a failing disk)"},
    {"TDM", 30194, "a statement above 256 MB"},
    {"TDM", 30132, "refusals of the write layer for a category that does not exist (tests/ledger, tests/cli)"},
    {"TDM", 30133, "refusals of the write layer for a category replaced by itself (tests/ledger)"},
    {"TDM", 30134, "the history's name for the starting categories (tests/ui/file_dialogs_test)"},
    {"TDM", 30816, "the import window's question of a statement's account, a list dialog the test replaces (import_window_test)"},
    {"TDM", 30817, "the import window's question of a statement's account, a list dialog the test replaces (import_window_test)"},
    {"TDM", 30818, "the import window's question of a statement's account, a list dialog the test replaces (import_window_test)"},
    {"TDM", 30809, "an account named that does not exist: tallowby-cli's account commands (tests/cli); the window picks from a list"},
    {"TDM", 30810, "a transfer within one account: the transfer dialog offers OK only for two accounts (tests/ledger)"},
    {"TDM", 30811, "a transfer of zero: the transfer dialog offers OK only for an amount above zero (tests/ledger)"},
    {"TDM", 30814, "a reconciliation that does not add up: the reconcile dialog offers Finish only at a difference of 0 (tests/ledger, tests/cli)"},
    {"TDM", 30815, "a transfer to a closed account: the transfer dialog lists open accounts only (tests/ledger)"},
    {"TDM", 30250, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30251, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30252, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30253, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30254, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30255, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30256, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30257, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30258, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30259, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30260, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30261, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30262, "the sync's messages: tallowby-cli sync and the window's status line say them (tests/sync, tests/cli, sync_window_test)"},
    {"TDM", 30720, "the status line after a run on the sync's own thread (sync_window_test)"},
    {"TDM", 30721, "the status line while a run goes on the sync's own thread (sync_window_test)"},
    {"TDM", 30722, "the status line after a run that met a problem (sync_window_test)"},
    {"TDM", 30723, "the status line of a plain ledger in a new session, before its passphrase is given (sync_window_test)"},
    {"TDM", 30725, "after File > Merge a Conflicted Copy (sync_window_test)"},
    {"TDM", 30726, "after File > Merge a Conflicted Copy (sync_window_test)"},
    {"TDM", 30727, "after File > Merge a Conflicted Copy (sync_window_test)"},
    {"TDM", 30728, "after File > Merge a Conflicted Copy on a desktop without a trash"},
    {"TDM", 30729, "after File > Merge a Conflicted Copy (sync_window_test)"},
    {"TDM", 30730, "a join through File > Sync with a Folder that the folder refuses"},
    {"TDM", 30731, "File > Sync with a Folder without an open budget file"},
};

// Gets the keys by walking the built-in English text line by line. Each section header sets the
// section for the entries after it, and lines that parse to key 0 are dropped.
QList<TKeyUse> englishKeys()
{
    // A list, not a set: the keys keep their order in en.lng, and a key written twice is checked
    // twice.
    QList<TKeyUse> keys;
    // Stays empty until the first header, so an entry above any header is recorded under an empty
    // section.
    QString section;
    for (const QString &line : SplitLanguageFileLines(ReadBuiltinLanguage(QStringLiteral("en")))) {
        QString name;
        // A header only switches the current section; it is never itself a key.
        if (IsSectionHeader(line, &name)) {
            // Lower-cased like the names taken from kUnshown, so the same key compares equal in
            // every set built at the end.
            section = name.toLower();
            continue;
        }
        // A line that holds no entry parses to key 0, which the next check skips.
        const TTranslationLine entry = ParseTranslationLine(line);
        if (entry.key != 0)
            keys.append(TKeyUse{section, entry.key});
    }
    return keys;
}

// Builds the "section/key" form used in failure output; the first entry of kUnshown prints as
// "tdm/30019".
QString describe(const TKeyUse &use) { return QStringLiteral("%1/%2").arg(use.section).arg(use.key); }

// The program's start on a real budget file: the translator reads the English
// file, so that every text reaches the program from the file, and the record
// runs from before the data module is made.
struct LanguageKeys : ::testing::Test
{
    // The order matters. The translator is reset and set to English before recording starts, so
    // every lookup from then on reads en.lng. Recording starts before any Tdm exists, so texts
    // used while the data module is made are counted too.
    void SetUp() override
    {
        // The elapsed time checked at the end covers SetUp and every step, and must stay under ten
        // seconds.
        clock.start();
        // Drops any translator left by an earlier test in the same process.
        TParlexTranslator::ResetInstance();
        // If the English file cannot be set, SetUp stops here and the test body does not run.
        ASSERT_TRUE(ParlexTranslator().SetLanguage(QStringLiteral("en")));
        // From here on every key the program looks up goes into the record that KeyUse::Recorded
        // returns.
        KeyUse::StartRecording();
        // Fixes today, so the data below lands at known distances from it: the recurring row is
        // due five days later, and the snack is dated the day before.
        TClock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(12, 0)));
        // Settings and budget files all live in this fresh folder.
        dir = freshTestDir(QStringLiteral("keys"));
        file = QDir(dir).filePath(QStringLiteral("ledger.tlwf"));
        // Creates the budget file on disk before any data module opens it.
        ASSERT_TRUE(TDbConnection::createFile(file, {}));
        // The settings store is a file in the test folder, so the run reads and writes only its
        // own ini.
        settings = std::make_unique<TSettingsStore>(QDir(dir).filePath(QStringLiteral("tallowby.ini")));
        // Written before any Tdm reads the settings.
        settings->writeInteger(IniConstants::Netbook, 0);
        {
            // This first data module only registers the file under the alias "Home", makes it the
            // default and saves the list. It is destroyed at the closing brace, so the data module
            // made next reads the saved list afresh. The welcome dialog later treats "Home" as
            // taken.
            Tdm first(settings.get(), &ui);
            first.SetDefaultBudgetFileName(first.AddBudgetFile(file, QStringLiteral("Home")));
            first.SaveBudgetFiles();
        }
        // The single data module that the window and every helper below use. It keeps a pointer to
        // ui, which is declared earlier and so outlives it.
        dm = std::make_unique<Tdm>(settings.get(), &ui);
        // CheckConnection must then be true, meaning the default file was opened.
        dm->DataModuleCreate();
        ASSERT_TRUE(dm->CheckConnection());
        // Spare gets no transactions. It serves as the replacement when Food is deleted and as the
        // category offered for deletion.
        food = addCategory(QStringLiteral("Food"), 1);
        salary = addCategory(QStringLiteral("Salary"), 2);
        unused = addCategory(QStringLiteral("Spare"), 1);
        // Due five days after the fixed today, with a 500.00 outflow on Food.
        TRecurringRow rent;
        rent.next = QDate(2024, 5, 20);
        rent.out = money("500.00");
        rent.catid = food;
        addRecurring(*dm, rent);
        // Both rows share the date, amount and category; only the code differs.
        TRecurringRow odd = rent; // a code no recurrence has, from a newer program
        odd.code = 99;
        addRecurring(*dm, odd);
        // Food gets 10.00 and 3.00 out and Salary 1000.00 in, all in the fixed month. The snack
        // falls on the day before today.
        addTransaction(QDate(2024, 5, 2), 1, "10.00", food, QStringLiteral("bread"));
        addTransaction(QDate(2024, 5, 1), 2, "1000.00", salary, QStringLiteral("pay"));
        addTransaction(QDate(2024, 5, 14), 1, "3.00", food, QStringLiteral("snack"));
        // Built after the data exists, so its first load already shows the rows.
        window = std::make_unique<TfmMain>(*dm);
        // The window calls the hooks later assigned to ask's members, as the report count in
        // printReports relies on.
        ask.installIn(*window);
        window->show();
        // Waits until the window is shown on screen, so pages and grids are laid out before any
        // step runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Destruction order matters: the window holds a reference to *dm, so it goes first. Recording
    // stops only after the test body has read the record.
    void TearDown() override
    {
        window.reset();
        dm.reset();
        TClock::setFixed({});
        KeyUse::StopRecording();
        TParlexTranslator::ResetInstance();
    }
    // Returns the new category's id from AddCategory.
    qint32 addCategory(const QString &name, int type)
    {
        TCategory c;
        c.FName = name;
        c.FCategoryType = type;
        return dm->AddCategory(c, true);
    }
    // Type 1 puts the amount into FAmountOut and any other type into FAmountIn, so type 2 with
    // "1000.00" is an income. Returns the id that AddTransactionToDB gives.
    qint32 addTransaction(const QDate &date, int type, const char *amount, qint32 catid, const QString &notes)
    {
        TTransaction t;
        t.FDate = date;
        t.FTransactionType = type;
        (type == 1 ? t.FAmountOut : t.FAmountIn) = money(amount);
        t.FCategory = catid;
        t.FNotes = notes;
        return dm->AddTransactionToDB(t);
    }

    // Finds a menu action by its object name and triggers it as the menu would. A missing action
    // fails with its name, but an ASSERT inside a helper returns only from the helper, so the test
    // goes on.
    void run(const char *action)
    {
        QAction *a = window->findChild<QAction *>(QLatin1String(action));
        ASSERT_TRUE(a) << action;
        a->trigger();
    }
    // Closes the next modal window (a message box or question) once it is up.
    static void closeNextModal()
    {
        // Checks every 10 ms until a modal dialog is active, then rejects it. It must be armed
        // before the call that opens the modal, because that call blocks in its own event loop,
        // where this timer then fires. Message boxes are QDialogs and are closed the same way.
        QTimer::singleShot(10, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->reject();
            else
                closeNextModal();
        });
    }
    // Gives null when no grid has that name; selectFirstRow asserts on it.
    TDataGrid *grid(const char *name) { return window->findChild<TDataGrid *>(QLatin1String(name)); }
    // Makes row 0 both current, at column 1, and selected, so page commands that read either one
    // act on it.
    void selectFirstRow(TDataGrid *g)
    {
        ASSERT_TRUE(g && g->model()->rowCount() > 0);
        g->setCurrentIndex(g->model()->index(0, 1));
        g->selectRow(0);
    }

    // The pages, their menus and the day summary of today and yesterday.
    void openMainWindowPages()
    {
        // Each page is built and filled once. Transactions comes last so it stays the page in
        // front for the steps that follow.
        for (int page : {TMainViews::pgRecurring, TMainViews::pgCategories, TMainViews::pgOverview,
                         TMainViews::pgTransactions})
            window->ShowPage(page);
        // The category popup reads the selected transaction, so a row is selected first.
        selectFirstRow(grid("grTransactions"));
        window->TransactionsPage().pmTransCategoryPopup();
        // Every cell as a grid shows it.
        for (TDataGrid *g : window->findChildren<TDataGrid *>()) {
            // Reading data() of every cell makes each model build the texts it shows; the values
            // themselves are thrown away.
            const QAbstractItemModel *m = g->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    m->index(r, c).data();
        }
        // Each row in turn becomes current and the day summary is refreshed for its date. The rows
        // span the 1st, the 2nd and the 14th, the day before the fixed today.
        TDataGrid *transactions = grid("grTransactions");
        for (int row = 0; row < transactions->model()->rowCount(); ++row) {
            transactions->setCurrentIndex(transactions->model()->index(row, 1));
            // Recomputes the summary for the current row's day.
            window->RefreshDaySummary();
        }
    }

    // Every report, one of them for a search, each laid out to its last page.
    void printReports()
    {
        // Counts ShowReport calls: one search report, four from the category page's menu and two
        // budget reports make 7.
        int shown = 0;
        // Reports are not printed. Asking each page's text makes the document lay out every page,
        // so texts on later pages are looked up too.
        ask.ShowReport = [&](const TReportDocument &report) {
            ++shown;
            for (int p = 0; p < report.pageCount(); ++p)
                report.pageText(p);
        };
        // With text in the search box the transactions report covers a search. The box is cleared
        // afterwards so later steps see every row again.
        window->findChild<QLineEdit *>(QStringLiteral("edSearchTransactions"))->setText(QStringLiteral("bread"));
        window->Reports().PrintTransactions();
        window->findChild<QLineEdit *>(QStringLiteral("edSearchTransactions"))->clear();
        // The four report actions are triggered from the categories page.
        window->ShowPage(TMainViews::pgCategories);
        for (const char *item : {"Summary1", "CategoriesSummary1", "SummarybyGrouplast12months1", "ColorGroupSummary1"})
            run(item);
        window->ShowPage(TMainViews::pgBudget);
        // The budget report is printed with both values of its flag.
        window->Reports().PrintBudget(false);
        window->Reports().PrintBudget(true);
        window->ShowPage(TMainViews::pgTransactions);
        // Fails if any report action did not reach ShowReport.
        EXPECT_EQ(shown, 7);
    }

    // The main window's questions, each answered No, and its notices.
    // The Edit menu over the history: every action's name, undo and redo, and
    // what stops a change or an undo.
    void editHistory()
    {
        // Runs first in the test body, while the history is still empty.
        TLedgerEdits &edits = window->Edits();
        // Emitting aboutToShow updates the Edit menu's captions without opening it. Undo and Redo
        // then run with nothing to undo or redo.
        Q_EMIT window->mnEdit->aboutToShow(); // nothing done yet: the plain captions
        window->UndoClick();
        window->RedoClick();
        // Steps through every integer from ekAddTransaction to ekBudgetCarry, with counts 1 and 2,
        // so each kind's name is built in both counts.
        for (int kind = ekAddTransaction; kind <= ekBudgetCarry; ++kind)
            for (int count : {1, 2})
                edits.NameOf(kind, count); // each as the Edit menu names it
        TDbConnection &db = dm->Connection();
        // The row's id is read straight from the table so the SQL below can change it behind the
        // history's back.
        const qint32 bread =
            qint32(db.scalar(QStringLiteral("SELECT tid FROM transactions WHERE notes='bread'")).toLongLong());
        // Binds bread's id to ?1 in the statements below.
        const TDbParams id{{QString(), bread}};
        // The first delete names an id that no row has, besides bread. The second deletes bread
        // alone.
        window->changeMade(edits.DeleteTransactions({bread, 999999}));
        window->changeMade(edits.DeleteTransactions({bread}));
        // Undo brings bread back. The change by hand then makes the redo stale, so the window
        // refuses it.
        window->UndoClick();
        db.execute(QStringLiteral("UPDATE transactions SET notes='by hand' WHERE tid=?1"), id);
        window->RedoClick(); // overtaken by a change from outside
        // With the notes restored, the redo goes through and deletes bread again.
        db.execute(QStringLiteral("UPDATE transactions SET notes='bread' WHERE tid=?1"), id);
        window->RedoClick();
        // A row inserted with bread's id makes the undo, which would restore it, stale in turn.
        // Once that row is deleted, the undo succeeds and bread is back, as later steps that
        // locate "bread" need.
        db.execute(QStringLiteral("INSERT INTO transactions (tid, tdate, notes) VALUES (?1, '2024-05-02', 'by hand')"), id);
        window->UndoClick(); // overtaken too
        db.execute(QStringLiteral("DELETE FROM transactions WHERE tid=?1"), id);
        window->UndoClick();
        // The trigger aborts every UPDATE on transactions, so deleting Food with Spare as
        // replacement fails in the write layer and its refusal is shown. The trigger is dropped
        // straight after so later updates work.
        db.execute(QStringLiteral("CREATE TRIGGER refuse_move BEFORE UPDATE ON transactions BEGIN "
                                  "SELECT RAISE(ABORT, 'refused'); END"));
        window->changeMade(edits.DeleteCategory(food, unused));
        db.execute(QStringLiteral("DROP TRIGGER refuse_move"));
        // Drops the messages the scripted UI collected, so later steps start from an empty list.
        ui.messages.clear();
    }

    void askMainWindowQuestions()
    {
        // The data module's questions get No, and the window's default-No questions return false.
        // Every confirmation is declined, so the data stays whole for later steps. Both answers
        // stay set after this step.
        ui.answer = TDataModuleUi::mrNo;
        ask.AskDefaultNo = [](const QString &) { return false; };
        // A zero amount brings up the amount question.
        window->QuickEntry().ConfirmAmount(Money());
        // 99999 is an id no category has.
        window->CategoryCommands().EditCategory(99999);
        window->CategoryCommands().DeleteCategoryWithConfirmation(unused);
        // Selects the first transaction so the delete button has a row to ask about.
        selectFirstRow(grid("grTransactions"));
        window->TransactionsPage().btTransactionDeleteClick();

        // The recurring page needs a selected schedule row before it can process today's rows or
        // delete one.
        window->ShowPage(TMainViews::pgRecurring);
        selectFirstRow(grid("grSchedule"));
        window->RecurringPage().sbScheduleProcessTodayClick();
        window->RecurringPage().DeleteSelectedRecurring();
        window->ShowPage(TMainViews::pgTransactions);

        // Opens Food's month view on the fixed day; OpenView must succeed before its delete can
        // ask.
        TfmTransactionView view(*dm);
        ASSERT_TRUE(view.OpenView(TfmTransactionView::vrMonth, food, QDate(2024, 5, 15)));
        view.DeleteClick();
    }

    // The budget page with a budget over its limit, the notice an expense brings,
    // the refusals of the write layer and both budget dialogs.
    void budgetTexts()
    {
        // Food's budget is set to 5.00, while Food already has 13.00 out this month. The added
        // 1.00 brings it to 14.00, so the page shows the budget over its limit.
        window->ShowPage(TMainViews::pgBudget);
        TLedgerEdits &edits = window->Edits();
        TBudgetChange change;
        change.Category = food;
        change.SetAmount = true;
        change.Amount = money("5.00");
        // MarkDirty refreshes the views that the result's mask names.
        window->MarkDirty(edits.ChangeBudget(change).Mask, true, false);
        TTransaction t;
        t.FDate = QDate(2024, 5, 14);
        t.FTransactionType = 1;
        t.FAmountOut = money("1.00");
        t.FCategory = food;
        window->MarkDirty(edits.AddTransaction(t).Mask, true, false);
        // A negative amount, then an id with no category, are both refused by the write layer.
        // changeMade shows each refusal.
        change.Amount = money("-1");
        window->changeMade(edits.ChangeBudget(change));
        change.Category = 999999;
        window->changeMade(edits.ChangeBudget(change));
        // A carry for the fixed month on Food.
        TBudgetChange carry;
        carry.Category = food;
        carry.Month = QDate(2024, 5, 1);
        carry.Carry = true;
        window->MarkDirty(edits.ChangeBudget(carry).Mask, true, false);
        TBudgetModel *model = window->BudgetPage().Model();
        // Every column of Food's row is read in three roles, so display texts, tooltips and
        // accessible texts are all built.
        for (int column = 0; column < TBudgetModel::colCount; ++column)
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole)})
                model->indexOfCategory(food, column).data(role);
        // Twelve empty months at first. The second load adds an every-month amount of 5.00, so the
        // dialog is shown both ways.
        TBudgetYearRequest year;
        year.Category = QStringLiteral("Food");
        year.Year = 2024;
        year.Months = QList<std::optional<Money>>(12);
        {
            TfmBudgetYear d;
            d.LoadRequest(year);
            year.EveryMonth = money("5.00");
            d.LoadRequest(year);
        }
        { TfmBudgetEstimate d([](int, Money) { return QList<TBudgetEstimate>(); }); }
        ui.messages.clear();
        window->ShowPage(TMainViews::pgTransactions);
    }

    // Delete Transactions: an empty range, then a declined backup that fails.
    void bulkDelete()
    {
        // Gives the backup a folder inside the test folder.
        settings->writeString(IniConstants::BackupLocation, QDir(dir).filePath(QStringLiteral("backups")));
        // The first run gets a range in 2020, which holds no transactions. The second gets the
        // fixed month. Each call takes one range from the list, so this list serves exactly two
        // runs.
        QList<TBulkDeleteRange> ranges{TBulkDeleteRange{true, QDate(2020, 1, 1), QDate(2020, 1, 31)},
                                       TBulkDeleteRange{true, QDate(2024, 5, 1), QDate(2024, 5, 31)}};
        ask.GetBulkDeleteRange = [&](const QDate &) { return ranges.takeFirst(); };
        window->DeleteAllTransactionsClick();
        // The copy hook makes every file copy fail, so the backup before the second delete fails.
        // Both questions are answered Yes.
        FileOps::setCopyHook([](const QString &, const QString &) { return false; });
        ui.answers = {TDataModuleUi::mrYes, TDataModuleUi::mrYes};
        window->DeleteAllTransactionsClick();
        // Clears the hook and the answers, so later copies and questions behave normally.
        FileOps::setCopyHook({});
        ui.answers.clear();
    }

    // The File menu: backups good and bad, restores, copies, compacting, a password.
    void fileCommands()
    {
        // The settings dialog gives a relative folder first, then the backups folder. Once both
        // are used it reports a cancel.
        const QString backups = QDir(dir).filePath(QStringLiteral("backups"));
        QStringList locations{QStringLiteral("relative/folder"), backups};
        ask.EditBackupSettings = [&](TBackupSettings &b) {
            if (locations.isEmpty())
                return false;
            b.Location = locations.takeFirst();
            return true;
        };
        // With no backup location set, Backup1 opens the backup settings hook above.
        settings->writeString(IniConstants::BackupLocation, QString());
        run("Backup1");
        // The second backup fails because the copy hook refuses.
        FileOps::setCopyHook([](const QString &, const QString &) { return false; });
        run("Backup1");
        FileOps::setCopyHook({});

        QStringList chosen;
        // The file chooser returns the queued paths in order, and an empty string once none are
        // left.
        ask.ChooseBudgetFile = [&](const TFileDialogRequest &) {
            return chosen.isEmpty() ? QString() : chosen.takeFirst();
        };
        // Restores the file the first backup wrote. value(0) gives an empty name if the folder
        // holds no file.
        const QString backup = QDir(backups).filePath(QDir(backups).entryList(QDir::Files).value(0));
        // Restores from a path that does not exist, then from the real backup.
        chosen << QDir(dir).filePath(QStringLiteral("no-such-backup.tlwf"));
        run("Restore1");
        chosen << backup;
        run("Restore1");
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        // Pointing XDG_DATA_HOME into /proc leaves the desktop with no usable trash, so the third
        // restore takes that path. The old value is put back afterwards.
        qputenv("XDG_DATA_HOME", "/proc/no-trash-here");
        chosen << backup;
        run("Restore1");
        qputenv("XDG_DATA_HOME", dataHome);

        // Save As runs three times: onto the open file itself, into a folder that does not exist,
        // and to a new copy.
        chosen << file << QDir(dir).filePath(QStringLiteral("no-such-folder/copy.tlwf"))
               << QDir(dir).filePath(QStringLiteral("copy.tlwf"));
        run("SaveAs1");
        run("SaveAs1");
        run("SaveAs1");
        // Compacts the open file.
        run("Compact1");
        // No password for a plain file: the same notices, without the slow key derivation.
        ask.AskNewPassword = [](QString *p) {
            p->clear();
            return true;
        };
        run("SetPassword1");
        // A copy renamed over the open file: the strip and every refused change say so.
        window->ReloadDatabaseViews();
        const QString theirs = QDir(dir).filePath(QStringLiteral("theirs.tlwf"));
        // Copy, remove and rename leave the same contents under the same path, but as a different
        // file, which CheckReplacedOnDisk must notice.
        ASSERT_TRUE(QFile::copy(file, theirs));
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QFile::rename(theirs, file));
        EXPECT_TRUE(dm->CheckReplacedOnDisk());
        // Reopening must clear the replaced state.
        window->ReplacedNotice().Reopen();
        ASSERT_FALSE(dm->IsReplacedOnDisk());
        // The filter the budget file dialogs offer (the dialogs themselves are the system's).
        EXPECT_TRUE(BudgetFileFilter().startsWith(QStringLiteral("Tallowby Files")));
    }

    // Each dialog is built and destroyed in its own scope, so the texts it sets while being built
    // are looked up.
    void openDialogs()
    {
        { TfmBackupSetup d; }
        { TfmBudgetFileManager d(*dm); }
        { TfmBulkDelete d; }
        { TfmCategory d; }
        { TfmDBPassword d(false); }
        { TfmDBPassword d(true); }
        { TfmHelp d; }
        { TfmInitialSetup d(QStringLiteral("Expense")); }
        { TfmReplaceDeletingCategory d(*dm, [](int) { return 0; }); }
        { TfmSchedule d(*dm); }
        { TfmSelfTranslate d(ParlexTranslator()); }
        { TfmSelfUpdate d; }
        { TfmSetDBPassword d; }
        { TfmTransaction d(*dm); }
        { TfmTransactionView d(*dm); }
        { TfmUpdateCheck d; }
        { TfmWelcome d; }
        { TfmCSVConfig d; }
        { TfmImportLoading d; }
        { TfmImportTransactions d(*dm); }
        {
            // The approval is declared before the dialog in this block and is destroyed after it.
            TApproval approval(*dm);
            TfmApproveTransactions d(*dm, approval);
        }
    }

    // The dialogs' own checks and notices.
    void dialogMessages()
    {
        // Armed first because GetInitialCategories shows a modal window and blocks until it
        // closes. The call must then report false.
        closeNextModal();
        EXPECT_FALSE(TfmInitialSetup::GetInitialCategories([](const QString &) { return true; }, [](TCategory &) {},
                                                           QStringLiteral("Expense")));
        {
            // Saving an untouched schedule runs the dialog's checks; the modal message they raise
            // is closed by the timer.
            TfmSchedule d(*dm);
            closeNextModal();
            d.SaveClicked(QDialog::Accepted);
        }
        {
            // ShowMessageHook collects messages instead of showing them. The first save has an
            // empty name, and the second uses "Food", a name that category list already has, so
            // exactly two messages arrive.
            TfmCategory d;
            QStringList shown;
            d.ShowMessageHook = [&](const QString &t) { shown << t; };
            const QList<TCategory *> none;
            TCategory c;
            // Loaded first with an empty list, then with the type 1 categories, the list the save
            // checks the name against.
            d.LoadCategory(c, none, {}, false);
            d.LoadCategory(c, *dm->GetCategoryList(1), {}, true);
            d.SaveClick(0);
            d.edName->setText(QStringLiteral("Food"));
            d.SaveClick(0);
            EXPECT_EQ(shown.size(), 2);
        }
        {
            // Five proceeds, each refused with one notice: the alias "Home" is taken; the open
            // file is already listed; the ini file exists but is not a budget file; the folder is
            // missing; the file to use does not exist.
            TfmWelcome d;
            QStringList shown;
            d.Inform = [&](const QString &t) { shown << t; };
            TWelcomeRequest r;
            r.DialogType = TWelcomeRequest::dtAdd;
            // Only "Home" counts as a taken alias, and only the open file counts as a taken file
            // name.
            r.AliasTaken = [](const QString &a) { return a == QLatin1String("Home"); };
            r.FileNameTaken = [this](const QString &f) { return f == file; };
            d.LoadRequest(r);
            struct { int action; QString file, alias; } cases[] = {
                {TWelcomeRequest::acCreate, QDir(dir).filePath(QStringLiteral("n.tlwf")), QStringLiteral("Home")},
                {TWelcomeRequest::acUse, file, QStringLiteral("Other")},
                {TWelcomeRequest::acCreate, QDir(dir).filePath(QStringLiteral("tallowby.ini")), QStringLiteral("Other")},
                {TWelcomeRequest::acCreate, QDir(dir).filePath(QStringLiteral("none/n.tlwf")), QStringLiteral("Other")},
                {TWelcomeRequest::acUse, QDir(dir).filePath(QStringLiteral("missing.tlwf")), QStringLiteral("Other")},
            };
            for (const auto &c : cases) {
                d.SetActionType(c.action);
                d.edDatabase->setText(c.file);
                d.edAlias->setText(c.alias);
                d.btProceedClick();
            }
            EXPECT_EQ(shown.size(), 5);
        }
        {
            // The password and its confirmation differ, so SetClick refuses; Inform swallows the
            // notice.
            TfmSetDBPassword d;
            d.Inform = [](const QString &) {};
            d.edPassword->setText(QStringLiteral("a"));
            d.edConfirm->setText(QStringLiteral("b"));
            d.SetClick();
        }
        {
            // 99999 names no category.
            TfmReplaceDeletingCategory d(*dm, [](int) { return 0; });
            d.LoadCategory(99999);
        }
        {
            // Loaded with a newer version and its notes.
            TfmSelfUpdate d;
            d.Load(QStringLiteral("9.9"), QStringLiteral("news"), QUrl(QStringLiteral("https://example.org/")), false, {});
        }
        {
            // A folder is made where the language file would be written, so saving fails. Sending
            // fails as well, and the two notices are collected and then counted. The folder is
            // removed afterwards.
            TfmSelfTranslate d(ParlexTranslator());
            d.FillLists(QStringLiteral("en"));
            d.LoadClick();
            QStringList shown;
            d.Message = [&](const QString &t, QMessageBox::Icon) { shown << t; };
            d.AskSaveFileName = [this](const QString &) {
                return QDir(dir).filePath(QStringLiteral("kept.lng"));
            };
            d.AskYesNo = [](const QString &) { return true; };
            // The path the translator would write the edited language to.
            const QString blocked = ParlexTranslator().GetFileName(d.WrittenLanguage(), ParlexTranslator().GetPathToWrite());
            QDir().mkpath(blocked);
            d.SaveClick();
            QDir(blocked).removeRecursively();
            EXPECT_EQ(shown.size(), 2); // could not save, could not send
        }
        // Builds a new alias, then tries to create a file in a folder that does not exist.
        dm->GetNewBudgetAlias();
        dm->CreateDataBaseFile(QDir(dir).filePath(QStringLiteral("no-such-folder/new.tlwf")));
    }

    // The budget file manager: a missing file, then deleting the open one.
    // The amount field's refusals, typed into the quick entry.
    void amountMessages()
    {
        // Each malformed amount is typed into the quick entry and Add is clicked, so the amount
        // field's refusal is shown: two points, three decimals, a misplaced group separator.
        auto *amount = window->findChild<TCalcEdit *>(QStringLiteral("edAmount"));
        for (const char *typed : {"1..2", "0.125", "1.234", "1,23.45"}) {
            amount->setText(QLatin1String(typed));
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btAddTransaction")), Qt::LeftButton);
        }
        // Resets the field to zero, so no typed text is left in the quick entry.
        amount->setValue(Money());
    }

    // The import window's notices and reasons: dates that read both ways or not at all,
    // a chosen order, a possible duplicate and an entry already imported.
    void importTexts()
    {
        // Writes a statement into the test folder and returns its path.
        const auto write = [this](const char *name, const char *text) {
            QFile f(QDir(dir).filePath(QLatin1String(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
            return f.fileName();
        };
        // 02/01 reads as a valid date in either day and month order.
        const QString both = write("both.qif", "!Type:Bank\nD02/01/2021\nT-10.00\nPONE\n^\n");
        // One date cannot be read at all, one reads only day first (13/01) and one only month
        // first (01/13).
        const QString odd = write("odd.qif", "!Type:Bank\nDsoon\nT-1.00\nPBAD\n^\nD13/01/2021\nT-2.00\nPTWO\n^\n"
                                             "D01/13/2021\nT-3.00\nPTHREE\n^\n");
        const QString ofx = fixturePath(QStringLiteral("import/ofx_bank_sgml.ofx"));
        const QString splits = fixturePath(QStringLiteral("import/split_parts.qif"));
        const QString investment = fixturePath(QStringLiteral("import/investment_cash.qif"));
        // Each file is opened in a fresh window. both.qif and the OFX file are opened twice, so
        // the second time meets entries seen before.
        for (const QString &file : {both, both, odd, ofx, ofx, splits, investment}) {
            TfmImportTransactions w(*dm);
            w.Open();
            // Loading may end before ShowFile returns, so the spy is checked first. wait() would
            // otherwise wait for a second emission.
            QSignalSpy ended(&w, &TfmImportTransactions::loadFinished);
            w.edFileName->setText(file);
            w.ShowFile(file);
            if (ended.isEmpty())
                EXPECT_TRUE(ended.wait(10000));
            // After the first load, choosing the other date order reloads the file.
            // setCurrentIndex alone does not emit activated, so the signal is emitted by hand.
            if (file == both && ended.size() == 1) {
                w.cbQIFDateFormat->setCurrentIndex(1);
                Q_EMIT w.cbQIFDateFormat->activated(1);
                if (ended.size() == 1)
                    EXPECT_TRUE(ended.wait(10000));
            }
            // Reading each row's accessible description and status builds the reason texts the
            // list shows.
            QAbstractItemModel *list = w.lvImport->model();
            for (int r = 0; r < list->rowCount(); ++r) {
                list->index(r, 0).data(Qt::AccessibleDescriptionRole);
                list->index(r, TImportListModel::colStatus).data();
            }
            // Finishes the window, with true passed to Finish.
            w.Finish(true);
        }

        // CSV presets: a file of a kept layout is mapped by its preset (the window
        // names it); the mapping dialog renames and deletes presets, and refuses
        // to proceed without data.
        // The preset keeps the date order it was confirmed with; it reads dates that read both ways.
        const QString csv = write("giro.csv", "Date;Text;Amount\n02/01/2021;RENT;-700.00\n");
        // The CSV layout is guessed with ";" and remembered with the date order set to 1. Opening
        // the same file then matches that preset.
        TCSVPresets presets(*dm);
        TCSVConfig confirmed = GuessCSVConfig(csv, QStringLiteral(";"));
        confirmed.DateOrder = 1;
        const QString preset = presets.Remember(confirmed, csv);
        {
            TfmImportTransactions w(*dm);
            w.Open();
            QSignalSpy ended(&w, &TfmImportTransactions::loadFinished);
            w.edFileName->setText(csv);
            w.ShowFile(csv);
            if (ended.isEmpty())
                EXPECT_TRUE(ended.wait(10000));
        }
        // Proceed runs first, with no file chosen, so the dialog refuses; ShowError swallows the
        // message.
        TfmCSVConfig d;
        d.ShowError = [](const QString &) {};
        d.Proceed();
        d.SetFileName(csv);
        d.cbFieldSeparator->setCurrentText(QStringLiteral(";"));
        d.PrepareView();
        // The dialog is given the choices of the remembered preset.
        d.SetPresets(std::make_shared<TCSVPresetChoices>(presets.Choices(preset)));
        // Renaming is answered with an empty name. Deleting is confirmed, after which no preset
        // may remain.
        d.AskPresetName = [](const QString &, const QString &) { return QString(); };
        d.RenamePreset();
        d.ConfirmDeletePreset = [](const QString &) { return true; };
        d.DeletePreset();
        EXPECT_TRUE(presets.List().isEmpty());

        // Files that give nothing say why; a long file shows its start with a note.
        const QString empty = write("empty.qif", "!Type:Bank\n");
        const QString stray = fixturePath(QStringLiteral("import/stray.txt"));
        const QString refused = fixturePath(QStringLiteral("import/ofx_signon_refused.ofx"));
        const QString oneLine = write("oneline.qif", QByteArray(int(kMaxStatementLineChars) + 16, 'x').constData());
        for (const QString &file : {QDir(dir).filePath(QStringLiteral("gone.qif")), dir, empty, stray, refused, oneLine}) {
            TfmImportTransactions w(*dm);
            w.Open();
            QSignalSpy ended(&w, &TfmImportTransactions::loadFinished);
            // A source limit of 4 characters makes even a short file too long to show whole, so
            // the source page shows its start with a note.
            w.Loader().SourceChars = 4;
            w.edFileName->setText(file);
            w.ShowFile(file);
            if (ended.isEmpty())
                EXPECT_TRUE(ended.wait(10000));
            // Brings the source page to the front so its text is built.
            w.pcImport->setCurrentWidget(w.tsImportFileSource);
        }
    }

    // Accounts: a second one shows the selector, the columns and the sidebar; a
    // transfer names both accounts; the dialogs with and without a reconciliation;
    // the question before a reconciled row changes or goes.
    void accountTexts()
    {
        window->ShowPage(TMainViews::pgTransactions);
        TAccount savings;
        savings.Name = QStringLiteral("Savings");
        // AddAccount takes the account by reference. savings.Id is used afterwards as the new
        // account's id.
        window->MarkDirty(window->Edits().AddAccount(savings).Mask, true, false);
        // The first account loaded is taken as the home account.
        const qint32 home = LoadAccounts(dm->Connection()).value(0).Id;
        // A 5.00 transfer from home to Savings on the 3rd gives the transactions page a row in two
        // accounts.
        window->MarkDirty(window->Edits().AddTransfer(QDate(2024, 5, 3), money("5.00"), home, savings.Id).Mask, true, false);
        auto &view = *window->TransactionsPage().Accounts;
        // The account view is shown for home, then for id 0.
        view.ShowAccount(home);
        view.ShowAccount(0);
        QList<qint32> ids;
        // Starting from the reconciled amount and adding every listed row's amount gives the
        // balance at which the reconciliation adds up. Reconcile must then succeed.
        const TReconciliation figures = ReconcileFigures(dm->Connection(), home, QDate(2024, 5, 1), Money());
        Money balance = figures.Reconciled;
        for (const TReconcileRow &r : figures.Rows) {
            ids << qint32(r.Id);
            balance += r.Amount;
        }
        const TEditResult reconciled = window->Edits().Reconcile(home, QDate(2024, 5, 1), balance, ids);
        ASSERT_TRUE(reconciled.Ok);
        window->MarkDirty(reconciled.Mask, true, false);
        // The cleared tick of one row and of two; a transfer takes no category.
        TMemoryTable &rows = window->Dm().tmTransactions();
        // Clears the grid's selection, then selects the rows whose notes are listed.
        auto select = [&](const QStringList &notes) {
            window->TransactionsPage().grTransactions->clearSelection();
            // Selected, not made current: the grid would select the current row alone.
            for (int r = 0; r < rows.recordCount(); ++r)
                if (notes.contains(rows.value(r, QStringLiteral("notes")).toString()))
                    window->TransactionsPage().grTransactions->selectionModel()->select(
                        rows.index(r, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        ASSERT_TRUE(rows.Locate(QStringLiteral("notes"), QStringLiteral("bread")));
        window->TransactionsPage().followTable();
        // Toggles the cleared tick on one row, then on bread and snack together.
        view.ToggleCleared();
        select({QStringLiteral("bread"), QStringLiteral("snack")});
        view.ToggleCleared();
        // A transfer takes no category, so giving it Food is refused.
        ASSERT_TRUE(rows.Locate(QStringLiteral("typeid"), qlonglong(ttTransfer)));
        window->TransactionsPage().SetTransCategoryItemClick(food);
        // Changing or deleting a reconciled row is asked about first.
        ask.AskDefaultNo = [](const QString &) { return false; };
        // Pay falls on the 1st, the reconciliation's day, so it is among the reconciled rows. Both
        // values of the flag are asked and declined, so both calls must return false.
        ASSERT_TRUE(rows.Locate(QStringLiteral("notes"), QStringLiteral("pay")));
        EXPECT_FALSE(view.ConfirmReconciledChange({rows.currentRow()}, false));
        EXPECT_FALSE(view.ConfirmReconciledChange({rows.currentRow()}, true));
        // Clears the hook so later questions are not answered No by it.
        ask.AskDefaultNo = nullptr;
        // The accounts dialog: no name, a name taken, the last open account closed.
        TAccountsRequest accounts;
        // Refreshes the accounts before listing them, so the dialog sees changes it has just
        // stored.
        accounts.List = [this] {
            window->MarkDirty(rfAccounts, true, false);
            return window->Views().Accounts();
        };
        // Adds or updates the account through the edits, refreshes the views and returns
        // changeMade's answer for the result.
        accounts.Store = [this](TAccount &a, bool isNew) {
            const TEditResult r = isNew ? window->Edits().AddAccount(a) : window->Edits().UpdateAccount(a);
            window->MarkDirty(r.Mask, true, false);
            return window->changeMade(r);
        };
        {
            // Each account is chosen once so its details are shown.
            TfmAccounts d(accounts);
            for (const TAccountBalance &b : window->Views().Accounts())
                d.ChooseAccount(b.Account.Id);
            // A new account is saved with no name, then with "Savings", which is taken. After that
            // Savings is closed, then home, the last open account.
            d.NewClick();
            d.SaveClick();
            d.edName->setText(QStringLiteral("Savings"));
            d.SaveClick();
            d.ChooseAccount(savings.Id);
            d.cbClosed->setChecked(true);
            d.SaveClick();
            d.ChooseAccount(home);
            d.cbClosed->setChecked(true);
            d.SaveClick();
        }
        { TfmTransfer d; }
        {
            // Loaded with every account, home chosen and the fixed day, reading its figures from
            // the ledger.
            TfmReconcile d;
            TReconcileRequest request;
            for (const TAccountBalance &b : window->Views().Accounts())
                request.Accounts << b.Account;
            request.Account = home;
            request.Date = QDate(2024, 5, 15);
            request.Figures = [this](qint32 acid, const QDate &day, Money balance) {
                return ReconcileFigures(dm->Connection(), acid, day, balance);
            };
            d.LoadRequest(request);
        }
        // A default transaction is loaded into a dialog that knows the accounts.
        TTransaction record;
        {
            TfmTransaction d(*dm);
            d.setAccounts(window->Views().Accounts());
            d.LoadTransaction(record);
        }
        ui.messages.clear();
    }

    // The rule editor: its refusals, a conflict, both answers of a try, and a rule gone meanwhile.
    void ruleEditor()
    {
        // The menu item must exist, though the editor is built directly.
        QAction *item = window->findChild<QAction *>(QStringLiteral("mnRuleEditor"));
        ASSERT_TRUE(item);
        TfmRuleEditor editor(*dm, window->Edits());
        // Five adds: no text; no category (index -1); shop with Food; the same rule again; shop
        // with Spare, which conflicts with the existing rule.
        for (const auto &[text, catid] : {std::pair{"", food}, std::pair{"shop", 0}, std::pair{"shop", food},
                                          std::pair{"shop", food}, std::pair{"shop", unused}}) {
            editor.edText->setText(QLatin1String(text));
            if (catid == 0)
                editor.cbCategory->setCurrentIndex(-1);
            else
                editor.cbCategory->selectCategory(catid);
            editor.AddClick();
        }
        editor.Reload();
        // "card shop" contains the rule's text and "bakery" does not, so the try answers both
        // ways.
        for (const char *notes : {"card shop", "bakery"}) {
            editor.edTry->setText(QLatin1String(notes));
            editor.TryClick();
        }
        // Each rule is selected by the id held in its UserRole.
        for (int r = 0; r < editor.Rules->rowCount(); ++r)
            editor.SelectRule(editor.Rules->index(r, 0).data(Qt::UserRole).toInt());
        // Removes every row of that table behind the editor's back, so the rule it deletes is
        // already gone.
        dm->Connection().execute(QStringLiteral("DELETE FROM catimle"));
        editor.DeleteClick();
        ui.messages.clear();
    }

    // File > Sync with a Folder: both choices, a file with and without a
    // password, and what it says while something is missing.
    void syncDialog()
    {
        TfmSyncFolder d;
        // Inform swallows the dialog's notices.
        d.Inform = [](const QString &) {};
        TSyncFolderRequest plain;
        d.Load(plain);
        d.Store(plain, TSyncFolderRequest::saSync); // no folder
        d.edFolder->setText(dir);
        d.Store(plain, TSyncFolderRequest::saSync); // no passphrase
        d.edSecret->setText(QStringLiteral("one"));
        d.edRepeat->setText(QStringLiteral("two"));
        d.Store(plain, TSyncFolderRequest::saSync); // not repeated alike
        d.rbJoin->setChecked(true);
        d.Store(plain, TSyncFolderRequest::saJoin); // no new file
        TSyncFolderRequest withPassword;
        // A file with a password that is already syncing, with one computer listed.
        withPassword.HasPassword = true;
        withPassword.Syncing = true;
        withPassword.Computers = {QStringLiteral("00000000000000aa")};
        d.Load(withPassword);
    }

    void budgetFileManager()
    {
        // A budget file entry whose file does not exist, so opening it fails.
        TBudgetFile *missing = dm->AddBudgetFile(QDir(dir).filePath(QStringLiteral("gone.tlwf")), QStringLiteral("Gone"));
        TfmBudgetFileManager d(*dm);
        d.UpdateBudgetFilesView(missing);
        d.btOpenSelectedClick();
        // The open file is chosen and deleted with a Yes answer. This is the last step.
        d.UpdateBudgetFilesView(dm->CurrentBudgetFile);
        ui.answers = {TDataModuleUi::mrYes};
        d.btDeleteClick();
        ui.answers.clear();
    }

    // Started in SetUp; read at the end of the test body.
    QElapsedTimer clock;
    // The test folder and the budget file's path in it.
    QString dir, file;
    // Scripted answers to the data module's questions and the messages it collected. It is
    // declared before dm and window, so it outlives both.
    TScriptedUi ui;
    // Held by pointer and passed to every Tdm built in SetUp.
    std::unique_ptr<TSettingsStore> settings;
    std::unique_ptr<Tdm> dm;
    // Reset before dm in TearDown, because it holds a reference to *dm.
    std::unique_ptr<TfmMain> window;
    // Hooks the window calls in place of its own dialogs and questions.
    TQuestionScript ask;
    // Ids of the three categories made in SetUp.
    qint32 food = 0, salary = 0, unused = 0;
};

TEST_F(LanguageKeys, EveryEnglishTextIsShownBySomeWindowOrNamedWithItsReason)
{
    // Steps run in this order. The history step needs an empty history, and the account step needs
    // the rows the earlier steps left.
    editHistory();
    openMainWindowPages();
    budgetTexts();
    amountMessages();
    importTexts();
    ruleEditor();
    printReports();
    askMainWindowQuestions();
    accountTexts();
    fileCommands();
    bulkDelete();
    openDialogs();
    dialogMessages();
    syncDialog();
    budgetFileManager();

    // Read before TearDown stops recording.
    const QSet<TKeyUse> recorded = KeyUse::Recorded();
    QSet<TKeyUse> unshown;
    // Lower-cased to match the section names from englishKeys.
    for (const TUnshownKey &u : kUnshown)
        unshown.insert(TKeyUse{QString::fromLatin1(u.section).toLower(), u.key});
    const QList<TKeyUse> english = englishKeys();
    // An unreadable English file would give an empty list and pass every check below, so a floor
    // on its size is required.
    ASSERT_GT(english.size(), 300);
    QStringList missing, listedButShown, listedButUnknown;
    // Iteration order of a QSet is unspecified, so these names print in no fixed order.
    for (const TKeyUse &k : unshown)
        if (!english.contains(k))
            listedButUnknown << describe(k);
    for (const TKeyUse &k : english) {
        // Neither recorded nor named in kUnshown.
        if (!recorded.contains(k) && !unshown.contains(k))
            missing << describe(k);
        // Named as unshown although the run reached it.
        if (recorded.contains(k) && unshown.contains(k))
            listedButShown << describe(k);
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " texts reach no window:\n"
                                   << missing.join(u'\n').toStdString();
    EXPECT_TRUE(listedButShown.isEmpty()) << "named as unshown, yet shown:\n"
                                          << listedButShown.join(u'\n').toStdString();
    EXPECT_TRUE(listedButUnknown.isEmpty()) << "named as unshown, yet not in en.lng:\n"
                                            << listedButUnknown.join(u'\n').toStdString();
    // The whole run, SetUp included, must stay under ten seconds.
    EXPECT_LT(clock.elapsed(), 10000);
}

} // namespace
