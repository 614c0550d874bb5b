// Budgets (table budget) through the write layer: amounts for every month or
// one month, carry-over, the year of a category, the copy to the next year,
// the estimate, and what a category's deletion does to its budget.
#include "ledger/ledger_edits.h"

#include "ledger/budget_plan.h"
#include "ledger/dm_totals.h"
#include "store/undo_log.h"

#include <QSet>

namespace {

// Texts for DmText, looked up by their number.
constexpr TDmText kBudgetNoCategory{30610, "The category of the budget does not exist."};
constexpr TDmText kBudgetNegative{30611, "A budget cannot be negative."};

// Table name for the history's keepWhere.
const QString kBudget = QStringLiteral("budget");

bool isCategory(TDbConnection &db, qint32 catid)
{
    // 0 and negative ids are never a category, and no query runs for them.
    return catid > 0
        && db.scalar(QStringLiteral("SELECT count(*) FROM categories WHERE catid=?1"), {{QString(), catid}}).toLongLong() > 0;
}

// Writes the row of catid, kind and month (the only one: twins another program
// left are removed); 1 when anything changed.
int putRow(TDbConnection &db, qint32 catid, int kind, const QString &month, Money amount)
{
    // Collects every row with this key in budid order; lastAmount ends as the amount of the row
    // with the highest budid.
    QList<qint64> ids;
    qint64 lastAmount = 0;
    {
        TDbQuery q = db.query(QStringLiteral("SELECT budid, amount FROM budget WHERE catid=?1 AND kind=?2 AND month=?3 ORDER BY budid"),
                              {{QString(), catid}, {QString(), kind}, {QString(), month}});
        while (q.next()) {
            ids << q.int64(0);
            lastAmount = q.int64(1);
        }
    }
    if (ids.isEmpty()) {
        db.execute(QStringLiteral("INSERT INTO budget (catid, kind, month, amount) VALUES (?1, ?2, ?3, ?4)"),
                   {{QString(), catid}, {QString(), kind}, {QString(), month}, {QString(), amount.raw()}});
        return 1;
    }
    // Returns 0 only when exactly one row exists and already holds the amount; twins force a write
    // even when the amount matches.
    if (ids.size() == 1 && lastAmount == amount.raw())
        return 0;
    // The highest budid survives and the earlier twins are deleted. Rows 3 (50) and 8 (60),
    // written with 60, leave row 8 at 60, delete row 3, and return 1.
    db.execute(QStringLiteral("UPDATE budget SET amount=?2 WHERE budid=?1"), {{QString(), ids.last()}, {QString(), amount.raw()}});
    for (int i = 0; i + 1 < ids.size(); ++i)
        db.execute(QStringLiteral("DELETE FROM budget WHERE budid=?1"), {{QString(), ids.at(i)}});
    return 1;
}

int dropRows(TDbConnection &db, qint32 catid, int kind, const QString &month)
{
    // Returns the number of rows deleted, which can be above 1 with twins or 0 when none were
    // there; callers only test whether the sum is above 0.
    return db.execute(QStringLiteral("DELETE FROM budget WHERE catid=?1 AND kind=?2 AND month=?3"),
                      {{QString(), catid}, {QString(), kind}, {QString(), month}});
}

// The one carry-over row of a category, starting in month; 1 when anything changed.
int putCarry(TDbConnection &db, qint32 catid, const QString &month)
{
    // A category keeps at most one carry-over row, whose month is where carry-over starts.
    const QVariant has = db.scalar(QStringLiteral("SELECT count(*) FROM budget WHERE catid=?1 AND kind=?2"),
                                   {{QString(), catid}, {QString(), int(bkCarry)}});
    const QVariant same = db.scalar(QStringLiteral("SELECT count(*) FROM budget WHERE catid=?1 AND kind=?2 AND month=?3"),
                                    {{QString(), catid}, {QString(), int(bkCarry)}, {QString(), month}});
    // Nothing changes when exactly one carry row exists and it already starts in month.
    if (has.toLongLong() == 1 && same.toLongLong() == 1)
        return 0;
    // Otherwise every carry row goes and one new row with amount 0 takes their place; the amount
    // column of a carry row is not used here.
    db.execute(QStringLiteral("DELETE FROM budget WHERE catid=?1 AND kind=?2"), {{QString(), catid}, {QString(), int(bkCarry)}});
    db.execute(QStringLiteral("INSERT INTO budget (catid, kind, month, amount) VALUES (?1, ?2, ?3, 0)"),
               {{QString(), catid}, {QString(), int(bkCarry)}, {QString(), month}});
    return 1;
}

int dropCarry(TDbConnection &db, qint32 catid)
{
    return db.execute(QStringLiteral("DELETE FROM budget WHERE catid=?1 AND kind=?2"), {{QString(), catid}, {QString(), int(bkCarry)}});
}

void keepCategory(TUndoRecorder &history, qint32 catid)
{
    // Gives the history all of the category's budget rows before any of them change.
    history.keepWhere(kBudget, QStringLiteral("catid=:budget_cat"), {{QStringLiteral(":budget_cat"), catid}});
}

} // namespace

