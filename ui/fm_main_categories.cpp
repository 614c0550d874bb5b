// The categories page: the category summary of the period, the transactions of
// one category below it, and that category's last six months beside them.
#include "fm_main.h"

#include "charts/category_trend_chart.h"
#include "fm_transaction_view.h"
#include "import/data_module.h"
#include "ledger/category_trend.h"
#include "widgets/category_combo.h"
#include "widgets/category_icon.h"
#include "widgets/data_grid.h"
#include "widgets/grid_selection_link.h"
#include "widgets/key_hook.h"

#include "base/ini_constants.h"
#include "base/settings_store.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Field names shared by every lookup, Locate and value call below, so summary and transaction rows
// are always read under the same names.
const QString kCatid = QStringLiteral("catid");
const QString kTid = QStringLiteral("tid");

// Columns of the summary at start: field and width; the year fields wait in the column chooser.
struct TColumn
{
    // Name of a table field; arrangeColumns finds its column with columnOfField and skips the
    // entry when the grid has no such field.
    const char *field;
    // Width in pixels. For a Money field it is only a floor under the width the grid already
    // chose.
    int width;
};
// Array order is the visual order: entry i is moved to visual position i, so "ctypeid" ends up
// first and "outflow" sixth.
const TColumn SummaryColumns[] = {{"ctypeid", 76}, {"name", 164}, {"groupname", 70},
                                  {"tcount", 44},  {"inflow", 57}, {"outflow", 53}};
// The transactions grid is laid out the same way, with "notes" last because it takes the stretch.
const TColumn TransCatColumns[] = {{"tdate", 54}, {"inflow", 54}, {"outflow", 56}, {"notes", 115}};
// Year-to-date fields are hidden at start, and a double-click on any of them opens the year view
// instead of the month view (see grCategoriesDblClick).
const char *const YearFields[] = {"inflowYTD", "outflowYTD", "YTDNet"};

// count is the length of columns. A skipped entry does not shift the target positions of later
// entries, because each entry always goes to position i.
void arrangeColumns(TDataGrid *grid, const TColumn *columns, int count)
{
    QHeaderView *header = grid->horizontalHeader();
    for (int i = 0; i < count; ++i) {
        const int c = grid->columnOfField(QLatin1String(columns[i].field));
        if (c < 0)
            continue;
        // Moves by visual index because earlier passes of this loop have already reordered the
        // header, while the logical column c never changes.
        header->moveSection(header->visualIndex(c), i);
        // Amounts keep the width the grid gives a full amount.
        const bool money = grid->table()->fields()[c].kind == TFieldKind::Money;
        // Example: a Money column listed at 57 that the grid already made 70 wide keeps 70, and
        // one the grid made 40 wide is raised to 57. Every other column takes its listed width
        // exactly.
        grid->setColumnWidth(c, money ? qMax(columns[i].width, grid->columnWidth(c)) : columns[i].width);
    }
}
} // namespace

