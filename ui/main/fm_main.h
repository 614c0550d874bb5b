#pragma once
// The program's main window: a frame over its parts. It keeps the menu bar, the
// caption, the placement, the first activation and netbook mode; the pages, the
// quick entry, the totals and the file commands are classes of their own that
// reach each other through the window (TMainContext). It never touches the
// database: TMainViews owns the month and the refresh sequence, TLedgerEdits
// every change.
#include "account_commands.h"
#include "category_commands.h"
#include "main_context.h"
#include "report_commands.h"

#include "i18n/translatable.h"
#include "ledger/bulk_delete.h"
#include "ledger/colors.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"

#include <QMainWindow>
#include <QSet>
#include <array>
#include <memory>
#include <optional>

class Tdm;
class TBudgetNotice;
class TBudgetPage;
class TCategoriesPage;
class TChartsPage;
class TDataGrid;
class TFileCommands;
class TQuickEntry;
class TRecurringPage;
class TReplacedNotice;
class TSidebarAccounts;
class TSidebarTotals;
class TSyncCommands;
class TTransactionsPage;
class QAction;
class QCalendarWidget;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QToolButton;

class TfmMain : public QMainWindow, public TTranslatableObject, public TMainContext
{
    Q_OBJECT
public:
    explicit TfmMain(Tdm &dm, QWidget *parent = nullptr);
    ~TfmMain() override;

    // "alias - Tallowby", or the program name alone without a budget file.
    void UpdateCaption();
    static QString CaptionFor(const QString &alias);

    // ---- the parts -----------------------------------------------------------------------
    TQuickEntry &QuickEntry() override { return *FQuickEntry; }
    TTransactionsPage &TransactionsPage() override { return *FTransactions; }
    TRecurringPage &RecurringPage() { return *FRecurring; }
    TCategoriesPage &CategoriesPage() { return *FCategories; }
    TChartsPage &ChartsPage() { return *FCharts; }
    TBudgetPage &BudgetPage() { return *FBudget; }
    TBudgetNotice &BudgetNotice() { return *FBudgetNotice; }
    TSidebarTotals &Totals() { return *FTotals; }
    TFileCommands &FileCommands() { return *FFiles; }
    TReplacedNotice &ReplacedNotice() { return *FReplacedNotice; }
    TSyncCommands &Sync() { return *FSync; }
    TCategoryCommands &CategoryCommands() override { return FCategoryCommands; }
    TReportCommands &Reports() override { return FReports; }
    TAccountCommands &AccountCommands() override { return FAccountCommands; }
    // The questions the window asks: dialogs unless replaced (tests, pictures).
    TMainQuestions &Ask() override { return *FAsk; }
    void SetQuestions(std::unique_ptr<TMainQuestions> questions);

    // ---- what the parts share ------------------------------------------------------------
    Tdm &Dm() override { return FDm; }
    TLedgerEdits &Edits() override { return FEdits; }
    TMainViews &Views() override { return FViews; }
    TTranslationTable &Texts() override { return TTranslatableObject::Texts(); }
    bool changeMade(const TEditResult &result) override;
    void MarkDirty(int mask, bool refreshNow, bool force) override;
    bool ChangesAllowed() const override;
    bool OpenManagerIfDisconnected() override;
    // The one owner of the commands' enabled states, from whether a file is open, whether
    // it may be changed, the current rows and the page in view. Menus, toolbars and popups
    // share one QAction per command; the quick entry's buttons follow the same decision.
    void UpdateCommandStates() override;
    int shownPage() const override;
    // Shows a page of pcMain and runs the page change.
    void ShowPage(int page) override;
    void GridColorClick() override;
    void ChangeViewForTransaction(const TTransaction &t) override;
    void RefreshAllCombos() override;
    void MakeRecurring(const TTransaction &t) override;
    void ShowCategory(qint32 catid) override;
    void ReloadDatabaseViews() override;
    void DisableDataControls() override;
    void PauseSync(bool keepSecret = false) override;
    void ResumeSync() override;
    void CheckEmptyCategories() override;

    // ---- Edit menu: undo and redo name the action they would take ------------------------
    void updateEditMenu();
    void UndoClick();
    void RedoClick();
    QMenu *mnEdit = nullptr;
    QAction *actUndo = nullptr, *actRedo = nullptr;

    // ---- commands of the page in view ----------------------------------------------------
    // Delete: the selected rows of the page in view (on the categories page, of the grid
    // that has the focus).
    void DeleteInViewClick();
    // Print: the report or chart of the page in view.
    void PrintInViewClick();
    // Moves the shown month by that many months, to the same day where it exists.
    void ShowOtherMonth(int months);
    // F10: the menu bar takes the keyboard, its first menu open.
    void FocusMenuBar();
    void RefreshDirtyViews(bool force) { FViews.RefreshDirtyViews(force); }
    void GoToDate(const QDate &date) { FViews.GoToDate(date); }
    // Tools > Import: the import window, then the last transaction it stored.
    void sbImportTransactionsClick();
    // Tools > Delete Transactions: the range, the questions, an optional backup, the deletion.
    void DeleteAllTransactionsClick();
    // Opens a budget file named from outside; see TFileCommands.
    void OpenBudgetFileByName(const QString &fileName);

