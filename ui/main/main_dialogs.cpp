/*
 * Answers the main window's questions with modal dialogs, each parented to FParent and, where it
 * needs the ledger, given FMain.Dm(). The transaction, schedule, import and replace-category
 * editors get an AddCategory hook so a category can be created without leaving the dialog. The
 * approval dialog gets an EditTransaction hook that leads back into this class, so approved rows
 * are edited the same way as any other. The class holds only the context and the parent widget;
 * results go straight back to the caller.
 */
#include "main_dialogs.h"
#include "category_commands.h"
#include "main_context.h"

#include "base/program_version.h"
#include "import/data_module.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"
#include "ui/budget_file_filter.h"
#include "ui/charts/chart_print.h"
#include "ui/fm_accounts.h"
#include "ui/fm_approve_transactions.h"
#include "ui/fm_backup_setup.h"
#include "ui/fm_budget_file_manager.h"
#include "ui/fm_budget_estimate.h"
#include "ui/fm_budget_year.h"
#include "ui/fm_bulk_delete.h"
#include "ui/fm_category.h"
#include "ui/fm_reconcile.h"
#include "ui/fm_replace_deleting_category.h"
#include "ui/fm_schedule.h"
#include "ui/fm_self_translate.h"
#include "ui/fm_set_db_password.h"
#include "ui/fm_sync_folder.h"
#include "ui/fm_transaction.h"
#include "ui/fm_transfer.h"
#include "ui/fm_transaction_view.h"
#include "ui/import/fm_import_transactions.h"
#include "ui/reports/print_report.h"
#include "ui/widgets/paint_color.h"
#include "update/build_settings.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

TMainDialogs::TMainDialogs(TMainContext &main, QWidget *parent)
    : FMain(main), FParent(parent)
{
}

// Adds through the category commands and refreshes the window's category lists only when an id
// above zero comes back; zero or less is returned as it is, with no refresh.
qint32 TMainDialogs::addCategory(int type)
{
    const qint32 id = FMain.CategoryCommands().AddCategory(type);
    if (id > 0)
        FMain.RefreshAllCombos();
    return id;
}