// Builds the page into the layout of tsTransactionsByCategory, which must already be a QVBoxLayout
// because the cast is unchecked. The order is toolbar, vertical splitter (summary above,
// transactions grid and trend chart below), popup menus, then signal wiring. It ends by setting
// ShowTransactionView, which sbShowTransactionsClick needs before it does anything.
void TfmMain::buildCategoriesPage()
{
    auto *page = static_cast<QVBoxLayout *>(tsTransactionsByCategory->layout());

    // tbCategories
    tbCategories = new QToolBar(tsTransactionsByCategory);
    tbCategories->setObjectName(QStringLiteral("ToolBar1"));
    tbCategories->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // No command of its own: with InstantPopup, pressing the button only opens pmNewCategory.
    sbNewCategory = addToolButton(tbCategories, "sbNewCategory", 29045, {});
    pmNewCategory = new QMenu(this);
    pmNewCategory->setObjectName(QStringLiteral("pmNewCategory"));
    // The two entries pass type 1 and type 2 to NewCategoryClick. These are the same two values
    // that pmSetCategoryPopup accepts.
    menuItem(pmNewCategory, "Expense1", 29027, [this] { NewCategoryClick(1); });
    menuItem(pmNewCategory, "Income1", 29041, [this] { NewCategoryClick(2); });
    sbNewCategory->setMenu(pmNewCategory);
    sbNewCategory->setPopupMode(QToolButton::InstantPopup);
    // Edit and Delete start without a command. shareAction further down ties each one to the
    // matching item of the summary grid's popup menu.
    btCategoryEdit = addToolButton(tbCategories, "btCategoryEdit", 0, {});
    btCategoryDelete = addToolButton(tbCategories, "btCategoryDelete", 0, {});
    tbCategories->addSeparator();
    edSearchCategories = addSearchBox(tbCategories, "edSearchCategories");
    edSearchCategories->setMaximumWidth(200);
    Texts().property(29129, edSearchCategories, "placeholderText");
    tbCategories->addSeparator();
    sbPrintCategories = addToolButton(tbCategories, "sbPrintCategories", 29052, [this] { sbPrintCategoriesClick(); });
    // The arrow offers the other category reports, which no other control reaches.
    sbPrintCategories->setMenu(CategoryReportsMenu());
    sbPrintCategories->setPopupMode(QToolButton::MenuButtonPopup);
    tbCategories->addSeparator();
    // Each range button hands its range to sbShowTransactionsClick. The popup's "Show all" items
    // click these buttons, so both paths run the same code.
    sbShowTransactionsThisMonth = addToolButton(tbCategories, "sbShowTransactionsThisMonth", 29043,
                                                [this] { sbShowTransactionsClick(TfmTransactionView::vrMonth); });
    sbShowTransactionsThisYear = addToolButton(tbCategories, "sbShowTransactionsThisYear", 29077,
                                               [this] { sbShowTransactionsClick(TfmTransactionView::vrYear); });
    btLast12Months = addToolButton(tbCategories, "btLast12Months", 29173,
                                   [this] { sbShowTransactionsClick(TfmTransactionView::vrTwelveMonths); });
    page->addWidget(tbCategories);

    // Splitter1: the summary above, the lower panel below.
    spCategories = new QSplitter(Qt::Vertical, tsTransactionsByCategory);
    spCategories->setObjectName(QStringLiteral("Splitter1"));
    spCategories->setChildrenCollapsible(false);
    grCategories = new TDataGrid(QStringLiteral("grCategories"), spCategories);
    grCategories->setTable(&FDm.quCategories().table());
    // std::size gives the element count of the static array, which arrangeColumns needs as its
    // bound.
    arrangeColumns(grCategories, SummaryColumns, int(std::size(SummaryColumns)));
    grCategories->setStretchField(QStringLiteral("groupname"));
    // The c >= 0 check skips a year field the table lacks instead of hiding a wrong column.
    for (const char *f : YearFields)
        if (const int c = grCategories->columnOfField(QLatin1String(f)); c >= 0)
            grCategories->setColumnHidden(c, true);
    // The header label of the ctypeid column is set on the table itself each time the text for key
    // 29123 is delivered.
    Texts().text(29123, [this](const QString &v) { FDm.quCategories().table().setLabel(QStringLiteral("ctypeid"), v); });
    showCategorySwatches(grCategories);

    paCategoriesBottom = new QWidget(spCategories);
    paCategoriesBottom->setObjectName(QStringLiteral("paCategoriesBottom"));
    auto *bottom = new QHBoxLayout(paCategoriesBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    spCategoryBottom = new QSplitter(Qt::Horizontal, paCategoriesBottom);
    spCategoryBottom->setObjectName(QStringLiteral("Splitter2"));
    spCategoryBottom->setAccessibleName(QStringLiteral("Transactions and trend"));
    spCategoryBottom->setChildrenCollapsible(false);
    bottom->addWidget(spCategoryBottom);
    paCategoriesBottomGrid = new QWidget(spCategoryBottom);
    paCategoriesBottomGrid->setObjectName(QStringLiteral("paCategoriesBottomGrid"));
    paCategoriesBottomGrid->setAccessibleName(QStringLiteral("Transactions of the category"));
    auto *gridColumn = new QVBoxLayout(paCategoriesBottomGrid);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    tbCategoryTransactions = new QToolBar(paCategoriesBottomGrid);
    tbCategoryTransactions->setObjectName(QStringLiteral("ToolBar3"));
    tbCategoryTransactions->setToolButtonStyle(Qt::ToolButtonTextOnly);
    sbTransCatEdit = addToolButton(tbCategoryTransactions, "sbTransCatEdit", 0, {});
    sbTransCatSetCategory = addToolButton(tbCategoryTransactions, "sbTransCatSetCategory", 29061, {});
    pmSetCategory = new QMenu(this);
    pmSetCategory->setObjectName(QStringLiteral("pmSetCategory"));
    connect(pmSetCategory, &QMenu::aboutToShow, this, [this] { pmSetCategoryPopup(pmSetCategory); });
    sbTransCatSetCategory->setMenu(pmSetCategory);
    sbTransCatSetCategory->setPopupMode(QToolButton::InstantPopup);
    sbTransCatDelete = addToolButton(tbCategoryTransactions, "sbTransCatDelete", 0, {});
    gridColumn->addWidget(tbCategoryTransactions);
    grTransCat = new TDataGrid(QStringLiteral("grTransCat"), paCategoriesBottomGrid);
    // Extended selection lets SetCategoryOfSelectedTransactions and DeleteSelectedTransactions act
    // on many rows at once.
    grTransCat->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grTransCat->setTable(&FDm.quTransCat().table());
    arrangeColumns(grTransCat, TransCatColumns, int(std::size(TransCatColumns)));
    grTransCat->setStretchField(QStringLiteral("notes"));
    // Stretch 1 gives the grid all the height left under the toolbar of the lower panel.
    gridColumn->addWidget(grTransCat, 1);
    spCategoryBottom->addWidget(paCategoriesBottomGrid);
    chCategoryTrend = new TCategoryTrendChart(spCategoryBottom);
    spCategoryBottom->addWidget(chCategoryTrend);
    // With stretch 1 for the grid and 0 for the chart, a resize widens only the grid and the chart
    // keeps its width.
    spCategoryBottom->setStretchFactor(0, 1);
    spCategoryBottom->setStretchFactor(1, 0);
    // The chart's width is kept across runs; the first layout applies the stored one.
    if (TSettingsStore *s = FDm.Storage()) {
        // The stored width has a floor of 50 and defaults to 178 when nothing is stored. Example:
        // a stored 20 gives 50.
        const int width = qMax(50, s->readInteger(IniConstants::Chart1Width, 178));
        // 1000 is only a large share for the grid; the splitter fits the pair into the width it
        // actually has.
        spCategoryBottom->setSizes({1000, width});
        // Each drag stores the chart's current width. The handler exists only when a store was
        // present at build time, and it checks for the store again before writing.
        connect(spCategoryBottom, &QSplitter::splitterMoved, this, [this] {
            if (TSettingsStore *st = FDm.Storage())
                st->writeInteger(IniConstants::Chart1Width, chCategoryTrend->width());
        });
    }

    spCategories->addWidget(grCategories);
    spCategories->addWidget(paCategoriesBottom);
    // As in the lower splitter, resizing the window grows the summary grid and leaves the lower
    // panel's height alone.
    spCategories->setStretchFactor(0, 1);
    spCategories->setStretchFactor(1, 0);
    spCategories->installEventFilter(this);
    page->addWidget(spCategories, 1);

    // Popup menus.
    pmCategoriesGrid = new QMenu(this);
    pmCategoriesGrid->setObjectName(QStringLiteral("pmCategoriesGrid"));
    // This New item always creates a type 1 category, while the toolbar's menu offers both types.
    actNewCategory = menuItem(pmCategoriesGrid, "New2", 29045, [this] { NewCategoryClick(1); });
    actEditCategory = menuItem(pmCategoriesGrid, "Edit3", 29025, [this] { btCategoryEditClick(); });
    shareAction(btCategoryEdit, actEditCategory, 29025);
    actDeleteCategory = menuItem(pmCategoriesGrid, "Delete3", 29020, [this] { btCategoryDeleteClick(); });
    shareAction(btCategoryDelete, actDeleteCategory, 29020);
    pmCategoriesGrid->addSeparator();
    menuItem(pmCategoriesGrid, "ChangeBackground3", 29014, [this] { GridColorClick(); });
    pmCategoriesGrid->addSeparator();
    // These two report items are created but hidden at once, so only the monthly summary shows in
    // this group.
    menuItem(pmCategoriesGrid, "MonthlyYTDSummary1", 29069, [this] { PrintCategoriesByGroupYearToDateClick(); })->setVisible(false);
    menuItem(pmCategoriesGrid, "SummarybyColor1", 29068, [this] { PrintCategoriesByColorClick(); })->setVisible(false);
    menuItem(pmCategoriesGrid, "MonthlySummary1", 29067, [this] { PrintCategorySummaryClick(); });
    pmCategoriesGrid->addSeparator();
    // Clicks the toolbar button, so the range view opens exactly as from the toolbar.
    menuItem(pmCategoriesGrid, "Showallforthismonth1", 29064, [this] { sbShowTransactionsThisMonth->click(); });
    menuItem(pmCategoriesGrid, "Showallforthisyear1", 29065, [this] { sbShowTransactionsThisYear->click(); });
    grCategories->setContextMenuPolicy(Qt::CustomContextMenu);
    // For an item view the position arrives in viewport coordinates, so it is mapped from the
    // viewport to put the menu at the pointer.
    connect(grCategories, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        pmCategoriesGrid->exec(grCategories->viewport()->mapToGlobal(pos));
    });

    pmTransCatCategory = new QMenu(this);
    pmTransCatCategory->setObjectName(QStringLiteral("pmTransCatCategory"));
    // The submenu gets only a caption here; its items are rebuilt by pmSetCategoryPopup just
    // before each popup.
    mnChangeCategoryToTransCat = pmTransCatCategory->addMenu(QString());
    mnChangeCategoryToTransCat->setObjectName(QStringLiteral("mnChangeCategoryToTransCat"));
    Texts().property(29015, mnChangeCategoryToTransCat->menuAction(), "text");
    pmTransCatCategory->addSeparator();
    actEditCategoryTransaction = menuItem(pmTransCatCategory, "Edit2", 29025, [this] { sbTransCatEditClick(); });
    // The lower toolbar's own captions: its letters must differ from the upper one's Edit and Delete.
    shareAction(sbTransCatEdit, actEditCategoryTransaction, 29171);
    actDeleteCategoryTransaction = menuItem(pmTransCatCategory, "Delete2", 29020, [this] { sbTransCatDeleteClick(); });
    shareAction(sbTransCatDelete, actDeleteCategoryTransaction, 29172);
    pmTransCatCategory->addSeparator();
    menuItem(pmTransCatCategory, "ChangeBackground2", 29014, [this] { GridColorClick(); });
    grTransCat->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grTransCat, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Refilled on every right-click so it lists categories of the current summary row's type
        // and leaves out that row's own category.
        pmSetCategoryPopup(mnChangeCategoryToTransCat);
        pmTransCatCategory->exec(grTransCat->viewport()->mapToGlobal(pos));
    });

    // Grids.
    // The table's row, not the grid's: the grid hands its row to the table after
    // its own signal, and the data module moves the table by itself too.
    connect(&FDm.quCategories().table(), &TMemoryTable::currentRowChanged, this, [this] {
        // The data module handles the new row first; the chart and the category combo are then
        // updated from the row it now holds.
        FDm.CategoriesRowChanged();
        dsCategoriesTotalDataChange();
    });
    connect(grCategories, &QAbstractItemView::doubleClicked, this, &TfmMain::grCategoriesDblClick);
    connect(grTransCat, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // Only a valid index on a row whose tid is positive opens the editor; other rows ignore
        // the double-click.
        if (index.isValid() && FDm.CheckConnection()
            && FDm.quTransCat().table().value(index.row(), kTid).toLongLong() > 0)
            sbTransCatEditClick();
    });
    // A plain Delete returns true whether or not anything was deleted, for instance when the
    // action is disabled or no file is connected. Any other key, or Delete with a modifier,
    // returns false.
    new TKeyHook(grTransCat, [this](QKeyEvent *key) {
        if (key->key() != Qt::Key_Delete || key->modifiers() != Qt::NoModifier)
            return false;
        // Follows the enabled state of the popup's Delete action, so the key and the menu item
        // agree on when deleting is allowed.
        if (FDm.CheckConnection() && actDeleteCategoryTransaction->isEnabled())
            sbTransCatDeleteClick();
        return true;
    });

    // The search box.
    connect(edSearchCategories, &QLineEdit::textChanged, this, [this](const QString &t) {
        // While no file is connected, typing changes no filter.
        if (FDm.CheckConnection())
            FDm.SetViewFilter(veCategories, t);
    });
    searchBoxLeadsTo(edSearchCategories, grCategories);

    // Stored in a member so that sbShowTransactionsClick reaches the dialog only through it. The
    // callback handed to the dialog marks every view dirty.
    ShowTransactionView = [this](int viewRange, qint32 catid, const QDate &date) {
        TfmTransactionView::ShowTransactionView(FDm, viewRange, catid, date, this,
                                                [this] { MarkDirty(rmAll, true, false); });
    };
}

