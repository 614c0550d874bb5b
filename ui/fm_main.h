#pragma once
// The program's main window: sidebar, the four pages, the main menu. It never
// touches the database; TMainViews owns the month and the refresh sequence and
// the data module does the work.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "ledger/colors.h"
#include "ledger/main_views.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <optional>

class Tdm;
struct TBackupSettings;
struct TBudgetFile;
class TDataGrid;
class TGridSelectionLink;
class QAction;
class QCalendarWidget;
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

    // ---- refresh model (forwarded to the views controller) ---------------------------
    void MarkDirty(int mask, bool refreshNow, bool force) { FViews.MarkDirty(mask, refreshNow, force); }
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
    void GridColor1Click();
    // The colour dialog; replaced by tests. nullopt when cancelled.
    std::function<std::optional<TColor>(TColor current, const std::array<std::optional<TColor>, 4> &custom)>
        ChooseColor;

    // ---- language ------------------------------------------------------------------------
    void SwitchLanguage(const QString &code);
    void RebuildLanguageMenu();

    // ---- file commands -------------------------------------------------------------------
    void OpenManagerClick();
    void BackupClick();
    void BackupSettingsClick();
    void RestoreClick();
    void CompactClick();
    void SaveCopyClick();
    void SetPasswordClick();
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

protected:
    bool event(QEvent *event) override;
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
    void refreshActualLabels();
    void refreshExpectedLabels();
    void setRecurringCaption(int dueCount);
    void focusSearchBox();
    QLineEdit *searchBoxOfPage(int page) const;
    TDataGrid *gridOfPage(int page) const;
    void restorePlacement();
    void savePlacement();
    void readSettings();
    void writeSettings();
    QAction *menuItem(QMenu *menu, const char *name, quint16 key, std::function<void()> action = {});
    void withDatabaseWork(const std::function<void()> &work);
    void initFileCommands();
    void buildFileTexts();

    Tdm &FDm;
    TMainViews FViews;
    bool FNetbookMode = false;
    bool FClosed = false;
    bool FCalendarFromViews = false;
    // Height of the lower categories panel, applied once the splitter has its size.
    int FCategoriesBottomHeight = 201;
    bool FCategoriesBottomApplied = false;
    QString FRecurringCaption;

    // sidebar
    QWidget *paSideBar = nullptr;
    QCalendarWidget *mcActivityCalendar = nullptr;
    QWidget *paHelp = nullptr;
    QPushButton *BitBtn2 = nullptr;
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
    QAction *Backup1 = nullptr, *Compact1 = nullptr, *SaveAs1 = nullptr, *SetPassword1 = nullptr,
            *Connect1 = nullptr;

    TMessageText msgBackupDone{u"TfmMain", 29111};
    TMessageText msgCompacted{u"TfmMain", 29114};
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
