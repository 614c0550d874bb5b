/*
 * Shows the transactions of a date range and category in a modal dialog. The rows are copied from
 * the data module into a private in-memory table, which the grid displays and the search box
 * filters. OpenView, or ShowTransactionView which calls it, must run first: it fixes the range,
 * category and title and loads the rows. EditClick and DeleteClick store changes through the
 * ledger edits, then RefreshList reloads the rows and Changed tells the owner. The table's current
 * row and the grid's current index are kept in step both ways, and updateCommands enables Edit and
 * Delete only while a connection exists and a row with a positive tid is current.
 */
#include "fm_transaction_view.h"
#include "widgets/button_row.h"

#include "fm_transaction.h"
#include "import/data_module.h"
#include "ledger/filter.h"
#include "ledger/ledger_edits.h"
#include "ledger/memory_table.h"
#include "reports/print_report.h"
#include "widgets/data_grid.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Column positions in FTable, in the order its fields are declared below; loadRows appends values
// in the same order and the filter reads rows by these indexes, so the enum and the field list
// must change together.
enum { fTid, fDate, fName, fInflow, fOutflow, fNotes, fCatid };
constexpr TColor kAlternateRows = 0xCCFFCC;
} // namespace

TfmTransactionView::TfmTransactionView(Tdm &dm, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmTransactionView")), FDm(dm)
{
    setObjectName(QStringLiteral("fmTransactionView"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    resize(560, 420);
    // tid and catid carry only a name and a kind, unlike the five fields between them, which also
    // get a size and the true flag.
    FTable = std::make_unique<TMemoryTable>(QList<TMemField>{
        {QStringLiteral("tid"), TFieldKind::Integer},
        {QStringLiteral("tdate"), TFieldKind::Date, {}, 10, true},
        {QStringLiteral("name"), TFieldKind::Text, {}, 24, true},
        {QStringLiteral("inflow"), TFieldKind::Money, {}, 8, true},
        {QStringLiteral("outflow"), TFieldKind::Money, {}, 8, true},
        {QStringLiteral("notes"), TFieldKind::Text, {}, 16, true},
        {QStringLiteral("catid"), TFieldKind::Integer},
    });
    // Every row passes while FMatcher is null (no search). Otherwise the matcher sees name, notes
    // and both amounts, turned back into Money from the raw integers the table stores.
    FTable->setFilter([this](const TMemoryTable &t, int row) {
        return !FMatcher
               || FMatcher->matches(t.rowValue(row, fName).toString(), t.rowValue(row, fNotes).toString(),
                                    Money::fromRaw(t.rowValue(row, fInflow).toLongLong()),
                                    Money::fromRaw(t.rowValue(row, fOutflow).toLongLong()));
    });
    // Column titles follow the main grid's translated labels.
    const TMemoryTable &main = dm.tmTransactions();
    // Each index is used directly, so the data module's transaction table must contain all five of
    // these fields.
    for (const char *field : {"tdate", "name", "inflow", "outflow", "notes"}) {
        const int i = main.fieldIndex(QLatin1String(field));
        FTable->setLabel(QLatin1String(field), main.fields()[i].label);
    }

    tbCommands = new QToolBar(this);
    tbCommands->setObjectName(QStringLiteral("ToolBar2"));
    tbCommands->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each button gets its object name and is added to the toolbar in call order, which fixes the
    // toolbar order: edit, delete, print, then the search box.
    auto tool = [this](const char *name) {
        auto *b = new QToolButton(tbCommands);
        b->setObjectName(QLatin1String(name));
        tbCommands->addWidget(b);
        return b;
    };
    btTransactionEdit = tool("btTransactionEdit");
    btTransactionDelete = tool("btTransactionDelete");
    btPrint = tool("btPrint");
    // Unlike edit and delete, Print gets a fixed English caption here rather than a translated
    // one.
    btPrint->setText(QStringLiteral("Print"));
    btPrint->setAccessibleName(QStringLiteral("Print"));
    tbCommands->addSeparator();
    edSearchTransactions = new QLineEdit(tbCommands);
    edSearchTransactions->setObjectName(QStringLiteral("edSearchTransactions"));
    edSearchTransactions->setClearButtonEnabled(true);
    edSearchTransactions->setMaximumWidth(200);
    tbCommands->addWidget(edSearchTransactions);

    grTransactionsView = new TDataGrid(QStringLiteral("grTransactionsView"), this);
    grTransactionsView->setTable(FTable.get());
    grTransactionsView->setAlternateRowColor(kAlternateRows);
    grTransactionsView->setFrameShape(QFrame::StyledPanel);
    grTransactionsView->setStyleSheet(QStringLiteral("QTableView { background: white; }"));
    // Initial widths in pixels, looked up by field name so they do not depend on the grid's column
    // order.
    const std::pair<const char *, int> widths[] = {
        {"tdate", 74}, {"name", 176}, {"inflow", 58}, {"outflow", 59}, {"notes", 113}};
    for (auto [field, width] : widths)
        grTransactionsView->setColumnWidth(grTransactionsView->columnOfField(QLatin1String(field)), width);
    grTransactionsView->horizontalHeader()->setStretchLastSection(true);

    pnButtons = new QWidget(this);
    pnButtons->setObjectName(QStringLiteral("Panel1"));
    pnButtons->setAccessibleName(QStringLiteral("Buttons"));
    auto *buttons = NewButtonRow(pnButtons);
    btClose = AddRowButton(buttons, QDialogButtonBox::RejectRole, "Button1");
    auto *panel = new QHBoxLayout(pnButtons);
    panel->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(tbCommands);
    layout->addWidget(grTransactionsView, 1);
    layout->addWidget(pnButtons);

    // Close accepts rather than rejects; ShowTransactionView ignores exec's result either way.
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btTransactionEdit, &QToolButton::clicked, this, &TfmTransactionView::EditClick);
    connect(btTransactionDelete, &QToolButton::clicked, this, &TfmTransactionView::DeleteClick);
    connect(btPrint, &QToolButton::clicked, this, &TfmTransactionView::PrintClick);
    // EditClick works on FTable's current row, which the selection handler below moves whenever
    // the grid's current index changes.
    connect(grTransactionsView, &QTableView::doubleClicked, this, &TfmTransactionView::EditClick);
    connect(edSearchTransactions, &QLineEdit::textChanged, this, &TfmTransactionView::searchChanged);
    // Edit and Delete are re-evaluated whenever the current row moves, the model is reset by a
    // reload, or rows are removed.
    connect(FTable.get(), &TMemoryTable::currentRowChanged, this, &TfmTransactionView::updateCommands);
    connect(FTable.get(), &QAbstractItemModel::modelReset, this, &TfmTransactionView::updateCommands);
    connect(FTable.get(), &QAbstractItemModel::rowsRemoved, this, &TfmTransactionView::updateCommands);
    // Grid to table. The row comparison stops a loop with updateCommands, which sets the grid's
    // index from the table's row.
    connect(grTransactionsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() != FTable->currentRow())
                    FTable->setCurrentRow(current.row());
            });
    // Yes deletes; any other answer keeps the record.
    ConfirmDelete = [this] {
        return FDm.Ui().MessageDlg(FDm.DmText(TDmText{30039, "Delete this record?"}), TDataModuleUi::mtConfirmation,
                                   TDataModuleUi::mbYesNo)
               == TDataModuleUi::mrYes;
    };

    // Sets the widget's text and an accessible name without the mnemonic marker, e.g. "&Edit"
    // gives "Edit".
    auto caption = [this](quint16 key, QWidget *w) {
        Texts().text(key, [w](const QString &v) {
            w->setProperty("text", v);
            w->setAccessibleName(QString(v).remove(QLatin1Char('&')));
        });
    };
    Texts().property(25001, this, "windowTitle");
    caption(25002, btTransactionEdit);
    caption(25003, btTransactionDelete);
    caption(25004, btClose);
    // Kept for OpenView, which uses it as the title's name when CategoryId is 0.
    Texts().text(25005, &FUndefinedCategory);
    // Text 25001 is also bound to the plain window title above; this callback puts the caption
    // built by OpenView back once there is one, and names the grid for accessibility.
    Texts().text(25001, [this](const QString &v) {
        if (!FCaption.isEmpty())
            setWindowTitle(FCaption);
        grTransactionsView->setAccessibleName(v);
    });
    // The search hint is read after StartTranslation and only once, here.
    StartTranslation();
    edSearchTransactions->setPlaceholderText(msgSearchHint.text());
    edSearchTransactions->setAccessibleName(msgSearchHint.text());
    // Starts with Edit and Delete disabled, as CurrentTid gives 0 while the table is at Eof.
    updateCommands();
}