// Returns -1 when the query is inactive or the table is past its last row; otherwise it returns
// the catid field. A null catid converts to 0. Callers read -1 as no row, 0 as the row without a
// category, and a positive value as a real category.
qint32 TfmMain::CurrentSummaryCategory() const
{
    const TMemoryTable &t = FDm.quCategories().table();
    if (!FDm.quCategories().Active() || t.Eof())
        return -1;
    // The row of transactions without category carries no id.
    return qint32(t.fieldByName(kCatid).toLongLong());
}

// AddCategory returning 0 or less means nothing was added. On success the combos are refreshed
// first, categories are marked dirty, the data module locates the new id, and FLinks[2] follows
// the table to that row.
void TfmMain::NewCategoryClick(int type)
{
    if (!OpenManagerIfDisconnected())
        return;
    const qint32 id = AddCategory(type);
    if (id <= 0)
        return;
    RefreshAllCombos();
    MarkDirty(rfCategories, true, false);
    FDm.LocateCategory(id);
    FLinks[2]->followTable();
}

void TfmMain::btCategoryEditClick()
{
    // May pass -1 or 0 when no real category is current; EditCategory receives the value as it is.
    if (FDm.CheckConnection())
        EditCategory(CurrentSummaryCategory());
}

void TfmMain::btCategoryDeleteClick()
{
    if (FDm.CheckConnection())
        DeleteCategoryWithConfirmation(CurrentSummaryCategory());
}

