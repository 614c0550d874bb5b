/*
 * Builds and runs the categories page: a toolbar over a vertical splitter, with the category
 * summary grid on top and a lower panel below it. The lower panel holds the transactions of the
 * chosen category and its trend chart side by side. Both grids show tables of the data module, and
 * TGridSelectionLink objects keep each grid's selection on its table's current row. When the
 * summary table's current row changes, the data module is told first, and then the chart and quick
 * entry follow. Commands check the connection and go through the main context; after an edit, the
 * page marks views dirty and moves back to the edited row.
 */
#include "categories_page.h"
#include "category_commands.h"
#include "main_context.h"
#include "page_tools.h"
#include "quick_entry.h"
#include "report_commands.h"
#include "transactions_page.h"

#include "base/ini_constants.h"
#include "base/settings_store.h"
#include "i18n/translatable.h"
#include "import/data_module.h"
#include "ledger/category_trend.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"
#include "ui/charts/category_trend_chart.h"
#include "ui/fm_transaction_view.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/grid_selection_link.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Field names used to read the category and transaction ids from the current rows of the tables.
const QString kCatid = QStringLiteral("catid");
const QString kTid = QStringLiteral("tid");

// Columns of the summary at start: field and width; the year fields wait in the column chooser.
struct TColumn
{
    const char *field;
    int width;
};
// The list order becomes the left-to-right order at start, and the numbers are the starting
// widths.
const TColumn SummaryColumns[] = {{"ctypeid", 76}, {"name", 164}, {"groupname", 70},
                                  {"tcount", 44},  {"inflow", 57}, {"outflow", 53}};
const TColumn TransCatColumns[] = {{"tdate", 54}, {"inflow", 54}, {"outflow", 56}, {"notes", 115}};
// These columns are hidden at start, and a double-click on any of them opens the year's
// transactions instead of the month's.
const char *const YearFields[] = {"inflowYTD", "outflowYTD", "YTDNet"};

// Moves each listed field's column to visual position i, in list order. A field the table lacks is
// skipped and its position is left to whatever column already sits there. Money and date columns
// take the larger of the listed width and the grid's own width: listed 54 against a grid width of
// 70 gives 70. Other columns get exactly the listed width.
void arrangeColumns(TDataGrid *grid, const TColumn *columns, int count)
{
    QHeaderView *header = grid->horizontalHeader();
    for (int i = 0; i < count; ++i) {
        const int c = grid->columnOfField(QLatin1String(columns[i].field));
        if (c < 0)
            continue;
        // The visual index is looked up each time because earlier moves have shifted the columns.
        header->moveSection(header->visualIndex(c), i);
        // Amounts and dates keep the width the grid gives a full amount and the locale's widest date.
        const TFieldKind kind = grid->table()->fields()[c].kind;
        const bool whole = kind == TFieldKind::Money || kind == TFieldKind::Date;
        grid->setColumnWidth(c, whole ? qMax(columns[i].width, grid->columnWidth(c)) : columns[i].width);
    }
}
} // namespace

