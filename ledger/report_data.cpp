/*
 * Turns a result set's rows into TReportDataSet's nest of type groups, inner groups and rows,
 * keeping running sums at each level, and maps each template kind to its resource name.
 * BuildReportDataSet copies the columns it finds by name; absent ones stay empty or zero. It then
 * stable-sorts for the category templates and groups consecutive rows whose key matches. Each row
 * is added to its group's, its type's and the report's sums at once, so every level sums exactly
 * the rows beneath it.
 */
#include "ledger/report_data.h"

#include <algorithm>

namespace {

struct TTemplateName
{
    TReportTemplate kind;
    const char *name;
};

// One table serves name lookups both ways and the template list. A kind missing here gives an
// empty resource name and no template file.
const TTemplateName TemplateNames[] = {
    {TReportTemplate::Transactions, "REP_TRANSACTIONS"},
    {TReportTemplate::CategoriesSimple, "REP_CATEGORIES_SIMPLE"},
    {TReportTemplate::Categories, "REP_CATEGORIES"},
    {TReportTemplate::Categories12Months, "REP_CATEGORIES_12MONTHS"},
    {TReportTemplate::CategoriesGroup, "REP_CATEGORIES_GROUP"},
    {TReportTemplate::Budget, "REP_BUDGET"},
    {TReportTemplate::BudgetYear, "REP_BUDGET_YEAR"},
};

// A negative index means the column is absent and gives zero. The stored value is read as a raw
// integer for Money::fromRaw.
Money moneyOf(const TMemoryTable &t, int row, int field)
{
    return field < 0 ? Money() : Money::fromRaw(t.value(row, t.fields()[field].name).toLongLong());
}

// Text keys compare as the engine sorts them: without regard to letter case.
int compareText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive); }

} // namespace

std::optional<TReportTemplate> ReportTemplateByName(const QString &resourceName)
{
    // Names match exactly, letter case included.
    for (const TTemplateName &t : TemplateNames)
        if (resourceName == QLatin1String(t.name))
            return t.kind;
    return std::nullopt;
}

QString ReportResourceName(TReportTemplate kind)
{
    for (const TTemplateName &t : TemplateNames)
        if (t.kind == kind)
            return QLatin1String(t.name);
    return {};
}

QList<TReportTemplate> AllReportTemplates()
{
    QList<TReportTemplate> all;
    // The budget reports are left out because ReportDataset has no result set for them.
    for (const TTemplateName &t : TemplateNames)
        if (t.kind != TReportTemplate::Budget && t.kind != TReportTemplate::BudgetYear)
            all << t.kind;
    return all;
}

void TReportSums::add(const TReportRow &row)
{
    // Field-by-field addition, so one TReportSums can take single rows or, through the other
    // overload, whole lower-level sums.
    tcount += row.tcount;
    inflow += row.inflow;
    outflow += row.outflow;
    inflowYTD += row.inflowYTD;
    outflowYTD += row.outflowYTD;
    budget += row.budget;
    carried += row.carried;
    spent += row.spent;
    planned += row.planned;
    left += row.left;
}

void TReportSums::add(const TReportSums &sums)
{
    tcount += sums.tcount;
    inflow += sums.inflow;
    outflow += sums.outflow;
    inflowYTD += sums.inflowYTD;
    outflowYTD += sums.outflowYTD;
    budget += sums.budget;
    carried += sums.carried;
    spent += sums.spent;
    planned += sums.planned;
    left += sums.left;
}

int TReportDataSet::rowCount() const
{
    // Counts data rows only, not groups. FillReportTemplate sizes its output buffer by it.
    int n = 0;
    for (const TReportTypeGroup &t : types)
        for (const TReportGroup &g : t.groups)
            n += int(g.rows.size());
    return n;
}