// Needs a current row (catid 0, the row without a category, passes) and ShowTransactionView set by
// buildCategoriesPage. The date comes from the calendar.
void TfmMain::sbShowTransactionsClick(int viewRange)
{
    const qint32 catid = CurrentSummaryCategory();
    if (catid < 0 || !ShowTransactionView)
        return;
    ShowTransactionView(viewRange, catid, FViews.calendarDate());
}

// Chooses by column. A year field opens the year view, and any column other than name opens the
// month view. On name, a real category (id > 0) is edited, and the row without a category (id 0)
// adds a category once a connection exists; -1 does nothing. Example: double-clicking outflowYTD
// clicks sbShowTransactionsThisYear.
void TfmMain::grCategoriesDblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString field = grCategories->fieldOfColumn(index.column());
    // Compares the clicked field with each YearFields entry by name; any match counts.
    if (std::find_if(std::begin(YearFields), std::end(YearFields),
                     [&](const char *f) { return field == QLatin1String(f); })
        != std::end(YearFields)) {
        sbShowTransactionsThisYear->click();
        return;
    }
    if (field != QLatin1String("name")) {
        sbShowTransactionsThisMonth->click();
        return;
    }
    const qint32 catid = CurrentSummaryCategory();
    if (catid > 0)
        btCategoryEdit->click();
    else if (catid == 0 && OpenManagerIfDisconnected())
        AddCategoryToComboBox();
}