TfmTransactionView::~TfmTransactionView() = default;

// Example for the 17th of month 5: vrMonth gives the 1st to the last day of month 5. vrYear gives
// the 1st of month 1 to the end of month 5. vrTwelveMonths gives the 1st of month 6 of the
// previous year to the end of month 5.
std::pair<QDate, QDate> TfmTransactionView::RangeOf(int viewRange, const QDate &aDate)
{
    const QDate monthStart(aDate.year(), aDate.month(), 1);
    // The last day of aDate's month is the next month's first day minus one, so month lengths and
    // leap years come out right.
    const QDate last = monthStart.addMonths(1).addDays(-1);
    switch (viewRange) {
    case vrYear: return {QDate(aDate.year(), 1, 1), last};
    case vrTwelveMonths: return {monthStart.addMonths(-11), last};
    // vrMonth and any value outside the enum give the single month.
    default: return {monthStart, last};
    }
}

bool TfmTransactionView::OpenView(int viewRange, qint32 CategoryId, const QDate &aDate)
{
    // Without a connection nothing is set, and ShowTransactionView then does not show the window.
    if (!FDm.CheckConnection())
        return false;
    std::tie(fromDate, toDate) = RangeOf(viewRange, aDate);
    FCategoryId = CategoryId;
    // Below 0 means all transactions, 0 means those without a category, and above 0 the named
    // category.
    const QString name = CategoryId < 0 ? msgTransactions.text()
                         : CategoryId == 0 ? FUndefinedCategory
                                           : FDm.GetCategoryNameById(0, CategoryId);
    const QLocale locale;
    // The title is the name followed by the first and last day in the locale's short date format.
    FCaption = QStringLiteral("%1 %2 - %3")
                   .arg(name, locale.toString(fromDate, QLocale::ShortFormat),
                        locale.toString(toDate, QLocale::ShortFormat));
    setWindowTitle(FCaption);
    loadRows();
    // The last row becomes current; on an empty result this passes -1.
    FTable->setCurrentRow(FTable->recordCount() - 1);
    // Amounts are never cut: their columns grow to the widest one shown.
    for (const char *field : {"inflow", "outflow"}) {
        const int column = grTransactionsView->columnOfField(QLatin1String(field));
        const int width = grTransactionsView->columnWidth(column);
        grTransactionsView->resizeColumnToContents(column);
        // Keeps the larger of the constructor's width and the content width, e.g. 58 against a
        // content width of 70 gives 70, while 58 against 40 stays 58.
        grTransactionsView->setColumnWidth(column, std::max(width, grTransactionsView->columnWidth(column)));
    }
    return true;
}

