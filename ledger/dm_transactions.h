#pragma once
// Ledger layer 2: the shown period, its transactions in tmTransactions, and
// every operation on single transactions.
#include "ledger/dm_categories.h"
#include "ledger/memory_table.h"

#include <array>
#include <functional>

// The mark of a cleared state in the grid: a tick for cleared, another for reconciled.
QString ClearedMark(int state);

enum TViewEntity { veTransactions, veCategories, veTransCat, veSchedule, veTransactionsView };

class TdmTransactions : public TdmCategories
{
public:
    explicit TdmTransactions(TSettingsStore *settings = nullptr, TDataModuleUi *ui = nullptr);

    // ---- the period ------------------------------------------------------------
    void UpdateMonth(const QDate &aDate);
    void UpdateDays(const QDate &aDate, const QDate &aDateEnd = {});
    QDate FromDate; // first day of the period
    QDate ToDate;   // the day after the period

    // ---- tmTransactions --------------------------------------------------------
    TMemoryTable &tmTransactions() { return *FTransactions; }
    void RefreshTransactions(qint32 tid = 0);
    void LoadTransactionsToMemoryTable(qint32 tid = 0);
    // The account whose rows the table holds, with their running balance; 0 for every account.
    qint32 AccountFilter = 0;
    bool LocateDate(const QDate &aDate);
    // Fields of the current row of tmTransactions into the record.
    bool FillTransaction(TTransaction &record);
    bool FillTransaction(TTransaction &record, const TDataSet &dataset);
    void SortMemoryDataset(const QString &fieldname, bool sortorder);
    void SortMemoryDatasetLast();
    QString SortMemoryDatasetBy;
    bool SortMemoryDatasetOrder = false;
    // Changes the category of the current row and of its database row.
    void UpdateTransactionCategory(qint32 catid);
    // Asks "Delete this record?"; removes the current row (not the database row) on Yes.
    bool DeleteCurrentMemoryRow();

    // ---- single transactions ------------------------------------------------------
    bool GetTransactionData(qint32 tid, TTransaction &record);
    qint32 AddTransactionToDB(TTransaction &record);
    void UpdateTransactionInDB(const TTransaction &record);
    void DeleteTransaction(qint32 tId);
    void UpdateTransactionCategoryInDB(qint32 tId, qint32 catid);
    // Fills a record from editor values; a refund without an expense category becomes income.
    void AssignTransaction(TTransaction &record, int aType, const QString &aNotes, Money anAmount,
                           int aCategoryIndex, const QDate &aDate) const;
    std::unique_ptr<TDataSet> GetTransactionView(const QDate &fromDate, const QDate &toDate, qint32 CategoryId, qint32 tid);
    // Id of the row next to the current one (or the previous one at the end).
    qint32 GetNeighbor(TDataSet &dataset, const QString &aField);
    qint32 GetNeighbor(TMemoryTable &table, const QString &aField);

    // ---- search filter ------------------------------------------------------------
    void SetViewFilter(TViewEntity ViewEntity, const QString &sFilter);
    std::array<QString, 5> Filters;
    // Applies Filters[ViewEntity] to that view's table; upper layers add their views.
    virtual void ApplyViewFilter(TViewEntity ViewEntity);

    // ---- the selected transaction per budget file ------------------------------------
    void SaveCurrentTransactionId() override;
    using TDateUpdateCallback = std::function<void(const QDate &)>;
    void RestoreLastTransactionId(const TDateUpdateCallback &DateUpdateCallback);

protected:
    // The current row of a result set or of an in-memory table, field by name.
    using TRowField = std::function<QVariant(const QString &name)>;
    static TRowField rowOf(const TDataSet &dataset);
    static TRowField rowOf(const TMemoryTable &table);
    // Reads the record's stored fields from a row; the id column is tid (atid for a schedule).
    void FillBaseTransaction(TBaseTransaction &record, const TRowField &row, bool schedule) const;
    // The base fields, then atid and reference.
    void FillTransactionFields(TTransaction &record, const TRowField &row) const;
    void retranslateTransactionLabels();
    std::unique_ptr<TMemoryTable> FTransactions;
    TMessageText msgDeleteRecord{u"TDM", 30039};
};
