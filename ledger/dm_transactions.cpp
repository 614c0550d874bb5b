// The shown period and its transactions in tmTransactions.
#include "dm_transactions.h"
#include "base/clock.h"

#include "accounts.h"
#include "filter.h"
#include "period.h"
#include "i18n/message_format.h"
#include "store/iso_day.h"

#include <QHash>

namespace {
// With accounts: the row's account, cleared state and transfer partner, and the
// name of the partner's account; :acid 0 takes every account.
const QString kPeriodSql = QStringLiteral(
    "SELECT t.tid, t.tdate, c.name, t.notes, t.inflow, t.outflow, t.atid, t.catid, t.typeid, t.reference, t.account, "
    "t.acid, t.cleared, t.xferid, a.name, oa.name "
    "FROM transactions t LEFT JOIN categories c ON c.catid = t.catid LEFT JOIN accounts a ON a.acid = t.acid "
    "LEFT JOIN transactions o ON o.tid = t.xferid LEFT JOIN accounts oa ON oa.acid = o.acid "
    "WHERE t.tdate >= :from_date AND t.tdate < :to_date AND (:acid = 0 OR t.acid = :acid) ORDER BY t.tdate, t.tid");
// A file opened read-only before it gained accounts.
const QString kPeriodSqlWithoutAccounts = QStringLiteral(
    "SELECT t.tid, t.tdate, c.name, t.notes, t.inflow, t.outflow, t.atid, t.catid, t.typeid, t.reference, t.account, "
    "NULL, NULL, NULL, NULL, NULL "
    "FROM transactions t LEFT JOIN categories c ON c.catid = t.catid "
    "WHERE t.tdate >= :from_date AND t.tdate < :to_date AND :acid = :acid ORDER BY t.tdate, t.tid");
// Tells which of the two period queries to run: files without an accounts table get the one with
// NULL account columns.
const QString kHasAccountsSql =
    QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='accounts'");

// Counts duplicated category ids; zero means that each id names at most one category.
const QString kDuplicateCategoryIdsSql = QStringLiteral("SELECT count(*) - count(DISTINCT catid) FROM categories");

// Keeps a NULL column as a null variant, so it stays distinct from an id of 0.
QVariant intOrNull(const TDbQuery &q, int i) { return q.isNull(i) ? QVariant() : QVariant(qlonglong(q.int64(i))); }
} // namespace

TdmTransactions::TdmTransactions(TSettingsStore *settings, TDataModuleUi *ui) : TdmCategories(settings, ui)
{
    auto typeText = [this](const QVariant &v) { return GetTypeIdName(v.toInt()); };
    // The filter below reads columns 2 to 5 by position (name, notes, inflow, outflow). The loader
    // appends values in exactly this column order.
    FTransactions = std::make_unique<TMemoryTable>(QList<TMemField>{
        {QStringLiteral("tid"), TFieldKind::Integer},
        {QStringLiteral("tdate"), TFieldKind::Date, {}, 10, true},
        {QStringLiteral("name"), TFieldKind::Text, {}, 15, true},
        {QStringLiteral("notes"), TFieldKind::Text, {}, 20, true},
        {QStringLiteral("inflow"), TFieldKind::Money, {}, 10, true},
        {QStringLiteral("outflow"), TFieldKind::Money, {}, 10, true},
        {QStringLiteral("atid"), TFieldKind::Integer},
        {QStringLiteral("catid"), TFieldKind::Integer},
        {QStringLiteral("typeid"), TFieldKind::Integer, {}, 0, false, typeText},
        {QStringLiteral("reference"), TFieldKind::Text},
        {QStringLiteral("account"), TFieldKind::Text},
        // Accounts (docs/accounts.md); the page shows the last three while a second account exists.
        {QStringLiteral("acid"), TFieldKind::Integer},
        {QStringLiteral("xferid"), TFieldKind::Integer},
        {QStringLiteral("cleared"), TFieldKind::Integer, {}, 2, false, [](const QVariant &v) { return ClearedMark(v.toInt()); }},
        {QStringLiteral("acname"), TFieldKind::Text, {}, 12, false},
        {QStringLiteral("balance"), TFieldKind::Money, {}, 10, false},
    });
    // The search text is prepared once per text, not once per row.
    auto matcher = std::make_shared<std::optional<std::pair<QString, TFilterMatcher>>>();
    // The matcher is rebuilt only when the filter text differs from the one it was built for. The
    // shared pointer lets every copy of the lambda use the same cache.
    FTransactions->setFilter([this, matcher](const TMemoryTable &t, int row) {
        if (!*matcher || (*matcher)->first != Filters[veTransactions])
            matcher->emplace(Filters[veTransactions], TFilterMatcher(Filters[veTransactions]));
        return (*matcher)->second.matches(t.rowValue(row, 2).toString(), t.rowValue(row, 3).toString(),
                                          Money::fromRaw(t.rowValue(row, 4).toLongLong()),
                                          Money::fromRaw(t.rowValue(row, 5).toLongLong()));
    });
    Texts().message(msgDeleteRecord);
    // Keys 30003 to 30007 are the ones retranslateTransactionLabels uses as 30003+i.
    for (int key = 30003; key <= 30007; ++key)
        Texts().text(quint16(key), [this](const QString &) { retranslateTransactionLabels(); });
    for (const TDmText &label : {DmTextClearedColumn, DmTextAccountColumn, DmTextBalanceColumn})
        Texts().text(quint16(label.Key), [this](const QString &) { retranslateTransactionLabels(); });
    retranslateTransactionLabels();
}

