/*
 * Builds the Recurring page: a toolbar of command buttons and a search box above a grid of the
 * data module's schedule table, and a popup menu whose actions the buttons share. Commands read
 * the current row through currentSchedule, store through the main context's edits and report the
 * result to changeMade; after a store, ChangeViewForSchedule refreshes the views and moves the
 * grid to the record. Processing ends in approveDue, which asks the user to approve due
 * transactions and then shows the last one entered. Cell colours mark overdue held items, finished
 * items and amounts due in the current period. Moving through the table makes the quick entry's
 * combo follow the row's category.
 */
#include "recurring_page.h"
#include "main_context.h"
#include "page_tools.h"
#include "quick_entry.h"
#include "transactions_page.h"

#include "base/clock.h"
#include "i18n/translatable.h"
#include "import/data_module.h"
#include "ledger/filter.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"
#include "ui/fm_schedule.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/grid_selection_link.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <iterator>

TRecurringPage::TRecurringPage(TMainContext &main, TTranslationTable &texts, QWidget *parent)
    : QWidget(parent), FMain(main)
{
    setObjectName(QStringLiteral("tsSchedule"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(2, 2, 2, 2);
    Tdm &dm = FMain.Dm();
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar4"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Buttons of commands get their action below.
    sbAddNewSchedule = addToolButton(texts, bar, "sbAddNewSchedule", 0);
    sbEditSchedule = addToolButton(texts, bar, "sbEditSchedule", 0);
    sbDeleteSchedule = addToolButton(texts, bar, "sbDeleteSchedule", 0);
    bar->addSeparator();
    // The grid is created before the search box, because the box moves focus to it.
    grSchedule = new TDataGrid(QStringLiteral("grSchedule"), this);
    edSearchSchedule = addSearchBox(texts, bar, "edSearchSchedule", grSchedule);
    bar->addSeparator();
    sbScheduleProcess = addToolButton(texts, bar, "sbScheduleProcess", 0);
    sbScheduleProcessToday = addToolButton(texts, bar, "sbScheduleProcessToday", 0);
    page->addWidget(bar);

    grSchedule->setTable(&dm.tmSchedule());
    // Sorting is done by the data module on the table, not by the grid.
    grSchedule->setSortHandler([&dm](const QString &field, bool descending) {
        dm.SortMemoryDatasetRecurring(field, descending);
    });
    grSchedule->setCellParams([this](int row, const QString &field, bool selected, TDataGrid::TCellLook &look) {
        grScheduleGetCellParams(row, field, selected, look.background, look.foreground);
    });
    showCategorySwatches(dm, grSchedule);
    // The hold mark first, the notes last.
    const char *order[] = {"hold", "typeid", "name", "stype", "tnext", "tend", "inflow", "outflow", "notes"};
    QHeaderView *titles = grSchedule->horizontalHeader();
    // Each listed field is moved to its place in the list; fields the table doesn't have are
    // skipped.
    for (int visual = 0; visual < int(std::size(order)); ++visual) {
        const int column = grSchedule->columnOfField(QLatin1String(order[visual]));
        if (column >= 0)
            titles->moveSection(titles->visualIndex(column), visual);
    }
    grSchedule->setColumnWidth(grSchedule->columnOfField(QStringLiteral("hold")), 33);
    // The page's own title for the hold column, which may differ from the data module's in a translation.
    // Type and schedule names are whole words: their columns fit every one in this language.
    texts.text(29093, [this, &dm](const QString &v) {
        dm.tmSchedule().setLabel(QStringLiteral("hold"), v);
        grSchedule->widenToTexts(QStringLiteral("typeid"), {dm.GetTypeIdName(1), dm.GetTypeIdName(2), dm.GetTypeIdName(3)});
        grSchedule->widenToTexts(QStringLiteral("stype"), dm.ScheduleTypes());
    });
    grSchedule->setStretchField(QStringLiteral("notes"));
    texts.property(29055, grSchedule, "accessibleName");
    page->addWidget(grSchedule, 1);
    // Keeps the grid's selection in step with the table; followTable moves the grid to the table's
    // current row.
    FLink = new TGridSelectionLink(grSchedule, grSchedule->table(), this);

    // The grid's popup menu.
    pmSchedule = new QMenu(this);
    pmSchedule->setObjectName(QStringLiteral("pmSchedule"));
    // The menu item runs the handler, and the button takes over the same action, so enabling an
    // action covers both. One key gives both captions.
    auto command = [this, &texts](const char *name, quint16 key, void (TRecurringPage::*click)(), QToolButton *button) {
        QAction *a = menuItem(texts, pmSchedule, name, key, [this, click] { (this->*click)(); });
        shareAction(texts, button, a, key);
        return a;
    };
    actNewRecurring = command("New3", 29045, &TRecurringPage::sbAddNewScheduleClick, sbAddNewSchedule);
    actEditRecurring = command("Edit4", 29025, &TRecurringPage::sbEditScheduleClick, sbEditSchedule);
    actDeleteRecurring = command("Delete4", 29020, &TRecurringPage::sbDeleteScheduleClick, sbDeleteSchedule);
    pmSchedule->addSeparator();
    actProcessRecurring = command("Process1", 29053, &TRecurringPage::sbScheduleProcessClick, sbScheduleProcess);
    actProcessRecurringToday = command("ProcessasToday1", 29054, &TRecurringPage::sbScheduleProcessTodayClick,
                                       sbScheduleProcessToday);
    pmSchedule->addSeparator();
    menuItem(texts, pmSchedule, "ChangeBackground4", 29014, [this] { FMain.GridColorClick(); });
    grSchedule->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grSchedule, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmSchedule->exec(grSchedule->viewport()->mapToGlobal(pos)); });

    connect(grSchedule, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // Double-click edits only while Edit is enabled, so the enabled states also cover this
        // path.
        if (index.isValid() && actEditRecurring->isEnabled())
            sbEditScheduleClick();
    });
    deleteKeyRuns(grSchedule, actDeleteRecurring);
    typingSearches(grSchedule, edSearchSchedule);

    // The search box filters also without a budget file.
    connect(edSearchSchedule, &QLineEdit::textChanged, this,
            [&dm](const QString &t) { dm.SetViewFilter(veSchedule, t); });

    // Each move of the table's current row runs dsScheduleDataChange.
    connect(&dm.tmSchedule(), &TMemoryTable::currentRowChanged, this, &TRecurringPage::dsScheduleDataChange);
    texts.message(msgProcessToday).message(msgDeleteSelected);
}