QString TLedgerEdits::budgetProblem(qint32 catid, std::optional<Money> amount)
{
    // Checks the category first; an amount of nullopt skips the negative check.
    if (!isCategory(FDm.Connection(), catid))
        return FDm.DmText(kBudgetNoCategory);
    if (amount && *amount < Money())
        return FDm.DmText(kBudgetNegative);
    return {};
}

TEditResult TLedgerEdits::ChangeBudget(const TBudgetChange &change)
{
    // An action is named a carry change only when no amount is written and Carry is given.
    // SetAmount false with Carry nullopt counts as ekSetBudget, changes nothing and gives Done 0.
    const TEditKind kind = change.SetAmount || !change.Carry ? ekSetBudget : ekBudgetCarry;
    return run(kind, 1, rfBudget, [&](TUndoRecorder &history, TEditResult &res) {
        TDbConnection &db = FDm.Connection();
        // The amount is checked only when it is to be written.
        if (const QString problem = budgetProblem(change.Category, change.SetAmount ? change.Amount : std::nullopt);
            !problem.isEmpty()) {
            res.Failed << TEditFailure{change.Category, problem};
            return;
        }
        // A month is needed for a one-month amount or for switching carry-over on; switching it
        // off removes the carry row whatever its month.
        const bool needsMonth = change.OneMonth || (change.Carry && *change.Carry);
        if (needsMonth && !change.Month.isValid()) {
            res.Failed << TEditFailure{change.Category, QStringLiteral("no month was given")};
            return;
        }
        keepCategory(history, change.Category);
        int changed = 0;
        // An every-month row is keyed by an empty month text; an Amount of nullopt deletes the row
        // instead of writing it.
        if (change.SetAmount) {
            const int k = change.OneMonth ? bkOneMonth : bkEveryMonth;
            const QString month = change.OneMonth ? BudgetMonthText(change.Month) : QString();
            changed += change.Amount ? putRow(db, change.Category, k, month, *change.Amount)
                                     : dropRows(db, change.Category, k, month);
        }
        if (change.Carry)
            changed += *change.Carry ? putCarry(db, change.Category, BudgetMonthText(change.Month))
                                     : dropCarry(db, change.Category);
        res.Id = change.Category;
        // Done is 1 when anything changed, however many rows that took.
        res.Done = changed > 0 ? 1 : 0;
    });
}

TEditResult TLedgerEdits::SetBudgetYear(qint32 catid, int year, const QList<std::optional<Money>> &months)
{
    return run(ekEditBudgetYear, 1, rfBudget, [&](TUndoRecorder &history, TEditResult &res) {
        TDbConnection &db = FDm.Connection();
        if (const QString problem = budgetProblem(catid, std::nullopt); !problem.isEmpty()) {
            res.Failed << TEditFailure{catid, problem};
            return;
        }
        // Every month is checked before anything is written, so one negative month refuses the
        // whole year.
        for (const std::optional<Money> &m : months)
            if (m && *m < Money()) {
                res.Failed << TEditFailure{catid, FDm.DmText(kBudgetNegative)};
                return;
            }
        keepCategory(history, catid);
        // A category with no plan entry yet gives a default entry.
        const std::optional<Money> every = LoadBudgetPlan(db).value(catid).EveryMonth;
        int changed = 0;
        // Only the first twelve entries count; with fewer entries the months after them are left
        // as they are. With every-month 100 and months {100, 120, none}, January and March lose
        // their own rows and February gets 120.
        for (int i = 0; i < 12 && i < months.size(); ++i) {
            const QString month = BudgetMonthText(QDate(year, i + 1, 1));
            const std::optional<Money> &amount = months.at(i);
            changed += !amount || amount == every ? dropRows(db, catid, bkOneMonth, month)
                                                  : putRow(db, catid, bkOneMonth, month, *amount);
        }
        res.Id = catid;
        res.Done = changed > 0 ? 1 : 0;
    });
}