void TdmTransactions::retranslateTransactionLabels()
{
    const char *fields[] = {"tdate", "name", "notes", "inflow", "outflow"};
    const char *english[] = {"Date", "Category", "Notes", "In", "Out"};
    // Index i pairs a field with key 30003+i: tdate gets 30003 "Date", and so on up to outflow,
    // which gets 30007 "Out".
    for (int i = 0; i < 5; ++i)
        FTransactions->setLabel(QLatin1String(fields[i]), DmText(TDmText{30003 + i, english[i]}));
    FTransactions->setLabel(QStringLiteral("cleared"), DmText(DmTextClearedColumn));
    FTransactions->setLabel(QStringLiteral("acname"), DmText(DmTextAccountColumn));
    FTransactions->setLabel(QStringLiteral("balance"), DmText(DmTextBalanceColumn));
}

QString ClearedMark(int state)
{
    // A tick for cleared, a boxed tick for reconciled: told apart at a glance.
    return state == csReconciled ? QStringLiteral("\u2611") : state == csCleared ? QStringLiteral("\u2713") : QString();
}

void TdmTransactions::UpdateMonth(const QDate &aDate)
{
    if (!CheckConnection())
        return;
    // Only the period bounds change here; the table is reloaded by a separate RefreshTransactions
    // call.
    const TPeriod p = MonthPeriod(aDate);
    FromDate = p.FromDate;
    ToDate = p.ToDate;
}

void TdmTransactions::UpdateDays(const QDate &aDate, const QDate &aDateEnd)
{
    if (!CheckConnection())
        return;
    const TPeriod p = DaysPeriod(aDate, aDateEnd);
    FromDate = p.FromDate;
    ToDate = p.ToDate;
}

void TdmTransactions::RefreshTransactions(qint32 tid)
{
    if (!CheckConnection())
        return;
    LoadTransactionsToMemoryTable(tid);
}

