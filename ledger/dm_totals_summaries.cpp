// Category summaries: parameters, master (quCategories) and detail (quTransCat),
// the search filter of both, and the labels of their fields.
#include "ledger/dm_totals.h"

#include "ledger/dm_totals_cache.h"
#include "ledger/filter.h"

namespace {

// Pairs a field of a summary table with the text entry whose translation, or English default,
// becomes that field's grid label.
struct TSummaryLabel
{
    const char *field;
    TDmText text;
};

// These labels go on each of the four category summary queries; the detail query gets the shorter
// TransCatLabels list below.
const TSummaryLabel SummaryLabels[] = {
    {"name", {30004, "Category"}},      {"groupname", {30010, "Group"}}, {"tcount", {30012, "Count"}},
    {"inflow", {30006, "In"}},          {"outflow", {30007, "Out"}},     {"inflowYTD", {30043, "YTD In"}},
    {"outflowYTD", {30045, "YTD Out"}}, {"YTDNet", {30044, "YTD Net"}},
};
const TSummaryLabel TransCatLabels[] = {
    {"tdate", {30003, "Date"}}, {"notes", {30005, "Notes"}}, {"inflow", {30006, "In"}}, {"outflow", {30007, "Out"}},
};

} // namespace

// Every text key, from both lists, subscribes the same relabel callback, so a change to any one
// key relabels every field. The closing call labels the tables right away rather than waiting for
// a callback.
void TdmTotals::registerSummaryTexts()
{
    for (const TSummaryLabel &l : SummaryLabels)
        Texts().text(quint16(l.text.Key), [this](const QString &) { retranslateSummaryLabels(); });
    for (const TSummaryLabel &l : TransCatLabels)
        Texts().text(quint16(l.text.Key), [this](const QString &) { retranslateSummaryLabels(); });
    retranslateSummaryLabels();
}

void TdmTotals::retranslateSummaryLabels()
{
    // The same four queries that RefreshCategories fills with dates; each one receives the whole
    // SummaryLabels list.
    for (TSummaryQuery *q : {FCategoriesQuery.get(), FCategoriesColor.get(), FMonthlyReport.get(), FLast12MonthsReport.get()})
        for (const TSummaryLabel &l : SummaryLabels)
            q->table().setLabel(QLatin1String(l.field), DmText(l.text));
    for (const TSummaryLabel &l : TransCatLabels)
        FTransCat->table().setLabel(QLatin1String(l.field), DmText(l.text));
}

// Returns whether the parameter now needs a reload. It returns false when the query has no such
// parameter, or when the old value is valid, non-null and equal to the new one. A null old value
// always counts as a change. It returns true even when the conversion to ParamType fails. Example:
// from_date holding 2024-03-01 and asked for 2024-03-01 gives false; asked for 2024-04-01 it gives
// true.
bool TdmTotals::RefreshParameter(TSummaryQuery &dataset, const QString &ParamName, const QVariant &ParamValue,
                                 QMetaType::Type ParamType)
{
    if (!dataset.hasParam(ParamName))
        return false;
    const QVariant old = dataset.param(ParamName);
    if (old.isValid() && !old.isNull() && old == ParamValue)
        return false;
    // A value that does not convert leaves the zero date of the engine's calendar.
    dataset.setParam(ParamName, QDate(1899, 12, 30));
    QVariant v = ParamValue;
    // Setting the placeholder first means a failed conversion cannot leave the previous value in
    // place.
    if (v.convert(QMetaType(ParamType)))
        dataset.setParam(ParamName, v);
    return true;
}

bool TdmTotals::PrepareDataSet(TSummaryQuery &dataset, const QDate &fromDate, const QDate &toDate)
{
    // Both results are stored before they are combined, so the to_date update still runs when
    // from_date already changed. Written as `a || Refresh...(to_date)`, the second call would be
    // skipped.
    const bool a = RefreshParameter(dataset, QStringLiteral("from_date"), fromDate, QMetaType::QDate);
    const bool b = RefreshParameter(dataset, QStringLiteral("to_date"), toDate, QMetaType::QDate);
    return a || b;
}

// Picks the month-table SQL only when every parameter is a valid date on the first of a month with
// a four-digit year, and the month table is usable. Example: 2024-01-01 to 2024-02-01 uses it; a
// to_date of 2024-02-15 falls back to the row SQL. A parameter that is not a date, such as an id,
// also forces the row SQL.
void TdmTotals::OpenSummary(TSummaryQuery &query)
{
    if (!CheckConnection())
        return;
    if (query.hasAlternateSql()) {
        // Whole months can be summed from the month table instead of every row.
        bool wholeMonths = true;
        for (const QString &p : query.paramNames()) {
            const QVariant v = query.param(p);
            // The value is and-ed across all parameters, so one failing parameter decides. With no
            // parameters at all it stays true.
            wholeMonths = wholeMonths && v.typeId() == QMetaType::QDate && v.toDate().isValid() && v.toDate().day() == 1
                          && v.toDate().year() >= 1000 && v.toDate().year() <= 9999;
        }
        query.setUseAlternate(wholeMonths && MonthCategoryTableUsable(FDB));
    }
    query.Open(FDB);
}

