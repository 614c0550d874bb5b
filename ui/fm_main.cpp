/*
 * Builds and runs the program's main window: a fixed-width side bar with calendar, help panel,
 * quick-entry pages and totals, beside a tab widget of four pages. View state lives in FViews;
 * connectViews turns its signals into widget updates, and the window feeds it calendar clicks and
 * page changes. UpdateCommandStates recomputes which commands are usable from the connection,
 * read-only state, shown page and current transaction. Settings are read at the end of
 * construction and written once at close. The first activation's work runs once through
 * FormActivate, triggered by whichever of activation or showing comes first.
 */
#include "fm_main.h"
#include "update_check_run.h"

#include "base/ini_constants.h"
#include "base/clock.h"
#include "base/settings_store.h"
#include "i18n/message_format.h"
#include "i18n/translator.h"
#include "import/data_module.h"
#include "widgets/data_grid.h"
#include "open_url.h"
#include "qt_translations.h"
#include "widgets/grid_selection_link.h"
#include "widgets/key_hook.h"
#include "widgets/theme_colors.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates an empty child widget with the given object name; every named panel and page is made
// this way.
QWidget *panel(const char *name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

TfmMain::TfmMain(Tdm &dm, QWidget *parent)
    : QMainWindow(parent), TTranslatableObject(QStringLiteral("TfmMain")), FDm(dm), FEdits(dm), FViews(dm)
{
    setObjectName(QStringLiteral("fmMain"));
    resize(1024, 700);
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setCentralWidget(central);

    // The side bar and pages must exist first, because connectViews below uses the grids and the
    // FLinks that buildPages creates.
    buildSideBar();
    buildPages();
    row->addWidget(paSideBar);
    row->addWidget(pcMain, 1);
    buildMenu();
    buildTexts();
    connectViews();

    // Creation in order: translation, first pages, grids (above), then the month.
    StartTranslation();
    FollowLanguage(mcActivityCalendar, ParlexTranslator().GetLanguage());
    pcMain->setCurrentIndex(0);
    pcAdd->setCurrentIndex(0);
    // Arms FormActivate's one-time work for the first activation or show.
    FViews.ActiveFirstTime = true;
    FViews.setShownPage(0);
    FViews.ShowFirstMonth(TClock::today());
    rbClicked(rbOutFlow); // fills the category combo
    for (QLineEdit *box : {edSearchTransactions, edSearchSchedule, edSearchCategories}) {
        searchBoxLook(box);
        connect(box, &QLineEdit::textChanged, this, [this, box] { searchBoxLook(box); });
    }
    UpdateCommandStates();
    // Settings are read after the widgets exist, because they restore grid layouts and sorts and
    // toggle the totals panels.
    readSettings();
    pcCharts->setCurrentIndex(0);
    UpdateCaption();
}

TfmMain::~TfmMain() = default;

// ---- layout --------------------------------------------------------------------------------

void TfmMain::buildSideBar()
{
    paSideBar = panel("paSideBar", this);
    paSideBar->setFixedWidth(237);
    auto *col = new QVBoxLayout(paSideBar);
    col->setContentsMargins(4, 4, 4, 4);

    mcActivityCalendar = new QCalendarWidget(paSideBar);
    mcActivityCalendar->setObjectName(QStringLiteral("mcActivityCalendar"));
    mcActivityCalendar->setAccessibleName(QStringLiteral("Calendar"));
    mcActivityCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    mcActivityCalendar->setGridVisible(false);
    // The weekend's red, as red as the theme's base lets it be and still be read.
    QTextCharFormat weekend = mcActivityCalendar->weekdayTextFormat(Qt::Saturday);
    weekend.setForeground(ReadableOn(Qt::red, mcActivityCalendar->palette().color(QPalette::Base)));
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        mcActivityCalendar->setWeekdayTextFormat(day, weekend);
    col->addWidget(mcActivityCalendar);

    paHelp = panel("paHelp", paSideBar);
    auto *help = new QHBoxLayout(paHelp);
    help->setContentsMargins(0, 0, 0, 0);
    btOnlineHelp = new QPushButton(paHelp);
    btOnlineHelp->setObjectName(QStringLiteral("BitBtn2"));
    connect(btOnlineHelp, &QPushButton::clicked, this, [] { OpenWebPage(TWebPage::OnlineHelp); });
    sbClose = new QToolButton(paHelp);
    sbClose->setObjectName(QStringLiteral("sbClose"));
    sbClose->setText(QStringLiteral("x"));
    help->addWidget(btOnlineHelp, 1);
    help->addWidget(sbClose);
    // Hiding is remembered: readSettings shows the panel again only while HideHelpPanel reads 0.
    // Without storage, the panel is hidden for this run only.
    connect(sbClose, &QToolButton::clicked, this, [this] {
        paHelp->hide();
        if (FDm.Storage())
            FDm.Storage()->writeInteger(IniConstants::HideHelpPanel, 1);
    });
    col->addWidget(paHelp);

    // Quick entry: two pages without tabs, filled by the quick-entry windows.
    pcAdd = new QStackedWidget(paSideBar);
    pcAdd->setObjectName(QStringLiteral("pcAdd"));
    tsAddTransaction = panel("tsAddTransaction", pcAdd);
    tsAddSchedule = panel("tsAddSchedule", pcAdd);
    // Index 0 is the transaction entry and index 1 the schedule entry; pcMainChange picks one to
    // match the shown page.
    pcAdd->addWidget(tsAddTransaction);
    pcAdd->addWidget(tsAddSchedule);
    col->addWidget(pcAdd, 1);

    buildQuickEntry();
    buildTotals(col);
}

void TfmMain::buildPages()
{
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    // The order of the tabs fixes the page numbers: 0 transactions, 1 recurring, 2 categories, 3
    // charts. gridOfPage and searchBoxOfPage depend on these numbers.
    tsAllTransactions = addPage("tsAllTransactions");
    buildTransactionsPage();
    tsSchedule = addPage("tsSchedule");
    buildRecurringPage();
    tsTransactionsByCategory = addPage("tsTransactionsByCategory");
    buildCategoriesPage();
    tsTotal = addPage("tsTotal");
    buildChartsPage();

    // FLinks follows this order: FLinks[0] is the transactions grid's link, FLinks[2] the
    // categories grid's and FLinks[3] the category-transactions grid's. The event filter feeds
    // type-to-search in eventFilter.
    for (TDataGrid *g : {grTransactions, grSchedule, grCategories, grTransCat}) {
        FLinks << new TGridSelectionLink(g, g->table(), this);
        g->installEventFilter(this);
    }
    connect(pcMain, &QTabWidget::currentChanged, this, &TfmMain::pcMainChange);
}

QWidget *TfmMain::addPage(const char *name)
{
    QWidget *w = panel(name, pcMain);
    pcMain->addTab(w, QString());
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(2, 2, 2, 2);
    return w;
}

void TfmMain::shareAction(QToolButton *button, QAction *action, quint16 toolbarKey)
{
    button->setDefaultAction(action);
    // The translated text becomes the action's icon text, which the button shows. Without the '&'
    // mnemonic marker it also becomes the button's accessible name, so '&New' reads 'New'.
    Texts().text(toolbarKey, [button, action](const QString &v) {
        action->setIconText(v);
        button->setAccessibleName(QString(v).remove(QLatin1Char('&')));
    });
}

QToolButton *TfmMain::addToolButton(QToolBar *bar, const char *name, quint16 key, std::function<void()> click)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    // Key 0 leaves the button without a translated text, and an empty click adds no handler.
    if (key)
        Texts().text(key, [b](const QString &v) {
            b->setText(v);
            b->setAccessibleName(QString(v).remove(QLatin1Char('&')));
        });
    if (click)
        connect(b, &QToolButton::clicked, this, std::move(click));
    bar->addWidget(b);
    return b;
}

