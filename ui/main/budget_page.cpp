/*
 * Builds the budget page: a toolbar with the shown month, the every-month or this-month choice for
 * typed amounts and the year, estimate, copy and print commands, and above all a tree over
 * TBudgetModel drawn by TBudgetDelegate. Figures arrive through TMainViews::budgetRefreshed into
 * showFigures. In-place edits leave the model as budgetTyped or carryToggled, become a
 * TBudgetChange in StoreTypedBudget or SetCarry, and go through store to the write layer, which
 * marks the file dirty when something changed. UpdateCommandStates keeps the model's editability
 * and the buttons in step with whether writing is allowed and a connection is open.
 */
#include "budget_page.h"
#include "budget_delegate.h"
#include "budget_model.h"
#include "main_context.h"
#include "page_tools.h"
#include "report_commands.h"

#include "i18n/message_format.h"
#include "i18n/translatable.h"
#include "import/data_module.h"
#include "ledger/budget_plan.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"
#include "ledger/typed_amount.h"
#include "ui/month_names.h"
#include "ui/widgets/named.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Removes every '&' accelerator marker for accessible texts, so a doubled "&&" loses both.
QString plain(QString text) { return text.remove(QLatin1Char('&')); }
} // namespace

TBudgetPage::TBudgetPage(TMainContext &main, TTranslationTable &texts, QWidget *parent)
    : QWidget(parent), FMain(main)
{
    setObjectName(QStringLiteral("tsBudget"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(2, 2, 2, 2);

    tbBudget = named(new QToolBar(this), "tbBudget");
    tbBudget->setAccessibleName(QStringLiteral("Budget"));
    laBudgetMonth = named(new QLabel(tbBudget), "laBudgetMonth");
    QFont bold = laBudgetMonth->font();
    bold.setBold(true);
    laBudgetMonth->setFont(bold);
    tbBudget->addWidget(laBudgetMonth);
    tbBudget->addSeparator();
    // What an amount typed in place is for.
    laBudgetApplies = named(new QLabel(tbBudget), "laBudgetApplies");
    tbBudget->addWidget(laBudgetApplies);
    rbEveryMonth = named(new QRadioButton(tbBudget), "rbEveryMonth");
    rbThisMonth = named(new QRadioButton(tbBudget), "rbThisMonth");
    // Every month is the starting choice, so an amount typed in place applies to all months unless
    // this month is picked.
    rbEveryMonth->setChecked(true);
    tbBudget->addWidget(rbEveryMonth);
    tbBudget->addWidget(rbThisMonth);
    tbBudget->addSeparator();
    btBudgetYear = addToolButton(texts, tbBudget, "btBudgetYear", 29617, [this] { btBudgetYearClick(); });
    btEstimate = addToolButton(texts, tbBudget, "btEstimate", 29618, [this] { btEstimateClick(); });
    btCopyNextYear = addToolButton(texts, tbBudget, "btCopyNextYear", 29619, [this] { btCopyNextYearClick(); });
    tbBudget->addSeparator();
    btPrintBudget = addToolButton(texts, tbBudget, "btPrintBudget", 29633);
    pmBudgetPrint = named(new QMenu(btPrintBudget), "pmBudgetPrint");
    menuItem(texts, pmBudgetPrint, "mnBudgetPrintMonth", 29634, [this] { FMain.Reports().PrintBudget(false); });
    menuItem(texts, pmBudgetPrint, "mnBudgetPrintYear", 29635, [this] { FMain.Reports().PrintBudget(true); });
    btPrintBudget->setMenu(pmBudgetPrint);
    btPrintBudget->setPopupMode(QToolButton::InstantPopup);
    page->addWidget(tbBudget);

    FModel = new TBudgetModel(this);
    FModel->setPalette(palette());
    grBudget = named(new QTreeView(this), "grBudget");
    grBudget->setModel(FModel);
    grBudget->setItemDelegate(new TBudgetDelegate(grBudget));
    grBudget->setAlternatingRowColors(true);
    grBudget->setUniformRowHeights(true);
    grBudget->setAllColumnsShowFocus(true);
    grBudget->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key starts editing a cell, so typing a number on a Budget cell opens the amount field
    // with that key.
    grBudget->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grBudget->header()->setStretchLastSection(false);
    // All columns fit their contents and the name column takes the rest, never narrower than 60.
    grBudget->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grBudget->header()->setSectionResizeMode(TBudgetModel::colName, QHeaderView::Stretch);
    grBudget->header()->setMinimumSectionSize(60);
    page->addWidget(grBudget, 1);
    connect(FModel, &TBudgetModel::budgetTyped, this, &TBudgetPage::StoreTypedBudget);
    connect(FModel, &TBudgetModel::carryToggled, this, &TBudgetPage::SetCarry);
    // A reset collapses a tree view, so the rebuilt tree is expanded again at once.
    connect(FModel, &QAbstractItemModel::modelReset, grBudget, &QTreeView::expandAll);
    connect(grBudget->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateCommandStates(FEditable); });
    connect(&FMain.Views(), &TMainViews::budgetRefreshed, this, &TBudgetPage::showFigures);

    texts.text(29614, [this](const QString &v) {
        rbEveryMonth->setText(v);
        rbEveryMonth->setAccessibleName(plain(v));
    });
    texts.text(29615, [this](const QString &v) {
        rbThisMonth->setText(v);
        rbThisMonth->setAccessibleName(plain(v));
    });
    texts.text(29616, [this](const QString &v) {
        laBudgetApplies->setText(v);
        laBudgetApplies->setAccessibleName(plain(v));
        rbEveryMonth->setAccessibleDescription(plain(v));
        rbThisMonth->setAccessibleDescription(plain(v));
    });
    texts.text(29600, [this](const QString &v) { grBudget->setAccessibleName(plain(v)); });
    for (TMessageText *m : {&msgCategory, &msgBudget, &msgCarried, &msgSpent, &msgPlanned, &msgLeft, &msgUsed, &msgCarry,
                            &msgExpenses, &msgIncome, &msgOver, &msgNoBudget, &msgEveryMonthTip, &msgThisMonthTip,
                            &msgCarriedSince, &msgRowSpoken, &msgOverBudget, &msgWithinBudget, &msgUsedPercent})
        texts.message(*m);
    // The model's texts follow the language once its last message has its new text.
    texts.text(29629, [this](const QString &) { applyTexts(); });
    // Called once here so the model has its headers and section names before the first figures
    // arrive.
    applyTexts();
}

void TBudgetPage::applyTexts()
{
    TBudgetModelTexts t;
    t.Category = msgCategory.text();
    t.Budget = msgBudget.text();
    t.Carried = msgCarried.text();
    t.Spent = msgSpent.text();
    t.Planned = msgPlanned.text();
    t.Left = msgLeft.text();
    t.Used = msgUsed.text();
    t.Carry = msgCarry.text();
    t.Expenses = msgExpenses.text();
    t.Income = msgIncome.text();
    t.Over = msgOver.text();
    t.NoBudget = msgNoBudget.text();
    t.EveryMonth = msgEveryMonthTip.text();
    t.ThisMonth = msgThisMonthTip.text();
    t.CarriedSince = msgCarriedSince.text();
    t.RowSpoken = msgRowSpoken.text();
    t.OverBudget = msgOverBudget.text();
    t.WithinBudget = msgWithinBudget.text();
    t.UsedPercent = msgUsedPercent.text();
    FModel->setTexts(t);
    const QDate month = FModel->figures().Month;
    // Before the first figures the month is invalid and the label is left as it is.
    if (month.isValid()) {
        laBudgetMonth->setText(LanguageMonthAndYear(month));
        laBudgetMonth->setAccessibleName(laBudgetMonth->text());
    }
}

void TBudgetPage::showFigures(const TBudgetFigures &figures)
{
    // The current category and column are taken before setFigures, because a reset of the model
    // clears the current index.
    const qint32 current = CurrentCategory();
    const int column = grBudget->currentIndex().isValid() ? grBudget->currentIndex().column() : int(TBudgetModel::colBudget);
    FModel->setFigures(figures);
    laBudgetMonth->setText(LanguageMonthAndYear(figures.Month));
    laBudgetMonth->setAccessibleName(laBudgetMonth->text());
    // Only after a reset is the same category, in the same column, made current again; when only
    // the numbers changed the view kept its index.
    if (current > 0 && !grBudget->currentIndex().isValid())
        grBudget->setCurrentIndex(FModel->indexOfCategory(current, column));
    UpdateCommandStates(FEditable);
}

void TBudgetPage::UpdateCommandStates(bool edit)
{
    // The edit flag is kept so that later calls from showFigures and the current-cell hook reuse
    // the last given state.
    FEditable = edit;
    FModel->setEditable(edit);
    const bool open = FMain.Dm().CheckConnection();
    // Editing commands need both the permission and an open connection; Budget year also needs a
    // category row, and Copy to next year a budget to copy.
    btBudgetYear->setEnabled(edit && open && CurrentCategory() > 0);
    btEstimate->setEnabled(edit && open);
    btCopyNextYear->setEnabled(edit && open && FModel->figures().HasBudget);
    // Printing needs only the connection, so it stays available when the file cannot be written.
    btPrintBudget->setEnabled(open);
    rbEveryMonth->setEnabled(edit);
    rbThisMonth->setEnabled(edit);
}

qint32 TBudgetPage::CurrentCategory() const
{
    const TBudgetLine *l = FModel->lineAt(grBudget->currentIndex());
    return l ? l->Category : 0;
}

void TBudgetPage::ShowCategory(qint32 catid)
{
    // A category missing from the shown month leaves the current cell where it was.
    const QModelIndex at = FModel->indexOfCategory(catid, TBudgetModel::colBudget);
    if (at.isValid())
        grBudget->setCurrentIndex(at);
}

void TBudgetPage::store(const TBudgetChange &change)
{
    const TEditResult r = FMain.Edits().ChangeBudget(change);
    // MarkDirty is called only when changeMade reports that something changed.
    if (FMain.changeMade(r))
        FMain.MarkDirty(r.Mask, true, false);
}

void TBudgetPage::StoreTypedBudget(qint32 catid, const QString &text)
{
    TBudgetChange change;
    change.Category = catid;
    change.Month = FModel->figures().Month;
    // The radio choice decides whether the amount applies to the shown month only or to every
    // month.
    change.OneMonth = rbThisMonth->isChecked();
    change.SetAmount = true;
    // An empty text leaves Amount unset, so the change carries SetAmount alone, which removes the
    // amount.
    if (!text.trimmed().isEmpty()) {
        const TTypedAmount read = ReadTypedAmount(text, QLocale());
        if (!read.ok())
            return; // the field said why and nothing was taken
        change.Amount = read.Value;
    }
    store(change);
    // Returning the cursor to the category keeps the user's place after the figures are shown
    // again.
    ShowCategory(catid);
}

void TBudgetPage::SetCarry(qint32 catid, bool on)
{
    TBudgetChange change;
    change.Category = catid;
    change.Month = FModel->figures().Month;
    // SetAmount stays unset, so only the carry-over choice for the shown month changes.
    change.Carry = on;
    store(change);
    ShowCategory(catid);
}

void TBudgetPage::btBudgetYearClick()
{
    const TBudgetLine *l = FModel->lineAt(grBudget->currentIndex());
    // No category row or no connection, after offering the manager when disconnected, means
    // nothing is asked.
    if (!l || !FMain.OpenManagerIfDisconnected())
        return;
    const qint32 catid = l->Category;
    TBudgetYearRequest request;
    request.Category = l->Name;
    request.Year = FModel->figures().Month.year();
    // value() gives a default plan for a category without one, so the dialog then starts from its
    // empty months.
    const TCategoryBudget plan = LoadBudgetPlan(FMain.Dm().Connection()).value(catid);
    request.EveryMonth = plan.EveryMonth;
    // The twelve months of the shown year are read from the plan by month index, January first.
    for (int m = 1; m <= 12; ++m)
        request.Months << plan.AmountIn(BudgetMonthIndex(QDate(request.Year, m, 1)));
    if (!FMain.Ask().EditBudgetYear(request))
        return;
    // The year is written from Months as the dialog left them.
    const TEditResult r = FMain.Edits().SetBudgetYear(catid, request.Year, request.Months);
    if (FMain.changeMade(r))
        FMain.MarkDirty(r.Mask, true, false);
    ShowCategory(catid);
}

void TBudgetPage::btEstimateClick()
{
    if (!FMain.OpenManagerIfDisconnected())
        return;
    // Without shown figures the views' current date picks the month to estimate from.
    const QDate month = FModel->figures().Month.isValid() ? FModel->figures().Month : FMain.Views().currentSDate();
    Tdm &dm = FMain.Dm();
    QList<QPair<qint32, Money>> chosen;
    // The dialog calls this source with a number of months and a rounding step to compute
    // estimates, so the dialog never reaches the data module itself; it holds dm by reference and
    // month by value.
    const TBudgetEstimateSource source = [&dm, month](int months, Money step) {
        return EstimateBudgets(dm, month, months, step);
    };
    // A cancelled dialog or an empty choice writes nothing.
    if (!FMain.Ask().ChooseBudgetEstimate(source, chosen) || chosen.isEmpty())
        return;
    const TEditResult r = FMain.Edits().ApplyBudgetEstimate(chosen);
    if (FMain.changeMade(r))
        FMain.MarkDirty(r.Mask, true, false);
}

void TBudgetPage::btCopyNextYearClick()
{
    if (!FMain.OpenManagerIfDisconnected())
        return;
    // The budget of the shown month's year is copied into the year after it.
    const TEditResult r = FMain.Edits().CopyBudgetToNextYear(FModel->figures().Month.year());
    if (!FMain.changeMade(r))
        return;
    FMain.MarkDirty(r.Mask, true, false);
}