TReportDataSet BuildReportDataSet(TReportTemplate kind, const TMemoryTable &table)
{
    const int fDate = table.fieldIndex(QStringLiteral("tdate")), fName = table.fieldIndex(QStringLiteral("name")),
              fNotes = table.fieldIndex(QStringLiteral("notes")), fGroup = table.fieldIndex(QStringLiteral("groupname")),
              fColor = table.fieldIndex(QStringLiteral("backcolor")), fType = table.fieldIndex(QStringLiteral("ctypeid")),
              fCount = table.fieldIndex(QStringLiteral("tcount")), fIn = table.fieldIndex(QStringLiteral("inflow")),
              fOut = table.fieldIndex(QStringLiteral("outflow")), fInY = table.fieldIndex(QStringLiteral("inflowYTD")),
              fOutY = table.fieldIndex(QStringLiteral("outflowYTD"));
    // A missing text column gives an empty string instead of an index into fields() with -1.
    auto text = [&](int row, int field) {
        return field < 0 ? QString() : table.value(row, table.fields()[field].name).toString();
    };
    QList<TReportRow> rows;
    rows.reserve(table.recordCount());
    for (int r = 0; r < table.recordCount(); ++r) {
        TReportRow row;
        if (fDate >= 0)
            row.tdate = table.value(r, QStringLiteral("tdate")).toDate();
        row.name = text(r, fName);
        row.notes = text(r, fNotes);
        row.groupname = text(r, fGroup);
        row.backcolor = text(r, fColor);
        // A null type stays nullopt. std::optional orders that before any number, so such rows
        // sort first.
        if (fType >= 0) {
            const QVariant v = table.value(r, QStringLiteral("ctypeid"));
            if (!v.isNull())
                row.ctypeid = v.toLongLong();
        }
        if (fCount >= 0)
            row.tcount = table.value(r, QStringLiteral("tcount")).toLongLong();
        row.inflow = moneyOf(table, r, fIn);
        row.outflow = moneyOf(table, r, fOut);
        row.inflowYTD = moneyOf(table, r, fInY);
        row.outflowYTD = moneyOf(table, r, fOutY);
        rows << row;
    }

    // Only these templates sort and group. Transactions and CategoriesSimple keep the table's
    // order and land in one type group holding one group whose key is empty.
    const bool byType = kind == TReportTemplate::Categories || kind == TReportTemplate::Categories12Months;
    const bool byColor = kind == TReportTemplate::CategoriesGroup;
    // The sort orders "ctypeid,groupname,name" and "backcolor,name"; a missing type sorts first.
    if (byType)
        std::stable_sort(rows.begin(), rows.end(), [](const TReportRow &a, const TReportRow &b) {
            if (a.ctypeid != b.ctypeid)
                return a.ctypeid < b.ctypeid;
            if (const int c = compareText(a.groupname, b.groupname))
                return c < 0;
            return compareText(a.name, b.name) < 0;
        });
    else if (byColor)
        std::stable_sort(rows.begin(), rows.end(), [](const TReportRow &a, const TReportRow &b) {
            if (const int c = compareText(a.backcolor, b.backcolor))
                return c < 0;
            return compareText(a.name, b.name) < 0;
        });

    TReportDataSet set;
    set.kind = kind;
    for (const TReportRow &row : rows) {
        // A new type group when the type changes, a new inner group when the group key does.
        if (set.types.isEmpty() || (byType && set.types.last().ctypeid != row.ctypeid)) {
            set.types.append(TReportTypeGroup{});
            set.types.last().ctypeid = byType ? row.ctypeid : std::nullopt;
        }
        TReportTypeGroup &type = set.types.last();
        const QString key = byType ? row.groupname : byColor ? row.backcolor : QString();
        // Keys compare regardless of letter case, so "Food" followed by "food" share one group,
        // shown in the first spelling. Equal keys that are not adjacent would open a second group,
        // which the sort above rules out.
        if (type.groups.isEmpty() || compareText(type.groups.last().key, key) != 0)
            type.groups.append(TReportGroup{key, {}, {}});
        TReportGroup &group = type.groups.last();
        group.rows << row;
        group.sums.add(row);
        type.sums.add(row);
        set.total.add(row);
    }
    return set;
}
