// The recurring layer of the data module: tmSchedule, its labels, filter and sort.
#include "ledger/dm_schedule.h"
#include "base/clock.h"

#include "ledger/schedule_table.h"


namespace {
struct TScheduleLabel
{
    const char *field;
    TDmText text;
};

// Each entry is used twice: its key subscribes to language changes, and its field and text set a
// label.
constexpr TScheduleLabel ScheduleLabels[] = {
    {"typeid", {30011, "Type"}},        {"name", {30004, "Category"}},
    {"stype", {30042, "Schedule"}},     {"tnext", {30041, "Next Date"}},
    {"tend", {30040, "End Date"}},      {"notes", {30005, "Notes"}},
    {"inflow", {30006, "In"}},          {"outflow", {30007, "Out"}},
    {"hold", {30046, "Hold"}},
};
} // namespace

TdmSchedule::TdmSchedule(TSettingsStore *settings, TDataModuleUi *ui) : TdmTransactions(settings, ui)
{
    TScheduleTable::TTexts texts;
    // The table asks for its type, schedule and "no type" texts through these callbacks, so they
    // always use the current language.
    texts.typeName = [this](int typeId) { return GetTypeIdName(typeId); };
    texts.scheduleName = [this](int code) { return GetScheduleNameById(code); };
    texts.typeNoText = [this]() { return DmText(DmTextTypeNo); };
    FSchedule = std::make_unique<TScheduleTable>(std::move(texts));
    FSchedule->setFilter([this](const TMemoryTable &table, int rowIndex) { return acceptScheduleRow(table, rowIndex); });

    // Rows changed or removed in the table are changes of the ledger; loading is not.
    QObject::connect(FSchedule.get(), &QAbstractItemModel::dataChanged, [this]() { Dirty = true; });
    // Edits and removals set Dirty, because the table's own loading emits neither signal.
    QObject::connect(FSchedule.get(), &QAbstractItemModel::rowsRemoved, [this]() { Dirty = true; });

    for (const TScheduleLabel &label : ScheduleLabels)
        Texts().text(quint16(label.text.Key), [this](const QString &) { retranslateScheduleLabels(); });
    retranslateScheduleLabels();
}

TdmSchedule::~TdmSchedule() = default;

TMemoryTable &TdmSchedule::tmSchedule() { return *FSchedule; }

void TdmSchedule::retranslateScheduleLabels()
{
    for (const TScheduleLabel &label : ScheduleLabels)
        FSchedule->setLabel(QLatin1String(label.field), DmText(label.text));
}

QDateTime TdmSchedule::CurrentDateTime() const { return TClock::now(); }

QString TdmSchedule::scheduleCategoryName(qint32 catid) const
{
    const TCategory *category = GetCategoryById(0, catid);
    return category ? category->FName : QString();
}

bool TdmSchedule::acceptScheduleRow(const TMemoryTable &table, int rowIndex)
{
    const QString &text = Filters[veSchedule];
    if (text.isEmpty())
        return true;
    // The matcher is rebuilt only when the filter text changes, so the search text is parsed once
    // for a whole pass over the rows.
    if (!FScheduleMatcher || FScheduleMatcherText != text) {
        FScheduleMatcher.emplace(text);
        FScheduleMatcherText = text;
    }
    const int name = table.fieldIndex(QStringLiteral("name"));
    const int notes = table.fieldIndex(QStringLiteral("notes"));
    const int inflow = table.fieldIndex(QStringLiteral("inflow"));
    const int outflow = table.fieldIndex(QStringLiteral("outflow"));
    // Inflow and outflow are stored as raw integers and are turned into Money before matching.
    return FScheduleMatcher->matches(table.rowValue(rowIndex, name).toString(),
                                     table.rowValue(rowIndex, notes).toString(),
                                     Money::fromRaw(table.rowValue(rowIndex, inflow).toLongLong()),
                                     Money::fromRaw(table.rowValue(rowIndex, outflow).toLongLong()));
}

void TdmSchedule::ApplyViewFilter(TViewEntity ViewEntity)
{
    // Any view other than veSchedule is filtered by the transactions layer.
    if (ViewEntity != veSchedule) {
        TdmTransactions::ApplyViewFilter(ViewEntity);
        return;
    }
    // Off and on again, so every row is tested afresh.
    FSchedule->setFiltered(!Filters[veSchedule].isEmpty());
}

void TdmSchedule::SortMemoryDatasetRecurring(const QString &fieldname, bool sortorder)
{
    // Field and order are remembered even when the field is empty, so
    // SortMemoryDatasetRecurringLast can reapply them; an empty field changes no sort.
    SortMemoryDatasetRecurringBy = fieldname;
    SortMemoryDatasetRecurringOrder = sortorder;
    if (!fieldname.isEmpty())
        FSchedule->setSort(fieldname, sortorder);
}

void TdmSchedule::SortMemoryDatasetRecurringLast()
{
    // Reapplies the last requested sort, e.g. after the table has been reloaded.
    SortMemoryDatasetRecurring(SortMemoryDatasetRecurringBy, SortMemoryDatasetRecurringOrder);
}