void TfmTransactionView::loadRows()
{
    // The day after the last day, so that the last day of the title is included.
    const std::unique_ptr<TDataSet> rows = FDm.GetTransactionView(fromDate, toDate.addDays(1), FCategoryId, 0);
    // The load guard is created before the null check, so it covers the early return as well as
    // the appends; it ends when the function returns.
    TMemoryTable::TLoad load(*FTable);
    if (!rows)
        return;
    // Source columns are looked up by name once, in the enum order, so cols[f] maps a table column
    // to its data set column.
    const int cols[] = {rows->fieldIndex(QStringLiteral("tid")),     rows->fieldIndex(QStringLiteral("tdate")),
                        rows->fieldIndex(QStringLiteral("name")),    rows->fieldIndex(QStringLiteral("inflow")),
                        rows->fieldIndex(QStringLiteral("outflow")), rows->fieldIndex(QStringLiteral("notes")),
                        rows->fieldIndex(QStringLiteral("catid"))};
    for (int r = 0; r < rows->recordCount(); ++r) {
        auto v = [&](int f) { return rows->value(r, cols[f]); };
        // The date keeps only the date part of dateTimeFromDb's result; amounts stay raw integers,
        // which the filter later turns back into Money.
        FTable->appendRow({v(fTid).toLongLong(), dateTimeFromDb(v(fDate)).date(), v(fName).toString(),
                           v(fInflow).toLongLong(), v(fOutflow).toLongLong(), v(fNotes).toString(),
                           v(fCatid).toLongLong()});
    }
}

void TfmTransactionView::RefreshList()
{
    // The current transaction is taken before loadRows replaces all rows.
    const qint32 tid = CurrentTid();
    // Painting is paused across the reload and relocation, then resumed before updateCommands
    // syncs the grid.
    grTransactionsView->setUpdatesEnabled(false);
    loadRows();
    // Falls back to the last row when no row was current or the transaction is no longer in the
    // result, for instance after a deletion.
    if (tid <= 0 || !FTable->Locate(QStringLiteral("tid"), qlonglong(tid)))
        FTable->setCurrentRow(FTable->recordCount() - 1);
    grTransactionsView->setUpdatesEnabled(true);
    updateCommands();
}