void TdmTotals::RefreshCategories(qint32 catid)
{
    if (!CheckConnection())
        return;
    const QDate first = PeriodMonthsStart();
    const QDate after = PeriodMonthsEnd();
    // The year-to-date start comes from FromDate's year, not from the year of the first shown
    // month.
    const QDate yearStart(FromDate.year(), 1, 1);
    // The first day of the month eleven months before first; a count of 365 days
    // back would miss that first day whenever the year holds a 29 February.
    const QDate twelveStart = first.addMonths(-11);
    // Each query gets its three from_dateN and its to_date set to the shown months. from_date is
    // twelve months back for the last-12-months report and the start of the year for the others.
    // RefreshParameter ignores any name a query does not declare.
    for (TSummaryQuery *q : {FCategoriesQuery.get(), FCategoriesColor.get(), FMonthlyReport.get(), FLast12MonthsReport.get()}) {
        for (const char *p : {"from_date1", "from_date2", "from_date3"})
            RefreshParameter(*q, QLatin1String(p), first, QMetaType::QDate);
        RefreshParameter(*q, QStringLiteral("to_date"), after, QMetaType::QDate);
        RefreshParameter(*q, QStringLiteral("from_date"), q == FLast12MonthsReport.get() ? twelveStart : yearStart,
                         QMetaType::QDate);
    }
    TSummaryQuery &cats = *FCategoriesQuery;
    // A negative catid means keep the current category. It is read before the reopen moves the
    // cursor. A null id becomes -1, which LocateCategory then ignores.
    if (cats.Active() && catid < 0) {
        const QVariant current = cats.fieldByName(QStringLiteral("catid"));
        catid = current.isNull() ? -1 : qint32(current.toLongLong());
    }
    // The load tests the filter once per row, after the rows are read.
    OpenSummary(cats);
    LocateCategory(catid);
    // Only the detail's dates are set here. RefreshTransCat then sets its catid and reopens it
    // whether or not these changed.
    PrepareDataSet(*FTransCat, first, after);
    RefreshTransCat(0);
}

// Reopens the detail only when its catid parameter really changed, or when it is not open yet.
// Moving between rows of the same category does not reload it.
void TdmTotals::CategoriesRowChanged()
{
    if (!CheckConnection())
        return;
    if (RefreshParameter(*FTransCat, QStringLiteral("catid"), FCategoriesQuery->fieldByName(QStringLiteral("catid")),
                         QMetaType::LongLong)
        || !FTransCat->Active())
        FTransCat->Open(FDB);
}

// Unlike CategoriesRowChanged, this always reopens. It then moves to transaction tid when tid is
// positive.
void TdmTotals::RefreshTransCat(qint32 tid)
{
    if (!CheckConnection())
        return;
    // The detail follows the current category; a row without category id matches nothing.
    FTransCat->setParam(QStringLiteral("catid"), FCategoriesQuery->fieldByName(QStringLiteral("catid")));
    FTransCat->Open(FDB);
    if (tid > 0)
        FTransCat->Locate(QStringLiteral("tid"), qlonglong(tid));
}

void TdmTotals::LocateCategory(qint32 catid)
{
    // A negative id means no category to find. The result of Locate is not checked, so an id that
    // is absent leaves the cursor where the reopen put it.
    if (!CheckConnection() || catid < 0)
        return;
    FCategoriesQuery->Locate(QStringLiteral("catid"), qlonglong(catid));
}

void TdmTotals::ApplyViewFilter(TViewEntity ViewEntity)
{
    // Only the two summary views are handled here; every other entity goes to TdmSchedule.
    TSummaryQuery *q = ViewEntity == veCategories ? FCategoriesQuery.get()
                     : ViewEntity == veTransCat   ? FTransCat.get()
                                                  : nullptr;
    if (!q) {
        TdmSchedule::ApplyViewFilter(ViewEntity);
        return;
    }
    // The text and its number form are cached here, so acceptCategoryRow need not parse the number
    // again for every row.
    FSummaryFilterText = Filters[ViewEntity];
    FSummaryFilterNumber = FSummaryFilterText.isEmpty() ? std::nullopt : FilterNumberText(FSummaryFilterText, QLocale());
    // Every row is tested afresh.
    q->table().setFiltered(!FSummaryFilterText.isEmpty());
}

// A row passes when its name contains the filter text, which SetViewFilter has already trimmed and
// lowered. Otherwise it passes when a non-null inflow or outflow, formatted for the locale, starts
// with the filter read as a number. Text that does not read as a number fails every row whose name
// did not match.
bool TdmTotals::acceptCategoryRow(const TMemoryTable &table, int rowIndex)
{
    const QString &text = Filters[veCategories];
    if (text.isEmpty())
        return true;
    if (table.rowValue(rowIndex, table.fieldIndex(QStringLiteral("name"))).toString().toLower().contains(text))
        return true;
    // The cached number is used only while the filter text still equals the text it was made from.
    const std::optional<QString> number =
        text == FSummaryFilterText ? FSummaryFilterNumber : FilterNumberText(text, QLocale());
    if (!number)
        return false;
    for (const char *f : {"inflow", "outflow"}) {
        const QVariant v = table.rowValue(rowIndex, table.fieldIndex(QLatin1String(f)));
        if (!v.isNull() && Money::fromRaw(v.toLongLong()).formatHash2(QLocale()).startsWith(*number))
            return true;
    }
    return false;
}

bool TdmTotals::acceptTransCatRow(const TMemoryTable &table, int rowIndex)
{
    const QString &text = Filters[veTransCat];
    if (text.isEmpty())
        return true;
    // Reads a field of the filtered row by name.
    auto v = [&](const char *f) { return table.rowValue(rowIndex, table.fieldIndex(QLatin1String(f))); };
    const QString name = GetCategoryNameById(0, qint32(v("catid").toLongLong()));
    // The matching rules are TestFilter's. This supplies the category name from the row's catid,
    // the notes and the two amounts.
    return TestFilter(text, name, v("notes").toString(), Money::fromRaw(v("inflow").toLongLong()),
                      Money::fromRaw(v("outflow").toLongLong()));
}