TCategoriesPage::TCategoriesPage(TMainContext &main, TTranslationTable &texts, QWidget *parent)
    : QWidget(parent), FMain(main)
{
    setObjectName(QStringLiteral("tsTransactionsByCategory"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(2, 2, 2, 2);
    Tdm &dm = FMain.Dm();

    tbCategories = new QToolBar(this);
    tbCategories->setObjectName(QStringLiteral("ToolBar1"));
    tbCategories->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button opens only its menu (InstantPopup below), so the Expense1 item passes type 1 and
    // Income1 passes type 2.
    sbNewCategory = addToolButton(texts, tbCategories, "sbNewCategory", 29045);
    pmNewCategory = new QMenu(this);
    pmNewCategory->setObjectName(QStringLiteral("pmNewCategory"));
    menuItem(texts, pmNewCategory, "Expense1", 29027, [this] { NewCategoryClick(1); });
    menuItem(texts, pmNewCategory, "Income1", 29041, [this] { NewCategoryClick(2); });
    sbNewCategory->setMenu(pmNewCategory);
    sbNewCategory->setPopupMode(QToolButton::InstantPopup);
    // No caption here; shareAction gives the button its text further down.
    btCategoryEdit = addToolButton(texts, tbCategories, "btCategoryEdit", 0);
    btCategoryDelete = addToolButton(texts, tbCategories, "btCategoryDelete", 0);
    tbCategories->addSeparator();
    // Splitter1: the summary above, the lower panel below.
    spCategories = new QSplitter(Qt::Vertical, this);
    spCategories->setObjectName(QStringLiteral("Splitter1"));
    texts.property(29703, spCategories, "accessibleName");
    // Neither the summary nor the lower panel can be dragged down to nothing.
    spCategories->setChildrenCollapsible(false);
    grCategories = new TDataGrid(QStringLiteral("grCategories"), spCategories);
    // Created after grCategories because the search box is tied to that grid.
    edSearchCategories = addSearchBox(texts, tbCategories, "edSearchCategories", grCategories);
    edSearchCategories->setMaximumWidth(200);
    tbCategories->addSeparator();
    TReportCommands &reports = FMain.Reports();
    sbPrintCategories = addToolButton(texts, tbCategories, "sbPrintCategories", 29052,
                                      [&reports] { reports.PrintCategorySummary(); });
    // The arrow offers the other category reports, which no other control reaches.
    sbPrintCategories->setMenu(reports.CategoryReportsMenu(texts, this));
    // A click prints the summary; the arrow opens the menu of other reports.
    sbPrintCategories->setPopupMode(QToolButton::MenuButtonPopup);
    tbCategories->addSeparator();
    sbShowTransactionsThisMonth = addToolButton(texts, tbCategories, "sbShowTransactionsThisMonth", 29043,
                                                [this] { sbShowTransactionsClick(TfmTransactionView::vrMonth); });
    sbShowTransactionsThisYear = addToolButton(texts, tbCategories, "sbShowTransactionsThisYear", 29077,
                                               [this] { sbShowTransactionsClick(TfmTransactionView::vrYear); });
    btLast12Months = addToolButton(texts, tbCategories, "btLast12Months", 29173,
                                   [this] { sbShowTransactionsClick(TfmTransactionView::vrTwelveMonths); });
    page->addWidget(tbCategories);

    // The table must be set before arrangeColumns, which looks up columns and field kinds through
    // the grid's table.
    grCategories->setTable(&dm.quCategories().table());
    arrangeColumns(grCategories, SummaryColumns, int(std::size(SummaryColumns)));
    grCategories->setStretchField(QStringLiteral("groupname"));
    for (const char *f : YearFields)
        if (const int c = grCategories->columnOfField(QLatin1String(f)); c >= 0)
            grCategories->setColumnHidden(c, true);
    // The category type column takes its heading from the translated text.
    texts.text(29123, [&dm](const QString &v) { dm.quCategories().table().setLabel(QStringLiteral("ctypeid"), v); });
    texts.property(29012, grCategories, "accessibleName");
    showCategorySwatches(dm, grCategories);

    paCategoriesBottom = new QWidget(spCategories);
    paCategoriesBottom->setObjectName(QStringLiteral("paCategoriesBottom"));
    texts.property(29704, paCategoriesBottom, "accessibleName");
    auto *bottom = new QHBoxLayout(paCategoriesBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    spCategoryBottom = new QSplitter(Qt::Horizontal, paCategoriesBottom);
    spCategoryBottom->setObjectName(QStringLiteral("Splitter2"));
    texts.property(29705, spCategoryBottom, "accessibleName");
    spCategoryBottom->setChildrenCollapsible(false);
    bottom->addWidget(spCategoryBottom);
    paCategoriesBottomGrid = new QWidget(spCategoryBottom);
    paCategoriesBottomGrid->setObjectName(QStringLiteral("paCategoriesBottomGrid"));
    texts.property(29704, paCategoriesBottomGrid, "accessibleName");
    auto *gridColumn = new QVBoxLayout(paCategoriesBottomGrid);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    tbCategoryTransactions = new QToolBar(paCategoriesBottomGrid);
    tbCategoryTransactions->setObjectName(QStringLiteral("ToolBar3"));
    // Text only, unlike the upper toolbar, which puts text beside icons.
    tbCategoryTransactions->setToolButtonStyle(Qt::ToolButtonTextOnly);
    sbTransCatEdit = addToolButton(texts, tbCategoryTransactions, "sbTransCatEdit", 0);
    sbTransCatSetCategory = addToolButton(texts, tbCategoryTransactions, "sbTransCatSetCategory", 29061);
    pmSetCategory = new QMenu(this);
    pmSetCategory->setObjectName(QStringLiteral("pmSetCategory"));
    // Filled each time it opens, so the list matches the current summary row's type at that
    // moment.
    connect(pmSetCategory, &QMenu::aboutToShow, this, [this] { pmSetCategoryPopup(pmSetCategory); });
    sbTransCatSetCategory->setMenu(pmSetCategory);
    sbTransCatSetCategory->setPopupMode(QToolButton::InstantPopup);
    sbTransCatDelete = addToolButton(texts, tbCategoryTransactions, "sbTransCatDelete", 0);
    gridColumn->addWidget(tbCategoryTransactions);
    grTransCat = new TDataGrid(QStringLiteral("grTransCat"), paCategoriesBottomGrid);
    // Several transactions can be selected at once for Set Category and Delete.
    grTransCat->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grTransCat->setTable(&dm.quTransCat().table());
    texts.property(29704, grTransCat, "accessibleName");
    arrangeColumns(grTransCat, TransCatColumns, int(std::size(TransCatColumns)));
    grTransCat->setStretchField(QStringLiteral("notes"));
    gridColumn->addWidget(grTransCat, 1);
    spCategoryBottom->addWidget(paCategoriesBottomGrid);
    chCategoryTrend = new TCategoryTrendChart(spCategoryBottom);
    texts.property(29706, chCategoryTrend, "accessibleName");
    spCategoryBottom->addWidget(chCategoryTrend);
    // The transactions grid takes any extra width; the chart keeps its size.
    spCategoryBottom->setStretchFactor(0, 1);
    spCategoryBottom->setStretchFactor(1, 0);
    // The chart's width is kept across runs; the first layout applies the stored one.
    if (TSettingsStore *s = dm.Storage()) {
        // A stored value below 50 becomes 50, so a stored 20 gives 50; with nothing stored, 178 is
        // used.
        const int width = qMax(50, s->readInteger(IniConstants::Chart1Width, 178));
        spCategoryBottom->setSizes({1000, width});
        // Every drag writes the chart's current width. Storage is fetched again because it is
        // looked up at the time of the drag.
        connect(spCategoryBottom, &QSplitter::splitterMoved, this, [this, &dm] {
            if (TSettingsStore *st = dm.Storage())
                st->writeInteger(IniConstants::Chart1Width, chCategoryTrend->width());
        });
    }

    spCategories->addWidget(grCategories);
    spCategories->addWidget(paCategoriesBottom);
    spCategories->setStretchFactor(0, 1);
    spCategories->setStretchFactor(1, 0);
    // Resize events of the splitter reach eventFilter, which applies the stored height of the
    // lower panel once.
    spCategories->installEventFilter(this);
    page->addWidget(spCategories, 1);
    // Each link keeps its grid's selection on its table's current row; followTable re-syncs them
    // after the table moves.
    FSummaryLink = new TGridSelectionLink(grCategories, grCategories->table(), this);
    FTransCatLink = new TGridSelectionLink(grTransCat, grTransCat->table(), this);

    // Popup menus.
    pmCategoriesGrid = new QMenu(this);
    pmCategoriesGrid->setObjectName(QStringLiteral("pmCategoriesGrid"));
    actNewCategory = menuItem(texts, pmCategoriesGrid, "New2", 29045, [this] { NewCategoryClick(1); });
    actEditCategory = menuItem(texts, pmCategoriesGrid, "Edit3", 29025, [this] { btCategoryEditClick(); });
    // The toolbar button is tied to the menu item's action, which UpdateCommandStates enables and
    // disables.
    shareAction(texts, btCategoryEdit, actEditCategory, 29025);
    actDeleteCategory = menuItem(texts, pmCategoriesGrid, "Delete3", 29020, [this] { btCategoryDeleteClick(); });
    shareAction(texts, btCategoryDelete, actDeleteCategory, 29020);
    pmCategoriesGrid->addSeparator();
    menuItem(texts, pmCategoriesGrid, "ChangeBackground3", 29014, [this] { FMain.GridColorClick(); });
    pmCategoriesGrid->addSeparator();
    menuItem(texts, pmCategoriesGrid, "MonthlyYTDSummary1", 29069, [&reports] { reports.PrintCategoriesByGroupYearToDate(); })
        ->setVisible(false);
    menuItem(texts, pmCategoriesGrid, "SummarybyColor1", 29068, [&reports] { reports.PrintCategoriesByColor(); })
        ->setVisible(false);
    menuItem(texts, pmCategoriesGrid, "MonthlySummary1", 29067, [&reports] { reports.PrintCategorySummary(); });
    pmCategoriesGrid->addSeparator();
    // Clicking the toolbar buttons makes the menu take exactly the same path as the toolbar.
    menuItem(texts, pmCategoriesGrid, "Showallforthismonth1", 29064, [this] { sbShowTransactionsThisMonth->click(); });
    menuItem(texts, pmCategoriesGrid, "Showallforthisyear1", 29065, [this] { sbShowTransactionsThisYear->click(); });
    grCategories->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped from the viewport to the
    // screen.
    connect(grCategories, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        pmCategoriesGrid->exec(grCategories->viewport()->mapToGlobal(pos));
    });

    pmTransCatCategory = new QMenu(this);
    pmTransCatCategory->setObjectName(QStringLiteral("pmTransCatCategory"));
    mnChangeCategoryToTransCat = pmTransCatCategory->addMenu(QString());
    mnChangeCategoryToTransCat->setObjectName(QStringLiteral("mnChangeCategoryToTransCat"));
    texts.property(29015, mnChangeCategoryToTransCat->menuAction(), "text");
    pmTransCatCategory->addSeparator();
    actEditCategoryTransaction = menuItem(texts, pmTransCatCategory, "Edit2", 29025, [this] { sbTransCatEditClick(); });
    // The lower toolbar's own captions: its letters must differ from the upper one's Edit and Delete.
    shareAction(texts, sbTransCatEdit, actEditCategoryTransaction, 29171);
    actDeleteCategoryTransaction = menuItem(texts, pmTransCatCategory, "Delete2", 29020, [this] { sbTransCatDeleteClick(); });
    shareAction(texts, sbTransCatDelete, actDeleteCategoryTransaction, 29172);
    pmTransCatCategory->addSeparator();
    menuItem(texts, pmTransCatCategory, "ChangeBackground2", 29014, [this] { FMain.GridColorClick(); });
    grTransCat->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grTransCat, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The submenu is rebuilt just before the popup opens, so it reflects the current summary
        // row.
        pmSetCategoryPopup(mnChangeCategoryToTransCat);
        pmTransCatCategory->exec(grTransCat->viewport()->mapToGlobal(pos));
    });

    // Grids.
    // The table's row, not the grid's: the grid hands its row to the table after
    // its own signal, and the data module moves the table by itself too.
    connect(&dm.quCategories().table(), &TMemoryTable::currentRowChanged, this, [this, &dm] {
        // The data module reacts to the new row before the chart and quick entry read it.
        dm.CategoriesRowChanged();
        dsCategoriesTotalDataChange();
    });
    connect(grCategories, &QAbstractItemView::doubleClicked, this, &TCategoriesPage::grCategoriesDblClick);
    connect(grTransCat, &QAbstractItemView::doubleClicked, this, [this, &dm](const QModelIndex &index) {
        // Only rows with a positive tid open the editor; other rows are ignored.
        if (index.isValid() && dm.CheckConnection() && dm.quTransCat().table().value(index.row(), kTid).toLongLong() > 0)
            sbTransCatEditClick();
    });
    deleteKeyRuns(grTransCat, actDeleteCategoryTransaction);
    typingSearches(grCategories, edSearchCategories);

    // The search box.
    connect(edSearchCategories, &QLineEdit::textChanged, this, [&dm](const QString &t) {
        // The filter is applied only while connected; with no connection, typing changes nothing.
        if (dm.CheckConnection())
            dm.SetViewFilter(veCategories, t);
    });
    connect(&FMain.Views(), &TMainViews::categoriesRefreshed, this, [this] {
        // The selection is cleared so that no command acts on rows from before the refresh.
        grTransCat->clearSelection();
        followTables();
        fitCategoryNames(FMain.Dm(), grCategories);
    });
    texts.message(msgAddNewCategory);
}

