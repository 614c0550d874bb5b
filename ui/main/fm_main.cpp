/*
 * Builds the main window and serves as the shared context for its pages and command objects. It
 * holds the data module, the edit history (FEdits), the view refresher (FViews), the question
 * object and the file and sync commands, and the pages call back into it. The constructor builds
 * the sidebar, pages, notice strip, status bar, menus and texts, and connects the views' signals
 * to the widgets. It then starts translation and shows the first month. The first-activation work
 * runs once, from event() or from a timer after showing. Settings are read in the constructor and
 * written on the first close only.
 */
#include "fm_main.h"
#include "sync_commands.h"
#include "budget_notice.h"
#include "budget_page.h"
#include "categories_page.h"
#include "charts_page.h"
#include "file_commands.h"
#include "main_dialogs.h"
#include "quick_entry.h"
#include "recurring_page.h"
#include "replaced_notice.h"
#include "sidebar_accounts.h"
#include "sidebar_totals.h"
#include "transactions_page.h"

#include "base/clock.h"
#include "base/ini_constants.h"
#include "base/settings_store.h"
#include "i18n/message_format.h"
#include "i18n/translator.h"
#include "import/data_module.h"
#include "ui/open_url.h"
#include "ui/qt_translations.h"
#include "ui/update_check_run.h"
#include "ui/widgets/calendar_day_names.h"
#include "ui/widgets/cell_text_cache.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/theme_colors.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QWindow>

TfmMain::TfmMain(Tdm &dm, QWidget *parent)
    : QMainWindow(parent), TTranslatableObject(QStringLiteral("TfmMain")), FDm(dm), FEdits(dm), FViews(dm),
      FAsk(std::make_unique<TMainDialogs>(*this, this)), FCategoryCommands(*this, Texts()), FReports(*this)
{
    setObjectName(QStringLiteral("fmMain"));
    resize(1024, 700);
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setCentralWidget(central);

    // The sidebar must exist before buildPages, which puts the totals panels and the accounts into
    // its layout and connects the quick entry's schedule button.
    buildSideBar();
    buildPages();
    // The Shown callback refreshes the caption and the command states when the replaced-file strip
    // appears.
    FReplacedNotice = new TReplacedNotice(*this, Texts(), central);
    FReplacedNotice->Shown = [this] {
        UpdateCaption();
        UpdateCommandStates();
    };
    column->addWidget(FReplacedNotice);
    column->addLayout(row, 1);
    row->addWidget(paSideBar);
    row->addWidget(pcMain, 1);
    // UpdateCommandStates and updateEditMenu return early until the menus exist, so calls made
    // during building do nothing.
    FFiles = new TFileCommands(*this, Texts(), this);
    statusBar()->setObjectName(QStringLiteral("sbMain"));
    FSync = new TSyncCommands(*this, statusBar());
    statusBar()->addWidget(FSync->laSyncStatus, 1);
    statusBar()->addPermanentWidget(FSync->CopyNotice());
    buildMenu();
    buildTexts();
    connectViews();

    // Creation in order: translation, first pages, grids (above), then the month.
    StartTranslation();
    FollowLanguage(mcActivityCalendar, ParlexTranslator().GetLanguage());
    pcMain->setCurrentIndex(0);
    FQuickEntry->showRecurring(false);
    // Arms FormActivate, which does its one-time work at the first activation or after the first
    // show.
    FViews.ActiveFirstTime = true;
    FViews.setShownPage(0);
    FViews.ShowFirstMonth(TClock::today());
    FQuickEntry->rbClicked(FQuickEntry->rbOutFlow); // fills the category combo
    UpdateCommandStates();
    // Runs after the pages exist, because it restores grid layouts, row colours and the height of
    // the categories page's bottom part.
    readSettings();
    UpdateCaption();
    FReplacedNotice->Follow();
    FSync->FileOpened();
}

TfmMain::~TfmMain()
{
    // Sync is stopped here as well as in closeEvent, so a window destroyed without a close event
    // still stops it.
    FSync->Stop();
}