void TfmMain::showCategorySwatches(TDataGrid *grid)
{
    // Runs per row; returning false keeps the grid's own colours for that row.
    grid->setSwatchColors([this, grid](int row, TColor &back, TColor &text) {
        // A missing or non-positive catid means the row has no category.
        const qint32 catid = qint32(grid->table()->value(row, QStringLiteral("catid")).toLongLong());
        const TCategory *c = catid > 0 ? FDm.GetCategoryById(0, catid) : nullptr;
        // Window text on a window background is the plain default, so such categories get no
        // swatch.
        if (!c || (c->FColor == clWindowText && c->FBackColor == clWindow))
            return false;
        back = c->FBackColor;
        text = c->FColor;
        return true;
    });
}

QLineEdit *TfmMain::addSearchBox(QToolBar *bar, const char *name)
{
    auto *e = new QLineEdit(bar);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(QStringLiteral("Search"));
    e->setClearButtonEnabled(true);
    e->setMaximumWidth(260);
    bar->addWidget(e);
    return e;
}

void TfmMain::searchBoxLeadsTo(QLineEdit *box, QWidget *grid)
{
    // Down, Return and Enter move focus to the grid and report the key as handled. Every other key
    // returns false.
    new TKeyHook(box, [grid](QKeyEvent *key) {
        if (key->key() != Qt::Key_Down && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        grid->setFocus(Qt::OtherFocusReason);
        return true;
    });
}

void TfmMain::connectViews()
{
    connect(mcActivityCalendar, &QCalendarWidget::clicked, this, [this](const QDate &d) { FViews.CalendarClick(d); });
    connect(mcActivityCalendar, &QCalendarWidget::activated, this,
            [this](const QDate &d) { FViews.CalendarDoubleClick(d); });
    // The month arrows move to the same day of the other month.
    connect(mcActivityCalendar, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        // This flag is set while the views themselves move the calendar, so their own date change
        // is not sent back to them.
        if (FCalendarFromViews)
            return;
        const QDate shown = FViews.calendarDate();
        // Showing the month that already holds the views' date needs no click.
        if (shown.year() == year && shown.month() == month)
            return;
        const QDate first(year, month, 1);
        // Example: from 31 January, the arrow to February 2024 selects 29 February.
        FViews.CalendarClick(QDate(year, month, qMin(shown.day(), first.daysInMonth())));
    });
    // Keeps the quick-entry date and the calendar on the views' date. The flag stops
    // currentPageChanged from treating this as the user changing the month.
    connect(&FViews, &TMainViews::calendarDateChanged, this, [this](const QDate &d) {
        edDate->setDate(d);
        FCalendarFromViews = true;
        mcActivityCalendar->setSelectedDate(d);
        FCalendarFromViews = false;
    });
    connect(&FViews, &TMainViews::transactionsRefreshed, FLinks[0], &TGridSelectionLink::followTable);
    connect(&FViews, &TMainViews::recurringRefreshed, this, &TfmMain::setRecurringCaption);
    // After a categories refresh, the category-transactions selection is dropped before both
    // category links follow their tables again.
    connect(&FViews, &TMainViews::categoriesRefreshed, this, [this] {
        grTransCat->clearSelection();
        FLinks[2]->followTable();
        FLinks[3]->followTable();
    });
    connect(&FViews, &TMainViews::actualTotalsRefreshed, this, &TfmMain::RefreshActualTotalLabels);
    connect(&FViews, &TMainViews::expectedTotalsRefreshed, this, &TfmMain::RefreshExpectedLabels);
    connect(&FViews, &TMainViews::dayViewChanged, this, [this](bool on) {
        UpdateCalendarCursor();
        if (on)
            RefreshDaySummary();
    });
    connect(&FViews, &TMainViews::transactionSelectionCleared, this, [this] { grTransactions->clearSelection(); });
    // Turns grid updates back on after DisableDataControls, then refreshes everything that depends
    // on the open data.
    connect(&FViews, &TMainViews::databaseViewsReloaded, this, [this] {
        for (TDataGrid *g : {grTransactions, grSchedule, grCategories, grTransCat})
            g->setUpdatesEnabled(true);
        RefreshAllCombos();
        UpdateCaption();
        UpdateCommandStates();
    });
}