// With edit false, every command that changes categories or transactions is disabled. The show,
// print and search commands stay available.
void TCategoriesPage::UpdateCommandStates(bool edit)
{
    for (QAction *a : {actNewCategory, actEditCategory, actDeleteCategory, actEditCategoryTransaction,
                       actDeleteCategoryTransaction})
        a->setEnabled(edit);
    sbNewCategory->setEnabled(edit);
    sbTransCatSetCategory->setEnabled(edit);
    mnChangeCategoryToTransCat->setEnabled(edit);
}

void TCategoriesPage::followTables()
{
    FSummaryLink->followTable();
    FTransCatLink->followTable();
}

int TCategoriesPage::bottomHeight() const
{
    // Until the stored height has been applied, the panel's real height means nothing, so the
    // stored value is returned unchanged.
    return FBottomApplied ? paCategoriesBottom->height() : FBottomHeight;
}

void TCategoriesPage::setBottomHeight(int height)
{
    FBottomHeight = height;
}

bool TCategoriesPage::eventFilter(QObject *watched, QEvent *event)
{
    // The stored height of the lower panel needs the splitter's real height.
    if (watched == spCategories && event->type() == QEvent::Resize && !FBottomApplied && spCategories->height() > 100) {
        FBottomApplied = true;
        // The lower panel gets between 50 and the splitter height minus 50. In a 400-high
        // splitter, a stored 700 becomes 350, and the top gets 400 minus 350 minus the handle
        // width.
        const int bottom = qBound(50, FBottomHeight, spCategories->height() - 50);
        spCategories->setSizes({spCategories->height() - bottom - spCategories->handleWidth(), bottom});
    }
    // The event is passed on rather than consumed, so the splitter still handles its resize.
    return QWidget::eventFilter(watched, event);
}