void TfmMain::SetQuestions(std::unique_ptr<TMainQuestions> questions)
{
    // Replacing the question object refreshes the command states at once.
    FAsk = std::move(questions);
    UpdateCommandStates();
}

// ---- layout --------------------------------------------------------------------------------

void TfmMain::buildSideBar()
{
    paSideBar = new QWidget(this);
    paSideBar->setObjectName(QStringLiteral("paSideBar"));
    paSideBar->setAccessibleName(QStringLiteral("Sidebar"));
    // sidebarRoom and the layout of the type buttons depend on this fixed width.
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
    KeepCalendarDayNamesFitted(mcActivityCalendar);
    // Every month click repaints the calendar's days: their numbers are drawn from kept layouts.
    if (auto *days = mcActivityCalendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview")))
        days->setItemDelegate(new TCellTextDelegate(days));

    paHelp = new QWidget(paSideBar);
    paHelp->setObjectName(QStringLiteral("paHelp"));
    paHelp->setAccessibleName(QStringLiteral("Help"));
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
    // Closing the help panel stores HideHelpPanel as 1 when settings storage exists; FHelpClosed
    // also keeps netbook mode from showing the panel again.
    connect(sbClose, &QToolButton::clicked, this, [this] {
        FHelpClosed = true;
        paHelp->hide();
        if (FDm.Storage())
            FDm.Storage()->writeInteger(IniConstants::HideHelpPanel, 1);
    });
    col->addWidget(paHelp);

    FQuickEntry = new TQuickEntry(*this, Texts(), paSideBar);
    col->addWidget(FQuickEntry, 1);
    FBudgetNotice = new TBudgetNotice(Texts(), paSideBar);
    col->addWidget(FBudgetNotice);
    // The three types stand in one row when their captions fit the sidebar, else Refund goes below.
    for (const quint16 key : {29027, 29041, 29057})
        Texts().text(key, [this](const QString &) { FQuickEntry->fitTypes(sidebarRoom()); });
}

int TfmMain::sidebarRoom() const
{
    // The width inside the sidebar's margins: the fixed 237 less 4 on each side gives 229.
    const QMargins margins = paSideBar->layout()->contentsMargins();
    return paSideBar->width() - margins.left() - margins.right();
}

void TfmMain::buildPages()
{
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setAccessibleName(QStringLiteral("Pages"));
    FTransactions = new TTransactionsPage(*this, Texts(), pcMain);
    FRecurring = new TRecurringPage(*this, Texts(), pcMain);
    FCategories = new TCategoriesPage(*this, Texts(), pcMain);
    FCharts = new TChartsPage(*this, Texts(), pcMain);
    FBudget = new TBudgetPage(*this, Texts(), pcMain);
    // The order of addTab fixes each page's index, which shownPage returns and which is compared
    // with TMainViews' page constants.
    for (QWidget *page : std::initializer_list<QWidget *>{FTransactions, FRecurring, FCategories, FCharts, FBudget})
        pcMain->addTab(page, QString());
    connect(pcMain, &QTabWidget::currentChanged, this, &TfmMain::pcMainChange);
    connect(FQuickEntry->btAddSchedule, &QPushButton::clicked, FRecurring, &TRecurringPage::sbAddNewScheduleClick);

    // The month's totals: in the sidebar, and the day's under the transactions.
    FTotals = new TSidebarTotals(FDm, Texts(), paSideBar, FTransactions);
    auto *col = static_cast<QVBoxLayout *>(paSideBar->layout());
    // The totals panels are added under the budget notice, in this order.
    for (QWidget *panel : {FTotals->paActualTotals, FTotals->paExpectedTotals, FTotals->paRunningTotal, FTotals->paBudgetLeft})
        col->addWidget(panel);
    // The accounts under the calendar, shown from the second open account on.
    FSidebarAccounts = new TSidebarAccounts(*this, Texts(), paSideBar);
    // Index 1 puts the accounts right after the calendar, the first widget added in buildSideBar.
    col->insertWidget(1, FSidebarAccounts);
    // The transactions page's layout is cast to a vertical box; the day summary and the bottom
    // totals go at its end.
    auto *page = static_cast<QVBoxLayout *>(FTransactions->layout());
    page->addWidget(FTotals->paDaySummary);
    page->addWidget(FTotals->paBottomTotals);
}

void TfmMain::buildTexts()
{
    // A caption too long for the sidebar is shortened, and whole in the tool tip.
    Texts().text(29050, [this](const QString &v) {
        const QString plain = QString(v).remove(QLatin1Char('&'));
        btOnlineHelp->setAccessibleName(plain);
        btOnlineHelp->setText(v);
        const QFontMetrics metrics = btOnlineHelp->fontMetrics();
        // padding is the button's width beyond its text, so room is what the text itself may use.
        // That is the sidebar room less the close button, the layout spacing (a negative spacing
        // counts as 0) and this padding.
        const int padding = btOnlineHelp->sizeHint().width() - metrics.size(Qt::TextShowMnemonic, v).width();
        const int room = sidebarRoom() - sbClose->sizeHint().width() - qMax(0, paHelp->layout()->spacing()) - padding;
        // Shortened, the caption keeps its mnemonic.
        const QString shown = metrics.elidedText(v, Qt::ElideRight, room, Qt::TextShowMnemonic);
        btOnlineHelp->setText(shown);
        // The tool tip shows the full caption only when the text was actually shortened.
        btOnlineHelp->setToolTip(shown == v ? QString() : plain);
    });
    Texts().text(29037, [this](const QString &v) {
        const QString plain = QString(v).remove(QLatin1Char('&'));
        sbClose->setToolTip(plain);
        sbClose->setAccessibleName(plain);
    });
    auto tab = [this](QWidget *page, quint16 key) {
        Texts().text(key, [this, page](const QString &v) {
            pcMain->setTabText(pcMain->indexOf(page), v);
            page->setAccessibleName(v);
        });
    };
    tab(FTransactions, 29075);
    Texts().text(29055, [this](const QString &v) {
        // The recurring tab's caption is kept so that setRecurringCaption can add the due count to
        // it on every refresh.
        FRecurringCaption = v;
        FRecurring->setAccessibleName(v);
        setRecurringCaption(FDm.getDueScheduleCount());
    });
    tab(FCategories, 29012);
    tab(FCharts, 29051);
    tab(FBudget, 29600);
    Texts()
        .message(FBulkDelete.msgNothingFound)
        .message(FBulkDelete.msgConfirmDelete)
        .message(FBulkDelete.msgBackupFirst)
        .message(FBulkDelete.msgBackupFailed);
}

void TfmMain::connectViews()
{
    connect(mcActivityCalendar, &QCalendarWidget::clicked, this, [this](const QDate &d) { FViews.CalendarClick(d); });
    connect(mcActivityCalendar, &QCalendarWidget::activated, this,
            [this](const QDate &d) { FViews.CalendarDoubleClick(d); });
    // The month arrows move to the same day of the other month.
    connect(mcActivityCalendar, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        // FCalendarFromViews is set while the views move the calendar themselves, so the page
        // change that results is not passed back as a click.
        if (FCalendarFromViews)
            return;
        const QDate shown = FViews.calendarDate();
        if (shown.year() == year && shown.month() == month)
            return;
        const QDate first(year, month, 1);
        // The day is clamped to the new month: moving from 31 January gives 29 February in a leap
        // year.
        FViews.CalendarClick(QDate(year, month, qMin(shown.day(), first.daysInMonth())));
    });
    connect(&FViews, &TMainViews::calendarDateChanged, this, [this](const QDate &d) {
        FQuickEntry->edDate->setDate(d);
        // Guards the calendar's currentPageChanged signal against moving the views back while they
        // are setting the date.
        FCalendarFromViews = true;
        mcActivityCalendar->setSelectedDate(d);
        FCalendarFromViews = false;
    });
    connect(&FViews, &TMainViews::recurringRefreshed, this, &TfmMain::setRecurringCaption);
    connect(&FViews, &TMainViews::actualTotalsRefreshed, this, [this](const TMonthTotals &totals) {
        FTotals->Show(totals);
        paintCalendarDays();
        RefreshDaySummary();
    });
    connect(&FViews, &TMainViews::expectedTotalsRefreshed, FTotals, &TSidebarTotals::Show);
    connect(&FViews, &TMainViews::budgetRefreshed, this, [this](const TBudgetFigures &figures) {
        FTotals->ShowBudget(figures);
        FBudgetNotice->Follow(figures);
    });
    connect(&FViews, &TMainViews::budgetOverspent, this,
            [this](const TBudgetLine &line) { FBudgetNotice->ShowOver(line, FViews.currentSDate()); });
    connect(&FViews, &TMainViews::dayViewChanged, this, [this](bool on) {
        UpdateCalendarCursor();
        if (on)
            RefreshDaySummary();
    });
    // Moving to another transaction row changes the date the day summary follows.
    connect(&FDm.tmTransactions(), &TMemoryTable::currentRowChanged, this, &TfmMain::RefreshDaySummary);
    connect(&FViews, &TMainViews::databaseViewsReloaded, this, [this] {
        // Turns painting back on for the grids that DisableDataControls turned off before a
        // database operation.
        for (TDataGrid *g : grids())
            g->setUpdatesEnabled(true);
        RefreshAllCombos();
        FReplacedNotice->Follow();
        UpdateCaption();
        UpdateCommandStates();
    });
}

