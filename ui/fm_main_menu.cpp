// The main menu of the main window, its commands, grid colours and the language menu.
#include "fm_main.h"

#include "base/ini_constants.h"
#include "base/program_version.h"
#include "qt_translations.h"
#include "base/settings_store.h"
#include "i18n/language_direction.h"
#include "i18n/translator.h"
#include "import/data_module.h"
#include "fm_bulk_delete.h"
#include "fm_help.h"
#include "fm_rule_editor.h"
#include "open_url.h"
#include "fm_self_translate.h"
#include "update_check_run.h"
#include "update/build_settings.h"
#include "widgets/data_grid.h"
#include "widgets/paint_color.h"

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

// Adds an untitled action with an object name. Its caption follows the text key unless the key is
// 0. Without a command the item is disabled. The action is returned so callers can add shortcuts,
// visibility or sharing.
QAction *TfmMain::menuItem(QMenu *menu, const char *name, quint16 key, std::function<void()> action)
{
    QAction *a = menu->addAction(QString());
    a->setObjectName(QLatin1String(name));
    if (key)
        Texts().property(key, a, "text");
    if (action)
        connect(a, &QAction::triggered, this, std::move(action));
    else
        a->setEnabled(false); // an item without a command (hidden as well)
    return a;
}

void TfmMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Creates a menu-bar menu whose title follows a text key.
    auto menu = [this, bar](const char *name, quint16 key) {
        QMenu *m = bar->addMenu(QString());
        m->setObjectName(QLatin1String(name));
        Texts().property(key, m->menuAction(), "text");
        return m;
    };

    QMenu *fileMenu = menu("File1", 29031);
    QAction *mnOpenManager = menuItem(fileMenu, "mnOpenManager", 29049, [this] { OpenManagerClick(); });
    QAction *fileManagerSeparator = fileMenu->addSeparator();
    fileManagerSeparator->setObjectName(QStringLiteral("N5"));
    // The manager entry and its separator are created but hidden.
    mnOpenManager->setVisible(false);
    fileManagerSeparator->setVisible(false);
    // "Connect" reloads the views. fileMenuOpening shows it only while no file is connected.
    actOpenCurrent = menuItem(fileMenu, "Connect1", 29048, [this] { ReloadDatabaseViews(); });
    actBackup = menuItem(fileMenu, "Backup1", 29010, [this] { BackupClick(); });
    actRestore = menuItem(fileMenu, "Restore1", 29058, [this] { RestoreClick(); });
    actCompact = menuItem(fileMenu, "Compact1", 29017, [this] { CompactClick(); });
    actSaveCopy = menuItem(fileMenu, "SaveAs1", 29060, [this] { SaveCopyClick(); });
    actSetPassword = menuItem(fileMenu, "SetPassword1", 29062, [this] { SetPasswordClick(); });
    fileMenu->addSeparator();
    mnPrint = menuItem(fileMenu, "mnPrint", 29167, [this] { PrintInViewClick(); });
    mnPrint->setShortcut(QKeySequence::Print);
    fileMenu->addSeparator();
    menuItem(fileMenu, "Exit1", 29024, [this] { close(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Command states are refreshed each time the menu opens, before it is drawn.
    connect(fileMenu, &QMenu::aboutToShow, this, &TfmMain::fileMenuOpening);

    buildEditMenu(bar);

    QMenu *viewMenu = menu("View1", 29076);
    const std::pair<const char *, quint16> pages[] = {
        {"Transactions1", 29163}, {"Schedule1", 29164}, {"Categories1", 29165}, {"Overview1", 29166}};
    // tag runs from 0 to 3 in the order of pages, and ShowPage receives that index.
    for (int tag = 0; tag < 4; ++tag)
        menuItem(viewMenu, pages[tag].first, pages[tag].second, [this, tag] { ShowPage(tag); });
    viewMenu->addSeparator();
    // -1 and +1 move the calendar by one month through ShowOtherMonth.
    mnPreviousMonth = menuItem(viewMenu, "mnPreviousMonth", 29168, [this] { ShowOtherMonth(-1); });
    mnPreviousMonth->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    mnNextMonth = menuItem(viewMenu, "mnNextMonth", 29169, [this] { ShowOtherMonth(1); });
    mnNextMonth->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    viewMenu->addSeparator();
    mnNetbook = menuItem(viewMenu, "mnNetbook", 29170, [this] { SetNetbookMode(!FNetbookMode); });
    mnNetbook->setCheckable(true);
    // The check mark is synced at every opening, so it matches FNetbookMode however that changed.
    connect(viewMenu, &QMenu::aboutToShow, this, [this] { mnNetbook->setChecked(FNetbookMode); });

    QMenu *settingsMenu = menu("Settings1", 29063);
    menuItem(settingsMenu, "GridColor1", 29034, [this] { GridColorClick(); });
    menuItem(settingsMenu, "mnBackupSettings", 29011, [this] { BackupSettingsClick(); });
    mnLanguage = settingsMenu->addMenu(QString());
    mnLanguage->setObjectName(QStringLiteral("mnLanguage"));
    Texts().property(29138, mnLanguage->menuAction(), "text");
    menuItem(mnLanguage, "mnAddEditTranslation", 29139, [this] { AddEditTranslationClick(); });
    mnLanguage->addSeparator();
    // Language entries are rebuilt each time the submenu opens; the fixed item and separator above
    // them stay.
    connect(mnLanguage, &QMenu::aboutToShow, this, &TfmMain::RebuildLanguageMenu);
    mnCategoriesSetup = menuItem(settingsMenu, "mnCategoriesSetup", 29140, [this] {
        // Combos and categories are refreshed only when the setup reports success.
        if (FDm.CategoriesInitialSetup()) {
            RefreshAllCombos();
            MarkDirty(rfCategories, true, false);
        }
    });
    mnRuleEditor = menuItem(settingsMenu, "mnRuleEditor", 29150, [this] {
        if (OpenManagerIfDisconnected()) // the editor tells of failures itself; the Edit menu follows its changes
            TfmRuleEditor::ShowRuleEditor(FDm, FEdits, this, [this](const TEditResult &) { updateEditMenu(); });
    });

    QMenu *mnTools = menu("mnTools", 29072);
    mnImport = menuItem(mnTools, "ImportfromaBankStatement1", 29040, [this] { sbImportTransactionsClick(); });
    mnImport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // The toolbar button shares this command but shows its own caption, key 29039.
    shareAction(sbImportTransactions, mnImport, 29039);
    // No command, so menuItem disables it, and it is hidden as well.
    menuItem(mnTools, "ExporttoCSV1", 29030)->setVisible(false);
    actBulkDelete = menuItem(mnTools, "DeleteAllTransactions1", 29021, [this] { DeleteAllTransactionsClick(); });

    QMenu *helpMenu = menu("Help1", 29036);
    menuItem(helpMenu, "OnlineHelp1", 29047, [] { OpenWebPage(TWebPage::OnlineHelp); });
    menuItem(helpMenu, "Documentation1", 29022, [this] {
        QWidget *focus = QApplication::focusWidget();
        // Help is shown for the focused widget when it lies inside this window; otherwise for the
        // window itself.
        TfmHelp::ShowHelpFor(focus && window()->isAncestorOf(focus) ? focus : this);
    })->setShortcut(QKeySequence(Qt::Key_F1));
    menuItem(helpMenu, "SubmitBugReport1", 29066, [] { OpenWebPage(TWebPage::Feedback); });
    menuItem(helpMenu, "Checkforupdates1", 29016, [this] {
        // Without a settings store no check runs.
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
        // The web button exists only for a non-empty URL, and its caption is the host part.
        QPushButton *web = site.isEmpty() ? nullptr : box.addButton(site.host(), QMessageBox::ActionRole);
        if (web)
            web->setObjectName(QStringLiteral("btWebSite"));
        box.exec();
        if (web && box.clickedButton() == web)
            OpenWebPage(TWebPage::FromApp);
    });

    // Built now so its captions are registered together with the menus.
    CategoryReportsMenu(); // translated with the other menus
    // Desktops whose style gives F10 no meaning still open the menu bar with it.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, &TfmMain::FocusMenuBar);

    initFileCommands();

    // All custom colour slots are reset to white, then each of the first four is filled from
    // custom when set. Returns nullopt on cancel.
    ChooseColor = [this](TColor current, const std::array<std::optional<TColor>, 4> &custom) -> std::optional<TColor> {
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, Qt::white);
        for (int i = 0; i < 4; ++i)
            if (custom[i])
                QColorDialog::setCustomColor(i, PaintColor(*custom[i]));
        QColorDialog dialog(PaintColor(current), this);
        dialog.setObjectName(QStringLiteral("ColorDialog1"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return ToTColor(dialog.currentColor());
    };
    GetBulkDeleteRange = [this](const QDate &earliest) { return TfmBulkDelete::GetBulkDeleteRange(earliest, this); };
    RunSelfTranslate = [this](const QString &current) {
        return TfmSelfTranslate::ShowSelfTranslate(current, QStringLiteral("tlw"), ProgramVersion(), SiteBaseUrl(), this);
    };
}

void TfmMain::buildTexts()
{
    // Binds a text key to a widget property and to its accessible name.
    auto caption = [this](quint16 key, QWidget *w, const char *property = "text") {
        Texts().text(key, [w, property](const QString &v) {
            const QString plain = QString(v).remove(QLatin1Char('&'));
            // Only a caption shows a mnemonic; a tip or description would show the "&".
            w->setProperty(property, qstrcmp(property, "text") == 0 ? v : plain);
            w->setAccessibleName(plain);
        });
    };
    auto label = [this](quint16 key, const char *name) {
        QLabel *l = findChild<QLabel *>(QLatin1String(name));
        Texts().property(key, l, "text");
    };
    caption(29050, btOnlineHelp);
    // A caption too long for the sidebar is shortened, and whole in the tool tip.
    Texts().text(29050, [this](const QString &v) {
        // Set first so that sizeHint below measures the full caption.
        btOnlineHelp->setText(v);
        const QFontMetrics metrics = btOnlineHelp->fontMetrics();
        // Padding is the button's width beyond its text: the size hint minus the text width.
        const int padding = btOnlineHelp->sizeHint().width() - metrics.size(Qt::TextShowMnemonic, v).width();
        const QMargins margins = paSideBar->layout()->contentsMargins();
        // Room is the sidebar width less its margins, the close button, the spacing of paHelp and
        // the padding.
        const int room = paSideBar->width() - margins.left() - margins.right() - sbClose->sizeHint().width()
                         - qMax(0, paHelp->layout()->spacing()) - padding;
        // Shortened, the caption keeps its mnemonic.
        const QString shown = metrics.elidedText(v, Qt::ElideRight, room, Qt::TextShowMnemonic);
        btOnlineHelp->setText(shown);
        // The full caption, without its "&", becomes the tool tip only when the text was
        // shortened.
        btOnlineHelp->setToolTip(shown == v ? QString() : QString(v).remove(QLatin1Char('&')));
    });
    caption(29037, sbClose, "toolTip");
    label(29004, "laActualSidebar");
    label(29026, "laExpectedSidebar");
    label(29059, "laRunningTotalSidebar");
    label(29042, "laIncomeCaption");
    label(29042, "laExpectedIncomeCaption");
    label(29029, "laExpensesCaption");
    label(29029, "laExpectedExpenseCaption");
    label(29044, "laNetIncomeCaption");
    label(29044, "laExpectedTotalCaption");
    // Any of these six keys renames the total labels, since NameTotalLabels builds names from
    // them.
    for (quint16 key : {29004, 29026, 29029, 29042, 29044, 29059})
        Texts().text(key, [this](const QString &) { NameTotalLabels(); });
    caption(29004, paActualTotals, "accessibleDescription");
    caption(29026, paExpectedTotals, "accessibleDescription");
    caption(29059, paRunningTotal, "accessibleDescription");
    caption(29007, tsAddTransaction, "accessibleDescription");
    caption(29006, tsAddSchedule, "accessibleDescription");

    auto tab = [this](QTabWidget *tabs, QWidget *page, quint16 key) {
        Texts().text(key, [tabs, page](const QString &v) {
            // indexOf is looked up at each call, so the handler finds the page wherever its tab
            // now sits.
            tabs->setTabText(tabs->indexOf(page), v);
            page->setAccessibleName(v);
        });
    };
    tab(pcMain, tsAllTransactions, 29075);
    Texts().text(29055, [this](const QString &v) {
        // The caption is kept so setRecurringCaption can rebuild the tab text with the count of
        // due schedules.
        FRecurringCaption = v;
        tsSchedule->setAccessibleName(v);
        setRecurringCaption(FDm.getDueScheduleCount());
    });
    tab(pcMain, tsTransactionsByCategory, 29012);
    tab(pcMain, tsTotal, 29051);
    tab(pcCharts, pcCharts->widget(0), 29074);
    tab(pcCharts, pcCharts->widget(1), 29028);
    for (QLineEdit *box : {edSearchTransactions, edSearchSchedule, edSearchCategories})
        Texts().property(29129, box, "placeholderText");
    Texts().property(29075, grTransactions, "accessibleName");
    Texts().property(29055, grSchedule, "accessibleName");
    Texts().property(29012, grCategories, "accessibleName");
    buildFileTexts();
    Texts()
        .message(FBulkDelete.msgNothingFound)
        .message(FBulkDelete.msgConfirmDelete)
        .message(FBulkDelete.msgBackupFirst)
        .message(FBulkDelete.msgBackupFailed);

    // Controls without a caption of their own: what they hold, in plain words.
    const std::pair<QWidget *, const char *> plain[] = {
        {paSideBar, "Sidebar"}, {paHelp, "Help"}, {pcAdd, "Quick entry"}, {tsAddTransaction, "Add Transaction"},
        {tsAddSchedule, "Add Recurring"}, {paActualTotals, "Actual"}, {paExpectedTotals, "Expected"},
        {paRunningTotal, "Running Total"}, {pcMain, "Pages"}, {pcCharts, "Charts"},
        {paDaySummary, "Day totals"}, {paBottomTotals, "Totals"}, {paCategoriesBottom, "Transactions of the category"},
        {grTransCat, "Transactions of the category"}, {spCategories, "Categories and their transactions"}};
    // Fixed English names for controls that have no caption text of their own.
    for (auto [w, name] : plain)
        w->setAccessibleName(QLatin1String(name));
}

void TfmMain::fileMenuOpening()
{
    UpdateCommandStates();
    // "Connect" is offered only while no file is connected.
    actOpenCurrent->setVisible(!FDm.CheckConnection());
}

void TfmMain::DeleteAllTransactionsClick()
{
    // AddCategory and the other commands need a file; without one the manager opens first, and
    // nothing runs if none gets connected.
    if (!OpenManagerIfDisconnected())
        return;
    const TBulkDeleteRange range = GetBulkDeleteRange(FDm.GetEarliestDate());
    if (!range.ok)
        return;
    const TBulkDelete::TResult r = FBulkDelete.Run(FDm, range.fromDate, range.toDate);
    // When the run reopened the file every view is reloaded; a plain deletion only marks the views
    // dirty.
    if (r.reopened)
        ReloadDatabaseViews(); // the backup closed the file: every view reads it afresh
    else if (r.outcome == TBulkDelete::Deleted)
        MarkDirty(rmAll, true, false);
}

// Gives the menu bar focus on its first visible, enabled menu; when there is none, nothing
// happens.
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
    // QDate::addMonths keeps the day within the new month: 31 January plus one month gives the
    // last day of February.
    FViews.CalendarClick(FViews.calendarDate().addMonths(months));
}

void TfmMain::DeleteInViewClick()
{
    switch (shownPage()) {
    case TMainViews::pgTransactions: btTransactionDeleteClick(); break;
    case TMainViews::pgRecurring: sbDeleteScheduleClick(); break;
    case TMainViews::pgCategories:
        // On the categories page, focus chooses the target: the transactions grid deletes
        // transactions, and anything else deletes the summary's category.
        if (grTransCat->hasFocus()) {
            if (FDm.CheckConnection())
                sbTransCatDeleteClick();
        } else {
            btCategoryDeleteClick();
        }
        break;
    default: break;
    }
}

void TfmMain::PrintInViewClick()
{
    switch (shownPage()) {
    case TMainViews::pgTransactions: sbPrintTransactionsClick(); break;
    case TMainViews::pgCategories: sbPrintCategoriesClick(); break;
    case TMainViews::pgOverview:
        // Tab 0 holds the running totals and tab 1 the expenses pie.
        if (pcCharts->currentIndex() == 0)
            sbPrintOverviewClick();
        else
            sbPrintExpensesOverviewClick();
        break;
    default: break;
    }
}

// ---- grid colours --------------------------------------------------------------------------

TDataGrid *TfmMain::GridColorTarget() const
{
    // Recurring page: the schedule grid. Categories page: the transactions grid when it has focus,
    // else the summary. Any other page: the transactions grid.
    switch (shownPage()) {
    case TMainViews::pgRecurring: return grSchedule;
    case TMainViews::pgCategories: return grTransCat->hasFocus() ? grTransCat : grCategories;
    default: return grTransactions;
    }
}

std::array<std::optional<TColor>, 4> TfmMain::GridCustomColors(TColor transactions, TColor schedule,
                                                               TColor categories)
{
    // A colour equal to the default stays out of the list. Example: only the schedule grid
    // recoloured gives {default, none, colour, none}.
    auto differing = [](TColor c) { return c == DefaultAlternateRowColor ? std::nullopt : std::optional(c); };
    return {DefaultAlternateRowColor, differing(transactions), differing(schedule), differing(categories)};
}

void TfmMain::GridColorClick()
{
    TDataGrid *grid = GridColorTarget();
    const auto custom = GridCustomColors(grTransactions->alternateRowColor(), grSchedule->alternateRowColor(),
                                         grCategories->alternateRowColor());
    // Cancel leaves the colour unchanged.
    if (const std::optional<TColor> chosen = ChooseColor(grid->alternateRowColor(), custom))
        grid->setAlternateRowColor(*chosen);
}

// ---- language ------------------------------------------------------------------------------

void TfmMain::RebuildLanguageMenu()
{
    // Only the items added by the previous rebuild are deleted; the fixed item and separator stay.
    qDeleteAll(FLanguageItems);
    FLanguageItems.clear();
    for (const TLanguageMenuItem &item : ParlexTranslator().GetLanguageMenuItems()) {
        QAction *a = mnLanguage->addAction(item.Caption);
        a->setCheckable(true);
        a->setChecked(item.Checked);
        a->setToolTip(item.Code);
        // A copy of the code is captured, so each action switches to its own language.
        const QString code = item.Code;
        connect(a, &QAction::triggered, this, [this, code] { SwitchLanguage(code); });
        FLanguageItems << a;
    }
}

void TfmMain::SwitchLanguage(const QString &code)
{
    TParlexTranslator &translator = ParlexTranslator();
    // An empty code, the current language or a failed switch stops here and leaves everything else
    // as it was.
    if (code.isEmpty() || code == translator.GetLanguage() || !translator.SwitchLanguage(code))
        return;
    // Layout direction, Qt's own translations, the calendar and the stored setting all follow the
    // language now in effect.
    QGuiApplication::setLayoutDirection(LanguageLayoutDirection(translator.GetLanguage()));
    InstallQtTranslations(translator.GetLanguage());
    FollowLanguage(mcActivityCalendar, translator.GetLanguage());
    if (FDm.Storage())
        FDm.Storage()->writeString(IniConstants::Language, translator.GetLanguage());
    // Category and schedule-type lists are reloaded, then the combos are refilled from them.
    FDm.LoadCategories();
    FDm.LoadScheduleTypes();
    RefreshAllCombos();
}
