// The recurring page: the recurring transactions, their editor, processing and
// the approval of their due occurrences.
#include "fm_main.h"

#include "base/clock.h"
#include "fm_approve_transactions.h"
#include "fm_schedule.h"
#include "import/data_module.h"
#include "ledger/filter.h"
#include "widgets/category_combo.h"
#include "widgets/data_grid.h"
#include "widgets/grid_selection_link.h"
#include "widgets/key_hook.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

namespace {

// Index in FLinks of the selection link for the recurring grid; approveDue uses index 0 for the
// link that follows the transactions table.
constexpr int RecurringLink = 1;

} // namespace

// Builds the page in a fixed order. The toolbar buttons are created first with no action, because
// the command helper below hands each button the action of its matching menu item. The same
// QAction objects are later checked with isEnabled() by the double-click and Delete handlers.
void TfmMain::buildRecurringPage()
{
    // Assumes the tab's layout is a QVBoxLayout; any other layout type makes this cast invalid.
    auto *page = static_cast<QVBoxLayout *>(tsSchedule->layout());
    auto *bar = new QToolBar(tsSchedule);
    bar->setObjectName(QStringLiteral("ToolBar4"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Buttons of commands get their action below.
    sbAddNewSchedule = addToolButton(bar, "sbAddNewSchedule", 0, {});
    sbEditSchedule = addToolButton(bar, "sbEditSchedule", 0, {});
    sbDeleteSchedule = addToolButton(bar, "sbDeleteSchedule", 0, {});
    bar->addSeparator();
    edSearchSchedule = addSearchBox(bar, "edSearchSchedule");
    bar->addSeparator();
    sbScheduleProcess = addToolButton(bar, "sbScheduleProcess", 0, {});
    sbScheduleProcessToday = addToolButton(bar, "sbScheduleProcessToday", 0, {});
    page->addWidget(bar);

    grSchedule = new TDataGrid(QStringLiteral("grSchedule"), tsSchedule);
    grSchedule->setTable(&FDm.tmSchedule());
    // Sorting is not done by the grid: the data module reorders the memory dataset itself.
    grSchedule->setSortHandler([this](const QString &field, bool descending) {
        FDm.SortMemoryDatasetRecurring(field, descending);
    });
    // Adapts the grid's look struct to grScheduleGetCellParams, which writes the two colours
    // through references.
    grSchedule->setCellParams([this](int row, const QString &field, bool selected, TDataGrid::TCellLook &look) {
        grScheduleGetCellParams(row, field, selected, look.background, look.foreground);
    });
    showCategorySwatches(grSchedule);
    // The hold mark first, the notes last.
    const char *order[] = {"hold", "typeid", "name", "stype", "tnext", "tend", "inflow", "outflow", "notes"};
    QHeaderView *titles = grSchedule->horizontalHeader();
    // Moves each listed field to its place by its current visual index, because earlier moves
    // shift the others. For example, if "hold" is logical column 3, it goes to visual 0. A field
    // the table lacks gives -1 and is skipped.
    for (int visual = 0; visual < int(std::size(order)); ++visual) {
        const int column = grSchedule->columnOfField(QLatin1String(order[visual]));
        if (column >= 0)
            titles->moveSection(titles->visualIndex(column), visual);
    }
    // The hold column only shows a mark, so it gets a fixed narrow width.
    grSchedule->setColumnWidth(grSchedule->columnOfField(QStringLiteral("hold")), 33);
    // The page's own title for the hold column, which may differ from the data module's in a translation.
    // Type and schedule names are whole words: their columns fit every one in this language.
    Texts().text(29093, [this](const QString &v) {
        FDm.tmSchedule().setLabel(QStringLiteral("hold"), v);
        // Widening runs inside the callback, after the label is set, using the three type names
        // with ids 1 to 3 and all schedule type names.
        grSchedule->widenToTexts(QStringLiteral("typeid"), {FDm.GetTypeIdName(1), FDm.GetTypeIdName(2), FDm.GetTypeIdName(3)});
        grSchedule->widenToTexts(QStringLiteral("stype"), FDm.ScheduleTypes());
    });
    // The notes column takes whatever width the others leave.
    grSchedule->setStretchField(QStringLiteral("notes"));
    page->addWidget(grSchedule, 1);

    // The grid's popup menu.
    pmSchedule = new QMenu(this);
    pmSchedule->setObjectName(QStringLiteral("pmSchedule"));
    // Builds a menu item that calls the given member function, passes it with its shortcut to the
    // toolbar button through shareAction, and returns it so its enabled state can be checked
    // later.
    auto command = [this](const char *name, quint16 key, void (TfmMain::*click)(), QToolButton *button) {
        QAction *a = menuItem(pmSchedule, name, key, [this, click] { (this->*click)(); });
        shareAction(button, a, key);
        return a;
    };
    actNewRecurring = command("New3", 29045, &TfmMain::sbAddNewScheduleClick, sbAddNewSchedule);
    actEditRecurring = command("Edit4", 29025, &TfmMain::sbEditScheduleClick, sbEditSchedule);
    actDeleteRecurring = command("Delete4", 29020, &TfmMain::sbDeleteScheduleClick, sbDeleteSchedule);
    pmSchedule->addSeparator();
    actProcessRecurring = command("Process1", 29053, &TfmMain::sbScheduleProcessClick, sbScheduleProcess);
    actProcessRecurringToday = command("ProcessasToday1", 29054, &TfmMain::sbScheduleProcessTodayClick, sbScheduleProcessToday);
    pmSchedule->addSeparator();
    menuItem(pmSchedule, "ChangeBackground4", 29014, [this] { GridColorClick(); });
    grSchedule->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates and is mapped to the screen before the menu
    // opens there.
    connect(grSchedule, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmSchedule->exec(grSchedule->viewport()->mapToGlobal(pos)); });

    connect(grSchedule, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // Double-click edits only when the Edit action is enabled, so it follows the same rule as
        // the button and menu.
        if (index.isValid() && actEditRecurring->isEnabled())
            sbEditScheduleClick();
    });
    new TKeyHook(
        grSchedule,
        [this](QKeyEvent *key) {
            // Only a plain Delete is handled; Delete with any modifier, and every other key, goes
            // on to the grid.
            if (key->key() != Qt::Key_Delete || key->modifiers() != Qt::NoModifier)
                return false;
            if (actDeleteRecurring->isEnabled())
                sbDeleteScheduleClick();
            // A plain Delete is consumed even when deleting is disabled, so the grid never acts on
            // it itself.
            return true;
        });

    // The search box filters also without a budget file.
    connect(edSearchSchedule, &QLineEdit::textChanged, this,
            [this](const QString &t) { FDm.SetViewFilter(veSchedule, t); });
    searchBoxLeadsTo(edSearchSchedule, grSchedule);

    // Each move of the current row in the memory table runs dsScheduleDataChange.
    connect(&FDm.tmSchedule(), &TMemoryTable::currentRowChanged, this, &TfmMain::dsScheduleDataChange);

    // The editor's AddCategory hook adds a category and refreshes every category combo only when
    // the returned id is positive. It passes the id back either way.
    EditSchedule = [this](TSchedule &record) {
        return TfmSchedule::EditSchedule(FDm, record, this, [this](TfmSchedule &editor) {
            editor.AddCategory = [this](int type) {
                const qint32 id = AddCategory(type);
                if (id > 0)
                    RefreshAllCombos();
                return id;
            };
        });
    };
    ApproveTransactions = [this](qint32 atid) {
        return TfmApproveTransactions::ShowForApprove(
            FDm, atid, this,
            [this](TfmApproveTransactions &dialog) { dialog.EditTransaction = EditTransaction; }, RunApproval);
    };
    // Loads the texts of the two confirmations used by Process Today and by delete.
    Texts().message(msgProcessToday).message(msgDeleteSelected);
}