QString TfmMain::CaptionFor(const QString &alias)
{
    const QString program = QStringLiteral("Tallowby");
    // A null alias gives the program name alone; an alias such as "Home" gives "Home - " followed
    // by the program name.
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
    const int index = pcMain->indexOf(FRecurring);
    // A count of zero or less shows the plain caption; a count of 3 adds " (3)" after it.
    pcMain->setTabText(index, dueCount <= 0 ? FRecurringCaption
                                            : formatMessage(QStringLiteral("%s (%d)"), {FRecurringCaption, dueCount}));
}

// ---- what the parts share ------------------------------------------------------------------

QList<TDataGrid *> TfmMain::grids() const
{
    // Four grids in a fixed order. Placement, painting and settings code iterate over it, and each
    // grid's object name is the key for its stored layout and sort.
    return {FTransactions->grTransactions, FCategories->grCategories, FCategories->grTransCat, FRecurring->grSchedule};
}

void TfmMain::ReloadDatabaseViews()
{
    // Every reload is followed by telling the sync that a file is open.
    FViews.ReloadDatabaseViews();
    FSync->FileOpened();
}

void TfmMain::MarkDirty(int mask, bool refreshNow, bool force)
{
    FViews.MarkDirty(mask, refreshNow, force);
    updateEditMenu();
}

