// The Transactions page: toolbar, search box, the grid with its category marks,
// its popup menu and the delete command.
#include "fm_main.h"

#include "fm_transaction.h"
#include "import/data_module.h"
#include "widgets/calc_edit.h"
#include "widgets/category_icon.h"
#include "widgets/category_combo.h"
#include "widgets/data_grid.h"
#include "widgets/grid_selection_link.h"
#include "widgets/key_hook.h"
#include "widgets/paint_color.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

void TfmMain::buildTransactionsPage()
{
    // The page's layout must already be a QVBoxLayout, since it is cast without a check; the
    // toolbar, the grid, the day summary and the bottom totals are stacked in that order.
    auto *page = static_cast<QVBoxLayout *>(tsAllTransactions->layout());
    auto *bar = new QToolBar(tsAllTransactions);
    bar->setObjectName(QStringLiteral("ToolBar2"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Wraps a TfmMain member function pointer in a callable so that each toolbar button can name
    // its click handler directly.
    auto button = [this, bar](const char *name, quint16 key, void (TfmMain::*click)()) {
        return addToolButton(bar, name, key, [this, click] { (this->*click)(); });
    };
    // Buttons of commands get their action below.
    sbAddNewTransaction = addToolButton(bar, "sbAddNewTransaction", 0, {});
    btTransactionEdit = addToolButton(bar, "btTransactionEdit", 0, {});
    btTransactionDelete = addToolButton(bar, "btTransactionDelete", 0, {});
    sbMakeRecurring = addToolButton(bar, "sbMakeRecurring", 0, {});
    bar->addSeparator();
    edSearchTransactions = addSearchBox(bar, "edSearchTransactions");
    bar->addSeparator();
    // Only Print gets its click handler here. The command buttons above are tied to the popup
    // menu's actions further down through shareAction.
    sbPrintTransactions = button("sbPrintTransactions", 29052, &TfmMain::sbPrintTransactionsClick);
    sbImportTransactions = addToolButton(bar, "sbImportTransactions", 0, {}); // the Tools menu's action
    page->addWidget(bar);

    grTransactions = new TDataGrid(QStringLiteral("grTransactions"), tsAllTransactions);
    // The grid reads the same in-memory table that the data module sorts, filters and moves
    // through. Every other handler on this page works on that table's current row.
    grTransactions->setTable(&FDm.tmTransactions());
    grTransactions->setSortHandler([this](const QString &field, bool descending) {
        FDm.SortMemoryDataset(field, descending);
    });
    // Runs for each painted cell. Rows with an atid above 0 are drawn in italics. The name cell is
    // painted yellow when it matches the quick entry's chosen category. On a selected row the
    // foreground turns yellow rather than the background, so the selection colour stays visible.
    grTransactions->setCellParams([this](int row, const QString &field, bool selected, TDataGrid::TCellLook &look) {
        const TMemoryTable &t = FDm.tmTransactions();
        // Rows made from a recurring transaction.
        if (t.value(row, QStringLiteral("atid")).toLongLong() > 0)
            look.font.setItalic(true);
        // The rows of the category chosen in the quick entry.
        if (field == QLatin1String("name") && cbCategory->currentIndex() >= 0
            && t.value(row, QStringLiteral("name")).toString() == cbCategory->currentText())
            (selected ? look.foreground : look.background) = QColor(255, 255, 0);
    });
    showCategorySwatches(grTransactions);
    grTransactions->setStretchField(QStringLiteral("notes"));
    page->addWidget(grTransactions, 1);
    buildDaySummary();
    page->addWidget(paDaySummary);
    page->addWidget(paBottomTotals);

    // The grid's popup menu.
    pmTransCategory = new QMenu(this);
    pmTransCategory->setObjectName(QStringLiteral("pmTransCategory"));
    mnChangeCategoryTo = pmTransCategory->addMenu(QString());
    mnChangeCategoryTo->setObjectName(QStringLiteral("mnChangeCategoryTo"));
    Texts().property(29015, mnChangeCategoryTo->menuAction(), "text");
    pmTransCategory->addSeparator();
    auto command = [this](const char *name, quint16 key, void (TfmMain::*click)(), QToolButton *button,
                          quint16 toolbarKey) {
        QAction *a = menuItem(pmTransCategory, name, key, [this, click] { (this->*click)(); });
        shareAction(button, a, toolbarKey);
        return a;
    };
    // New is also the Edit menu's "New Transaction".
    actNewTransaction = command("New1", 29160, &TfmMain::sbAddNewTransactionClick, sbAddNewTransaction, 29045);
    // The shortcut is set on the shared action, so it works from the menu and from the toolbar
    // button alike.
    actNewTransaction->setShortcut(QKeySequence::New);
    actEditTransaction = command("Edit1", 29025, &TfmMain::btTransactionEditClick, btTransactionEdit, 29025);
    actDeleteTransaction = command("Delete1", 29020, &TfmMain::btTransactionDeleteClick, btTransactionDelete, 29020);
    pmTransCategory->addSeparator();
    actMakeRecurring = command("Recur1", 29056, &TfmMain::sbMakeRecurringClick, sbMakeRecurring, 29056);
    pmTransCategory->addSeparator();
    menuItem(pmTransCategory, "ChangeBackground1", 29014, [this] { GridColorClick(); });
    grTransactions->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup's category submenu and command states are rebuilt just before it opens, so they
    // reflect the row under the current selection. The point is mapped from the viewport, because
    // the signal gives viewport coordinates.
    connect(grTransactions, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        pmTransCategoryPopup();
        pmTransCategory->exec(grTransactions->viewport()->mapToGlobal(pos));
    });

    // Editing follows the Edit command's enabled state, so a double-click on an empty area or on a
    // row without an id does nothing.
    connect(grTransactions, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && actEditTransaction->isEnabled())
            btTransactionEditClick();
    });
    // Only an unmodified Delete is handled. It is always consumed, even when Delete is disabled,
    // so the grid never acts on it itself. Every other key is passed on by returning false.
    new TKeyHook(grTransactions, [this](QKeyEvent *key) {
        if (key->key() != Qt::Key_Delete || key->modifiers() != Qt::NoModifier)
            return false;
        if (actDeleteTransaction->isEnabled())
            btTransactionDeleteClick();
        return true;
    });

    // The search box.
    connect(edSearchTransactions, &QLineEdit::textChanged, this, [this](const QString &t) {
        // The filter is applied only while a file is connected; typing without a connection
        // changes only the box.
        if (FDm.CheckConnection())
            FDm.SetViewFilter(veTransactions, t);
    });
    searchBoxLeadsTo(edSearchTransactions, grTransactions);

    // Commands that need a current row follow it.
    TMemoryTable *table = &FDm.tmTransactions();
    // A move to another row re-evaluates which commands apply and refreshes the day summary.
    // Resets, layout changes, inserts and removals only re-evaluate the commands.
    connect(table, &TMemoryTable::currentRowChanged, this, [this] {
        UpdateCommandStates();
        RefreshDaySummary();
    });
    connect(table, &QAbstractItemModel::modelReset, this, &TfmMain::UpdateCommandStates);
    connect(table, &QAbstractItemModel::layoutChanged, this, &TfmMain::UpdateCommandStates);
    connect(table, &QAbstractItemModel::rowsRemoved, this, &TfmMain::UpdateCommandStates);
    connect(table, &QAbstractItemModel::rowsInserted, this, &TfmMain::UpdateCommandStates);
    // Shared by New and Edit. The editor's own "add category" hook refreshes every category combo,
    // but only when a new id above 0 comes back.
    EditTransaction = [this](TTransaction &record) {
        return TfmTransaction::EditTransaction(FDm, record, this, [this](TfmTransaction &editor) {
            editor.AddCategory = [this](int type) {
                const qint32 id = AddCategory(type);
                if (id > 0)
                    RefreshAllCombos();
                return id;
            };
        });
    };
    Texts().message(msgDeleteTransactions).message(msgAddNewCategory).message(msgToday).message(msgYesterday)
        .message(msgExpenses).message(msgRefunds);
}