bool TfmMain::currentSchedule(TSchedule &record)
{
    // Short-circuits in order: connection, a current row, a successful fill, then a positive id.
    // On false, the record may be partly filled.
    return FDm.CheckConnection() && !FDm.tmSchedule().Eof() && FDm.FillSchedule(record) && record.FId > 0;
}

void TfmMain::sbAddNewScheduleClick()
{
    // Adding may open the manager when there is no connection; edit and delete only check it.
    if (!OpenManagerIfDisconnected())
        return;
    EditRecurring(true, nullptr);
}

void TfmMain::sbEditScheduleClick()
{
    if (FDm.CheckConnection())
        EditRecurring(false, nullptr);
}

void TfmMain::sbDeleteScheduleClick()
{
    if (FDm.CheckConnection())
        DeleteSelectedRecurring(grSchedule);
}

void TfmMain::sbScheduleProcessClick()
{
    // An invalid date keeps the item's stored next date.
    ProcessRecurring(QDate());
}

void TfmMain::sbScheduleProcessTodayClick()
{
    TSchedule record;
    // Missing rows and Random items are rejected before the question, so it is asked only when
    // processing can go ahead.
    if (!currentSchedule(record) || record.FScheduleType == stRandom)
        return;
    if (FDm.Ui().MessageDlg(msgProcessToday.text(), TDataModuleUi::mtConfirmation, TDataModuleUi::mbYesNo)
        == TDataModuleUi::mrYes)
        ProcessRecurring(TClock::today());
}

