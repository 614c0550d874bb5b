#pragma once
// Ledger layer 1: the category cache and every category operation, the
// recurrence type names and the chart palette.
#include "ledger/business_model.h"
#include "ledger/category_cache.h"
#include "ledger/schedule_types.h"
#include "store/dm_store.h"

#include <QHash>

// A text of the data module in the current language (the English one until a
// data module has been translated).
QString DmTextOf(const TDmText &text);

class TdmCategories : public TdmStore
{
public:
    explicit TdmCategories(TSettingsStore *settings = nullptr, TDataModuleUi *ui = nullptr);

    void LoadLedgerData() override;

    // ---- cache ---------------------------------------------------------------
    void LoadCategories();
    const QList<TCategory *> *GetCategoryList(int aType) const { return FCategories.GetCategoryList(aType); }
    int GetCategoryIndex(int aType, qint32 category) const { return FCategories.GetCategoryIndex(aType, category); }
    qint32 GetCategoryId(int aType, int index) const { return FCategories.GetCategoryId(aType, index); }
    const TCategory *GetCategoryById(int aType, qint32 id) const { return FCategories.GetCategoryById(aType, id); }
    QString GetCategoryNameById(int aType, qint32 id) const { return FCategories.GetCategoryNameById(aType, id); }
    qint32 GetCategoryTypeById(int aType, qint32 id) const { return FCategories.GetCategoryTypeById(aType, id); }
    TColor GetCategoryBackColor(int aType, qint32 id) const { return FCategories.GetCategoryBackColor(aType, id); }
    TCategory *GetUnknownCategory() { return FCategories.GetUnknownCategory(); }
    TCategory *GetAddNewCategory() { return FCategories.GetAddNewCategory(); }
    const QList<TCategory *> &Categories() const { return FCategories.Categories(); }
    const QList<TCategory *> &CategoriesExpense() const { return FCategories.CategoriesExpense(); }
    const QList<TCategory *> &CategoriesIncome() const { return FCategories.CategoriesIncome(); }
    const QStringList &CategoryGroups() const { return FCategories.CategoryGroups(); }
    const TCategoryCacheNotifier &CategoryCacheNotifier() const { return FCategories.notifier(); }
    TColor GetColor(int index) const { return chartPaletteColor(index); }
    int MaxColorUsed = -1;
    // The chart colour of what has none of its own (a category without a colour, a
    // group, "Other", ...), by a name for it: the next colour of the palette at its
    // first drawing, the same one at every drawing after, also once the categories
    // were read again, so a slice keeps its colour from one month to the next.
    TColor ChartColorOf(const QString &key);
    // Category the summaries move to when no categories grid row says otherwise.
    qint32 LastCategory = -1;

    // ---- changes and checks --------------------------------------------------
    qint32 AddCategory(TCategory &category, bool ReloadCategories);
    qint32 AddCategoryInitial(TCategory &category) { return AddCategory(category, false); }
    void UpdateCategory(const TCategory &category);
    void DeleteCategory(qint32 catid);
    bool CheckCategoryNameExists(const QString &CategoryName) const { return FCategories.CheckCategoryNameExists(CategoryName); }
    bool CheckExistingTransactions(qint32 catid);
    bool CheckExistingRecurringTransactions(qint32 catid);
    // Moves transactions, recurring transactions and import patterns to newcatid.
    bool ReplaceCategory(qint32 catid, qint32 newcatid);
    void FindOrAddCategory(TBaseTransaction &record) const { FCategories.FindOrAddCategory(record); }
    void FixTransactionType(TBaseTransaction &record) const;

    // ---- recurrence type names -------------------------------------------------
    void LoadScheduleTypes();
    const QStringList &ScheduleTypes() const { return FScheduleTypes.names(); }
    int GetScheduleIdByIndex(int position) const { return ::GetScheduleIdByIndex(position); }
    int GetScheduleIndexById(int code) const { return ::GetScheduleIndexById(code); }
    QString GetScheduleNameByIndex(int position) const { return FScheduleTypes.GetScheduleNameByIndex(position); }
    QString GetScheduleNameById(int code) const { return FScheduleTypes.GetScheduleNameById(code); }

    // ---- code texts -----------------------------------------------------------
    QString GetTypeIdName(int typeId) const;          // "Expense", "Income", empty
    QString GetCTypeIdName(int ctypeid) const;
    QString GetCTypeIdNameInReport(int ctypeid) const;
    // Text of a key of section TDM: the translation, or the built-in English text.
    QString DmText(const TDmText &text) const;

protected:
    TCategoryCache FCategories;
    TScheduleTypeNames FScheduleTypes;

private:
    QHash<QString, TColor> FChartColors;
};
