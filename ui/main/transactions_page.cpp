/*
 * Builds the all-transactions page: a toolbar, a grid on the data module's transactions table, an
 * account view, a search box and a popup menu whose actions also drive the toolbar buttons.
 * Commands act on the grid's current row or on its selected rows through FMain.Edits(); after a
 * change, changeMade, MarkDirty, GoToDate and Locate bring the grid back to the row touched. Which
 * commands are enabled is decided through FMain.UpdateCommandStates, which the table's row and
 * reset signals call and which reaches this page's UpdateCommandStates.
 */
#include "transactions_page.h"
#include "account_view.h"
#include "account_commands.h"
#include "category_commands.h"
#include "main_context.h"
#include "page_tools.h"
#include "quick_entry.h"
#include "report_commands.h"

#include "i18n/translatable.h"
#include "import/data_module.h"
#include "ledger/filter.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/grid_selection_link.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TTransactionsPage::TTransactionsPage(TMainContext &main, TTranslationTable &texts, QWidget *parent)
    : QWidget(parent), FMain(main)
{
    setObjectName(QStringLiteral("tsAllTransactions"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(2, 2, 2, 2);
    Tdm &dm = FMain.Dm();
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar2"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Buttons of commands get their action below.
    sbAddNewTransaction = addToolButton(texts, bar, "sbAddNewTransaction", 0);
    btTransactionEdit = addToolButton(texts, bar, "btTransactionEdit", 0);
    btTransactionDelete = addToolButton(texts, bar, "btTransactionDelete", 0);
    sbMakeRecurring = addToolButton(texts, bar, "sbMakeRecurring", 0);
    bar->addSeparator();

    grTransactions = new TDataGrid(QStringLiteral("grTransactions"), this);
    // Shift and Ctrl pick several rows for Delete and Change Category.
    grTransactions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The grid shows dm.tmTransactions(), and every method here reads its rows from that same
    // table.
    grTransactions->setTable(&dm.tmTransactions());
    Accounts = new TAccountView(FMain, texts, bar, grTransactions);
    edSearchTransactions = addSearchBox(texts, bar, "edSearchTransactions", grTransactions);
    bar->addSeparator();
    sbPrintTransactions = addToolButton(texts, bar, "sbPrintTransactions", 29052, [this] { FMain.Reports().PrintTransactions(); });
    sbImportTransactions = addToolButton(texts, bar, "sbImportTransactions", 0); // the Tools menu's action
    page->addWidget(bar);

    // Sorting is done by the data module on its memory dataset, not by the grid.
    grTransactions->setSortHandler([&dm](const QString &field, bool descending) { dm.SortMemoryDataset(field, descending); });
    grTransactions->setCellParams([this](int row, const QString &field, bool selected, TDataGrid::TCellLook &look) {
        const TMemoryTable &t = FMain.Dm().tmTransactions();
        // Rows made from a recurring transaction.
        if (t.value(row, QStringLiteral("atid")).toLongLong() > 0)
            look.font.setItalic(true);
        // The rows of the category chosen in the quick entry.
        if (field == QLatin1String("name")) {
            const QString marked = FMain.QuickEntry().MarkedCategoryName();
            if (!marked.isNull() && t.value(row, QStringLiteral("name")).toString() == marked)
                (selected ? look.foreground : look.background) = QColor(255, 255, 0);
        }
    });
    showCategorySwatches(dm, grTransactions);
    grTransactions->setStretchField(QStringLiteral("notes"));
    texts.property(29075, grTransactions, "accessibleName");
    page->addWidget(grTransactions, 1);
    // Keeps the grid's selection on the table's current row after refreshes.
    FLink = new TGridSelectionLink(grTransactions, grTransactions->table(), this);

    // The grid's popup menu.
    pmTransCategory = new QMenu(this);
    pmTransCategory->setObjectName(QStringLiteral("pmTransCategory"));
    mnChangeCategoryTo = pmTransCategory->addMenu(QString());
    mnChangeCategoryTo->setObjectName(QStringLiteral("mnChangeCategoryTo"));
    texts.property(29015, mnChangeCategoryTo->menuAction(), "text");
    pmTransCategory->addSeparator();
    // Each menu item calls a click method and shares its action with a toolbar button, so enabling
    // the action also enables the button.
    auto command = [this, &texts](const char *name, quint16 key, void (TTransactionsPage::*click)(),
                                  QToolButton *button, quint16 toolbarKey) {
        QAction *a = menuItem(texts, pmTransCategory, name, key, [this, click] { (this->*click)(); });
        shareAction(texts, button, a, toolbarKey);
        return a;
    };
    // New is also the Edit menu's "New Transaction".
    actNewTransaction = command("New1", 29160, &TTransactionsPage::sbAddNewTransactionClick, sbAddNewTransaction, 29045);
    actNewTransaction->setShortcut(QKeySequence::New);
    actEditTransaction = command("Edit1", 29025, &TTransactionsPage::btTransactionEditClick, btTransactionEdit, 29025);
    actDeleteTransaction = command("Delete1", 29020, &TTransactionsPage::btTransactionDeleteClick, btTransactionDelete, 29020);
    pmTransCategory->addSeparator();
    actMakeRecurring = menuItem(texts, pmTransCategory, "Recur1", 29056, [this] {
        TTransaction record;
        // Acts on the current row only, not on every selected row.
        if (currentTransaction(record))
            FMain.MakeRecurring(record);
    });
    shareAction(texts, sbMakeRecurring, actMakeRecurring, 29056);
    pmTransCategory->addSeparator();
    menuItem(texts, pmTransCategory, "ChangeBackground1", 29014, [this] { FMain.GridColorClick(); });
    grTransactions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grTransactions, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Enabling and the category submenu are worked out again just before the menu shows.
        pmTransCategoryPopup();
        pmTransCategory->exec(grTransactions->viewport()->mapToGlobal(pos));
    });

    connect(grTransactions, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // Goes through the action's enabled state, so a double-click edits nothing while editing
        // is not allowed.
        if (index.isValid() && actEditTransaction->isEnabled())
            btTransactionEditClick();
    });
    deleteKeyRuns(grTransactions, actDeleteTransaction);
    typingSearches(grTransactions, edSearchTransactions);
    Accounts->hookSpaceKey(); // before a search starts with the space typed

    // The search box; the report names it.
    connect(edSearchTransactions, &QLineEdit::textChanged, this, [this](const QString &t) {
        // The report gets the search text even when no ledger is open; the filter is set only with
        // a connection.
        FMain.Reports().Search = t;
        if (FMain.Dm().CheckConnection())
            FMain.Dm().SetViewFilter(veTransactions, t);
    });

    // Commands that need a current row follow it.
    TMemoryTable *table = &dm.tmTransactions();
    auto follow = [this] { FMain.UpdateCommandStates(); };
    connect(table, &TMemoryTable::currentRowChanged, this, follow);
    connect(table, &QAbstractItemModel::modelReset, this, follow);
    connect(table, &QAbstractItemModel::layoutChanged, this, follow);
    connect(table, &QAbstractItemModel::rowsRemoved, this, follow);
    connect(table, &QAbstractItemModel::rowsInserted, this, follow);
    connect(&FMain.Views(), &TMainViews::transactionsRefreshed, FLink, &TGridSelectionLink::followTable);
    connect(&FMain.Views(), &TMainViews::categoriesRefreshed, this,
            [this] { fitCategoryNames(FMain.Dm(), grTransactions); });
    connect(&FMain.Views(), &TMainViews::transactionSelectionCleared, this, [this] { grTransactions->clearSelection(); });
    connect(&FMain.QuickEntry(), &TQuickEntry::adding, this, [this] { grTransactions->clearSelection(); });
    // The grid marks the rows of the chosen category.
    connect(&FMain.QuickEntry(), &TQuickEntry::categoryChosen, this, [this] {
        if (isVisible())
            grTransactions->viewport()->update();
    });
    texts.message(msgDeleteTransactions).message(msgAddNewCategory);
}