void TfmMain::sbMakeRecurringClick()
{
    TTransaction record;
    // Opens the editor for a new recurring item pre-filled from the current transaction.
    if (currentTransaction(record))
        EditRecurring(true, &record);
}

bool TfmMain::storeSchedule(TSchedule &record, bool isNew)
{
    // True only when changeMade accepts the add or update result.
    return changeMade(isNew ? FEdits.AddSchedule(record) : FEdits.UpdateSchedule(record));
}

// Gets the record in one of three ways: the current row when editing, the given transaction for a
// new item made from one, or an empty record. It then runs the editor and stores the result or
// processes it.
void TfmMain::EditRecurring(bool isNew, const TTransaction *fromTransaction)
{
    if (!EditSchedule)
        return;
    TSchedule record;
    if (!isNew) {
        if (!currentSchedule(record))
            return;
    } else if (fromTransaction) {
        FDm.FillScheduleFromTransaction(*fromTransaction, record);
    }
    // Random items are edited with today as their date.
    if (record.FScheduleType == stRandom)
        record.FDate = TClock::today();
    const int result = EditSchedule(record);
    // Any other editor result, such as a cancel, stores nothing.
    if (result != TfmSchedule::srSave && result != TfmSchedule::srSaveAndProcess)
        return;
    if (result == TfmSchedule::srSave) {
        if (storeSchedule(record, isNew))
            ChangeViewForSchedule(record);
        return;
    }
    // Stored and, for a Random item or one on hold, entered as one change.
    TTransaction entered;
    const TEditResult r = FEdits.SaveAndProcessSchedule(record, &entered);
    if (!changeMade(r))
        return;
    ChangeViewForSchedule(record);
    // A positive Id means a transaction was entered into entered, so the transactions page opens
    // on it.
    if (r.Id > 0) {
        MarkDirty(rmAll, true, false);
        ShowPage(TMainViews::pgTransactions);
        ChangeViewForTransaction(entered);
    } else if (record.FScheduleType != stRandom && !record.FHold && record.FId > 0) {
        approveDue(record.FId, true);
    }
}

void TfmMain::ProcessRecurring(const QDate &date)
{
    TSchedule record;
    // Without a row there is nothing to process; a Random item has no occurrences of its own.
    if (!currentSchedule(record) || record.FScheduleType == stRandom)
        return;
    if (date.isValid())
        record.FDate = date;
    // A held item skips the approval dialog. One occurrence is entered at the item's date, and an
    // Id of 0 or less means nothing was entered.
    if (record.FHold) {
        TTransaction entered;
        const TEditResult r = FEdits.EnterHeldOccurrence(record, entered);
        if (!changeMade(r) || r.Id <= 0)
            return;
        ChangeViewForSchedule(record);
        MarkDirty(rmAll, true, false);
        ShowPage(TMainViews::pgTransactions);
        ChangeViewForTransaction(entered);
        return;
    }
    if (date.isValid()) {
        // Process Today: the next date becomes today before the proposal.
        if (!changeMade(FEdits.UpdateSchedule(record)))
            return;
        ChangeViewForSchedule(record);
    }
    approveDue(record.FId, true);
}

// Opens approval for one recurring id. When any transactions are entered, it refreshes everything
// and either shows the last one on the transactions page or quietly moves the transactions table
// to it. Any error text is shown afterwards, even when some transactions were entered.
void TfmMain::approveDue(qint32 atid, bool showTransactions)
{
    if (!ApproveTransactions || !FDm.CheckConnection())
        return;
    const TApprovalResult result = ApproveTransactions(atid);
    if (result.Entered > 0) {
        MarkDirty(rmAll, true, false);
        if (showTransactions)
            ShowPage(TMainViews::pgTransactions);
        TTransaction last;
        if (result.LastId > 0 && FDm.GetTransactionData(result.LastId, last)) {
            if (showTransactions)
                ChangeViewForTransaction(last);
            else if (FDm.tmTransactions().Locate(QStringLiteral("tid"), qlonglong(last.FId)))
                FLinks[0]->followTable();
        }
    }
    if (!result.Error.isEmpty())
        FDm.Ui().MessageDlg(result.Error, TDataModuleUi::mtError, TDataModuleUi::mbOK);
}