qint32 TfmTransactionView::CurrentTid() const
{
    // Returns 0 when no row is current; callers treat any tid of 0 or less as no row.
    return FTable->Eof() ? 0 : qint32(FTable->value(FTable->currentRow(), QStringLiteral("tid")).toLongLong());
}

void TfmTransactionView::updateCommands()
{
    // Both a connection and a current row with a positive tid are needed.
    const bool row = FDm.CheckConnection() && CurrentTid() > 0;
    btTransactionEdit->setEnabled(row);
    btTransactionDelete->setEnabled(row);
    const int r = FTable->currentRow();
    // The grid is moved to the table's row, at the date column, only when the two differ; the
    // bounds check skips -1 and out-of-range rows.
    if (r >= 0 && r < FTable->recordCount() && grTransactionsView->currentIndex().row() != r)
        grTransactionsView->setCurrentIndex(FTable->index(r, grTransactionsView->columnOfField(QStringLiteral("tdate"))));
}

bool TfmTransactionView::storeChange(const TEditResult &result)
{
    // Only failures are reported; a successful call that changed nothing returns false without a
    // message.
    if (!result.Ok)
        FDm.Ui().MessageDlg(result.Message(), TDataModuleUi::mtError, TDataModuleUi::mbOK);
    return result.Ok && result.Done > 0;
}

void TfmTransactionView::EditClick()
{
    const qint32 tid = CurrentTid();
    TTransaction record;
    // The record is read afresh from the database by tid, not taken from the grid's row values.
    if (tid <= 0 || !FDm.CheckConnection() || !FDm.GetTransactionData(tid, record))
        return;
    // A cancelled editor stores nothing.
    if (!TfmTransaction::EditTransaction(FDm, record, this))
        return;
    // The edited record is stored as a one-element batch; RefreshList and Changed run only when at
    // least one record was stored.
    if (!storeChange(TLedgerEdits(FDm).UpdateTransactions({record})))
        return;
    RefreshList();
    if (Changed)
        Changed();
}

void TfmTransactionView::DeleteClick()
{
    const qint32 tid = CurrentTid();
    // An empty ConfirmDelete counts as No.
    if (tid <= 0 || !FDm.CheckConnection() || !(ConfirmDelete && ConfirmDelete()))
        return;
    // The row index is taken before the deletion, because RefreshList moves the current row.
    const int row = FTable->currentRow();
    if (!storeChange(TLedgerEdits(FDm).DeleteTransactions({tid})))
        return;
    // RefreshList cannot find the deleted tid and picks the last row; the next line overrides
    // that. E.g. deleting row 2 of 6 leaves 5 rows with row 2 current, while deleting row 5 of 6
    // gives min(5, 4) = 4.
    RefreshList();
    // The row that took the deleted one's place, or the one before at the end.
    FTable->setCurrentRow(std::min(row, FTable->recordCount() - 1));
    updateCommands();
    if (Changed)
        Changed();
}

void TfmTransactionView::searchChanged(const QString &text)
{
    if (!FDm.CheckConnection())
        return;
    // The matcher always receives lower-case text without outer spaces.
    searchString = text.trimmed().toLower();
    // Filtering is off while FMatcher is replaced, and an empty search leaves it off with no
    // matcher.
    FTable->setFiltered(false);
    FMatcher = searchString.isEmpty() ? nullptr : std::make_unique<TFilterMatcher>(searchString);
    if (!searchString.isEmpty())
        FTable->setFiltered(true);
    updateCommands();
}

void TfmTransactionView::ShowTransactionView(Tdm &dm, int viewRange, qint32 CategoryId, const QDate &aDate,
                                             QWidget *parent, const std::function<void()> &changed)
{
    // A stack dialog that lives only until exec returns; Changed must be set before OpenView loads
    // anything.
    TfmTransactionView window(dm, parent);
    window.Changed = changed;
    if (!window.OpenView(viewRange, CategoryId, aDate))
        return;
    window.exec();
}

void TfmTransactionView::PrintClick()
{
    // The report period carries the window caption and the range's last day.
    TReportPeriod period;
    period.reportCaption = windowTitle();
    period.calendarDate = toDate;
    // MakeReport receives FTable itself, with the rows this window loaded; a null report ends the
    // print quietly.
    const std::unique_ptr<TReportDocument> report =
        MakeReport(FDm, windowTitle(), QStringLiteral("REP_TRANSACTIONS"), FTable.get(), period);
    if (!report)
        return;
    // When set, ShowReport replaces the preview.
    if (ShowReport)
        ShowReport(*report);
    else
        ShowReportPreview(FDm, *report, this);
}