void TfmMain::PauseSync(bool keepSecret)
{
    if (keepSecret)
        FSync->KeepSecret();
    FSync->Pause();
}

void TfmMain::ResumeSync()
{
    FSync->Resume();
}

void TfmMain::DisableDataControls()
{
    for (TDataGrid *g : grids())
        g->setUpdatesEnabled(false);
}

bool TfmMain::OpenManagerIfDisconnected()
{
    // With no connection the manager opens; if it is left with no file, the window closes. The
    // return value reports whether a connection exists afterwards.
    if (!FDm.CheckConnection() && !FFiles->OpenManagerClick())
        close();
    return FDm.CheckConnection();
}

void TfmMain::ChangeViewForTransaction(const TTransaction &t)
{
    FTransactions->ChangeViewForTransaction(t);
}

void TfmMain::RefreshAllCombos()
{
    FQuickEntry->RefreshAllCombos();
}

void TfmMain::MakeRecurring(const TTransaction &t)
{
    FRecurring->EditRecurring(true, &t);
}

void TfmMain::ShowCategory(qint32 catid)
{
    FCategories->ShowCategory(catid);
}

void TfmMain::CheckEmptyCategories()
{
    // The default set is added only when the category list is empty, and the views refresh only
    // when the edit reports a change made.
    if (FDm.Categories().isEmpty() && changeMade(FEdits.SetUpCategories())) {
        RefreshAllCombos();
        MarkDirty(rfCategories, true, false);
    }
}