void TfmMain::DeleteSelectedRecurring(TDataGrid *grid)
{
    TMemoryTable *table = grid->table();
    if (!table || table->Eof())
        return;
    // Only the current row is deleted, and a row without a positive atid is ignored without
    // asking.
    const qint32 id = qint32(table->fieldByName(QStringLiteral("atid")).toLongLong());
    if (id <= 0
        || FDm.Ui().MessageDlg(msgDeleteSelected.text(), TDataModuleUi::mtConfirmation, TDataModuleUi::mbYesNo)
               != TDataModuleUi::mrYes)
        return;
    // Repaints are held until the refresh and relocation are done.
    grid->setUpdatesEnabled(false);
    // The neighbour is taken before deleting, while the row still exists, so the selection can
    // move to it afterwards.
    const qint32 neighbour = FDm.GetNeighbor(*table, QStringLiteral("atid"));
    changeMade(FEdits.DeleteSchedules({id}));
    // The refresh runs even if changeMade rejected the delete.
    MarkDirty(rfRecurring, true, false);
    if (neighbour > 0 && table->Locate(QStringLiteral("atid"), qlonglong(neighbour)))
        FLinks[RecurringLink]->followTable();
    grid->setUpdatesEnabled(true);
}

void TfmMain::ChangeViewForSchedule(const TSchedule &record)
{
    // If a search is active and the saved record no longer matches it, the search is cleared so
    // the record stays visible after locating it.
    if (!edSearchSchedule->text().isEmpty()
        && !TestFilter(FDm.Filters[veSchedule], FDm.GetCategoryNameById(0, record.FCategory), record.FNotes,
                       record.FAmountIn, record.FAmountOut))
        ClearSearchScheduleTextBox();
    MarkDirty(rmRecurringAndExpected, true, false);
    // Moves to the record after the refresh; if it is not in the table, the selection stays where
    // it was.
    if (FDm.tmSchedule().Locate(QStringLiteral("atid"), qlonglong(record.FId)))
        FLinks[RecurringLink]->followTable();
}

void TfmMain::ClearSearchScheduleTextBox()
{
    edSearchSchedule->clear();
}

void TfmMain::grScheduleGetCellParams(int row, const QString &field, bool selected, QColor &background,
                                      QColor &foreground)
{
    // Random items keep the default colours. An item is finished when its end date is earlier than
    // its next date; for example, an end one day before next.
    const TMemoryTable &t = FDm.tmSchedule();
    const int code = t.value(row, QStringLiteral("stype")).toInt();
    if (code == stRandom)
        return;
    const QDate next = t.value(row, QStringLiteral("tnext")).toDate();
    const QDate end = t.value(row, QStringLiteral("tend")).toDate();
    const bool finished = end.isValid() && end < next;
    const bool held = t.value(row, QStringLiteral("hold")).toLongLong() > 0;
    // Exactly the items counted in the page's caption: on hold, and their day has begun.
    if (held && !finished && next.isValid() && TClock::now() > next.startOfDay()) {
        // A selected row keeps its selection colours except in the hold cell.
        if (!selected || field == QLatin1String("hold")) {
            background = QColor(255, 0, 255);
            foreground = palette().color(QPalette::WindowText);
        }
    } else if (finished && !selected) {
        foreground = QColor(128, 128, 128);
    }
    // Only the amount cells of unfinished items go on to the next colouring.
    if (finished || (field != QLatin1String("inflow") && field != QLatin1String("outflow")))
        return;
    // An amount is highlighted only when it is non-zero and its next date lies within the period
    // the views currently show; expenses get yellow, other types green.
    if (t.value(row, field).toLongLong() == 0 || next < FViews.currentSDate() || next > FViews.currentEDate())
        return;
    background = t.value(row, QStringLiteral("typeid")).toInt() == ttExpense ? QColor(255, 255, 0)
                                                                                   : QColor(0, 255, 0);
    foreground = palette().color(QPalette::WindowText);
}

void TfmMain::dsScheduleDataChange()
{
    TMemoryTable &t = FDm.tmSchedule();
    // Acts only on the recurring page with a connection and a current row, so moving rows on other
    // pages leaves the quick entry alone.
    if (!FDm.CheckConnection() || shownPage() != TMainViews::pgRecurring || t.Eof())
        return;
    // The quick entry follows the row's category when it shows the row's type.
    if (SelectedTransactionType() == t.fieldByName(QStringLiteral("typeid")).toInt()) {
        const qint32 catid = qint32(t.fieldByName(QStringLiteral("catid")).toLongLong());
        // A category id of 0 or less leaves the combo unchanged, and so does one it already shows.
        if (catid > 0 && categoryCombo()->categoryId() != catid)
            categoryCombo()->selectCategory(catid);
    }
}
