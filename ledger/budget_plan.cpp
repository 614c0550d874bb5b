/*
 * Reads the budget table into a plan per category and converts months between dates and "YYYY-MM"
 * texts. AmountIn lets a single month's own amount override the every-month one.
 */
#include "ledger/budget_plan.h"

QString BudgetMonthText(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM")); }

QDate BudgetMonthFromText(const QString &text)
{
    // Only the exact "YYYY-MM" shape is parsed, so "2024-5" or "2024-05-01" give an invalid date.
    if (text.size() != 7 || text.at(4) != QLatin1Char('-'))
        return {};
    return QDate::fromString(text + QStringLiteral("-01"), Qt::ISODate);
}

std::optional<Money> TCategoryBudget::AmountIn(int month) const
{
    const auto own = Months.constFind(month);
    if (own != Months.cend())
        return *own;
    return EveryMonth;
}

namespace {
bool budgetTablePresent(TDbConnection &db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='budget'")).toLongLong() > 0;
}
} // namespace

TBudgetPlan LoadBudgetPlan(TDbConnection &db)
{
    TBudgetPlan plan;
    if (!budgetTablePresent(db))
        return plan;
    // In id order, so that of two rows for the same thing (written by another
    // program) the later one counts, as the write layer would have left it.
    TDbQuery q = db.query(QStringLiteral("SELECT catid, kind, month, amount FROM budget WHERE catid > 0 ORDER BY budid"));
    while (q.next()) {
        const qint32 catid = qint32(q.int64(0));
        const int kind = int(q.int64(1));
        const Money amount = Money::fromRaw(q.int64(3));
        switch (kind) {
        case bkEveryMonth:
            plan[catid].EveryMonth = amount;
            break;
        case bkOneMonth:
        case bkCarry: {
            const QDate month = BudgetMonthFromText(q.text(2));
            // A single-month or carry row whose month cannot be read is skipped, as is a row of
            // unknown kind.
            if (!month.isValid())
                break;
            if (kind == bkOneMonth)
                plan[catid].Months.insert(BudgetMonthIndex(month), amount);
            else
                plan[catid].CarryFrom = BudgetMonthIndex(month);
            break;
        }
        default: break;
        }
    }
    return plan;
}

bool HasBudgetRows(TDbConnection &db)
{
    // The table check comes first, so the count never runs on a file without the table.
    return budgetTablePresent(db) && db.scalar(QStringLiteral("SELECT count(*) FROM budget WHERE catid > 0")).toLongLong() > 0;
}