qint32 TCategoriesPage::CurrentSummaryCategory() const
{
    Tdm &dm = FMain.Dm();
    const TMemoryTable &t = dm.quCategories().table();
    // -1 when the query is inactive or the table has no current row; the row without a category
    // yields 0 instead.
    if (!dm.quCategories().Active() || t.Eof())
        return -1;
    // The row of transactions without category carries no id.
    return qint32(t.fieldByName(kCatid).toLongLong());
}

void TCategoriesPage::ShowCategory(qint32 catid)
{
    // Repainting is held off so the grid does not draw the move halfway.
    grCategories->setUpdatesEnabled(false);
    // If the category is not in the table, the grid stays where it was.
    if (FMain.Dm().quCategories().table().Locate(kCatid, qlonglong(catid)))
        FSummaryLink->followTable();
    grCategories->setUpdatesEnabled(true);
}

void TCategoriesPage::NewCategoryClick(int type)
{
    // Nothing happens if the connection cannot be opened.
    if (!FMain.OpenManagerIfDisconnected())
        return;
    const qint32 id = FMain.CategoryCommands().AddCategory(type);
    // An id of 0 or less means no category was added.
    if (id <= 0)
        return;
    // Combos are refreshed and the categories marked dirty before locating, so the new id can be
    // found in the table.
    FMain.RefreshAllCombos();
    FMain.MarkDirty(rfCategories, true, false);
    FMain.Dm().LocateCategory(id);
    FSummaryLink->followTable();
}