QString TfmMain::CaptionFor(const QString &alias)
{
    const QString program = QStringLiteral("Tallowby");
    // A null alias gives the program's name alone. An alias such as 'Home' gives the alias, a
    // dash, then the program's name.
    return alias.isNull() ? program : formatMessage(QStringLiteral("%s - %s"), {alias, program});
}

void TfmMain::UpdateCaption()
{
    QString alias = FDm.CurrentBudgetFile ? FDm.CurrentBudgetFile->Alias : QString();
    // Seen at every glance, not only in the notice at opening: changes will be refused.
    if (FDm.CheckConnection() && FDm.IsReadOnly())
        alias += QStringLiteral(" [read-only]");
    setWindowTitle(CaptionFor(alias));
}

void TfmMain::setRecurringCaption(int dueCount)
{
    const int index = pcMain->indexOf(tsSchedule);
    // No count is shown when nothing is due; a caption C with 3 due items shows 'C (3)'.
    pcMain->setTabText(index, dueCount <= 0 ? FRecurringCaption
                                            : formatMessage(QStringLiteral("%s (%d)"), {FRecurringCaption, dueCount}));
}

// ---- state ---------------------------------------------------------------------------------

void TfmMain::ReloadDatabaseViews()
{
    FViews.ReloadDatabaseViews();
}