void TRecurringPage::UpdateCommandStates(bool edit)
{
    // All five commands follow one flag; Change Background is not among them.
    for (QAction *a : {actNewRecurring, actEditRecurring, actDeleteRecurring, actProcessRecurring, actProcessRecurringToday})
        a->setEnabled(edit);
}

bool TRecurringPage::currentSchedule(TSchedule &record)
{
    Tdm &dm = FMain.Dm();
    // Evaluated in order: connection, a current row, a filled record and a positive id; on failure
    // the record may be partly filled.
    return dm.CheckConnection() && !dm.tmSchedule().Eof() && dm.FillSchedule(record) && record.FId > 0;
}

void TRecurringPage::sbAddNewScheduleClick()
{
    // A new item may open the manager; Edit and Delete below only need a connection.
    if (FMain.OpenManagerIfDisconnected())
        EditRecurring(true, nullptr);
}

void TRecurringPage::sbEditScheduleClick()
{
    if (FMain.Dm().CheckConnection())
        EditRecurring(false, nullptr);
}

void TRecurringPage::sbDeleteScheduleClick()
{
    if (FMain.Dm().CheckConnection())
        DeleteSelectedRecurring();
}

void TRecurringPage::sbScheduleProcessClick()
{
    // An invalid date keeps the item's own next date.
    ProcessRecurring(QDate());
}

void TRecurringPage::sbScheduleProcessTodayClick()
{
    TSchedule record;
    // Random items are skipped, and Yes is needed before the next date becomes today.
    if (!currentSchedule(record) || record.FScheduleType == stRandom)
        return;
    if (FMain.Dm().Ui().MessageDlg(msgProcessToday.text(), TDataModuleUi::mtConfirmation, TDataModuleUi::mbYesNo)
        == TDataModuleUi::mrYes)
        ProcessRecurring(TClock::today());
}

bool TRecurringPage::storeSchedule(TSchedule &record, bool isNew)
{
    return FMain.changeMade(isNew ? FMain.Edits().AddSchedule(record) : FMain.Edits().UpdateSchedule(record));
}

