/*
 * TScriptedQuestions overrides each question of TMainDialogs. Each override calls the matching
 * function in the TQuestionScript when that function is set, and otherwise falls back to
 * TMainDialogs. installIn() builds one such object over the window and gives the window ownership
 * through SetQuestions. The object keeps only a reference to the script, so the script must
 * outlive the window's use of it. Because the check runs on every call, a test may set or clear an
 * answer after installing, and the next question follows the change.
 */
#pragma once
// The main window's questions answered by a script: each one set is asked
// instead of its dialog, the others still show their dialog.
#include "ui/fm_bulk_delete.h"
#include "ui/main/fm_main.h"
#include "ui/main/main_dialogs.h"

#include <functional>

// The answers, named after the questions.
struct TQuestionScript
{
    std::function<bool(const QString &text)> AskDefaultNo;
    std::function<bool(TTransaction &record)> EditTransaction;
    std::function<int(TSchedule &record)> EditSchedule;
    std::function<int(TCategory &record, bool isNew)> GetCategory;
    std::function<bool(qint32 id, qint32 &replacement)> ReplaceDeletingCategory;
    std::function<TApprovalResult(qint32 atid)> ApproveTransactions;
    // The approval window itself, when ApproveTransactions is not set.
    std::function<bool(TfmApproveTransactions &dialog)> RunApproval;
    std::function<void(int viewRange, qint32 catid, const QDate &date)> ShowTransactionView;
    std::function<void(QWidget *chartView)> PreviewChart;
    std::function<void(const TReportDocument &report)> ShowReport;
    std::function<qint32()> ImportStatement;
    std::function<std::optional<TColor>(TColor current, const std::array<std::optional<TColor>, 4> &custom)>
        ChooseColor;
    std::function<TBulkDeleteRange(const QDate &earliest)> GetBulkDeleteRange;
    std::function<QString(const QString &currentLanguage)> RunSelfTranslate;
    std::function<QString(const TFileDialogRequest &request)> ChooseBudgetFile;
    std::function<bool(TBackupSettings &settings)> EditBackupSettings;
    std::function<bool(QString *password)> AskNewPassword;
    std::function<TBudgetFile *(TBudgetFile *current)> PickBudgetFile;
    std::function<bool(TBudgetYearRequest &request)> EditBudgetYear;
    std::function<bool(const TBudgetEstimateSource &estimate, QList<QPair<qint32, Money>> &chosen)> ChooseBudgetEstimate;
    std::function<bool(TSyncFolderRequest &request)> EditSyncFolder;
    std::function<void(const TAccountsRequest &request)> ManageAccounts;
    std::function<bool(TTransferRequest &request)> GetTransfer;
    std::function<bool(TReconcileRequest &request)> GetReconciliation;

    // Puts the script in the window's place of the dialogs.
    void installIn(TfmMain &window);
};

class TScriptedQuestions : public TMainDialogs
{
public:
    TScriptedQuestions(TfmMain &window, TQuestionScript &script)
        : TMainDialogs(window, &window), FScript(script)
    {
    }

private:
    // A reference, not a copy, so answers set on the script after installIn() take effect.
    TQuestionScript &FScript;

// Params is the parenthesised parameter list and Args the parenthesised argument list, passed both
// to the script and to the base. Example: (bool, AskDefaultNo, (const QString &text), (text))
// gives bool AskDefaultNo(const QString &text) override, returning FScript.AskDefaultNo(text) when
// it is set and TMainDialogs::AskDefaultNo(text) otherwise. Because of override, any mismatch with
// a virtual in TMainDialogs stops the build.
#define TALLOWBY_SCRIPTED(Ret, Name, Params, Args)                                                                    \
    Ret Name Params override { return FScript.Name ? FScript.Name Args : TMainDialogs::Name Args; }
    // Reference parameters such as TTransaction &record are passed on as they are, so a script can
    // fill in or change the record the window then uses.
    TALLOWBY_SCRIPTED(bool, AskDefaultNo, (const QString &text), (text))
    TALLOWBY_SCRIPTED(bool, EditTransaction, (TTransaction & record), (record))
    TALLOWBY_SCRIPTED(int, EditSchedule, (TSchedule & record), (record))
    TALLOWBY_SCRIPTED(int, GetCategory, (TCategory & record, bool isNew), (record, isNew))
    TALLOWBY_SCRIPTED(bool, ReplaceDeletingCategory, (qint32 id, qint32 &replacement), (id, replacement))
    TALLOWBY_SCRIPTED(TApprovalResult, ApproveTransactions, (qint32 atid), (atid))
    TALLOWBY_SCRIPTED(bool, RunApproval, (TfmApproveTransactions & dialog), (dialog))
    TALLOWBY_SCRIPTED(void, ShowTransactionView, (int viewRange, qint32 catid, const QDate &date),
                      (viewRange, catid, date))
    TALLOWBY_SCRIPTED(void, PreviewChart, (QWidget * chartView), (chartView))
    TALLOWBY_SCRIPTED(void, ShowReport, (const TReportDocument &report), (report))
    TALLOWBY_SCRIPTED(qint32, ImportStatement, (), ())
    TALLOWBY_SCRIPTED(std::optional<TColor>, ChooseColor,
                      (TColor current, const std::array<std::optional<TColor>, 4> &custom), (current, custom))
    TALLOWBY_SCRIPTED(TBulkDeleteRange, GetBulkDeleteRange, (const QDate &earliest), (earliest))
    TALLOWBY_SCRIPTED(QString, RunSelfTranslate, (const QString &currentLanguage), (currentLanguage))
    TALLOWBY_SCRIPTED(QString, ChooseBudgetFile, (const TFileDialogRequest &request), (request))
    TALLOWBY_SCRIPTED(bool, EditBackupSettings, (TBackupSettings & settings), (settings))
    TALLOWBY_SCRIPTED(bool, AskNewPassword, (QString * password), (password))
    TALLOWBY_SCRIPTED(TBudgetFile *, PickBudgetFile, (TBudgetFile * current), (current))
    TALLOWBY_SCRIPTED(bool, EditBudgetYear, (TBudgetYearRequest & request), (request))
    TALLOWBY_SCRIPTED(bool, ChooseBudgetEstimate,
                      (const TBudgetEstimateSource &estimate, QList<QPair<qint32, Money>> &chosen), (estimate, chosen))
    TALLOWBY_SCRIPTED(bool, EditSyncFolder, (TSyncFolderRequest & request), (request))
    TALLOWBY_SCRIPTED(void, ManageAccounts, (const TAccountsRequest &request), (request))
    TALLOWBY_SCRIPTED(bool, GetTransfer, (TTransferRequest & request), (request))
    TALLOWBY_SCRIPTED(bool, GetReconciliation, (TReconcileRequest & request), (request))
#undef TALLOWBY_SCRIPTED
};

inline void TQuestionScript::installIn(TfmMain &window)
{
    // The window takes the new object through unique_ptr, while this script stays owned by the
    // caller; the fixture calls this before show().
    window.SetQuestions(std::make_unique<TScriptedQuestions>(window, *this));
}