void TfmMain::DisableDataControls()
{
    // Paired with databaseViewsReloaded, which turns updates back on.
    for (TDataGrid *g : {grTransactions, grSchedule, grCategories, grTransCat})
        g->setUpdatesEnabled(false);
}

bool TfmMain::OpenManagerIfDisconnected()
{
    // The manager may open or change the database, so the connection is checked again afterwards.
    // Returns false when nothing is open even then.
    if (!FDm.CheckConnection())
        OpenManagerClick();
    return FDm.CheckConnection();
}

int TfmMain::shownPage() const
{
    return pcMain->currentIndex();
}

void TfmMain::ShowPage(int page)
{
    // setCurrentIndex with the current index emits no currentChanged, so the refresh is run
    // directly.
    if (pcMain->currentIndex() == page)
        pcMainChange();
    else
        pcMain->setCurrentIndex(page); // runs pcMainChange
}

void TfmMain::pcMainChange()
{
    const int page = pcMain->currentIndex();
    // The recurring page gets the schedule entry; every other page, charts included, gets the
    // transaction entry.
    pcAdd->setCurrentWidget(page == TMainViews::pgRecurring ? tsAddSchedule : tsAddTransaction);
    FViews.setShownPage(page);
    FViews.RefreshDirtyViews(false);
    UpdateCommandStates();
}

bool TfmMain::ChangesAllowed() const
{
    // False only for an open read-only database; with nothing open the result is true.
    return !(FDm.CheckConnection() && FDm.IsReadOnly());
}

