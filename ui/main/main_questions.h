#pragma once
// Everything the main window asks its user, in one place: the desktop answers
// with dialogs (TMainDialogs), tests and picture runs with a script.
#include "ledger/accounts.h"
#include "ledger/approval.h"
#include "ledger/budget_figures.h"
#include "ledger/colors.h"
#include "ledger/reconcile.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

struct TBackupSettings;
struct TBudgetFile;
struct TBulkDeleteRange;
class TCategory;
class TReportDocument;
class TSchedule;
class TTransaction;
class QWidget;

// The open (Save false) or save dialog of budget files.
struct TFileDialogRequest
{
    bool Save = false;
    QString Folder;
    QString FileName;
};

// The twelve months of one category's budget in a year (index 0 January): the
// amounts they have, nullopt where none applies; the dialog changes Months.
struct TBudgetYearRequest
{
    QString Category;
    int Year = 0;
    std::optional<Money> EveryMonth;
    QList<std::optional<Money>> Months;
};
// The estimates for the months before the month shown, averaged over months and rounded to step.
using TBudgetEstimateSource = std::function<QList<TBudgetEstimate>(int months, Money step)>;

// File > Sync with a Folder: what the window knows, then what the person chose.
struct TSyncFolderRequest
{
    enum TAction { saSync, saJoin, saForget, saStop };
    bool Syncing = false;     // the open budget file syncs with Folder
    bool HasPassword = false; // the open budget file has a password: it is the sync's secret
    bool CanSync = true;      // a budget file is open and may be changed
    QString Folder;
    QStringList Computers;    // the other computers seen, by id
    TAction Action = saSync;
    QString Secret;           // saSync without a password: the passphrase; saJoin: the ledger's password or passphrase
    QString NewFile;          // saJoin
    bool Protect = false;     // saJoin: the new budget file takes Secret as its password
    QString Forget;           // saForget: the computer
};

// The accounts dialog: it shows List() and hands every change to Store (true
// when stored), then shows List() again. The dialog itself writes nothing.
struct TAccountsRequest
{
    std::function<QList<TAccountBalance>()> List;
    std::function<bool(TAccount &account, bool isNew)> Store;
};

// A transfer between two open accounts; with Id set, the side of an existing
// transfer being edited (its accounts stay, date, amount and notes change).
struct TTransferRequest
{
    QList<TAccount> Accounts;
    qint32 Id = 0;
    QDate Date;
    Money Amount;
    qint32 From = 0, To = 0;
    QString Notes;
};

// Reconciling an account against a statement: the dialog shows the figures of the
// account, date and ticked rows it is asked for, and on Finish leaves in the request
// the account, date, balance and ticked rows to mark reconciled.
using TReconcileSource = std::function<TReconciliation(qint32 acid, const QDate &day, Money balance)>;
struct TReconcileRequest
{
    QList<TAccount> Accounts;
    qint32 Account = 0;
    QDate Date;
    Money Balance;
    QList<qint32> Ticked;
    TReconcileSource Figures;
};

class TMainQuestions
{
public:
    virtual ~TMainQuestions() = default;

    // A warning with Yes and No where Enter answers No; true for Yes.
    virtual bool AskDefaultNo(const QString &text) = 0;
    // The transaction editor; true when saved.
    virtual bool EditTransaction(TTransaction &record) = 0;
    // The recurring editor: TfmSchedule's srSave, srSaveAndProcess, else cancelled.
    virtual int EditSchedule(TSchedule &record) = 0;
    // The category editor: 1 save, 6 save and add another (new ones), else cancelled.
    virtual int GetCategory(TCategory &record, bool isNew) = 0;
    // Picks the category that takes over the transactions of a deleted one.
    virtual bool ReplaceDeletingCategory(qint32 id, qint32 &replacement) = 0;
    // The approval of the due occurrences of one recurring transaction or all (0).
    virtual TApprovalResult ApproveTransactions(qint32 atid) = 0;
    // The list of a category's transactions over a view range.
    virtual void ShowTransactionView(int viewRange, qint32 catid, const QDate &date) = 0;
    // A chart's print preview.
    virtual void PreviewChart(QWidget *chartView) = 0;
    // A made report in the preview window.
    virtual void ShowReport(const TReportDocument &report) = 0;
    // The import window: the last id stored, 0 for none.
    virtual qint32 ImportStatement() = 0;
    // The colour dialog with custom colours A to D; nullopt when cancelled.
    virtual std::optional<TColor> ChooseColor(TColor current, const std::array<std::optional<TColor>, 4> &custom) = 0;
    // The range of Tools > Delete Transactions.
    virtual TBulkDeleteRange GetBulkDeleteRange(const QDate &earliest) = 0;
    // The translation editor; the language to switch to.
    virtual QString RunSelfTranslate(const QString &currentLanguage) = 0;
    // A budget file to open or save to; empty when cancelled.
    virtual QString ChooseBudgetFile(const TFileDialogRequest &request) = 0;
    virtual bool EditBackupSettings(TBackupSettings &settings) = 0;
    virtual bool AskNewPassword(QString *password) = 0;
    // The budget file manager; the file picked, or null.
    virtual TBudgetFile *PickBudgetFile(TBudgetFile *current) = 0;
    // The year dialog of a category's budget; true when Months is to be stored.
    virtual bool EditBudgetYear(TBudgetYearRequest &request) = 0;
    // The estimate window, shown before anything is stored: the (category,
    // amount) pairs to store as every-month amounts; false when cancelled.
    virtual bool ChooseBudgetEstimate(const TBudgetEstimateSource &estimate, QList<QPair<qint32, Money>> &chosen) = 0;
    // The sync folder dialog; true when the request's action is to be done.
    virtual bool EditSyncFolder(TSyncFolderRequest &) { return false; }
    // The accounts dialog.
    virtual void ManageAccounts(const TAccountsRequest &request) = 0;
    // The transfer dialog; true when the request is to be stored.
    virtual bool GetTransfer(TTransferRequest &request) = 0;
    // The reconcile dialog; true on Finish.
    virtual bool GetReconciliation(TReconcileRequest &request) = 0;
};
