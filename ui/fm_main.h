#pragma once
// The program's main window: sidebar, the four pages, the main menu. It never
// touches the database; TMainViews owns the month and the refresh sequence and
// the data module does the work.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "ledger/approval.h"
#include "ledger/bulk_delete.h"
#include "ledger/colors.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"
#include "ledger/money.h"
#include "ledger/report_variables.h"

#include <QColor>
#include <QMainWindow>
#include <QSet>
#include <array>
#include <functional>
#include <optional>

class Tdm;
struct TBackupSettings;
struct TBudgetFile;
class TDataGrid;
class TMemoryTable;
class TReportDocument;
struct TBulkDeleteRange;
class TGridSelectionLink;
class QAction;
class QCalendarWidget;
class QMenuBar;
class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QRadioButton;
class TCategory;
class TCategoryCombo;
class TCategoryTrendChart;
class QModelIndex;
class QToolBar;
class QVBoxLayout;
class TShape;
class TTransactionFields;
class TOverviewChartsPage;
class TTransaction;
class TSchedule;
class TfmApproveTransactions;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QToolButton;

class TfmMain : public QMainWindow, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmMain(Tdm &dm, QWidget *parent = nullptr);
    ~TfmMain() override;

    // "alias - Tallowby", or the program name alone without a budget file.
    void UpdateCaption();
    static QString CaptionFor(const QString &alias);

    TMainViews &Views() { return FViews; }

    // ---- changes and their history ------------------------------------------------------
    // Every write of the window goes through here.
    TLedgerEdits &Edits() { return FEdits; }
    // Tells the user why a change was not made; true when it was.
    bool changeMade(const TEditResult &result);
    // Undo and Redo of the Edit menu name the action they would take.
    void updateEditMenu();
    void UndoClick();
    void RedoClick();
    QMenu *mnEdit = nullptr;
    QAction *actUndo = nullptr, *actRedo = nullptr;

    // ---- which commands are offered -----------------------------------------------------
    // The one owner of the commands' enabled states, from whether a file is open, whether
    // it may be changed, the current rows and the page in view. Menus, toolbars and popups
    // share one QAction per command; the quick entry's buttons follow the same decision.
    void UpdateCommandStates();
    // Changes are not refused: no file is open (the commands offer one) or the open one
    // may be written.
    bool ChangesAllowed() const;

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

    // ---- refresh model (forwarded to the views controller) ---------------------------
    // Every change ends here, so the Edit menu follows the history too.
    void MarkDirty(int mask, bool refreshNow, bool force)
    {
        FViews.MarkDirty(mask, refreshNow, force);
        updateEditMenu();
    }
    void RefreshDirtyViews(bool force) { FViews.RefreshDirtyViews(force); }
    void ReloadDatabaseViews();
    // Stops the grids from painting during a long database operation.
    void DisableDataControls();
    // Without a connection, offers the budget file manager; true when connected afterwards.
    bool OpenManagerIfDisconnected();
    void GoToDate(const QDate &date) { FViews.GoToDate(date); }
    void DateUpdateCallback(const QDate &date) { FViews.DateUpdateCallback(date); }

    // ---- pages ---------------------------------------------------------------------------
    int shownPage() const;
    // Shows a page of pcMain and runs the page change.
    void ShowPage(int page);

    // ---- first activation ----------------------------------------------------------------
    void FormActivate();
    void CheckEmptyCategories();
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
    void GridColorClick();
    // The colour dialog; replaced by tests. nullopt when cancelled.
    std::function<std::optional<TColor>(TColor current, const std::array<std::optional<TColor>, 4> &custom)>
        ChooseColor;

    // ---- language ------------------------------------------------------------------------
    void SwitchLanguage(const QString &code);
    void RebuildLanguageMenu();
    // Settings > Language > Add/Edit Translation: the editor, then the language it wrote
    // (fm_main_translation.cpp).
    void AddEditTranslationClick();
    // The translation editor; replaced by tests. Returns the language to switch to.
    std::function<QString(const QString &currentLanguage)> RunSelfTranslate;

    // ---- file commands -------------------------------------------------------------------
    void OpenManagerClick();
    void BackupClick();
    void BackupSettingsClick();
    void RestoreClick();
    void CompactClick();
    void SaveCopyClick();
    void SetPasswordClick();
    // Opens a budget file named from outside (a double-click on it in the file
    // manager); when it cannot be opened, the file that was open stays open.
    void OpenBudgetFileByName(const QString &fileName);
    // The open (Save false) or save dialog of budget files; replaced by tests. Empty when cancelled.
    struct TFileDialogRequest
    {
        bool Save = false;
        QString Folder;
        QString FileName;
    };
    std::function<QString(const TFileDialogRequest &request)> ChooseBudgetFile;
    // The dialogs of the file commands; replaced by tests.
    std::function<bool(TBackupSettings &settings)> EditBackupSettings;
    std::function<bool(QString *password)> AskNewPassword;
    std::function<TBudgetFile *(TBudgetFile *current)> PickBudgetFile;

    // ---- tools ---------------------------------------------------------------------------
    // Tools > Delete Transactions: the range, the questions, an optional backup, the deletion.
    void DeleteAllTransactionsClick();
    // The range dialog; replaced by tests.
    std::function<TBulkDeleteRange(const QDate &earliest)> GetBulkDeleteRange;

    // ---- sidebar: quick entry and categories (sidebar_entry.cpp) ----------------------------
    // 2 Income, 3 Refund, else 1 Expense.
    int SelectedTransactionType() const;
    // Selects the button, or runs its click handler when it is already selected.
    void rbClicked(QRadioButton *button);
    void btAddTransactionClick();
    // False when the amount is 0 and the user does not go on (No is the default).
    bool ConfirmAmount(Money value);
    // A warning with Yes and No where Enter answers No; true for Yes. Replaced by tests.
    std::function<bool(const QString &text)> AskDefaultNo;
    // Stores the record; on success the amount and notes are cleared and the view
    // moves to it. Returns the new id, or 0 or less when nothing was stored.
    qint32 AddTransaction(TTransaction &record);
    // The category editor for a new category of that type; the id of the last one
    // saved, -1 when none was.
    qint32 AddCategory(int type);
    // "Add new..." of the quick-entry combo: the new category's id, or 0.
    qint32 AddCategoryToComboBox();
    // Reloads the combo's list and keeps its category.
    void RefreshAllCombos();
    void ResetCategoryCombo(int type, QComboBox *combo, int defaultIndex, qint32 id);
    void EditCategory(qint32 id);
    void DeleteCategoryWithConfirmation(qint32 id);
    // Shows a transaction just added or changed: its month, a search that still
    // finds it, its row.
    void ChangeViewForTransaction(const TTransaction &t);
    // Id of the category selected in the quick-entry combo (0 for none or "Unknown").
    qint32 SelectedCategoryId() const;
    // The category editor: fills the record; 1 save, 6 save and add another, else
    // cancelled. Replaced by tests.
    std::function<int(TCategory &record, bool isNew)> GetCategory;
    // Picks the category that takes over the transactions of a deleted one.
    // Replaced by tests.
    std::function<bool(qint32 id, qint32 &replacement)> ReplaceDeletingCategory;

    // ---- recurring page (fm_main_recurring.cpp) ---------------------------------------------
    void buildRecurringPage();
    void sbAddNewScheduleClick();
    void sbEditScheduleClick();
    void sbDeleteScheduleClick();
    void sbScheduleProcessClick();
    void sbScheduleProcessTodayClick();
    // Recur on the transactions page: a new recurring transaction from the current row.
    void sbMakeRecurringClick();
    // The editor on a new recurring transaction (from a transaction when given) or on
    // the current one; then storing, and for "Save && Process" entering its occurrence.
    void EditRecurring(bool isNew, const TTransaction *fromTransaction);
    // Process (date null) or Process Today (date today) of the current recurring transaction.
    void ProcessRecurring(const QDate &date);
    void DeleteSelectedRecurring(TDataGrid *grid);
    // Shows a recurring transaction just stored: a search that still finds it, its row.
    void ChangeViewForSchedule(const TSchedule &record);
    void ClearSearchScheduleTextBox();
    // Magenta for held items that wait, grey for finished ones, yellow or green amounts due this month.
    void grScheduleGetCellParams(int row, const QString &field, bool selected, QColor &background,
                                 QColor &foreground);
    // The approval window for every recurring transaction (0) or one; the views
    // refresh when anything was entered.
    void approveDue(qint32 atid, bool showTransactions);
    // The recurring editor: 1 save, 6 save and process, else cancelled. Replaced by tests.
    std::function<int(TSchedule &record)> EditSchedule;
    // The approval of the due occurrences of one recurring transaction or all (0).
    std::function<TApprovalResult(qint32 atid)> ApproveTransactions;
    // Shows the approval window; true for Proceed. Unset: modal. Replaced by tests.
    std::function<bool(TfmApproveTransactions &dialog)> RunApproval;

    // ---- categories page (fm_main_categories.cpp) -------------------------------------------
    void buildCategoriesPage();
    // A new category of that type (1 expense, 2 income) from the page; the grid moves to it.
    void NewCategoryClick(int type);
    void btCategoryEditClick();
    void btCategoryDeleteClick();
    // Month, Year and 12 Months: the category's transactions over that view range.
    void sbShowTransactionsClick(int viewRange);
    void grCategoriesDblClick(const QModelIndex &index);
    // The current row of the summary changed: the trend chart and the quick entry follow.
    void dsCategoriesTotalDataChange();
    void sbTransCatEditClick();
    void sbTransCatDeleteClick();
    // Fills a "Set Category" menu with the categories of the current summary row's type.
    void pmSetCategoryPopup(QMenu *menu);
    void SetCategoryOfSelectedTransactions(TDataGrid *grid, qint32 id);
    void AddTransCatCategoryItemClick(int type);
    // The catid of the summary's current row; -1 when there is none.
    qint32 CurrentSummaryCategory() const;
    // The list of a category's transactions; replaced by tests.
    std::function<void(int viewRange, qint32 catid, const QDate &date)> ShowTransactionView;
    QToolBar *tbCategories = nullptr, *tbCategoryTransactions = nullptr;
    QToolButton *sbNewCategory = nullptr, *btCategoryEdit = nullptr, *btCategoryDelete = nullptr,
                *sbPrintCategories = nullptr, *sbShowTransactionsThisMonth = nullptr,
                *sbShowTransactionsThisYear = nullptr, *btLast12Months = nullptr, *sbTransCatEdit = nullptr,
                *sbTransCatSetCategory = nullptr, *sbTransCatDelete = nullptr;
    QMenu *pmNewCategory = nullptr, *pmSetCategory = nullptr, *pmCategoriesGrid = nullptr,
          *pmTransCatCategory = nullptr, *mnChangeCategoryToTransCat = nullptr;
    QWidget *paCategoriesBottomGrid = nullptr;
    QSplitter *spCategoryBottom = nullptr;
    TCategoryTrendChart *chCategoryTrend = nullptr;

    // ---- overview charts page (fm_main_charts.cpp) ------------------------------------------
    void buildChartsPage();
    void DrawTotalsOverviewChart();
    void DrawExpensesPieChart();
    // Any of the four series boxes: redraws the totals overview.
    void ckIncomeChartClick();
    // Any of the three radio groups: redraws the pie.
    void rgMonthOrYTDClick();
    void sbPrintOverviewClick();
    void sbPrintExpensesOverviewClick();
    TOverviewChartsPage *OverviewCharts() const { return FOverviewCharts; }
    // The chart's print preview (modal); replaced by tests.
    std::function<void(QWidget *chartView)> PreviewChart;
    TOverviewChartsPage *FOverviewCharts = nullptr;

    // ---- statement import (fm_main_import.cpp) ----------------------------------------------
    void sbImportTransactionsClick();
    // The import window: the last id stored, 0 for none. Unset: the window itself.
    std::function<qint32()> ImportStatement;

    // ---- printed reports (fm_main_reports.cpp) -----------------------------------------------
    // A period line forced on the next printed report; the caller empties it afterwards.
    QString ReportCaption;
    // The report of a template ("REP_TRANSACTIONS", ...) over the dataset, in the preview
    // window. Nothing without a connection or dataset.
    void PrintPreviewReport(const QString &title, const QString &resourceName, TMemoryTable *dataset);
    // The period lines of the reports as this window shows the month now.
    TReportPeriod ReportPeriod() const;
    void sbPrintTransactionsClick();
    // The category reports: the summary of the grid, by group (year to date, twelve months), by colour.
    void sbPrintCategoriesClick();
    void PrintCategorySummaryClick() { sbPrintCategoriesClick(); }
    void PrintCategoriesByGroupYearToDateClick();
    void PrintCategoriesByGroupTwelveMonthsClick();
    void PrintCategoriesByColorClick();
    // pmCategoryReports: the four category reports, for the categories page's Print button.
    QMenu *CategoryReportsMenu();
    // Shows a made report; the preview window unless replaced (tests, pictures).
    std::function<void(const TReportDocument &report)> ShowReport;

    // ---- sidebar: calendar and totals (sidebar_totals.cpp) ----------------------------------
    void RefreshActualTotalLabels();
    void RefreshExpectedLabels();
    void RefreshExpectedTotalLabel();
    // Names each total after its caption with its amount, as a screen reader should read it.
    void NameTotalLabels();
    void RefreshDaySummary();
    void UpdateCalendarCursor();
    // The day whose totals the day summary shows.
    QDate DaySummaryDate() const;

    // ---- transactions page (fm_main_transactions.cpp) ---------------------------------------
    void sbAddNewTransactionClick();
    void btTransactionEditClick();
    void btTransactionDeleteClick();
    // Deletes the grid's selected rows after asking; 1 when a delete ran, else 0.
    int DeleteSelectedTransactions(TDataGrid *grid);
    // Fills "Change Category To..." for the current row.
    void pmTransCategoryPopup();
    void SetTransCategoryItemClick(qint32 catid);
    void AddTransCategoryItemClick(int type);
    void ClearSearchTransactionsTextBox();
    // The transaction editor; true when saved. Replaced by tests.
    std::function<bool(TTransaction &record)> EditTransaction;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSideBar();
    void buildPages();
    void buildMenu();
    void buildTexts();
    void connectViews();
    void pcMainChange();
    void fileMenuOpening();
    void buildQuickEntry();
    TCategoryCombo *categoryCombo() const;
    void buildTotals(QVBoxLayout *col);
    void buildDaySummary();
    void buildTransactionsPage();
    // recurring page
    bool currentSchedule(TSchedule &record);
    bool storeSchedule(TSchedule &record, bool isNew);
    void dsScheduleDataChange();
    // One page of pcMain with a column layout.
    QWidget *addPage(const char *name);
    // A page toolbar's button, named and captioned from the language file (key 0: no caption).
    QToolButton *addToolButton(QToolBar *bar, const char *name, quint16 key, std::function<void()> click);
    // The button runs the command's action and follows its enabled state; its caption
    // comes from toolbarKey.
    void shareAction(QToolButton *button, QAction *action, quint16 toolbarKey);
    QLineEdit *addSearchBox(QToolBar *bar, const char *name);
    // Down and Enter in the search box move to its grid.
    void searchBoxLeadsTo(QLineEdit *box, QWidget *grid);
    // The grid's rows show their category's colours as a swatch, unless they are the plain ones.
    void showCategorySwatches(TDataGrid *grid);
    void cbCategorySelect(int index);
    void pmCategoryEditPopup();
    void paintCalendarDays();
    void searchBoxLook(QLineEdit *box);
    // The current row of the transactions grid, when there is one.
    bool currentTransaction(TTransaction &record);
    void setRecurringCaption(int dueCount);
    void focusSearchBox();
    QLineEdit *searchBoxOfPage(int page) const;
    TDataGrid *gridOfPage(int page) const;
    void restorePlacement();
    // Keeps the window and its frame inside the screen's work area.
    void fitToWorkArea();
    void savePlacement();
    void readSettings();
    void writeSettings();
    QAction *menuItem(QMenu *menu, const char *name, quint16 key, std::function<void()> action = {});
    void buildEditMenu(QMenuBar *bar);
    void setCurrentTransactionCategory(qint32 catid);
    void withDatabaseWork(const std::function<void()> &work);
    void initFileCommands();
    void buildFileTexts();

    Tdm &FDm;
    TLedgerEdits FEdits;
    TMainViews FViews;
    bool FNetbookMode = false;
    bool FClosed = false;
    bool FCalendarFromViews = false;
    // The size was chosen for the screen, not restored: the frame must fit too.
    bool FFitToWorkArea = false;
    // Height of the lower categories panel, applied once the splitter has its size.
    int FCategoriesBottomHeight = 201;
    bool FCategoriesBottomApplied = false;
    QString FRecurringCaption;

    // sidebar
    QWidget *paSideBar = nullptr;
    QCalendarWidget *mcActivityCalendar = nullptr;
    QWidget *paHelp = nullptr;
    QPushButton *btOnlineHelp = nullptr;
    QToolButton *sbClose = nullptr;
    QStackedWidget *pcAdd = nullptr;
    QWidget *tsAddTransaction = nullptr;
    QWidget *tsAddSchedule = nullptr;
    QWidget *paActualTotals = nullptr;
    QWidget *paExpectedTotals = nullptr;
    QWidget *paRunningTotal = nullptr;
    QLabel *laIncome = nullptr, *laExpenses = nullptr, *laNetIncome = nullptr;
    QLabel *laExpectedIncome = nullptr, *laExpectedExpense = nullptr, *laExpectedTotal = nullptr;
    QLabel *laRunningTotal = nullptr;
    TShape *ShapeNetIncome = nullptr, *ShapeExpectedTotal = nullptr, *ShapeRunningTotal = nullptr;
    // quick entry: the fields' own controls, under the names the window has always used
    TTransactionFields *frQuickEntry = nullptr;
    QRadioButton *rbOutFlow = nullptr, *rbInFlow = nullptr, *rbRefund = nullptr;
    QDateEdit *edDate = nullptr;
    QComboBox *cbCategory = nullptr;
    QPlainTextEdit *edNotes = nullptr;
    QLineEdit *edAmount = nullptr;
    QPushButton *btAddTransaction = nullptr, *btAddSchedule = nullptr;
    QMenu *pmCategoryEdit = nullptr;
    QAction *mnEditCategory = nullptr, *mnDeleteCategory = nullptr, *mnAddNewCategory = nullptr;
    int lastFirstItemIndex = 0;
    // The combo's category across a reload of its list, unless the kind is being changed.
    bool FSettingKind = false;
    qint32 FKeepCategory = 0;
    // day summary and netbook strip
    QLabel *laDailyTotalLabel = nullptr, *laDailyTotal = nullptr;
    QLabel *laIncomeBottom = nullptr, *laExpensesBottom = nullptr, *laNetIncomeBottom = nullptr;
    QLabel *laExpectedIncomeBottom = nullptr, *laExpectedExpenseBottom = nullptr, *laExpectedTotalBottom = nullptr;
    QLabel *laRunningTotalBottom = nullptr, *laDailyTotalLabelBottom = nullptr;
    QLabel *laTodayIncomeBottom = nullptr, *laTodayExpensesBottom = nullptr, *laTodayNetIncomeBottom = nullptr;
    TShape *ShapeNetIncomeBottom = nullptr, *ShapeExpectedTotalBottom = nullptr, *ShapeRunningTotalBottom = nullptr;
    QSet<QDate> FMarkedDays;
    // transactions page
    QToolButton *sbAddNewTransaction = nullptr, *btTransactionEdit = nullptr, *btTransactionDelete = nullptr,
                *sbMakeRecurring = nullptr, *sbPrintTransactions = nullptr, *sbImportTransactions = nullptr;
    QMenu *pmTransCategory = nullptr, *mnChangeCategoryTo = nullptr;
    QAction *actNewTransaction = nullptr, *actEditTransaction = nullptr, *actDeleteTransaction = nullptr, *actMakeRecurring = nullptr;
    // recurring page
    QToolButton *sbAddNewSchedule = nullptr, *sbEditSchedule = nullptr, *sbDeleteSchedule = nullptr,
                *sbScheduleProcess = nullptr, *sbScheduleProcessToday = nullptr;
    QMenu *pmSchedule = nullptr;
    QAction *actNewRecurring = nullptr, *actEditRecurring = nullptr, *actDeleteRecurring = nullptr, *actProcessRecurring = nullptr, *actProcessRecurringToday = nullptr;
    TMessageText msgProcessToday{u"TfmMain", 29110};
    TMessageText msgDeleteSelected{u"TfmMain", 29088};

    // pages
    QTabWidget *pcMain = nullptr;
    QWidget *tsAllTransactions = nullptr, *tsSchedule = nullptr, *tsTransactionsByCategory = nullptr,
            *tsTotal = nullptr;
    QTabWidget *pcCharts = nullptr;
    QWidget *paDaySummary = nullptr;
    QWidget *paBottomTotals = nullptr;
    QWidget *paCategoriesBottom = nullptr;
    QSplitter *spCategories = nullptr;
    QLineEdit *edSearchTransactions = nullptr, *edSearchSchedule = nullptr, *edSearchCategories = nullptr;
    TDataGrid *grTransactions = nullptr, *grSchedule = nullptr, *grCategories = nullptr, *grTransCat = nullptr;
    QList<TGridSelectionLink *> FLinks;

    // menu
    QMenu *mnLanguage = nullptr;
    QList<QAction *> FLanguageItems;
    QAction *mnNetbook = nullptr;
    QMenu *pmCategoryReports = nullptr;
    QAction *actBackup = nullptr, *actCompact = nullptr, *actSaveCopy = nullptr, *actSetPassword = nullptr,
            *actOpenCurrent = nullptr;
    QAction *actRestore = nullptr, *actBulkDelete = nullptr, *mnCategoriesSetup = nullptr, *mnRuleEditor = nullptr;
    QAction *actNewCategory = nullptr, *actEditCategory = nullptr, *actDeleteCategory = nullptr, *actEditCategoryTransaction = nullptr, *actDeleteCategoryTransaction = nullptr;
    QAction *mnDelete = nullptr, *mnSearch = nullptr, *mnPrint = nullptr,
            *mnPreviousMonth = nullptr, *mnNextMonth = nullptr, *mnImport = nullptr;

    TMessageText msgBackupDone{u"TfmMain", 29111};
    TMessageText msgToday{u"TfmMain", 29002};
    TMessageText msgYesterday{u"TfmMain", 29125};
    TMessageText msgExpenses{u"TfmMain", 29126};
    TMessageText msgRefunds{u"TfmMain", 29105};
    TMessageText msgAmountNotSet{u"TfmMain", 29118};
    TMessageText msgDeleteTransactions{u"TfmMain", 29089};
    TMessageText msgDeleteCategory{u"TfmMain", 29086};
    TMessageText msgNoCategory{u"TfmMain", 29119};
    TMessageText msgAddNewCategory{u"TfmMain", 29083};
    TMessageText msgCompacted{u"TfmMain", 29114};
    TBulkDelete FBulkDelete;
    TMessageText msgBackupFailed{u"TfmMain", 29100};
    TMessageText msgBadBackupLocation{u"TfmMain", 29106};
    TMessageText msgRestored{u"TfmMain", 29116};
    TMessageText msgRestoredKept{u"TfmMain", 29103};
    TMessageText msgNotRestored{u"TfmMain", 29115};
    TMessageText msgCopySaved{u"TfmMain", 29113};
    TMessageText msgCopyFailed{u"TfmMain", 29112};
    TMessageText msgCopyIsOpenFile{u"TfmMain", 29102};
    TMessageText msgPasswordSet{u"TfmMain", 29099};
};