    // A quit signal (logout): closes the window as the user would, without the
    // update check of a normal close, which could keep the session waiting.
    void CloseForQuit();

    // ---- first activation ----------------------------------------------------------------
    void FormActivate();
    // The quiet update check at the first activation and at closing.
    void silentUpdateCheck(bool atStart);

    // ---- netbook mode --------------------------------------------------------------------
    // A work area lower than 601 pixels calls for the compact layout.
    static bool NetbookModeForWorkArea(int workAreaHeight);
    bool NetbookMode() const { return FNetbookMode; }
    void SetNetbookMode(bool on);

    // ---- grid colours --------------------------------------------------------------------
    // The grid whose colour "Grid Background Color" changes on the shown page.
    TDataGrid *GridColorTarget() const;
    // Custom colours A to D offered by the colour dialog; empty where a grid keeps the default.
    static std::array<std::optional<TColor>, 4> GridCustomColors(TColor transactions, TColor schedule,
                                                                 TColor categories);

    // ---- language ------------------------------------------------------------------------
    void SwitchLanguage(const QString &code);
    void RebuildLanguageMenu();
    // Settings > Language > Add/Edit Translation: the editor, then the language it wrote.
    void AddEditTranslationClick();

    // ---- sidebar: calendar and the day's totals ------------------------------------------
    void RefreshDaySummary();
    // The day whose totals the day summary shows.
    QDate DaySummaryDate() const;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildSideBar();
    void buildPages();
    void buildMenu();
    void buildEditMenu(QMenuBar *bar);
    void buildTexts();
    void connectViews();
    void pcMainChange();
    void fileMenuOpening();
    // File > Open Recent: the manager's list, the open file ticked.
    void RebuildRecentMenu();
    void setRecurringCaption(int dueCount);
    void paintCalendarDays();
    void UpdateCalendarCursor();
    void focusSearchBox();
    QLineEdit *searchBoxOfPage(int page) const;
    QList<TDataGrid *> grids() const;
    void restorePlacement();
    // Keeps the window and its frame inside the screen's work area.
    void fitToWorkArea();
    void savePlacement();
    void readSettings();
    void writeSettings();
    // The room for the quick entry's controls in the sidebar.
    int sidebarRoom() const;

    Tdm &FDm;
    TLedgerEdits FEdits;
    TMainViews FViews;
    std::unique_ptr<TMainQuestions> FAsk;
    TCategoryCommands FCategoryCommands;
    TReportCommands FReports;
    TAccountCommands FAccountCommands{*this};
    TBulkDelete FBulkDelete;
    bool FNetbookMode = false;
    bool FClosed = false;
    bool FQuitting = false;
    bool FCalendarFromViews = false;
    // The size was chosen for the screen, not restored: the frame must fit too.
    bool FFitToWorkArea = false;
    // The fit took the window manager's frame into account.
    bool FFrameFitted = false;
    // The user closed the help panel (kept in the settings).
    bool FHelpClosed = false;
    QString FRecurringCaption;
    QSet<QDate> FMarkedDays;

    // sidebar
    QWidget *paSideBar = nullptr;
    QCalendarWidget *mcActivityCalendar = nullptr;
    QWidget *paHelp = nullptr;
    QPushButton *btOnlineHelp = nullptr;
    QToolButton *sbClose = nullptr;
    TQuickEntry *FQuickEntry = nullptr;
    TSidebarTotals *FTotals = nullptr;
    TSidebarAccounts *FSidebarAccounts = nullptr;

    // pages
    QTabWidget *pcMain = nullptr;
    TTransactionsPage *FTransactions = nullptr;
    TRecurringPage *FRecurring = nullptr;
    TCategoriesPage *FCategories = nullptr;
    TChartsPage *FCharts = nullptr;
    TBudgetPage *FBudget = nullptr;
    TBudgetNotice *FBudgetNotice = nullptr;
    TFileCommands *FFiles = nullptr;
    TReplacedNotice *FReplacedNotice = nullptr;
    TSyncCommands *FSync = nullptr;

    // menu
    QMenu *mnLanguage = nullptr;
    QMenu *mnOpenRecent = nullptr;
    QList<QAction *> FLanguageItems;
    QAction *mnNetbook = nullptr;
    QAction *actBackup = nullptr, *actCompact = nullptr, *actSaveCopy = nullptr, *actSetPassword = nullptr,
            *actOpenCurrent = nullptr;
    QAction *actSyncFolder = nullptr, *actMergeCopy = nullptr;
    QAction *actRestore = nullptr, *actBulkDelete = nullptr, *mnCategoriesSetup = nullptr, *mnRuleEditor = nullptr;
    QAction *mnAccounts = nullptr, *mnTransfer = nullptr, *mnReconcile = nullptr;
    QAction *mnDelete = nullptr, *mnSearch = nullptr, *mnPrint = nullptr, *mnPreviousMonth = nullptr,
            *mnNextMonth = nullptr, *mnImport = nullptr;
};
