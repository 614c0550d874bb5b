// The shown period and its transactions in tmTransactions.
#include "dm_transactions.h"
#include "base/clock.h"

#include "filter.h"
#include "period.h"
#include "store/iso_day.h"

#include <QHash>

namespace {
const QString kPeriodSql = QStringLiteral(
    "SELECT t.tid, t.tdate, c.name, t.notes, t.inflow, t.outflow, t.atid, t.catid, t.typeid, t.reference, t.account "
    "FROM transactions t LEFT JOIN categories c ON c.catid = t.catid "
    "WHERE t.tdate >= :from_date AND t.tdate < :to_date ORDER BY t.tdate, t.tid");

const QString kDuplicateCategoryIdsSql = QStringLiteral("SELECT count(*) - count(DISTINCT catid) FROM categories");

QVariant intOrNull(const TDbQuery &q, int i) { return q.isNull(i) ? QVariant() : QVariant(qlonglong(q.int64(i))); }
} // namespace

TdmTransactions::TdmTransactions(TSettingsStore *settings, TDataModuleUi *ui) : TdmCategories(settings, ui)
{
    auto typeText = [this](const QVariant &v) { return GetTypeIdName(v.toInt()); };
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
    });
    // The search text is prepared once per text, not once per row.
    auto matcher = std::make_shared<std::optional<std::pair<QString, TFilterMatcher>>>();
    FTransactions->setFilter([this, matcher](const TMemoryTable &t, int row) {
        if (!*matcher || (*matcher)->first != Filters[veTransactions])
            matcher->emplace(Filters[veTransactions], TFilterMatcher(Filters[veTransactions]));
        return (*matcher)->second.matches(t.rowValue(row, 2).toString(), t.rowValue(row, 3).toString(),
                                          Money::fromRaw(t.rowValue(row, 4).toLongLong()),
                                          Money::fromRaw(t.rowValue(row, 5).toLongLong()));
    });
    Texts().message(msgDeleteRecord);
    for (int key = 30003; key <= 30007; ++key)
        Texts().text(quint16(key), [this](const QString &) { retranslateTransactionLabels(); });
    retranslateTransactionLabels();
}

void TdmTransactions::retranslateTransactionLabels()
{
    const char *fields[] = {"tdate", "name", "notes", "inflow", "outflow"};
    const char *english[] = {"Date", "Category", "Notes", "In", "Out"};
    for (int i = 0; i < 5; ++i)
        FTransactions->setLabel(QLatin1String(fields[i]), DmText(TDmText{30003 + i, english[i]}));
}

void TdmTransactions::UpdateMonth(const QDate &aDate)
{
    if (!CheckConnection())
        return;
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
    if (tid == 0 && !t.Eof())
        tid = qint32(t.fieldByName(QStringLiteral("tid")).toLongLong());
    // One model reset; the remembered sort and the filter apply once, when the load
    // ends. A failed query leaves the table empty and open.
    {
        TMemoryTable::TLoad load(t);
        if (!CheckConnection() || !FromDate.isValid())
            return;
        t.setSort(SortMemoryDatasetBy, SortMemoryDatasetOrder);
        TDbQuery q = FDB.query(kPeriodSql, {{QStringLiteral(":from_date"), FromDate}, {QStringLiteral(":to_date"), ToDate}});
        // Category names repeat on many rows: one string per category, when the
        // ids say which name a row gets (no two categories share an id).
        bool asked = false, shareNames = false;
        QHash<qint64, QString> names;
        // Built in place: a braced list would copy every value once more.
        QVariantList row;
        while (q.next()) {
            if (!asked) {
                shareNames = FDB.scalar(kDuplicateCategoryIdsSql).toLongLong() == 0;
                asked = true;
            }
            row.reserve(11);
            row.emplaceBack(qlonglong(q.int64(0)));
            const QString day = q.text(1);
            const std::optional<QDate> strictDay = StrictIsoDay(day.utf16(), day.size());
            row.emplaceBack(strictDay ? *strictDay : QDate::fromString(QStringView(day).left(10), Qt::ISODate));
            const QVariant catid = q.value(7);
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
            row.emplaceBack(intOrNull(q, 6));
            row.emplaceBack(intOrNull(q, 7));
            row.emplaceBack(qlonglong(q.int64(8)));
            row.emplaceBack(q.text(9));
            row.emplaceBack(q.text(10));
            t.appendRow(row);
            row = QVariantList();
        }
    }
    if (tid > 0 && !t.Locate(QStringLiteral("tid"), qlonglong(tid)))
        t.setCurrentRow(0);
}

bool TdmTransactions::LocateDate(const QDate &aDate)
{
    if (!CheckConnection())
        return false;
    TMemoryTable &t = *FTransactions;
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
    if (!fieldname.isEmpty())
        FTransactions->setSort(fieldname, sortorder);
}

void TdmTransactions::SortMemoryDatasetLast() { SortMemoryDataset(SortMemoryDatasetBy, SortMemoryDatasetOrder); }

void TdmTransactions::SetViewFilter(TViewEntity ViewEntity, const QString &sFilter)
{
    Filters[size_t(ViewEntity)] = sFilter.trimmed().toLower();
    ApplyViewFilter(ViewEntity);
}

void TdmTransactions::ApplyViewFilter(TViewEntity ViewEntity)
{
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
    UpdateTransactionCategoryInDB(tid, catid);
    t.setValue(t.currentRow(), QStringLiteral("catid"), qlonglong(catid));
    t.setValue(t.currentRow(), QStringLiteral("name"), GetCategoryNameById(0, catid));
}

void TdmTransactions::SaveCurrentTransactionId()
{
    if (!CheckConnection() || FTransactions->Eof())
        return;
    const qint64 tid = FTransactions->fieldByName(QStringLiteral("tid")).toLongLong();
    if (tid > 0)
        WriteLastTransactionId(tid);
}

void TdmTransactions::RestoreLastTransactionId(const TDateUpdateCallback &DateUpdateCallback)
{
    TMemoryTable &t = *FTransactions;
    const qint64 tid = ReadLastTransactionId();
    if (tid > 0 && t.Locate(QStringLiteral("tid"), tid))
        return;
    if (LocateDate(TClock::today()))
        return;
    t.setCurrentRow(t.recordCount() - 1);
    const QDate last = GetOneDate(QStringLiteral("SELECT MAX(tdate) AS lastdate FROM transactions")).date();
    if (last.isValid() && DateUpdateCallback) {
        DateUpdateCallback(last);
        LocateDate(last);
    }
}