// No is the default button, so pressing Enter declines. The plain text format shows any markup in
// the text literally instead of interpreting it.
bool TMainDialogs::AskDefaultNo(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Yes | QMessageBox::No, FParent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// The hooks are set in the setup callback handed to the editor. Without two or more open accounts
// the editor keeps its own account handling.
bool TMainDialogs::EditTransaction(TTransaction &record)
{
    return TfmTransaction::EditTransaction(FMain.Dm(), record, FParent, [this](TfmTransaction &editor) {
        editor.AddCategory = [this](int type) { return addCategory(type); };
        // The account is chosen while there are two or more open ones.
        if (FMain.Views().OpenAccountCount() >= 2)
            editor.setAccounts(FMain.Views().Accounts());
    });
}

// The same add-category hook as the transaction editor, but no account list is given.
int TMainDialogs::EditSchedule(TSchedule &record)
{
    return TfmSchedule::EditSchedule(FMain.Dm(), record, FParent, [this](TfmSchedule &editor) {
        editor.AddCategory = [this](int type) { return addCategory(type); };
    });
}

// GetCategoryList(0) may return null; an empty list is passed instead, so the dialog still opens
// with no categories to compare against.
int TMainDialogs::GetCategory(TCategory &record, bool isNew)
{
    Tdm &dm = FMain.Dm();
    const QList<TCategory *> *all = dm.GetCategoryList(0);
    return TfmCategory::GetCategory(record, all ? *all : QList<TCategory *>(), dm.CategoryGroups(), isNew, FParent);
}

// The hook calls the category commands directly, so the window's category lists are not refreshed
// here as they are in addCategory.
bool TMainDialogs::ReplaceDeletingCategory(qint32 id, qint32 &replacement)
{
    return TfmReplaceDeletingCategory::ReplaceDeletingCategory(
        FMain.Dm(), [this](int type) { return FMain.CategoryCommands().AddCategory(type); }, id, replacement, FParent);
}

// Kept separate so ApproveTransactions can pass the run step as a callback; true only when the
// dialog was accepted.
bool TMainDialogs::RunApproval(TfmApproveTransactions &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

TApprovalResult TMainDialogs::ApproveTransactions(qint32 atid)
{
    return TfmApproveTransactions::ShowForApprove(
        FMain.Dm(), atid, FParent,
        [this](TfmApproveTransactions &dialog) {
            dialog.EditTransaction = [this](TTransaction &record) { return EditTransaction(record); };
        },
        [this](TfmApproveTransactions &dialog) { return RunApproval(dialog); });
}

// Any change made in the view marks every view dirty (rmAll) and refreshes at once, without
// forcing.
void TMainDialogs::ShowTransactionView(int viewRange, qint32 catid, const QDate &date)
{
    TfmTransactionView::ShowTransactionView(FMain.Dm(), viewRange, catid, date, FParent,
                                            [this] { FMain.MarkDirty(rmAll, true, false); });
}

void TMainDialogs::PreviewChart(QWidget *chartView)
{
    PreviewChartPrint(chartView, FParent);
}

void TMainDialogs::ShowReport(const TReportDocument &report)
{
    ShowReportPreview(FMain.Dm(), report, FParent);
}

qint32 TMainDialogs::ImportStatement()
{
    // As in ReplaceDeletingCategory, a category added here does not refresh the window's category
    // lists.
    return TfmImportTransactions::ShowForImport(FMain.Dm(), FParent, [this](TfmImportTransactions &w) {
        w.AddCategory = [this](int type) { return FMain.CategoryCommands().AddCategory(type); };
    });
}

// Every custom slot is reset to white first, so colours from an earlier call do not linger. Slots
// 0 to 3 are then filled from the set entries only; for example {none, c, none, none} leaves slot
// 1 coloured and the rest white. A cancelled dialog gives nullopt, so the caller keeps its colour.
std::optional<TColor> TMainDialogs::ChooseColor(TColor current, const std::array<std::optional<TColor>, 4> &custom)
{
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    for (int i = 0; i < 4; ++i)
        if (custom[i])
            QColorDialog::setCustomColor(i, PaintColor(*custom[i]));
    QColorDialog dialog(PaintColor(current), FParent);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ToTColor(dialog.currentColor());
}

TBulkDeleteRange TMainDialogs::GetBulkDeleteRange(const QDate &earliest)
{
    return TfmBulkDelete::GetBulkDeleteRange(earliest, FParent);
}

QString TMainDialogs::RunSelfTranslate(const QString &currentLanguage)
{
    return TfmSelfTranslate::ShowSelfTranslate(currentLanguage, QStringLiteral("tlw"), ProgramVersion(),
                                               SiteBaseUrl(), FParent);
}

// One dialog serves both cases: a save request allows a new name, and an open request accepts only
// an existing file. The default suffix is added when the typed name has none. Cancelling returns
// an empty string.
QString TMainDialogs::ChooseBudgetFile(const TFileDialogRequest &request)
{
    QFileDialog dialog(FParent, QString(), request.Folder, BudgetFileFilter());
    dialog.setObjectName(request.Save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QLatin1String(BudgetFileSuffix));
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// This and the methods below pass their request to the matching dialog with FParent as the parent
// and return the dialog's answer.
bool TMainDialogs::EditBackupSettings(TBackupSettings &settings)
{
    return TfmBackupSetup::GetSettings(settings, FParent);
}

bool TMainDialogs::AskNewPassword(QString *password)
{
    return TfmSetDBPassword::GetPassword(password, FParent);
}

TBudgetFile *TMainDialogs::PickBudgetFile(TBudgetFile *current)
{
    return TfmBudgetFileManager::GetBudgetFile(FMain.Dm(), current, FParent);
}

bool TMainDialogs::EditBudgetYear(TBudgetYearRequest &request)
{
    return TfmBudgetYear::EditYear(request, FParent);
}

bool TMainDialogs::ChooseBudgetEstimate(const TBudgetEstimateSource &estimate, QList<QPair<qint32, Money>> &chosen)
{
    return TfmBudgetEstimate::ChooseEstimate(estimate, chosen, FParent);
}

bool TMainDialogs::EditSyncFolder(TSyncFolderRequest &request)
{
    return TfmSyncFolder::EditSyncFolder(request, FParent);
}

void TMainDialogs::ManageAccounts(const TAccountsRequest &request)
{
    TfmAccounts::ShowAccounts(request, FParent);
}

bool TMainDialogs::GetTransfer(TTransferRequest &request)
{
    return TfmTransfer::GetTransfer(request, FParent);
}

bool TMainDialogs::GetReconciliation(TReconcileRequest &request)
{
    return TfmReconcile::GetReconciliation(request, FParent);
}