void TfmMain::OpenBudgetFileByName(const QString &fileName)
{
    FFiles->OpenBudgetFileByName(fileName);
}

int TfmMain::shownPage() const
{
    return pcMain->currentIndex();
}

void TfmMain::ShowPage(int page)
{
    // Choosing the page already shown emits no currentChanged, so pcMainChange is called directly
    // to refresh it all the same.
    if (pcMain->currentIndex() == page)
        pcMainChange();
    else
        pcMain->setCurrentIndex(page); // runs pcMainChange
}

void TfmMain::pcMainChange()
{
    const int page = pcMain->currentIndex();
    FQuickEntry->showRecurring(page == TMainViews::pgRecurring);
    FViews.setShownPage(page);
    // Refreshes views that were marked dirty while this page was hidden.
    FViews.RefreshDirtyViews(false);
    UpdateCommandStates();
}

bool TfmMain::ChangesAllowed() const
{
    // Changes are refused only for an open read-only file; with no connection this returns true.
    return !(FDm.CheckConnection() && FDm.IsReadOnly());
}

void TfmMain::UpdateCommandStates()
{
    if (!mnDelete)
        return; // still being built
    const bool open = FDm.CheckConnection();
    const bool edit = ChangesAllowed();
    const TMemoryTable &t = FDm.tmTransactions();
    // A transaction counts as selected when the table is not at its end and the row's tid is
    // positive.
    const bool transaction = open && !t.Eof() && t.fieldByName(QStringLiteral("tid")).toLongLong() > 0;
    FTransactions->UpdateCommandStates(edit, transaction);
    FRecurring->UpdateCommandStates(edit);
    FCategories->UpdateCommandStates(edit);
    FBudget->UpdateCommandStates(edit);
    // Quick entry: what is typed there could not be stored.
    FQuickEntry->btAddTransaction->setEnabled(edit);
    FQuickEntry->btAddSchedule->setEnabled(edit);
    FQuickEntry->mnAddNewCategory->setEnabled(edit);
    // Menus.
    for (QAction *a : {mnImport, actBulkDelete, actRestore, mnCategoriesSetup, mnRuleEditor, mnAccounts, mnTransfer, mnReconcile})
        a->setEnabled(edit);
    // Compact and password need an open, writable file; backup and copy below need only an open
    // one.
    for (QAction *a : {actCompact, actSetPassword})
        a->setEnabled(open && edit);
    for (QAction *a : {actBackup, actSaveCopy})
        a->setEnabled(open);
    const int page = shownPage();
    // Delete follows the shown page's own delete action. On the categories page, either the
    // category delete or the transaction delete is enough; on any other page Delete is off.
    mnDelete->setEnabled(page == TMainViews::pgTransactions ? FTransactions->actDeleteTransaction->isEnabled()
                         : page == TMainViews::pgRecurring  ? FRecurring->actDeleteRecurring->isEnabled()
                         : page == TMainViews::pgCategories ? FCategories->actDeleteCategory->isEnabled()
                                                                  || FCategories->actDeleteCategoryTransaction->isEnabled()
                                                            : false);
    // Print is off only on the recurring page.
    mnPrint->setEnabled(page != TMainViews::pgRecurring);
    updateEditMenu();
}

// ---- first activation and placement --------------------------------------------------------