void TTransactionsPage::UpdateCommandStates(bool edit, bool transaction)
{
    // New needs only editing to be allowed; the others also need a current transaction.
    // pmTransCategoryPopup can disable the category submenu further.
    actNewTransaction->setEnabled(edit);
    actEditTransaction->setEnabled(edit && transaction);
    actDeleteTransaction->setEnabled(edit && transaction);
    actMakeRecurring->setEnabled(edit && transaction);
    mnChangeCategoryTo->setEnabled(edit && transaction);
}

void TTransactionsPage::followTable()
{
    FLink->followTable();
}

bool TTransactionsPage::currentTransaction(TTransaction &record)
{
    Tdm &dm = FMain.Dm();
    // False when no ledger is open, the table is past its last row, the row can't be filled in, or
    // it has no saved id.
    return dm.CheckConnection() && !dm.tmTransactions().Eof() && dm.FillTransaction(record) && record.FId > 0;
}

void TTransactionsPage::sbAddNewTransactionClick()
{
    if (!FMain.OpenManagerIfDisconnected())
        return;
    TTransaction record;
    // A new transaction starts in the account the page shows.
    record.FAccountId = Accounts->shownAccount();
    if (FMain.Ask().EditTransaction(record))
        FMain.QuickEntry().AddTransaction(record);
}