void TfmMain::UpdateCommandStates()
{
    if (!mnDelete)
        return; // still being built
    const bool open = FDm.CheckConnection();
    const bool edit = ChangesAllowed();
    const int page = shownPage();
    const TMemoryTable &t = FDm.tmTransactions();
    // Transaction commands need a current row with a positive tid. An empty table or a row without
    // one disables them.
    const bool transaction = open && !t.Eof() && t.fieldByName(QStringLiteral("tid")).toLongLong() > 0;

    // Transactions page and the Edit menu's New Transaction.
    actNewTransaction->setEnabled(edit && EditTransaction);
    actEditTransaction->setEnabled(edit && transaction && EditTransaction);
    actDeleteTransaction->setEnabled(edit && transaction);
    actMakeRecurring->setEnabled(edit && transaction && EditSchedule);
    mnChangeCategoryTo->setEnabled(edit && transaction);
    // Recurring page.
    for (QAction *a : {actNewRecurring, actEditRecurring, actDeleteRecurring, actProcessRecurring, actProcessRecurringToday})
        a->setEnabled(edit);
    // Categories page.
    for (QAction *a : {actNewCategory, actEditCategory, actDeleteCategory, actEditCategoryTransaction, actDeleteCategoryTransaction})
        a->setEnabled(edit);
    for (QWidget *w : {static_cast<QWidget *>(sbNewCategory), static_cast<QWidget *>(sbTransCatSetCategory)})
        w->setEnabled(edit);
    mnChangeCategoryToTransCat->setEnabled(edit);
    // Quick entry: what is typed there could not be stored.
    btAddTransaction->setEnabled(edit);
    btAddSchedule->setEnabled(edit);
    mnAddNewCategory->setEnabled(edit);
    // Menus.
    for (QAction *a : {mnImport, actBulkDelete, actRestore, mnCategoriesSetup, mnRuleEditor})
        a->setEnabled(edit);
    for (QAction *a : {actCompact, actSetPassword})
        a->setEnabled(open && edit);
    for (QAction *a : {actBackup, actSaveCopy})
        a->setEnabled(open);
    // The Delete command mirrors the shown page's own delete action, and it is off on the charts
    // page.
    mnDelete->setEnabled(page == TMainViews::pgTransactions   ? actDeleteTransaction->isEnabled()
                         : page == TMainViews::pgRecurring  ? actDeleteRecurring->isEnabled()
                         : page == TMainViews::pgCategories ? actDeleteCategory->isEnabled() || actDeleteCategoryTransaction->isEnabled()
                                                            : false);
    mnPrint->setEnabled(page != TMainViews::pgRecurring);
    updateEditMenu();
}

bool TfmMain::event(QEvent *event)
{
    // The first activation runs the startup work. FormActivate clears ActiveFirstTime, so later
    // activations pass straight through.
    if (event->type() == QEvent::WindowActivate && FViews.ActiveFirstTime)
        FormActivate();
    return QMainWindow::event(event);
}

void TfmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // readSettings sets this flag on a run without a stored netbook choice, or in netbook mode.
    if (FFitToWorkArea)
        fitToWorkArea();
    // A desktop that prevents focus stealing may never activate the window: the
    // first activation's work still runs, once, after the window is on screen.
    if (FViews.ActiveFirstTime)
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                FormActivate();
        });
}

void TfmMain::fitToWorkArea()
{
    // A maximized or full-screen window already fits, so it is left alone.
    if (isMaximized() || isFullScreen())
        return;
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown)
        return;
    const QRect work = shown->availableGeometry();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The room left for the window itself is the work area minus the window frame.
    const QSize room(work.width() - frame.left() - frame.right(), work.height() - frame.top() - frame.bottom());
    if (width() > room.width() || height() > room.height())
        resize(qMin(width(), room.width()), qMin(height(), room.height()));
    QRect outer(pos(), QSize(width() + frame.left() + frame.right(), height() + frame.top() + frame.bottom()));
    // Right and bottom edges are pulled inside first, then left and top, so a frame that still
    // overflows keeps its top-left corner visible. Example: in a work area spanning 0–1365, a
    // frame at x 1000 and 600 wide moves to x 766.
    outer.moveRight(qMin(outer.right(), work.right()));
    outer.moveBottom(qMin(outer.bottom(), work.bottom()));
    outer.moveLeft(qMax(outer.left(), work.left()));
    outer.moveTop(qMax(outer.top(), work.top()));
    move(outer.topLeft());
}

void TfmMain::FormActivate()
{
    if (!FViews.ActiveFirstTime)
        return;
    // Cleared before the work, so a second call, from activation or from showEvent's deferred
    // call, returns at once.
    FViews.ActiveFirstTime = false;
    approveDue(0, false);
    FDm.RestoreLastTransactionId([this](const QDate &d) { DateUpdateCallback(d); });
    FLinks[0]->followTable();
    CheckEmptyCategories();
    silentUpdateCheck(true);
}

void TfmMain::silentUpdateCheck(bool atStart)
{
    // The check itself decides by the launch count and the days since the last one.
    if (FDm.Storage() && FDm.LaunchCounter > 10)
        RunUpdateCheck(this, *FDm.Storage(), FDm.LaunchCounter, true, atStart);
}