void TfmMain::searchBoxLook(QLineEdit *box)
{
    // The hint is shown in italics; a search in the normal font.
    QFont f = box->font();
    if (f.italic() != box->text().isEmpty()) {
        f.setItalic(box->text().isEmpty());
        box->setFont(f);
    }
}

bool TfmMain::currentTransaction(TTransaction &record)
{
    return FDm.CheckConnection() && !FDm.tmTransactions().Eof() && FDm.FillTransaction(record) && record.FId > 0;
}

void TfmMain::sbAddNewTransactionClick()
{
    // Without a connection, the manager is offered first; if that does not end connected, or no
    // editor is set, nothing happens.
    if (!OpenManagerIfDisconnected() || !EditTransaction)
        return;
    TTransaction record;
    if (EditTransaction(record))
        AddTransaction(record);
}

void TfmMain::btTransactionEditClick()
{
    TTransaction record;
    if (!EditTransaction || !currentTransaction(record))
        return;
    if (!EditTransaction(record))
        return;
    // The view moves to the edited record only when the update reports a change.
    if (changeMade(FEdits.UpdateTransactions({record})))
        ChangeViewForTransaction(record);
}

void TfmMain::btTransactionDeleteClick()
{
    if (FDm.CheckConnection())
        DeleteSelectedTransactions(grTransactions);
}