void TTransactionsPage::btTransactionEditClick()
{
    TTransaction record;
    if (!currentTransaction(record))
        return;
    const QList<int> current{FMain.Dm().tmTransactions().currentRow()};
    // Only the current row is checked for reconciliation, because editing touches that one alone.
    if (!Accounts->ConfirmReconciledChange(current, false))
        return;
    // A side of a transfer is edited as the transfer it is.
    if (record.FTransactionType == ttTransfer) {
        FMain.AccountCommands().EditTransfer(record);
        return;
    }
    if (!FMain.Ask().EditTransaction(record))
        return;
    if (FMain.changeMade(FMain.Edits().UpdateTransactions({record})))
        ChangeViewForTransaction(record);
}

void TTransactionsPage::btTransactionDeleteClick()
{
    if (FMain.Dm().CheckConnection())
        DeleteSelectedTransactions(grTransactions, FLink);
}

// Returns 1 when the rows were deleted and 0 when nothing was selected, the person declined or the
// delete failed; other grids may pass themselves, and only this page's grid asks about reconciled
// rows.
int TTransactionsPage::DeleteSelectedTransactions(TDataGrid *grid, TGridSelectionLink *link)
{
    Tdm &dm = FMain.Dm();
    const QList<int> rows = commandRows(grid, QStringLiteral("tid"));
    if (rows.isEmpty())
        return 0;
    if (grid == grTransactions && !Accounts->ConfirmReconciledChange(rows, true))
        return 0;
    if (dm.Ui().MessageDlg(msgDeleteTransactions.text(), TDataModuleUi::mtConfirmation, TDataModuleUi::mbYesNo)
        != TDataModuleUi::mrYes)
        return 0;
    // The table keeps its rows until the refresh below.
    TMemoryTable *table = grid->table();
    const QList<qint32> ids = idsOfRows(grid, rows, QStringLiteral("tid"));
    // Read before the delete, while the table still holds the row: the view goes to this date
    // afterwards.
    const QDate date = table->value(rows.last(), QStringLiteral("tdate")).toDate();
    grid->setUpdatesEnabled(false);
    // Chosen before the delete, so that a row which remains afterwards can be found and selected
    // again.
    const qint32 neighbour = dm.GetNeighbor(*table, QStringLiteral("tid"));
    // All rows go, or none: a row that cannot go keeps every other one too.
    const bool deleted = FMain.changeMade(FMain.Edits().DeleteTransactions(ids));
    if (deleted)
        FMain.Views().GoToDate(date);
    FMain.MarkDirty(rmAll, true, false);
    if (neighbour > 0 && table->Locate(QStringLiteral("tid"), qlonglong(neighbour)) && link)
        link->followTable();
    grid->setUpdatesEnabled(true);
    return deleted ? 1 : 0;
}

