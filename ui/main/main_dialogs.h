/*
 * Declares the desktop answerer of TMainQuestions: each override puts one of the main window's
 * questions to the user, with the window reached through FMain and dialogs parented to FParent.
 * RunApproval is a protected virtual step, so a subclass can replace how the approval window is
 * shown while ApproveTransactions keeps the rest of the flow. addCategory gives the dialogs a way
 * to add a category so that the window's lists take it up.
 */
#pragma once
// The main window's questions as the desktop asks them: dialogs.
#include "main_questions.h"

class TMainContext;
class TfmApproveTransactions;

class TMainDialogs : public TMainQuestions
{
public:
    // Keeps main by reference, so the TMainContext must outlive this object.
    TMainDialogs(TMainContext &main, QWidget *parent);

    bool AskDefaultNo(const QString &text) override;
    bool EditTransaction(TTransaction &record) override;
    int EditSchedule(TSchedule &record) override;
    int GetCategory(TCategory &record, bool isNew) override;
    bool ReplaceDeletingCategory(qint32 id, qint32 &replacement) override;
    TApprovalResult ApproveTransactions(qint32 atid) override;
    void ShowTransactionView(int viewRange, qint32 catid, const QDate &date) override;
    void PreviewChart(QWidget *chartView) override;
    void ShowReport(const TReportDocument &report) override;
    qint32 ImportStatement() override;
    std::optional<TColor> ChooseColor(TColor current, const std::array<std::optional<TColor>, 4> &custom) override;
    TBulkDeleteRange GetBulkDeleteRange(const QDate &earliest) override;
    QString RunSelfTranslate(const QString &currentLanguage) override;
    QString ChooseBudgetFile(const TFileDialogRequest &request) override;
    bool EditBackupSettings(TBackupSettings &settings) override;
    bool AskNewPassword(QString *password) override;
    TBudgetFile *PickBudgetFile(TBudgetFile *current) override;
    bool EditBudgetYear(TBudgetYearRequest &request) override;
    bool ChooseBudgetEstimate(const TBudgetEstimateSource &estimate, QList<QPair<qint32, Money>> &chosen) override;
    bool EditSyncFolder(TSyncFolderRequest &request) override;
    void ManageAccounts(const TAccountsRequest &request) override;
    bool GetTransfer(TTransferRequest &request) override;
    bool GetReconciliation(TReconcileRequest &request) override;

protected:
    // Shows the approval window modally; true for Proceed.
    virtual bool RunApproval(TfmApproveTransactions &dialog);
    // A category added from inside a dialog: the window's lists follow.
    qint32 addCategory(int type);

    // Bound once in the constructor and never reseated; the window state the dialogs work against.
    TMainContext &FMain;
    // The parent passed at construction.
    QWidget *FParent;
};
