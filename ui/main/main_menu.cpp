// The main menu of the main window, its commands, grid colours and the language menu.
#include "fm_main.h"
#include "categories_page.h"
#include "charts_page.h"
#include "file_commands.h"
#include "page_tools.h"
#include "quick_entry.h"
#include "recurring_page.h"
#include "run_log_command.h"
#include "sync_commands.h"
#include "transactions_page.h"

#include "base/ini_constants.h"
#include "base/program_version.h"
#include "base/settings_store.h"
#include "i18n/language_direction.h"
#include "i18n/translator.h"
#include "import/data_module.h"
#include "ui/fm_bulk_delete.h"
#include "ui/fm_help.h"
#include "ui/fm_rule_editor.h"
#include "ui/open_url.h"
#include "ui/qt_translations.h"
#include "ui/update_check_run.h"
#include "ui/widgets/data_grid.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

// Builds the menu bar in order: File, Edit (through buildEditMenu), View, Settings, Tools and
// Help, then the category reports menu and the F10 shortcut. Captions are bound by key through
// Texts() rather than set as strings, so they are retitled with the other menus when the language
// changes.
void TfmMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Local wrapper that hands this window's translation table to the free menuItem; an item built
    // with no action comes back disabled.
    auto menuItem = [this](QMenu *menu, const char *name, quint16 key, std::function<void()> action = {}) {
        return ::menuItem(Texts(), menu, name, key, std::move(action));
    };
    // Adds a top-level menu with an empty title; the caption is bound to the key through the
    // menu's own action.
    auto menu = [this, bar](const char *name, quint16 key) {
        QMenu *m = bar->addMenu(QString());
        m->setObjectName(QLatin1String(name));
        Texts().property(key, m->menuAction(), "text");
        return m;
    };

    QMenu *fileMenu = menu("File1", 29031);
    menuItem(fileMenu, "mnNewBudgetFile", 29211, [this] { FFiles->NewBudgetFileClick(); });
    menuItem(fileMenu, "mnOpenBudgetFile", 29212, [this] { FFiles->OpenBudgetFileClick(); })
        ->setShortcut(QKeySequence::Open);
    // Open Recent is a submenu filled on demand: RebuildRecentMenu clears and refills it each time
    // it is about to show.
    mnOpenRecent = fileMenu->addMenu(QString());
    mnOpenRecent->setObjectName(QStringLiteral("mnOpenRecent"));
    // Each recent entry's tooltip holds the full path of its file, so tooltips must be visible
    // inside the menu.
    mnOpenRecent->setToolTipsVisible(true);
    Texts().property(29213, mnOpenRecent->menuAction(), "text");
    connect(mnOpenRecent, &QMenu::aboutToShow, this, &TfmMain::RebuildRecentMenu);
    // A false answer from OpenManagerClick closes the main window.
    menuItem(fileMenu, "mnOpenManager", 29049, [this] {
        if (!FFiles->OpenManagerClick())
            close();
    });
    fileMenu->addSeparator()->setObjectName(QStringLiteral("N5"));
    // Shown by fileMenuOpening only while the connection check fails.
    actOpenCurrent = menuItem(fileMenu, "Connect1", 29048, [this] { ReloadDatabaseViews(); });
    actBackup = menuItem(fileMenu, "Backup1", 29010, [this] { FFiles->BackupClick(); });
    actRestore = menuItem(fileMenu, "Restore1", 29058, [this] { FFiles->RestoreClick(); });
    actCompact = menuItem(fileMenu, "Compact1", 29017, [this] { FFiles->CompactClick(); });
    actSaveCopy = menuItem(fileMenu, "SaveAs1", 29060, [this] { FFiles->SaveCopyClick(); });
    actSetPassword = menuItem(fileMenu, "SetPassword1", 29062, [this] { FFiles->SetPasswordClick(); });
    fileMenu->addSeparator();
    actSyncFolder = menuItem(fileMenu, "mnSyncFolder", 29750, [this] { FSync->SyncFolderClick(); });
    actMergeCopy = menuItem(fileMenu, "mnMergeCopy", 29751, [this] { FSync->MergeCopyClick(); });
    actMergeCopy->setEnabled(false); // while the menu opens: when a copy lies beside the file
    fileMenu->addSeparator();
    mnPrint = menuItem(fileMenu, "mnPrint", 29167, [this] { PrintInViewClick(); });
    mnPrint->setShortcut(QKeySequence::Print);
    fileMenu->addSeparator();
    menuItem(fileMenu, "Exit1", 29024, [this] { close(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Command states are refreshed just before the File menu shows, not kept in step all the time.
    connect(fileMenu, &QMenu::aboutToShow, this, &TfmMain::fileMenuOpening);

    buildEditMenu(bar);

    QMenu *viewMenu = menu("View1", 29076);
    // Each entry's position in this list is the tag handed to ShowPage, so reordering the list
    // changes which page an item opens.
    const std::pair<const char *, quint16> pages[] = {
        {"Transactions1", 29163}, {"Schedule1", 29164}, {"Categories1", 29165}, {"Overview1", 29166}, {"mnBudget", 29601}};
    for (int tag = 0; tag < int(std::size(pages)); ++tag)
        menuItem(viewMenu, pages[tag].first, pages[tag].second, [this, tag] { ShowPage(tag); });
    viewMenu->addSeparator();
    mnPreviousMonth = menuItem(viewMenu, "mnPreviousMonth", 29168, [this] { ShowOtherMonth(-1); });
    mnPreviousMonth->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    mnNextMonth = menuItem(viewMenu, "mnNextMonth", 29169, [this] { ShowOtherMonth(1); });
    mnNextMonth->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    viewMenu->addSeparator();
    mnNetbook = menuItem(viewMenu, "mnNetbook", 29170, [this] { SetNetbookMode(!FNetbookMode); });
    mnNetbook->setCheckable(true);
    // The check mark is read from FNetbookMode each time the View menu opens instead of being
    // tracked by the action.
    connect(viewMenu, &QMenu::aboutToShow, this, [this] { mnNetbook->setChecked(FNetbookMode); });

    QMenu *settingsMenu = menu("Settings1", 29063);
    menuItem(settingsMenu, "GridColor1", 29034, [this] { GridColorClick(); });
    menuItem(settingsMenu, "mnBackupSettings", 29011, [this] { FFiles->BackupSettingsClick(); });
    mnLanguage = settingsMenu->addMenu(QString());
    mnLanguage->setObjectName(QStringLiteral("mnLanguage"));
    Texts().property(29138, mnLanguage->menuAction(), "text");
    menuItem(mnLanguage, "mnAddEditTranslation", 29139, [this] { AddEditTranslationClick(); });
    mnLanguage->addSeparator();
    connect(mnLanguage, &QMenu::aboutToShow, this, &TfmMain::RebuildLanguageMenu);
    mnCategoriesSetup = menuItem(settingsMenu, "mnCategoriesSetup", 29140, [this] {
        // The combos and the categories view are refreshed only when the setup reports a change.
        if (changeMade(FEdits.SetUpCategories())) {
            RefreshAllCombos();
            MarkDirty(rfCategories, true, false);
        }
    });
    mnRuleEditor = menuItem(settingsMenu, "mnRuleEditor", 29150, [this] {
        // The callback runs after the editor stores a change, so Edit menu states follow without
        // the editor knowing the window.
        if (OpenManagerIfDisconnected()) // the editor tells of failures itself; the Edit menu follows its changes
            TfmRuleEditor::ShowRuleEditor(FDm, FEdits, this, [this](const TEditResult &) { updateEditMenu(); });
    });

    QMenu *mnTools = menu("mnTools", 29072);
    mnImport = menuItem(mnTools, "ImportfromaBankStatement1", 29040, [this] { sbImportTransactionsClick(); });
    mnImport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // The toolbar import button takes this action as its default, so both share enabling and
    // triggering; the button shows its own toolbar caption.
    shareAction(Texts(), FTransactions->sbImportTransactions, mnImport, 29039);
    // Built with no action, so it is disabled by menuItem and also hidden here.
    menuItem(mnTools, "ExporttoCSV1", 29030)->setVisible(false);
    actBulkDelete = menuItem(mnTools, "DeleteAllTransactions1", 29021, [this] { DeleteAllTransactionsClick(); });
    mnTools->addSeparator();
    mnAccounts = menuItem(mnTools, "mnAccounts", 29806, [this] { FAccountCommands.ManageAccounts(); });
    mnTransfer = menuItem(mnTools, "mnTransfer", 29807, [this] { FAccountCommands.AddTransfer(); });
    mnReconcile = menuItem(mnTools, "mnReconcile", 29808, [this] { FAccountCommands.Reconcile(); });
    // A transfer needs a second account: with one, the menu is as before accounts.
    mnTransfer->setVisible(false);
    // Rechecked on every accountsRefreshed signal: Transfer shows only with two or more open
    // accounts.
    connect(&FViews, &TMainViews::accountsRefreshed, this,
            [this] { mnTransfer->setVisible(FViews.OpenAccountCount() >= 2); });

    QMenu *helpMenu = menu("Help1", 29036);
    menuItem(helpMenu, "OnlineHelp1", 29047, [] { OpenWebPage(TWebPage::OnlineHelp); });
    menuItem(helpMenu, "Documentation1", 29022, [this] {
        // Help is opened for the focused widget only when it lies inside this window; otherwise
        // for the window itself.
        QWidget *focus = QApplication::focusWidget();
        TfmHelp::ShowHelpFor(focus && window()->isAncestorOf(focus) ? focus : this);
    })->setShortcut(QKeySequence(Qt::Key_F1));
    menuItem(helpMenu, "SubmitBugReport1", 29066, [] { OpenWebPage(TWebPage::Feedback); });
    // Made once and captured by the Save Log item, so each save reuses the same command.
    auto *runLog = new TRunLogCommand(Texts(), this);
    menuItem(helpMenu, "mnSaveLog", 29195, [this, runLog] {
        // The dialog title is the item's own translated caption with its "&" mnemonic marks
        // removed, or empty if the item is not found.
        const QAction *item = findChild<QAction *>(QStringLiteral("mnSaveLog"));
        const QString title = item ? item->text().remove(QLatin1Char('&')) : QString();
        // Save is given a function that shows the save dialog for a suggested name and returns the
        // path chosen, empty when cancelled.
        runLog->Save([this, title](const QString &suggested) { return QFileDialog::getSaveFileName(this, title, suggested); },
                     FDm.Ui());
    });
    menuItem(helpMenu, "Checkforupdates1", 29016, [this] {
        // Without storage the check is skipped silently.
        if (FDm.Storage())
            RunUpdateCheck(this, *FDm.Storage(), FDm.LaunchCounter, false, false);
    });
    helpMenu->addSeparator();
    menuItem(helpMenu, "About1", 29003, [this] {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Tallowby"),
                        QStringLiteral("Tallowby\n%1").arg(ProgramVersion()), QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        // The web site, reached as from this version.
        const QUrl site = WebPageUrl(TWebPage::Home);
        // The extra button, labelled with the site's host, is added only when the home page URL is
        // not empty.
        QPushButton *web = site.isEmpty() ? nullptr : box.addButton(site.host(), QMessageBox::ActionRole);
        if (web)
            web->setObjectName(QStringLiteral("btWebSite"));
        box.exec();
        // The button is compared with the one that closed the box; OK and closing the box open
        // nothing.
        if (web && box.clickedButton() == web)
            OpenWebPage(TWebPage::FromApp);
    });

    FReports.CategoryReportsMenu(Texts(), this); // translated with the other menus
    // Desktops whose style gives F10 no meaning still open the menu bar with it.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // Opens the first usable top-level menu; see FocusMenuBar.
    connect(menuKey, &QShortcut::activated, this, &TfmMain::FocusMenuBar);

}

// Runs as the File menu opens: Open Current shows only while disconnected, and Merge Copy is
// enabled only when changes are allowed and at least one conflict copy exists.
void TfmMain::fileMenuOpening()
{
    UpdateCommandStates();
    actOpenCurrent->setVisible(!FDm.CheckConnection());
    actMergeCopy->setEnabled(ChangesAllowed() && !FSync->ConflictCopies().isEmpty());
    // Never empty while shown: its entries are made as it opens.
    RebuildRecentMenu();
}

// Rebuilds Open Recent from the budget file list. For example the third entry with alias "R&D"
// becomes "&3 R&&D", so Alt+3 opens it and the alias shows its "&". From the tenth entry on there
// is no number prefix. Entries are named mnRecent1, mnRecent2 and so on in list order.
void TfmMain::RebuildRecentMenu()
{
    mnOpenRecent->clear();
    // Empty when disconnected, so no entry is checked.
    const QString current = FDm.CheckConnection() ? FDm.GetDBFileName() : QString();
    int n = 0;
    for (const auto &entry : FDm.GetBudgetFileList()) {
        ++n;
        // "&1 Home": the first nine by their number; an alias's own "&" stays a letter.
        QString caption = QString(entry->Alias).replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (n <= 9)
            caption = QStringLiteral("&%1 %2").arg(n).arg(caption);
        QAction *a = mnOpenRecent->addAction(caption);
        a->setObjectName(QStringLiteral("mnRecent%1").arg(n));
        a->setToolTip(QDir::toNativeSeparators(entry->FileName));
        a->setCheckable(true);
        a->setChecked(!current.isEmpty() && entry->FileName == current);
        // A missing file is listed (the manager can find it again) but not offered.
        a->setEnabled(QFileInfo::exists(entry->FileName));
        // The file name is copied out, so the handler does not depend on the list entry staying
        // alive.
        const QString fileName = entry->FileName;
        connect(a, &QAction::triggered, this, [this, fileName] { FFiles->OpenListedClick(fileName); });
    }
    // With an empty list the submenu itself is disabled.
    mnOpenRecent->menuAction()->setEnabled(n > 0);
}

// Asks for a date range starting from the earliest transaction, runs the bulk delete and
// refreshes. Nothing happens when disconnected and the manager is not opened, or when the range is
// cancelled.
void TfmMain::DeleteAllTransactionsClick()
{
    if (!OpenManagerIfDisconnected())
        return;
    const TBulkDeleteRange range = FAsk->GetBulkDeleteRange(FDm.GetEarliestDate());
    if (!range.ok)
        return;
    const TBulkDelete::TResult r = FBulkDelete.Run(FDm, range.fromDate, range.toDate);
    // A reopened file takes priority over the outcome: the whole window reloads rather than only
    // marking views dirty.
    if (r.reopened)
        ReloadDatabaseViews(); // the backup closed the file: every view reads it afresh
    else if (r.outcome == TBulkDelete::Deleted) {
        MarkDirty(rmAll, true, false);
        FSync->Changed();
    }
}

// Gives the menu bar focus with its first visible, enabled menu active; when none is usable,
// nothing happens.
void TfmMain::FocusMenuBar()
{
    QMenuBar *bar = menuBar();
    for (QAction *a : bar->actions())
        if (a->isVisible() && a->isEnabled()) {
            bar->setFocus(Qt::MenuBarFocusReason);
            bar->setActiveAction(a);
            return;
        }
}

void TfmMain::ShowOtherMonth(int months)
{
    // QDate::addMonths clamps the day to the end of the target month, so the 31st moved back one
    // month lands on the last day of February.
    FViews.CalendarClick(FViews.calendarDate().addMonths(months));
}

void TfmMain::DeleteInViewClick()
{
    // Only the transactions, recurring and categories pages have a delete command; on other pages
    // the key does nothing.
    switch (shownPage()) {
    case TMainViews::pgTransactions: FTransactions->btTransactionDeleteClick(); break;
    case TMainViews::pgRecurring: FRecurring->sbDeleteScheduleClick(); break;
    case TMainViews::pgCategories: FCategories->DeleteInView(); break;
    default: break;
    }
}

void TfmMain::PrintInViewClick()
{
    // The recurring page has no print command, so printing there does nothing.
    switch (shownPage()) {
    case TMainViews::pgTransactions: FReports.PrintTransactions(); break;
    case TMainViews::pgCategories: FReports.PrintCategorySummary(); break;
    case TMainViews::pgOverview: FCharts->PrintInView(); break;
    case TMainViews::pgBudget: FReports.PrintBudget(false); break;
    default: break;
    }
}

// ---- grid colours --------------------------------------------------------------------------

TDataGrid *TfmMain::GridColorTarget() const
{
    // The grid whose alternate row colour the Grid Colour dialog changes. On the categories page
    // the transactions-by-category grid is chosen only while it has focus; every page other than
    // recurring and categories falls back to the transactions grid.
    switch (shownPage()) {
    case TMainViews::pgRecurring: return FRecurring->grSchedule;
    case TMainViews::pgCategories:
        return FCategories->grTransCat->hasFocus() ? FCategories->grTransCat : FCategories->grCategories;
    default: return FTransactions->grTransactions;
    }
}

// Slot A always holds the default alternate colour. Slots B to D hold the three grids' colours, or
// nullopt where a grid uses the default, so the default is not repeated. For example a default
// transactions grid and a schedule grid in colour X give {default, nullopt, X, categories colour
// or nullopt}.
std::array<std::optional<TColor>, 4> TfmMain::GridCustomColors(TColor transactions, TColor schedule,
                                                               TColor categories)
{
    auto differing = [](TColor c) { return c == DefaultAlternateRowColor ? std::nullopt : std::optional(c); };
    return {DefaultAlternateRowColor, differing(transactions), differing(schedule), differing(categories)};
}

void TfmMain::GridColorClick()
{
    TDataGrid *grid = GridColorTarget();
    // The categories slot always comes from grCategories, even when grTransCat is the grid being
    // changed.
    const auto custom = GridCustomColors(FTransactions->grTransactions->alternateRowColor(),
                                         FRecurring->grSchedule->alternateRowColor(),
                                         FCategories->grCategories->alternateRowColor());
    // The target grid's current colour is preselected; a cancelled dialog leaves the grid
    // unchanged.
    if (const std::optional<TColor> chosen = FAsk->ChooseColor(grid->alternateRowColor(), custom))
        grid->setAlternateRowColor(*chosen);
}

// ---- language ------------------------------------------------------------------------------

void TfmMain::RebuildLanguageMenu()
{
    // Only the language entries made by the previous rebuild are deleted; the Add/Edit Translation
    // item and its separator stay at the top.
    qDeleteAll(FLanguageItems);
    FLanguageItems.clear();
    for (const TLanguageMenuItem &item : ParlexTranslator().GetLanguageMenuItems()) {
        // Each caption reads from its code on, also in a menu laid out right to left.
        QAction *a = mnLanguage->addAction(QChar(0x2068) + item.Caption + QChar(0x2069));
        a->setCheckable(true);
        a->setChecked(item.Checked);
        a->setToolTip(item.Code);
        const QString code = item.Code;
        // The code is copied into the handler; a checked entry switches to the language already in
        // use, which SwitchLanguage ignores.
        connect(a, &QAction::triggered, this, [this, code] { SwitchLanguage(code); });
        FLanguageItems << a;
    }
}

// Switches the program's language and brings dependent state along: layout direction, Qt's own
// texts, the activity calendar, the stored setting, then category and schedule type names, the
// combos built from them, and sync texts.
void TfmMain::SwitchLanguage(const QString &code)
{
    TParlexTranslator &translator = ParlexTranslator();
    // An empty code, the language in use or a failed switch returns before anything is changed.
    if (code.isEmpty() || code == translator.GetLanguage() || !translator.SwitchLanguage(code))
        return;
    QGuiApplication::setLayoutDirection(LanguageLayoutDirection(translator.GetLanguage()));
    InstallQtTranslations(translator.GetLanguage());
    FollowLanguage(mcActivityCalendar, translator.GetLanguage());
    // The choice is stored only when storage exists; otherwise the switch lasts for this run only.
    if (FDm.Storage())
        FDm.Storage()->writeString(IniConstants::Language, translator.GetLanguage());
    // Names are reloaded before RefreshAllCombos so the combos list them in the new language.
    FDm.LoadCategories();
    FDm.LoadScheduleTypes();
    RefreshAllCombos();
    FSync->Retranslate(); // the status line and the copy notice are made from texts
    // Transfer rows name the other account in the language's words.
    if (FViews.Accounts().size() >= 2)
        MarkDirty(rfTransactions, true, false);
}

// Runs the translation editor and then either switches to the language it returns or, when that is
// the language in use, reloads the names built from texts.
void TfmMain::AddEditTranslationClick()
{
    const QString before = ParlexTranslator().GetLanguage();
    const QString code = FAsk->RunSelfTranslate(before);
    // A file saved outside the language folders gives nothing to switch to.
    if (!ParlexTranslator().IsTranslationAvailable(code))
        return;
    // SwitchLanguage does the reloading itself, so this path returns without repeating it.
    if (code != before) {
        SwitchLanguage(code);
        return;
    }
    // The editor re-applied the language in use; names built from its texts follow.
    FDm.LoadCategories();
    FDm.LoadScheduleTypes();
    RefreshAllCombos();
    FSync->Retranslate(); // the status line and the copy notice are made from texts
}

// ---- statement import ----------------------------------------------------------------------

void TfmMain::sbImportTransactionsClick()
{
    // Runs the statement import and then jumps the views to the last transaction stored.
    if (!OpenManagerIfDisconnected())
        return;
    const qint32 tid = FAsk->ImportStatement();
    // Called even when the import stored nothing and returns 0.
    FSync->Changed(); // an import stores without the window
    TTransaction record;
    // Only a positive id that can still be read moves the view; otherwise the view stays where it
    // was.
    if (tid > 0 && FDm.GetTransactionData(tid, record))
        ChangeViewForTransaction(record);
}