void TfmMain::CheckEmptyCategories()
{
    // The setup is offered only when the category list is empty. Combos and category views are
    // refreshed only when CategoriesInitialSetup reports true.
    if (FDm.Categories().isEmpty() && FDm.CategoriesInitialSetup()) {
        RefreshAllCombos();
        MarkDirty(rfCategories, true, false);
    }
}

bool TfmMain::NetbookModeForWorkArea(int workAreaHeight)
{
    // Work areas up to 600 pixels high count as netbook screens: 600 does, 601 does not.
    return workAreaHeight < 601;
}

void TfmMain::SetNetbookMode(bool on)
{
    FNetbookMode = on;
    if (mnNetbook)
        mnNetbook->setChecked(on);
    // Netbook mode trades the side bar's four totals panels for a single bottom panel.
    paRunningTotal->setVisible(!on);
    paExpectedTotals->setVisible(!on);
    paActualTotals->setVisible(!on);
    paDaySummary->setVisible(!on);
    paBottomTotals->setVisible(on);
}

// ---- settings ------------------------------------------------------------------------------

namespace {
const QString kLeft = QStringLiteral("fmMain\\Left");
const QString kTop = QStringLiteral("fmMain\\Top");
const QString kWidth = QStringLiteral("fmMain\\Width");
const QString kHeight = QStringLiteral("fmMain\\Height");
// Example: the grid 'grTransactions' gives 'fmMain\grTransactions_Columns'.
QString columnsKey(const QString &grid) { return QStringLiteral("fmMain\\") + grid + QStringLiteral("_Columns"); }
} // namespace

