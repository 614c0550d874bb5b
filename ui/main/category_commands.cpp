/*
 * Carries out the category commands against the main context. Each command asks the user through
 * the context's dialogs, records the change in the edit history, and on success refreshes the
 * combos and marks every view dirty. Deletion first checks for transactions and recurring
 * transactions that use the category. An unused category gets a yes/no confirmation, a used one a
 * choice of replacement, and afterwards a category is shown, picked as in the delete method.
 */
#include "category_commands.h"
#include "main_context.h"

#include "i18n/translatable.h"
#include "import/data_module.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"

TCategoryCommands::TCategoryCommands(TMainContext &main, TTranslationTable &texts)
    : FMain(main)
{
    // Registers both messages with the translation table, so their text follows the chosen
    // language before any command shows them.
    texts.message(msgDeleteCategory).message(msgNoCategory);
}

qint32 TCategoryCommands::AddCategory(int type)
{
    qint32 id = -1;
    int result = 0;
    // Result 6 opens the editor again with a fresh record, so several categories can be entered in
    // a row. The id kept is the one from the last successful save: save, save, cancel returns the
    // second save's id.
    do {
        TCategory record;
        record.FCategoryType = type == 2 ? 2 : 1; // a category added for a refund is an expense category
        record.FColor = clWindowText;
        record.FBackColor = clWindow;
        // A type of zero or less opens no editor and returns -1, even though a record was already
        // built.
        if (type <= 0)
            break;
        result = FMain.Ask().GetCategory(record, true);
        // The id is taken only when the edit history reports a change made; a refused add has its
        // message shown by changeMade and leaves id as it was.
        if ((result == 1 || result == 6) && FMain.changeMade(FMain.Edits().AddCategory(record)))
            id = record.FId;
    } while (result == 6);
    return id;
}

void TCategoryCommands::EditCategory(qint32 id)
{
    Tdm &dm = FMain.Dm();
    if (!dm.CheckConnection())
        return;
    const TCategory *cached = dm.GetCategoryById(0, id);
    if (!cached) {
        dm.Ui().MessageDlg(msgNoCategory.text(), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        return;
    }
    // The dialog edits a copy, so the cached record stays unchanged when the dialog is cancelled
    // or the update is refused.
    TCategory record = *cached;
    if (FMain.Ask().GetCategory(record, false) != 1)
        return;
    if (!FMain.changeMade(FMain.Edits().UpdateCategory(record)))
        return;
    FMain.RefreshAllCombos();
    FMain.MarkDirty(rmAll, true, false);
}

void TCategoryCommands::DeleteCategoryWithConfirmation(qint32 id)
{
    Tdm &dm = FMain.Dm();
    if (!dm.CheckConnection() || id <= 0)
        return;
    // Stays -1 when the category is unused; ReplaceDeletingCategory fills it when rows must move
    // to another category.
    qint32 replacement = -1;
    bool goOn = false;
    if (!dm.CheckExistingTransactions(id) && !dm.CheckExistingRecurringTransactions(id))
        goOn = dm.Ui().MessageDlg(msgDeleteCategory.format({dm.GetCategoryNameById(0, id)}),
                                  TDataModuleUi::mtConfirmation, TDataModuleUi::mbYesNo)
               == TDataModuleUi::mrYes;
    else if (FMain.Ask().ReplaceDeletingCategory(id, replacement))
        goOn = true;
    if (!goOn)
        return;
    qint32 target = replacement;
    // The category to show afterwards is the chosen replacement if there is one. Otherwise, on the
    // categories page, it is the neighbour of the current row, looked up before the delete removes
    // that row; on any other page it is 0.
    if (target < 0)
        target = FMain.shownPage() == TMainViews::pgCategories
                     ? dm.GetNeighbor(dm.quCategories().table(), QStringLiteral("catid"))
                     : 0;
    // Moving the rows and deleting the category are one change: both or neither.
    if (!FMain.changeMade(FMain.Edits().DeleteCategory(id, replacement)))
        return;
    FMain.RefreshAllCombos();
    FMain.MarkDirty(rmAll, true, false);
    if (target >= 0)
        FMain.ShowCategory(target);
}