void TRecurringPage::EditRecurring(bool isNew, const TTransaction *fromTransaction)
{
    TSchedule record;
    // An edit loads the current row; a new item can be prefilled from a transaction, or else
    // starts as a default record.
    if (!isNew) {
        if (!currentSchedule(record))
            return;
    } else if (fromTransaction) {
        FMain.Dm().FillScheduleFromTransaction(*fromTransaction, record);
    }
    if (record.FScheduleType == stRandom)
        record.FDate = TClock::today();
    const int result = FMain.Ask().EditSchedule(record);
    // Any result other than the two save results, such as a cancel, changes nothing.
    if (result != TfmSchedule::srSave && result != TfmSchedule::srSaveAndProcess)
        return;
    if (result == TfmSchedule::srSave) {
        if (storeSchedule(record, isNew))
            ChangeViewForSchedule(record);
        return;
    }
    // Stored and, for a Random item or one on hold, entered as one change.
    TTransaction entered;
    const TEditResult r = FMain.Edits().SaveAndProcessSchedule(record, &entered);
    if (!FMain.changeMade(r))
        return;
    ChangeViewForSchedule(record);
    // An Id above 0 means a transaction was entered: all views are refreshed and the transactions
    // page shows it. Otherwise an active, non-Random stored item goes to the approval of its due
    // occurrences.
    if (r.Id > 0) {
        FMain.MarkDirty(rmAll, true, false);
        FMain.ShowPage(TMainViews::pgTransactions);
        FMain.ChangeViewForTransaction(entered);
    } else if (record.FScheduleType != stRandom && !record.FHold && record.FId > 0) {
        approveDue(record.FId, true);
    }
}

void TRecurringPage::ProcessRecurring(const QDate &date)
{
    TSchedule record;
    // Without a row there is nothing to process; a Random item has no occurrences of its own.
    if (!currentSchedule(record) || record.FScheduleType == stRandom)
        return;
    if (date.isValid())
        record.FDate = date;
    // A held item's occurrence is entered directly, without the approval dialog; a failure or no
    // entered id stops here.
    if (record.FHold) {
        TTransaction entered;
        const TEditResult r = FMain.Edits().EnterHeldOccurrence(record, entered);
        if (!FMain.changeMade(r) || r.Id <= 0)
            return;
        ChangeViewForSchedule(record);
        FMain.MarkDirty(rmAll, true, false);
        FMain.ShowPage(TMainViews::pgTransactions);
        FMain.ChangeViewForTransaction(entered);
        return;
    }
    // Process Today stores the new next date first, so the approval that follows proposes today's
    // occurrence.
    if (date.isValid()) {
        // Process Today: the next date becomes today before the proposal.
        if (!FMain.changeMade(FMain.Edits().UpdateSchedule(record)))
            return;
        ChangeViewForSchedule(record);
    }
    approveDue(record.FId, true);
}

void TRecurringPage::approveDue(qint32 atid, bool showTransactions)
{
    Tdm &dm = FMain.Dm();
    if (!dm.CheckConnection())
        return;
    const TApprovalResult result = FMain.Ask().ApproveTransactions(atid);
    // Entered gives the count of stored transactions; with none, nothing is refreshed.
    if (result.Entered > 0) {
        FMain.MarkDirty(rmAll, true, false);
        if (showTransactions)
            FMain.ShowPage(TMainViews::pgTransactions);
        TTransaction last;
        if (result.LastId > 0 && dm.GetTransactionData(result.LastId, last)) {
            // With showTransactions off, the transactions grid only follows its table to the last
            // one, without switching pages.
            if (showTransactions)
                FMain.ChangeViewForTransaction(last);
            else if (dm.tmTransactions().Locate(QStringLiteral("tid"), qlonglong(last.FId)))
                FMain.TransactionsPage().followTable();
        }
    }
    // Errors are shown whether or not some transactions were entered.
    if (!result.Error.isEmpty())
        dm.Ui().MessageDlg(result.Error, TDataModuleUi::mtError, TDataModuleUi::mbOK);
}