TEditResult TLedgerEdits::CopyBudgetToNextYear(int year)
{
    return run(ekCopyBudgetYear, 1, rfBudget, [&](TUndoRecorder &history, TEditResult &res) {
        TDbConnection &db = FDm.Connection();
        const TBudgetPlan plan = LoadBudgetPlan(db);
        // Month indexes make m + 12 the same month a year later.
        const int first = BudgetMonthIndex(QDate(year, 1, 1));
        int changed = 0;
        for (auto it = plan.cbegin(); it != plan.cend(); ++it) {
            // Plan entries of categories that no longer exist are skipped.
            if (!isCategory(db, it.key()))
                continue;
            bool kept = false;
            for (int m = first; m < first + 12; ++m) {
                const std::optional<Money> now = it->AmountIn(m);
                // A month with no amount, or whose month a year on already gives the same amount,
                // is skipped.
                if (!now || it->AmountIn(m + 12) == now)
                    continue;
                // The category goes to the history once, and only when one of its months will
                // change.
                if (!kept) {
                    keepCategory(history, it.key());
                    kept = true;
                }
                // The copy is always written as a one-month row of the following year.
                changed += putRow(db, it.key(), bkOneMonth, BudgetMonthText(BudgetMonthStart(m + 12)), *now);
            }
        }
        res.Done = changed > 0 ? 1 : 0;
    });
}

TEditResult TLedgerEdits::ApplyBudgetEstimate(const QList<QPair<qint32, Money>> &amounts)
{
    return run(ekEstimateBudget, int(amounts.size()), rfBudget, [&](TUndoRecorder &history, TEditResult &res) {
        TDbConnection &db = FDm.Connection();
        for (const auto &[catid, amount] : amounts) {
            // A failing pair is recorded and the loop goes on, so every problem is reported; run
            // still rolls back the whole estimate when any failed.
            if (const QString problem = budgetProblem(catid, amount); !problem.isEmpty()) {
                res.Failed << TEditFailure{catid, problem};
                continue;
            }
            keepCategory(history, catid);
            // Done counts only the categories whose every-month row actually changed.
            res.Done += putRow(db, catid, bkEveryMonth, QString(), amount);
        }
    });
}

void TLedgerEdits::moveBudget(TUndoRecorder &history, qint32 catid, qint32 replacement)
{
    TDbConnection &db = FDm.Connection();
    // A budget file without a budget table has nothing to move or delete.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='budget'")).toLongLong() == 0)
        return;
    keepCategory(history, catid);
    // The budget moves only to a positive, different, existing category; otherwise the rows are
    // just deleted below.
    if (replacement > 0 && replacement != catid && isCategory(db, replacement)) {
        keepCategory(history, replacement);
        const TBudgetPlan plan = LoadBudgetPlan(db);
        const TCategoryBudget gone = plan.value(catid), kept = plan.value(replacement);
        // Each month's sum of both stays: own months get both amounts of that month.
        QSet<int> months;
        // The union of both categories' months. With gone January 30, and kept January 50 and
        // February 20, the replacement gets January 80 and February 20.
        for (auto it = gone.Months.cbegin(); it != gone.Months.cend(); ++it)
            months.insert(it.key());
        for (auto it = kept.Months.cbegin(); it != kept.Months.cend(); ++it)
            months.insert(it.key());
        for (int m : months)
            putRow(db, replacement, bkOneMonth, BudgetMonthText(BudgetMonthStart(m)),
                   gone.AmountIn(m).value_or(Money()) + kept.AmountIn(m).value_or(Money()));
        // Every-month amounts are added only when the deleted category had one; the replacement's
        // own every-month amount is left as it was otherwise.
        if (gone.EveryMonth)
            putRow(db, replacement, bkEveryMonth, QString(), *gone.EveryMonth + kept.EveryMonth.value_or(Money()));
    }
    // Removes all of the deleted category's budget rows, its carry-over row included.
    db.execute(QStringLiteral("DELETE FROM budget WHERE catid=?1"), {{QString(), catid}});
}