bool TfmMain::event(QEvent *event)
{
    // The first activation runs FormActivate, which clears ActiveFirstTime itself.
    if (event->type() == QEvent::WindowActivate && FViews.ActiveFirstTime)
        FormActivate();
    // A window manager adds its frame after the window is shown: once the frame is
    // known, the window is fitted again, so the title bar does not push the bottom
    // (the totals of netbook mode) off a low screen.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && FFitToWorkArea && !FFrameFitted
        && isVisible() && windowHandle() && !windowHandle()->frameMargins().isNull()) {
        // FFrameFitted limits the second fit to the first move or resize after the frame margins
        // are known.
        FFrameFitted = true;
        fitToWorkArea();
    }
    return QMainWindow::event(event);
}

void TfmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (FFitToWorkArea)
        fitToWorkArea();
    // When the frame is already known at showing, the fit above has counted it and no second fit
    // is needed.
    FFrameFitted = windowHandle() && !windowHandle()->frameMargins().isNull();
    // A desktop that prevents focus stealing may never activate the window: the
    // first activation's work still runs, once, after the window is on screen.
    if (FViews.ActiveFirstTime)
        QTimer::singleShot(0, this, [this] {
            // The timer can fire after the window has been hidden again; FormActivate returns
            // early if activation has already done the work.
            if (isVisible())
                FormActivate();
        });
}

void TfmMain::fitToWorkArea()
{
    // A maximized or full-screen window is left where it is.
    if (isMaximized() || isFullScreen())
        return;
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown)
        return;
    const QRect work = shown->availableGeometry();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The room is the work area less the frame. A work area 600 high with a 30 top frame and a 5
    // bottom frame leaves 565, so a window 700 high is resized to 565.
    const QSize room(work.width() - frame.left() - frame.right(), work.height() - frame.top() - frame.bottom());
    if (width() > room.width() || height() > room.height())
        resize(qMin(width(), room.width()), qMin(height(), room.height()));
    // The outer rectangle, frame included, is pushed back inside the work area: right and bottom
    // first, then left and top, so on a too-small area the top-left corner stays visible.
    QRect outer(pos(), QSize(width() + frame.left() + frame.right(), height() + frame.top() + frame.bottom()));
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
    // Cleared before the work, so neither event() nor the showEvent timer can run it a second
    // time.
    FViews.ActiveFirstTime = false;
    FRecurring->approveDue(0, false);
    FDm.RestoreLastTransactionId([this](const QDate &d) { FViews.DateUpdateCallback(d); });
    FTransactions->followTable();
    CheckEmptyCategories();
    if (!FClosed) // closed while the first categories were asked for
        silentUpdateCheck(true);
}

void TfmMain::silentUpdateCheck(bool atStart)
{
    // The check itself decides by the launch count and the days since the last one.
    if (FDm.Storage() && FDm.LaunchCounter > 10)
        RunUpdateCheck(this, *FDm.Storage(), FDm.LaunchCounter, true, atStart);
}

bool TfmMain::NetbookModeForWorkArea(int workAreaHeight)
{
    // A work area below 601 pixels high means netbook mode: 600 is netbook, 601 is not.
    return workAreaHeight < 601;
}

void TfmMain::SetNetbookMode(bool on)
{
    FNetbookMode = on;
    if (mnNetbook)
        mnNetbook->setChecked(on);
    FTotals->setNetbookMode(on);
    // A low screen has no room for it; Help > Online Help does the same.
    paHelp->setVisible(!FHelpClosed && !on);
}

namespace {
const QString kLeft = QStringLiteral("fmMain\\Left");
const QString kTop = QStringLiteral("fmMain\\Top");
const QString kWidth = QStringLiteral("fmMain\\Width");
const QString kHeight = QStringLiteral("fmMain\\Height");
QString columnsKey(const QString &grid) { return QStringLiteral("fmMain\\") + grid + QStringLiteral("_Columns"); }
} // namespace