void TfmMain::readSettings()
{
    TSettingsStore *s = FDm.Storage();
    if (s) {
        const std::pair<TDataGrid *, const QString *> colours[] = {
            {grTransactions, &IniConstants::GrTransactionsAlternateRowColor},
            {grSchedule, &IniConstants::GrScheduleAlternateRowColor},
            {grTransCat, &IniConstants::GrTransCatAlternateRowColor}};
        for (auto [grid, key] : colours) {
            const QString text = s->readString(*key);
            bool ok = false;
            const qlonglong v = text.toLongLong(&ok);
            // Colours are stored as decimal text; an empty or non-numeric value keeps the grid's
            // own colour.
            if (!text.isEmpty() && ok)
                grid->setAlternateRowColor(TColor(v));
        }
        paHelp->setVisible(s->readInteger(IniConstants::HideHelpPanel, 0) == 0);
        FCategoriesBottomHeight = s->readInteger(IniConstants::PaCategoriesBottomHeight, 201);
        restorePlacement();
        // Maximized is applied after placement, so the restored geometry is what un-maximizing
        // returns to.
        if (s->readBool(IniConstants::Maximized, false))
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    // -1 means no stored choice, which is also the case without storage. The choice is then taken
    // from the primary screen's work area, and the window is fitted to it. With no screen, a
    // 768-pixel-high area is assumed, which is not netbook. A stored 1 turns netbook mode on; any
    // other stored value turns it off.
    const int netbook = s ? s->readInteger(IniConstants::Netbook, -1) : -1;
    bool on = netbook == 1;
    if (netbook < 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        on = NetbookModeForWorkArea(work.height());
        FFitToWorkArea = true;
    }
    // Netbook mode always fits the window to the work area. A stored 0 keeps the stored placement
    // as it is.
    FFitToWorkArea = FFitToWorkArea || on;
    SetNetbookMode(on);
}

void TfmMain::restorePlacement()
{
    TSettingsStore *s = FDm.Storage();
    // Placement is restored only when a positive size was stored; a missing position keeps the
    // current one.
    const int w = s->readInteger(kWidth, 0), h = s->readInteger(kHeight, 0);
    if (w > 0 && h > 0) {
        move(s->readInteger(kLeft, x()), s->readInteger(kTop, y()));
        resize(w, h);
    }
    // Layouts first, then the sorts, in the grids' order.
    const QList<TDataGrid *> grids{grTransactions, grCategories, grTransCat, grSchedule};
    for (TDataGrid *g : grids)
        g->restoreLayout(QByteArray::fromBase64(s->readString(columnsKey(g->objectName())).toLatin1()));
    for (TDataGrid *g : grids)
        g->restoreSort(s->readStringList(IniConstants::gridSortList(g->objectName())));
}

void TfmMain::savePlacement()
{
    TSettingsStore *s = FDm.Storage();
    // A maximized window saves its restored geometry; the maximized flag is written separately.
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    s->writeInteger(kLeft, r.x());
    s->writeInteger(kTop, r.y());
    s->writeInteger(kWidth, r.width());
    s->writeInteger(kHeight, r.height());
    const QList<TDataGrid *> grids{grTransactions, grCategories, grTransCat, grSchedule};
    for (TDataGrid *g : grids)
        s->writeString(columnsKey(g->objectName()), QString::fromLatin1(g->saveLayout().toBase64()));
    for (TDataGrid *g : grids)
        s->writeStringList(IniConstants::gridSortList(g->objectName()), g->saveSort());
}

void TfmMain::writeSettings()
{
    TSettingsStore *s = FDm.Storage();
    if (!s)
        return;
    savePlacement();
    s->writeString(IniConstants::GrTransactionsAlternateRowColor, QString::number(grTransactions->alternateRowColor()));
    s->writeString(IniConstants::GrScheduleAlternateRowColor, QString::number(grSchedule->alternateRowColor()));
    s->writeString(IniConstants::GrTransCatAlternateRowColor, QString::number(grTransCat->alternateRowColor()));
    s->writeInteger(IniConstants::PaCategoriesBottomHeight,
                    FCategoriesBottomApplied ? paCategoriesBottom->height() : FCategoriesBottomHeight);
    s->writeInteger(IniConstants::Netbook, FNetbookMode ? 1 : 0);
    s->writeBool(IniConstants::Maximized, isMaximized());
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    // Closing is never refused; the layout is saved once.
    if (!FClosed) {
        FClosed = true;
        writeSettings();
        silentUpdateCheck(false);
    }
    event->accept();
}

// ---- keyboard ------------------------------------------------------------------------------

TDataGrid *TfmMain::gridOfPage(int page) const
{
    // Page 3, the charts, has no grid, so it gets neither type-to-search nor a search box.
    switch (page) {
    case 0: return grTransactions;
    case 1: return grSchedule;
    case 2: return grCategories;
    default: return nullptr;
    }
}

QLineEdit *TfmMain::searchBoxOfPage(int page) const
{
    switch (page) {
    case 0: return edSearchTransactions;
    case 1: return edSearchSchedule;
    case 2: return edSearchCategories;
    default: return nullptr;
    }
}

void TfmMain::focusSearchBox()
{
    if (QLineEdit *box = searchBoxOfPage(shownPage()))
        box->setFocus(Qt::ShortcutFocusReason);
}

bool TfmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The stored height of the lower panel needs the splitter's real height.
    if (watched == spCategories && event->type() == QEvent::Resize && !FCategoriesBottomApplied
        && spCategories->height() > 100) {
        FCategoriesBottomApplied = true;
        const int bottom = qBound(50, FCategoriesBottomHeight, spCategories->height() - 50);
        // Example: with a splitter 500 pixels high and 201 stored, the lower part gets 201 and the
        // upper part the rest less the handle. A stored 600 is cut to 450.
        spCategories->setSizes({spCategories->height() - bottom - spCategories->handleWidth(), bottom});
    }
    // Typing in the shown page's grid starts a search with that character.
    if (event->type() == QEvent::KeyPress && watched == gridOfPage(shownPage())) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool command = key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Only plain printable characters start a search. Ctrl, Alt or Meta shortcuts, codes below
        // 28 such as Tab, Return or Escape, and Delete (127) keep their grid behaviour.
        if (!command && text.size() == 1 && text[0].unicode() >= 28 && text[0].unicode() != 127) {
            QLineEdit *box = searchBoxOfPage(shownPage());
            box->setFocus(Qt::OtherFocusReason);
            box->insert(text);
            // The key is consumed here, so the grid does not act on the character as well.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