void TCategoriesPage::btCategoryEditClick()
{
    if (FMain.Dm().CheckConnection())
        FMain.CategoryCommands().EditCategory(CurrentSummaryCategory());
}

void TCategoriesPage::btCategoryDeleteClick()
{
    if (FMain.Dm().CheckConnection())
        FMain.CategoryCommands().DeleteCategoryWithConfirmation(CurrentSummaryCategory());
}

void TCategoriesPage::DeleteInView()
{
    // Focus decides the target: the transactions grid deletes the selected transactions; anywhere
    // else deletes the current category.
    if (!grTransCat->hasFocus())
        btCategoryDeleteClick();
    else if (FMain.Dm().CheckConnection())
        sbTransCatDeleteClick();
}

void TCategoriesPage::sbShowTransactionsClick(int viewRange)
{
    const qint32 catid = CurrentSummaryCategory();
    // The row without a category (catid 0) also opens its transactions; only -1, meaning no row,
    // does nothing.
    if (catid >= 0)
        FMain.Ask().ShowTransactionView(viewRange, catid, FMain.Views().calendarDate());
}

void TCategoriesPage::grCategoriesDblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString field = grCategories->fieldOfColumn(index.column());
    // A year column opens the year's transactions, any other column except the name opens the
    // month's, and the name column edits the category.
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
    else if (catid == 0 && FMain.OpenManagerIfDisconnected())
        FMain.QuickEntry().AddCategoryToComboBox();
}