int TfmMain::DeleteSelectedTransactions(TDataGrid *grid)
{
    TMemoryTable *table = grid->table();
    if (!table)
        return 0;
    QList<int> rows;
    for (const QModelIndex &i : grid->selectionModel()->selectedRows())
        rows << i.row();
    // The id and date are read from the table's current row before anything is deleted. The
    // single-row path uses that current row rather than the selection.
    const qint32 id = qint32(table->fieldByName(QStringLiteral("tid")).toLongLong());
    QDate date = table->fieldByName(QStringLiteral("tdate")).toDate();
    // Continues when more than one row is selected, or when the current row has a real id. For
    // example, one selected row with tid 0 returns 0 without asking.
    if (!(rows.size() > 1 || id > 0))
        return 0;
    if (FDm.Ui().MessageDlg(msgDeleteTransactions.text(), TDataModuleUi::mtConfirmation, TDataModuleUi::mbYesNo)
        != TDataModuleUi::mrYes)
        return 0;
    // The table keeps its rows until the refresh below.
    QList<qint32> ids;
    if (rows.size() < 2) {
        ids << id;
    } else {
        // The date ends up as that of the last row in the selection list, and that date is where
        // the view goes afterwards. For example, rows {4, 7} give the date of row 7.
        for (int r : rows) {
            date = table->value(r, QStringLiteral("tdate")).toDate();
            ids << qint32(table->value(r, QStringLiteral("tid")).toLongLong());
        }
    }
    // Painting stays off through the delete and refresh. Every path from here turns it back on at
    // the end.
    grid->setUpdatesEnabled(false);
    // The neighbour is taken before the delete, while the doomed rows still exist, so it can be
    // found again once the table reloads.
    const qint32 neighbour = FDm.GetNeighbor(*table, QStringLiteral("tid"));
    // All rows go, or none: a row that cannot go keeps every other one too.
    const bool deleted = changeMade(FEdits.DeleteTransactions(ids));
    if (deleted)
        GoToDate(date);
    MarkDirty(rmAll, true, false);
    // When the neighbour is found, the linked grid for this grid (0 for the transactions grid, 3
    // for the category grid) is told to follow the table's new current row.
    if (neighbour > 0 && table->Locate(QStringLiteral("tid"), qlonglong(neighbour))) {
        const int link = grid == grTransactions ? 0 : grid == grTransCat ? 3 : -1;
        if (link >= 0)
            FLinks[link]->followTable();
    }
    grid->setUpdatesEnabled(true);
    // Reports 1 for any successful delete, whatever the number of rows, and 0 otherwise.
    return deleted ? 1 : 0;
}

void TfmMain::pmTransCategoryPopup()
{
    UpdateCommandStates();
    mnChangeCategoryTo->clear();
    const TMemoryTable &t = FDm.tmTransactions();
    // With no current row the type is 0. Refunds (type 3) are offered the type 1 list, and the
    // same mapped type is passed on to "add new category".
    int type = t.Eof() ? 0 : int(t.fieldByName(QStringLiteral("typeid")).toLongLong());
    if (type == 3)
        type = 1; // a refund takes an expense category
    const QList<TCategory *> *list = FDm.GetCategoryList(type);
    if (list) {
        // The list's first and last entries are left out of the menu. Each remaining entry
        // captures its id for the click.
        for (int i = 1; i < list->size() - 1; ++i) {
            const TCategory *c = list->at(i);
            QAction *a = mnChangeCategoryTo->addAction(CategoryMenuIcon(c, palette()), c->FName);
            const qint32 id = c->FId;
            connect(a, &QAction::triggered, this, [this, id] { SetTransCategoryItemClick(id); });
        }
    }
    // The separator is added whenever the list is non-empty, even if the loop added no items
    // because the list has two entries or fewer.
    if (list && !list->isEmpty())
        mnChangeCategoryTo->addSeparator();
    QAction *add = mnChangeCategoryTo->addAction(msgAddNewCategory.text());
    add->setObjectName(QStringLiteral("mnAddTransCategory"));
    connect(add, &QAction::triggered, this, [this, type] { AddTransCategoryItemClick(type); });
}

void TfmMain::SetTransCategoryItemClick(qint32 catid)
{
    setCurrentTransactionCategory(catid);
}

// The row shows its new category in place, without reloading the month.
void TfmMain::setCurrentTransactionCategory(qint32 catid)
{
    TMemoryTable &t = FDm.tmTransactions();
    if (!FDm.CheckConnection() || t.Eof())
        return;
    const qint32 tid = qint32(t.fieldByName(QStringLiteral("tid")).toLongLong());
    if (tid <= 0)
        return;
    // One change is made through the edit layer. Only when it reports a change are the row's catid
    // and shown name patched in place, and the affected views marked with the result's mask.
    const TEditResult r = FEdits.SetCategory({tid}, catid);
    if (!changeMade(r))
        return;
    t.setValue(t.currentRow(), QStringLiteral("catid"), qlonglong(catid));
    t.setValue(t.currentRow(), QStringLiteral("name"), FDm.GetCategoryNameById(0, catid));
    MarkDirty(r.Mask, true, false);
}

void TfmMain::AddTransCategoryItemClick(int type)
{
    // A cancelled or failed add (id 0 or less) leaves everything as it was. Otherwise the combos
    // are refreshed before the new category is assigned, so the name lookup and the combos agree.
    const qint32 id = AddCategory(type);
    if (id <= 0)
        return;
    RefreshAllCombos();
    setCurrentTransactionCategory(id);
}

void TfmMain::ClearSearchTransactionsTextBox()
{
    edSearchTransactions->clear();
}