// Redraws the trend chart for the current summary row. While the categories page is shown, it also
// moves the category combo to that category when the combo's transaction type equals the row's
// ctypeid. When disconnected it only clears the chart.
void TfmMain::dsCategoriesTotalDataChange()
{
    if (!FDm.CheckConnection()) {
        chCategoryTrend->clearSeries();
        return;
    }
    const TMemoryTable &t = FDm.quCategories().table();
    // -1 for an empty table or one past its end. The chart is still given CategoryTrend's result
    // for -1.
    const qint32 catid = t.recordCount() == 0 || t.Eof() ? -1 : CurrentSummaryCategory();
    chCategoryTrend->setTrend(CategoryTrend(FDm, catid, FViews.calendarDate()));
    // For -1, or on any other page, the combo is left alone.
    if (catid < 0 || shownPage() != TMainViews::pgCategories)
        return;
    const int type = int(t.fieldByName(QStringLiteral("ctypeid")).toLongLong());
    // Example: an income row with ctypeid 2 does not move the combo while it shows type 1. The id
    // check skips a select that would change nothing.
    if (SelectedTransactionType() == type && categoryCombo()->categoryId() != catid)
        categoryCombo()->selectCategory(catid);
}

// Reads tid from the transactions table's current row, loads the record, lets EditTransaction
// change it, and saves it through FEdits; any failing step stops quietly. After a saved change
// every view is marked dirty, the row is located again by tid, and FLinks[3] follows only if the
// row was found.
void TfmMain::sbTransCatEditClick()
{
    const TMemoryTable &t = FDm.quTransCat().table();
    if (!FDm.CheckConnection() || !EditTransaction || t.Eof())
        return;
    const qint32 tid = qint32(t.fieldByName(kTid).toLongLong());
    TTransaction record;
    if (tid <= 0 || !FDm.GetTransactionData(tid, record) || !EditTransaction(record))
        return;
    // changeMade decides from the edit result; when it returns false nothing is refreshed.
    if (!changeMade(FEdits.UpdateTransactions({record})))
        return;
    MarkDirty(rmAll, true, false);
    if (FDm.quTransCat().Locate(kTid, qlonglong(tid)))
        FLinks[3]->followTable();
}