void TCategoriesPage::dsCategoriesTotalDataChange()
{
    Tdm &dm = FMain.Dm();
    if (!dm.CheckConnection()) {
        chCategoryTrend->clearSeries();
        return;
    }
    const TMemoryTable &t = dm.quCategories().table();
    // With an empty table or no current row, the chart is given the trend for -1.
    const qint32 catid = t.recordCount() == 0 || t.Eof() ? -1 : CurrentSummaryCategory();
    chCategoryTrend->setTrend(CategoryTrend(dm, catid, FMain.Views().calendarDate()));
    // The quick entry follows the category only while this page is the one shown.
    if (catid < 0 || FMain.shownPage() != TMainViews::pgCategories)
        return;
    // The summary row's type is passed along with the category id.
    FMain.QuickEntry().followCategory(int(t.fieldByName(QStringLiteral("ctypeid")).toLongLong()), catid);
}

void TCategoriesPage::sbTransCatEditClick()
{
    Tdm &dm = FMain.Dm();
    const TMemoryTable &t = dm.quTransCat().table();
    if (!dm.CheckConnection() || t.Eof())
        return;
    const qint32 tid = qint32(t.fieldByName(kTid).toLongLong());
    TTransaction record;
    // The edit stops if the tid is not positive, the data cannot be read, or the dialog is not
    // accepted.
    if (tid <= 0 || !dm.GetTransactionData(tid, record) || !FMain.Ask().EditTransaction(record))
        return;
    // If no change was made, nothing is marked dirty and the grid is not moved.
    if (!FMain.changeMade(FMain.Edits().UpdateTransactions({record})))
        return;
    FMain.MarkDirty(rmAll, true, false);
    // After the refresh, the grid returns to the edited transaction if it is still in the list.
    if (dm.quTransCat().Locate(kTid, qlonglong(tid)))
        FTransCatLink->followTable();
}

void TCategoriesPage::sbTransCatDeleteClick()
{
    if (FMain.Dm().CheckConnection())
        FMain.TransactionsPage().DeleteSelectedTransactions(grTransCat, FTransCatLink);
}

void TCategoriesPage::pmSetCategoryPopup(QMenu *menu)
{
    Tdm &dm = FMain.Dm();
    const TMemoryTable &summary = dm.quCategories().table();
    // Without a current row, or for a type other than 1 or 2 (a type of 0, for example), the menu
    // shows type 1 categories.
    int type = summary.Eof() ? 1 : int(summary.fieldByName(QStringLiteral("ctypeid")).toLongLong());
    if (type != 1 && type != 2)
        type = 1;
    fillCategoryMenu(
        dm, menu, type, CurrentSummaryCategory(), msgAddNewCategory.text(), "mnAddTransCatCategory",
        [this](qint32 id) { SetCategoryOfSelectedTransactions(id); }, [this, type] { AddTransCatCategoryItemClick(type); });
}

void TCategoriesPage::AddTransCatCategoryItemClick(int type)
{
    // The new category gets the type that the menu was built with, and the selected transactions
    // then move to it.
    const qint32 id = FMain.CategoryCommands().AddCategory(type);
    if (id <= 0)
        return;
    FMain.RefreshAllCombos();
    SetCategoryOfSelectedTransactions(id);
}

void TCategoriesPage::SetCategoryOfSelectedTransactions(qint32 id)
{
    // Nothing happens for an id of 0 or less or for an empty selection.
    const QList<int> rows = commandRows(grTransCat, kTid);
    if (id <= 0 || rows.isEmpty())
        return;
    TMemoryTable *table = grTransCat->table();
    // The current transaction is remembered so the cursor can return to it after the refresh.
    const qint32 current = table->Eof() ? 0 : qint32(table->fieldByName(kTid).toLongLong());
    // The table keeps its rows until the refresh below.
    const QList<qint32> ids = idsOfRows(grTransCat, rows, kTid);
    grTransCat->setUpdatesEnabled(false);
    // The neighbour is found before the change, while the current row is still in the table.
    const qint32 neighbour = FMain.Dm().GetNeighbor(*table, kTid);
    // All rows move, or none.
    FMain.changeMade(FMain.Edits().SetCategory(ids, id));
    grTransCat->clearSelection();
    FMain.MarkDirty(rmAll, true, false);
    // If the moved transaction has left this category's list, the cursor goes to the neighbour. If
    // the neighbour is 0 or less, the cursor stays wherever the table left it.
    if (current > 0 && !table->Locate(kTid, qlonglong(current)) && neighbour > 0)
        table->Locate(kTid, qlonglong(neighbour));
    FTransCatLink->followTable();
    // Repainting resumes only after the grid has followed the table's final row.
    grTransCat->setUpdatesEnabled(true);
}
