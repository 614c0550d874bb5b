// The transactions page's import command.
#include "fm_main.h"

#include "import/data_module.h"
#include "ui/import/fm_import_transactions.h"

// Uses ImportStatement when set, otherwise the import dialog, with its AddCategory routed to this
// window. A tid of 0 or less means nothing to show; otherwise the view moves to that transaction
// if its data loads.
void TfmMain::sbImportTransactionsClick()
{
    if (!OpenManagerIfDisconnected())
        return;
    const qint32 tid = ImportStatement ? ImportStatement()
                                       : TfmImportTransactions::ShowForImport(FDm, this, [this](TfmImportTransactions &w) {
                                             w.AddCategory = [this](int type) { return AddCategory(type); };
                                         });
    if (tid <= 0)
        return;
    TTransaction record;
    if (FDm.GetTransactionData(tid, record))
        ChangeViewForTransaction(record);
}