void TfmMain::readSettings()
{
    TSettingsStore *s = FDm.Storage();
    if (s) {
        // The alternate row colours are stored as decimal text; an empty or unreadable entry
        // leaves the grid's colour unchanged.
        const std::pair<TDataGrid *, const QString *> colours[] = {
            {FTransactions->grTransactions, &IniConstants::GrTransactionsAlternateRowColor},
            {FRecurring->grSchedule, &IniConstants::GrScheduleAlternateRowColor},
            {FCategories->grTransCat, &IniConstants::GrTransCatAlternateRowColor}};
        for (auto [grid, key] : colours) {
            const QString text = s->readString(*key);
            bool ok = false;
            const qlonglong v = text.toLongLong(&ok);
            if (!text.isEmpty() && ok)
                grid->setAlternateRowColor(TColor(v));
        }
        FHelpClosed = s->readInteger(IniConstants::HideHelpPanel, 0) != 0;
        paHelp->setVisible(!FHelpClosed);
        // 201 is used when no height is stored.
        FCategories->setBottomHeight(s->readInteger(IniConstants::PaCategoriesBottomHeight, 201));
        restorePlacement();
        if (s->readBool(IniConstants::Maximized, false))
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    // Netbook setting: 1 turns it on and 0 off. -1, stored or because there is no storage, means
    // decide from the primary screen's work area and fit the window to it.
    const int netbook = s ? s->readInteger(IniConstants::Netbook, -1) : -1;
    bool on = netbook == 1;
    if (netbook < 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // With no screen, a 1024x768 area is assumed, which does not count as netbook.
        const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        on = NetbookModeForWorkArea(work.height());
        FFitToWorkArea = true;
    }
    // Netbook mode always fits the window to the work area, whether it was stored or detected.
    FFitToWorkArea = FFitToWorkArea || on;
    SetNetbookMode(on);
}

void TfmMain::restorePlacement()
{
    TSettingsStore *s = FDm.Storage();
    const int w = s->readInteger(kWidth, 0), h = s->readInteger(kHeight, 0);
    // The stored position is used only together with a stored size; with either missing, the
    // default placement stays.
    if (w > 0 && h > 0) {
        move(s->readInteger(kLeft, x()), s->readInteger(kTop, y()));
        resize(w, h);
    }
    // Layouts first, then the sorts, in the grids' order.
    for (TDataGrid *g : grids())
        g->restoreLayout(QByteArray::fromBase64(s->readString(columnsKey(g->objectName())).toLatin1()));
    // Sorts are restored after all layouts; each grid's sort list is keyed by its object name.
    for (TDataGrid *g : grids())
        g->restoreSort(s->readStringList(IniConstants::gridSortList(g->objectName())));
}

void TfmMain::savePlacement()
{
    TSettingsStore *s = FDm.Storage();
    // normalGeometry keeps the size the window had before it was maximized, so a maximized window
    // is stored with its normal size plus the Maximized flag.
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    s->writeInteger(kLeft, r.x());
    s->writeInteger(kTop, r.y());
    s->writeInteger(kWidth, r.width());
    s->writeInteger(kHeight, r.height());
    for (TDataGrid *g : grids())
        s->writeString(columnsKey(g->objectName()), QString::fromLatin1(g->saveLayout().toBase64()));
    for (TDataGrid *g : grids())
        s->writeStringList(IniConstants::gridSortList(g->objectName()), g->saveSort());
}

void TfmMain::writeSettings()
{
    TSettingsStore *s = FDm.Storage();
    // Without settings storage nothing is written, placement included.
    if (!s)
        return;
    savePlacement();
    s->writeString(IniConstants::GrTransactionsAlternateRowColor,
                   QString::number(FTransactions->grTransactions->alternateRowColor()));
    s->writeString(IniConstants::GrScheduleAlternateRowColor, QString::number(FRecurring->grSchedule->alternateRowColor()));
    s->writeString(IniConstants::GrTransCatAlternateRowColor, QString::number(FCategories->grTransCat->alternateRowColor()));
    s->writeInteger(IniConstants::PaCategoriesBottomHeight, FCategories->bottomHeight());
    s->writeInteger(IniConstants::Netbook, FNetbookMode ? 1 : 0);
    s->writeBool(IniConstants::Maximized, isMaximized());
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    // Closing is never refused; the layout is saved once.
    if (!FClosed) {
        // FClosed makes a second close event skip saving and the update check. FormActivate also
        // reads it to skip the update check when the window closed during setup.
        FClosed = true;
        FSync->Stop();
        writeSettings();
        // No update check when the close comes from CloseForQuit.
        if (!FQuitting)
            silentUpdateCheck(false);
    }
    event->accept();
}

void TfmMain::CloseForQuit()
{
    FQuitting = true;
    close();
}

// ---- calendar and the day's totals ---------------------------------------------------------

QDate TfmMain::DaySummaryDate() const
{
    // A double-clicked day comes first. Otherwise the day is the current transaction's date, or
    // the calendar date when the row has none.
    if (FViews.DoubleClickDay())
        return FViews.DoubleClickDate();
    const QDate row = FDm.tmTransactions().fieldByName(QStringLiteral("tdate")).toDate();
    return row.isValid() ? row : FViews.calendarDate();
}

void TfmMain::RefreshDaySummary()
{
    const QDate day = DaySummaryDate();
    Money income, expense, refund;
    // The daily totals cover the month shown; another month's day has none here.
    if (day.isValid() && day >= FViews.currentSDate() && day <= FViews.currentEDate()) {
        // DailyTotals is indexed by the day of the month shown, so a day outside that month keeps
        // zero totals.
        income = FDm.DailyTotals.GetTotalIncome(day.day());
        expense = FDm.DailyTotals.GetTotalExpense(day.day());
        refund = FDm.DailyTotals.GetTotalRefund(day.day());
    }
    FTotals->ShowDay(day, income, expense, refund);
}

void TfmMain::UpdateCalendarCursor()
{
    mcActivityCalendar->setCursor(FViews.DoubleClickDay() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TfmMain::paintCalendarDays()
{
    // Days of the month shown that have transactions are drawn in bold.
    QSet<QDate> days;
    // Day numbers beyond the month's length are skipped: a day 31 entry in a 30-day month marks
    // nothing.
    const QDate first = FViews.currentSDate();
    if (first.isValid())
        for (const TDailyTotal &t : FDm.DailyTotals.Items())
            if (t.FDay >= 1 && t.FDay <= first.daysInMonth())
                days.insert(QDate(first.year(), first.month(), t.FDay));
    // When the set of days is unchanged, no date format is touched.
    if (days == FMarkedDays)
        return;
    // Only days that are no longer marked are reset to the default format.
    for (const QDate &d : FMarkedDays)
        if (!days.contains(d))
            mcActivityCalendar->setDateTextFormat(d, QTextCharFormat());
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    // Green under the day's number, fitted to the theme so the number stays readable.
    const QColor back = MeaningBackground(QColor(204, 255, 204), mcActivityCalendar->palette());
    marked.setBackground(back);
    marked.setForeground(ReadableOn(mcActivityCalendar->palette().color(QPalette::Text), back));
    for (const QDate &d : days)
        mcActivityCalendar->setDateTextFormat(d, marked);
    FMarkedDays = days;
}

// ---- keyboard ------------------------------------------------------------------------------

QLineEdit *TfmMain::searchBoxOfPage(int page) const
{
    switch (page) {
    case TMainViews::pgTransactions: return FTransactions->edSearchTransactions;
    case TMainViews::pgRecurring: return FRecurring->edSearchSchedule;
    case TMainViews::pgCategories: return FCategories->edSearchCategories;
    // Other pages return null, and focusSearchBox then does nothing.
    default: return nullptr;
    }
}

void TfmMain::focusSearchBox()
{
    if (QLineEdit *box = searchBoxOfPage(shownPage()))
        box->setFocus(Qt::ShortcutFocusReason);
}