void TRecurringPage::DeleteSelectedRecurring()
{
    Tdm &dm = FMain.Dm();
    TMemoryTable *table = grSchedule->table();
    if (!table || table->Eof())
        return;
    // The id is read from the row before the dialog; an id of 0 or less, or a No, stops the
    // delete.
    const qint32 id = qint32(table->fieldByName(QStringLiteral("atid")).toLongLong());
    if (id <= 0
        || dm.Ui().MessageDlg(msgDeleteSelected.text(), TDataModuleUi::mtConfirmation, TDataModuleUi::mbYesNo)
               != TDataModuleUi::mrYes)
        return;
    // Repainting is off from the delete until the grid stands on the neighbour.
    grSchedule->setUpdatesEnabled(false);
    // Found before the delete, while the row still exists.
    const qint32 neighbour = dm.GetNeighbor(*table, QStringLiteral("atid"));
    FMain.changeMade(FMain.Edits().DeleteSchedules({id}));
    // Marked whether or not the delete succeeded.
    FMain.MarkDirty(rfRecurring, true, false);
    if (neighbour > 0 && table->Locate(QStringLiteral("atid"), qlonglong(neighbour)))
        FLink->followTable();
    grSchedule->setUpdatesEnabled(true);
}

void TRecurringPage::ChangeViewForSchedule(const TSchedule &record)
{
    Tdm &dm = FMain.Dm();
    // With a search active and the record not matching it by category name, notes or amounts, the
    // search is cleared so the record can be shown.
    if (!edSearchSchedule->text().isEmpty()
        && !TestFilter(dm.Filters[veSchedule], dm.GetCategoryNameById(0, record.FCategory), record.FNotes,
                       record.FAmountIn, record.FAmountOut))
        ClearSearchScheduleTextBox();
    FMain.MarkDirty(rmRecurringAndExpected, true, false);
    if (dm.tmSchedule().Locate(QStringLiteral("atid"), qlonglong(record.FId)))
        FLink->followTable();
}

void TRecurringPage::ClearSearchScheduleTextBox()
{
    edSearchSchedule->clear();
}

void TRecurringPage::grScheduleGetCellParams(int row, const QString &field, bool selected, QColor &background,
                                             QColor &foreground)
{
    const TMemoryTable &t = FMain.Dm().tmSchedule();
    const int code = t.value(row, QStringLiteral("stype")).toInt();
    // Random items keep the grid's default colours.
    if (code == stRandom)
        return;
    const QDate next = t.value(row, QStringLiteral("tnext")).toDate();
    const QDate end = t.value(row, QStringLiteral("tend")).toDate();
    // An item is finished when its end date is before its next date: next on the 10th and end on
    // the 1st means finished.
    const bool finished = end.isValid() && end < next;
    const bool held = t.value(row, QStringLiteral("hold")).toLongLong() > 0;
    // Exactly the items counted in the page's caption: on hold, and their day has begun.
    if (held && !finished && next.isValid() && TClock::now() > next.startOfDay()) {
        if (!selected || field == QLatin1String("hold")) {
            background = QColor(255, 0, 255);
            foreground = palette().color(QPalette::WindowText);
        }
    } else if (finished && !selected) {
        foreground = QColor(128, 128, 128);
    }
    // Finished rows, and all cells other than the two amounts, stop here.
    if (finished || (field != QLatin1String("inflow") && field != QLatin1String("outflow")))
        return;
    const TMainViews &views = FMain.Views();
    // Only a non-zero amount whose next date falls within the current period, both bounds
    // included, is marked: yellow for expenses, green otherwise.
    if (t.value(row, field).toLongLong() == 0 || next < views.currentSDate() || next > views.currentEDate())
        return;
    background = t.value(row, QStringLiteral("typeid")).toInt() == ttExpense ? QColor(255, 255, 0)
                                                                              : QColor(0, 255, 0);
    foreground = palette().color(QPalette::WindowText);
}

void TRecurringPage::dsScheduleDataChange()
{
    TMemoryTable &t = FMain.Dm().tmSchedule();
    // Only while connected, with the Recurring page shown and a current row.
    if (!FMain.Dm().CheckConnection() || FMain.shownPage() != TMainViews::pgRecurring || t.Eof())
        return;
    const qint32 catid = qint32(t.fieldByName(QStringLiteral("catid")).toLongLong());
    // A category id of 0 or less leaves the quick entry alone.
    if (catid > 0)
        FMain.QuickEntry().followCategory(t.fieldByName(QStringLiteral("typeid")).toInt(), catid);
}