void TdmTransactions::LoadTransactionsToMemoryTable(qint32 tid)
{
    TMemoryTable &t = *FTransactions;
    // With tid 0, the current row's transaction is the one to return to after the load.
    if (tid == 0 && !t.Eof())
        tid = qint32(t.fieldByName(QStringLiteral("tid")).toLongLong());
    // One model reset; the remembered sort and the filter apply once, when the load
    // ends. A failed query leaves the table empty and open.
    {
        // The load guard also ends the load when the early return below leaves the scope. In that
        // case the locate at the end is skipped.
        TMemoryTable::TLoad load(t);
        if (!CheckConnection() || !FromDate.isValid())
            return;
        t.setSort(SortMemoryDatasetBy, SortMemoryDatasetOrder);
        const bool accounts = FDB.scalar(kHasAccountsSql).toInt() > 0;
        // Without an accounts table, AccountFilter is ignored, and :acid is still bound because
        // the other query compares it with itself.
        const qint32 shown = accounts ? AccountFilter : 0;
        TDbQuery q = FDB.query(accounts ? kPeriodSql : kPeriodSqlWithoutAccounts,
                               {{QStringLiteral(":from_date"), FromDate},
                                {QStringLiteral(":to_date"), ToDate},
                                {QStringLiteral(":acid"), shown}});
        // One account shown: the balance after each row, from the balance before the period.
        qint64 running = shown > 0 ? AccountBalanceOn(FDB, shown, FromDate.addDays(-1)).raw() : 0;
        const QString transferTo = DmText(DmTextTransferTo), transferFrom = DmText(DmTextTransferFrom);
        // Category names repeat on many rows: one string per category, when the
        // ids say which name a row gets (no two categories share an id).
        bool asked = false, shareNames = false;
        QHash<qint64, QString> names;
        // Built in place: a braced list would copy every value once more.
        QVariantList row;
        while (q.next()) {
            if (!asked) {
                // Asked once, on the first row, so an empty period runs no extra query.
                shareNames = FDB.scalar(kDuplicateCategoryIdsSql).toLongLong() == 0;
                asked = true;
            }
            row.reserve(16);
            row.emplaceBack(qlonglong(q.int64(0)));
            const QString day = q.text(1);
            const std::optional<QDate> strictDay = StrictIsoDay(day.utf16(), day.size());
            // When StrictIsoDay rejects the text, only its first ten characters are parsed as an
            // ISO date, so "2024-03-05 10:00:00" gives 2024-03-05.
            row.emplaceBack(strictDay ? *strictDay : QDate::fromString(QStringView(day).left(10), Qt::ISODate));
            const QVariant catid = q.value(7);
            // Only integer ids are cached; a NULL category reads its name text for that row alone.
            if (shareNames && catid.typeId() == QMetaType::LongLong) {
                auto name = names.find(catid.toLongLong());
                if (name == names.end())
                    name = names.insert(catid.toLongLong(), q.text(2));
                row.emplaceBack(*name);
            } else {
                row.emplaceBack(q.text(2));
            }
            row.emplaceBack(q.text(3));
            row.emplaceBack(qlonglong(q.int64(4)));
            row.emplaceBack(qlonglong(q.int64(5)));
            // The table orders these as acid, xferid, cleared, while the query orders them as
            // acid, cleared, xferid; hence column 13 comes before 12. Column 14 is the row's
            // account name.
            row.emplaceBack(intOrNull(q, 6));
            row.emplaceBack(intOrNull(q, 7));
            row.emplaceBack(qlonglong(q.int64(8)));
            row.emplaceBack(q.text(9));
            row.emplaceBack(q.text(10));
            row.emplaceBack(intOrNull(q, 11));
            row.emplaceBack(intOrNull(q, 13));
            row.emplaceBack(qlonglong(q.int64(12)));
            row.emplaceBack(q.text(14));
            // The balance column holds a value only while one account is shown; otherwise it is
            // null.
            if (shown > 0) {
                running += q.int64(4) - q.int64(5);
                row.emplaceBack(qlonglong(running));
            } else {
                row.emplaceBack(QVariant());
            }
            // A transfer side names the other account where a category would be.
            if (q.int64(8) == ttTransfer && !q.isNull(13))
                row[2] = formatMessage(q.int64(5) > 0 ? transferTo : transferFrom, {q.text(15)});
            t.appendRow(row);
            // A fresh list for the next row; its capacity is reserved again at the top of the
            // loop.
            row = QVariantList();
        }
    }
    // A tid that is not found falls back to the first row.
    if (tid > 0 && !t.Locate(QStringLiteral("tid"), qlonglong(tid)))
        t.setCurrentRow(0);
}