void TfmMain::sbTransCatDeleteClick()
{
    if (FDm.CheckConnection())
        DeleteSelectedTransactions(grTransCat);
}

// Rebuilt from scratch on every call. The type is the summary row's ctypeid, or 1 when the table
// is at its end or the value is neither 1 nor 2. Category items come first, then a separator and
// an item that adds a new category of that type.
void TfmMain::pmSetCategoryPopup(QMenu *menu)
{
    menu->clear();
    const TMemoryTable &summary = FDm.quCategories().table();
    int type = summary.Eof() ? 1 : int(summary.fieldByName(QStringLiteral("ctypeid")).toLongLong());
    if (type != 1 && type != 2)
        type = 1;
    const qint32 own = CurrentSummaryCategory();
    const QList<TCategory *> *list = FDm.GetCategoryList(type);
    if (list) {
        // The bounds leave out the first and last list entries. Example: a list of 5 gives indices
        // 1, 2 and 3, and a list of 2 gives none.
        for (int i = 1; i < list->size() - 1; ++i) {
            const TCategory *c = list->at(i);
            if (c->FId == own)
                continue;
            QAction *a = menu->addAction(CategoryMenuIcon(c, palette()), c->FName);
            // The id comes from the data module by type and index, and it is captured by value so
            // each action keeps its own.
            const qint32 id = FDm.GetCategoryId(type, i);
            connect(a, &QAction::triggered, this, [this, id] { SetCategoryOfSelectedTransactions(grTransCat, id); });
        }
    }
    if (list && !list->isEmpty())
        menu->addSeparator();
    QAction *add = menu->addAction(msgAddNewCategory.text());
    add->setObjectName(QStringLiteral("mnAddTransCatCategory"));
    // The type is captured as resolved above, so the new category matches the listed ones.
    connect(add, &QAction::triggered, this, [this, type] { AddTransCatCategoryItemClick(type); });
}

void TfmMain::AddTransCatCategoryItemClick(int type)
{
    // AddCategory returning 0 or less means nothing was added. On success the combos are refreshed
    // before the new id is assigned to the selected transactions of grTransCat.
    const qint32 id = AddCategory(type);
    if (id <= 0)
        return;
    RefreshAllCombos();
    SetCategoryOfSelectedTransactions(grTransCat, id);
}

// Works on all selected rows when more than one is selected; otherwise it works on the current row
// alone. Needs a positive id and a table. Example: rows 2 and 5 selected give their two tids,
// while a single selection uses the current row's tid.
void TfmMain::SetCategoryOfSelectedTransactions(TDataGrid *grid, qint32 id)
{
    TMemoryTable *table = grid->table();
    if (id <= 0 || !table)
        return;
    QList<int> rows;
    for (const QModelIndex &i : grid->selectionModel()->selectedRows())
        rows << i.row();
    // 0 when the table is past its end, which counts as no current transaction.
    const qint32 current = table->Eof() ? 0 : qint32(table->fieldByName(kTid).toLongLong());
    // Nothing to do when at most one row is selected and the current row has no positive tid.
    if (!(rows.size() > 1 || current > 0))
        return;
    // The table keeps its rows until the refresh below.
    QList<qint32> ids;
    if (rows.size() < 2) {
        ids << current;
    } else {
        for (int r : rows)
            ids << qint32(table->value(r, kTid).toLongLong());
    }
    // Painting stays off until the table has been refreshed and relocated, and is turned back on
    // in the last step.
    grid->setUpdatesEnabled(false);
    // Taken before the change, while the current row is still in the table, so there is a row to
    // fall back on.
    const qint32 neighbour = FDm.GetNeighbor(*table, kTid);
    // All rows move, or none.
    changeMade(FEdits.SetCategory(ids, id));
    grid->clearSelection();
    MarkDirty(rmAll, true, false);
    // Returns to the same transaction if it is still listed, else to the neighbour. Example:
    // moving the current row to another category drops it from this grid, so the neighbour becomes
    // current.
    if (current > 0 && !table->Locate(kTid, qlonglong(current)) && neighbour > 0)
        table->Locate(kTid, qlonglong(neighbour));
    // Link 3 serves grTransCat; any other grid uses link 0.
    FLinks[grid == grTransCat ? 3 : 0]->followTable();
    grid->setUpdatesEnabled(true);
}