void TTransactionsPage::pmTransCategoryPopup()
{
    FMain.UpdateCommandStates();
    Tdm &dm = FMain.Dm();
    const TMemoryTable &t = dm.tmTransactions();
    // A refund takes an expense category.
    auto categoryType = [&t](int row) {
        const int type = int(t.value(row, QStringLiteral("typeid")).toLongLong());
        return type == 3 ? 1 : type;
    };
    // At Eof the type is 0. E.g. an expense as the current row and a selected refund (3, taken as
    // 1) share a menu, but an income row in the selection disables it.
    const int type = t.Eof() ? 0 : categoryType(t.currentRow());
    // Income and expenses selected together share no category.
    for (int row : commandRows(grTransactions, QStringLiteral("tid")))
        if (categoryType(row) != type)
            mnChangeCategoryTo->setEnabled(false);
    fillCategoryMenu(
        dm, mnChangeCategoryTo, type, 0, msgAddNewCategory.text(), "mnAddTransCategory",
        [this](qint32 id) { SetTransCategoryItemClick(id); }, [this, type] { AddTransCategoryItemClick(type); });
}

void TTransactionsPage::SetTransCategoryItemClick(qint32 catid)
{
    setSelectedTransactionsCategory(catid);
}

void TTransactionsPage::setSelectedTransactionsCategory(qint32 catid)
{
    Tdm &dm = FMain.Dm();
    TMemoryTable &t = dm.tmTransactions();
    const QList<int> rows = commandRows(grTransactions, QStringLiteral("tid"));
    if (!dm.CheckConnection() || rows.isEmpty())
        return;
    // All rows move, or none: one action of the history.
    const TEditResult r = FMain.Edits().SetCategory(idsOfRows(grTransactions, rows, QStringLiteral("tid")), catid);
    if (!FMain.changeMade(r))
        return;
    const QString name = dm.GetCategoryNameById(0, catid);
    // The rows are changed in place, with no reload, so the grid keeps its position and its
    // selection.
    for (int row : rows) {
        t.setValue(row, QStringLiteral("catid"), qlonglong(catid));
        t.setValue(row, QStringLiteral("name"), name);
    }
    FMain.MarkDirty(r.Mask, true, false);
}

void TTransactionsPage::AddTransCategoryItemClick(int type)
{
    // An id of 0 or less means no category was added, and nothing changes.
    const qint32 id = FMain.CategoryCommands().AddCategory(type);
    if (id <= 0)
        return;
    // Refreshed first, so the new category is in every list before the rows take it.
    FMain.RefreshAllCombos();
    setSelectedTransactionsCategory(id);
}

void TTransactionsPage::ClearSearchTransactionsTextBox()
{
    edSearchTransactions->clear();
}

void TTransactionsPage::ChangeViewForTransaction(const TTransaction &t)
{
    Tdm &dm = FMain.Dm();
    // Goes to the transaction's date first, so the later Locate can find its row in the refreshed
    // table.
    FMain.Views().GoToDate(t.FDate);
    // A search the transaction no longer matches would hide it.
    if (!edSearchTransactions->text().isEmpty()
        && !TestFilter(dm.Filters[veTransactions], dm.GetCategoryNameById(0, t.FCategory), t.FNotes, t.FAmountIn,
                       t.FAmountOut))
        ClearSearchTransactionsTextBox();
    // Every view but the recurring ones is refreshed, and the row is then selected again if it is
    // still there.
    FMain.MarkDirty(rmAllButRecurring, true, false);
    if (dm.tmTransactions().Locate(QStringLiteral("tid"), qlonglong(t.FId)))
        FLink->followTable();
}