bool TdmTransactions::LocateDate(const QDate &aDate)
{
    if (!CheckConnection())
        return false;
    TMemoryTable &t = *FTransactions;
    // Returns the first row, in the table's current order, whose date is aDate.
    for (int r = 0; r < t.recordCount(); ++r) {
        if (t.value(r, QStringLiteral("tdate")).toDate() == aDate) {
            t.setCurrentRow(r);
            return true;
        }
    }
    return false;
}

void TdmTransactions::SortMemoryDataset(const QString &fieldname, bool sortorder)
{
    SortMemoryDatasetBy = fieldname;
    SortMemoryDatasetOrder = sortorder;
    // An empty field name is remembered but applies no sort.
    if (!fieldname.isEmpty())
        FTransactions->setSort(fieldname, sortorder);
}

void TdmTransactions::SortMemoryDatasetLast() { SortMemoryDataset(SortMemoryDatasetBy, SortMemoryDatasetOrder); }

void TdmTransactions::SetViewFilter(TViewEntity ViewEntity, const QString &sFilter)
{
    // Stored trimmed and lowercase, which is the form the row tests compare against.
    Filters[size_t(ViewEntity)] = sFilter.trimmed().toLower();
    ApplyViewFilter(ViewEntity);
}

void TdmTransactions::ApplyViewFilter(TViewEntity ViewEntity)
{
    // Only the transactions view is handled at this level; other entities do nothing here.
    if (ViewEntity == veTransactions)
        FTransactions->setFiltered(!Filters[veTransactions].isEmpty());
}

bool TdmTransactions::DeleteCurrentMemoryRow()
{
    if (FTransactions->Eof())
        return false;
    if (Ui().MessageDlg(msgDeleteRecord.text(), TDataModuleUi::mtConfirmation, TDataModuleUi::mbYesNo)
        != TDataModuleUi::mrYes)
        return false;
    // Only the in-memory row goes; the database keeps the transaction.
    FTransactions->removeRow(FTransactions->currentRow());
    Dirty = true;
    return true;
}

void TdmTransactions::UpdateTransactionCategory(qint32 catid)
{
    if (!CheckConnection())
        return;
    TMemoryTable &t = *FTransactions;
    const qint32 tid = qint32(t.fieldByName(QStringLiteral("tid")).toLongLong());
    if (t.Eof() || tid <= 0)
        return;
    // The database row changes first, then the current row's id and name are brought in line
    // without a reload.
    UpdateTransactionCategoryInDB(tid, catid);
    t.setValue(t.currentRow(), QStringLiteral("catid"), qlonglong(catid));
    t.setValue(t.currentRow(), QStringLiteral("name"), GetCategoryNameById(0, catid));
}

void TdmTransactions::SaveCurrentTransactionId()
{
    if (!CheckConnection() || FTransactions->Eof())
        return;
    const qint64 tid = FTransactions->fieldByName(QStringLiteral("tid")).toLongLong();
    // Only a positive id is written, so a new or blank row does not replace the saved one.
    if (tid > 0)
        WriteLastTransactionId(tid);
}

// Tries, in order: the saved transaction, then the first row dated today. Failing both, it moves
// to the last row and, if a callback is given, moves the period to the latest transaction date and
// then finds that date.
void TdmTransactions::RestoreLastTransactionId(const TDateUpdateCallback &DateUpdateCallback)
{
    TMemoryTable &t = *FTransactions;
    const qint64 tid = ReadLastTransactionId();
    if (tid > 0 && t.Locate(QStringLiteral("tid"), tid))
        return;
    if (LocateDate(TClock::today()))
        return;
    // With an empty table this asks for row -1.
    t.setCurrentRow(t.recordCount() - 1);
    const QDate last = GetOneDate(QStringLiteral("SELECT MAX(tdate) AS lastdate FROM transactions")).date();
    if (last.isValid() && DateUpdateCallback) {
        DateUpdateCallback(last);
        LocateDate(last);
    }
}
