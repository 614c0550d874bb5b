// The budget page on the generated ledger: a budget for most expense
// categories (two of them over, one for this month only, one carrying over),
// the sidebar's Budget left and the notice after an expense, in English, German
// and Hebrew (right to left); the year dialog and the estimate. Every change is
// undone afterwards, so the later pictures show the ledger as made.
#include "shots.h"
#include "support/scripted_questions.h"

#include "import/data_module.h"
#include "ledger/budget_figures.h"
#include "ledger/ledger_edits.h"
#include "ui/fm_budget_estimate.h"
#include "ui/fm_budget_year.h"
#include "ui/main/budget_model.h"
#include "ui/main/budget_page.h"
#include "ui/main/fm_main.h"

#include <QTreeView>

namespace {

// What each expense category spent in the month shown gives its budget: most a
// little above, the third and the seventh below.
int giveBudgets(TfmMain &w)
{
    TLedgerEdits &edits = w.Edits();
    const TBudgetFigures f = ComputeBudgetMonth(w.Dm(), w.Views().currentSDate());
    int actions = 0, i = 0;
    for (const TBudgetLine &l : f.Categories) {
        if (l.Income || l.Spent <= Money() || i++ > 14)
            continue;
        TBudgetChange c;
        c.Category = l.Category;
        c.SetAmount = true;
        const qint64 units = l.Spent.units();
        c.Amount = Money::fromRaw(((i == 3 || i == 7) ? units * 8 / 10 : (units * 12 / 10 / 10 + 1) * 10) * Money::Scale);
        if (i == 5) {
            c.Carry = true;
            c.Month = f.Month.addMonths(-2);
        }
        if (i == 9) {
            c.OneMonth = true;
            c.Month = f.Month;
        }
        actions += edits.ChangeBudget(c).Ok ? 1 : 0;
    }
    TBudgetChange pay;
    for (const TBudgetLine &l : f.Categories)
        if (l.Income && l.Spent > Money()) {
            pay.Category = l.Category;
            pay.SetAmount = true;
            pay.Amount = Money::fromRaw((l.Spent.units() / 100 * 100) * Money::Scale);
            actions += edits.ChangeBudget(pay).Ok ? 1 : 0;
            break;
        }
    w.MarkDirty(rfBudget, true, false);
    return actions;
}

// An expense that takes the first category with a budget and a little left over it.
int overspend(TfmMain &w)
{
    for (const TBudgetLine &l : w.Views().BudgetFigures().Categories) {
        if (l.Income || !l.Budgeted || l.Left <= Money())
            continue;
        TTransaction t;
        t.FDate = w.Views().currentSDate().addDays(3);
        t.FTransactionType = ttExpense;
        t.FAmountOut = l.Left + Money::fromRaw(1250 * 100);
        t.FCategory = l.Category;
        t.FNotes = QStringLiteral("Birthday present");
        const TEditResult r = w.Edits().AddTransaction(t);
        w.MarkDirty(r.Mask, true, false);
        return r.Ok ? 1 : 0;
    }
    return 0;
}

const TShotRegistration budget("budget", [](TShotSession &s) {
    TfmMain &w = s.fmMain;
    w.ShowPage(TMainViews::pgBudget);
    int actions = giveBudgets(w);
    TBudgetPage &page = w.BudgetPage();
    page.grBudget->expandAll();
    bool ok = s.save(w, QStringLiteral("budget-page"));
    actions += overspend(w);
    ok = s.save(w, QStringLiteral("budget-notice")) && ok;

    // The year dialog of the current category and the estimate, as they open.
    for (const TBudgetLine &l : w.Views().BudgetFigures().Categories)
        if (l.Budgeted) {
            page.ShowCategory(l.Category);
            break;
        }
    s.ask.EditBudgetYear = {};
    s.ask.ChooseBudgetEstimate = {};
    ok = s.saveModal(QStringLiteral("budget-year"), [&page] { page.btBudgetYearClick(); }) && ok;
    ok = s.saveModal(QStringLiteral("budget-estimate"), [&page] { page.btEstimateClick(); }) && ok;

    if (s.suffix.isEmpty()) {
        for (const char *code : {"de-de", "he-il"}) {
            w.SwitchLanguage(QLatin1String(code));
            page.grBudget->expandAll();
            ok = s.save(w, QStringLiteral("budget-page-%1").arg(QLatin1String(code))) && ok;
        }
        w.SwitchLanguage(QStringLiteral("en"));
    }
    for (int i = 0; i < actions; ++i)
        w.MarkDirty(w.Edits().Undo().Mask, true, false);
    w.ShowPage(TMainViews::pgTransactions);
    return ok;
});

} // namespace
