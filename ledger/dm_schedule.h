#pragma once
// Ledger layer 3: recurring transactions. The table tmSchedule that the
// recurring page shows, storage of recurring transactions, the proposal of due
// occurrences and the entering of approved ones.
#include "ledger/dm_transactions.h"
#include "ledger/filter.h"
#include "ledger/schedule_rules.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

class TScheduleTable;

class TdmSchedule : public TdmTransactions
{
public:
    explicit TdmSchedule(TSettingsStore *settings = nullptr, TDataModuleUi *ui = nullptr);
    ~TdmSchedule() override;

    // ---- tmSchedule: one row per schedule row --------------------------------------
    // Fields: atid, typeid, name, stype, tnext, tend, notes, inflow, outflow, catid, hold.
    TMemoryTable &tmSchedule();
    // True once tmSchedule has been loaded from the open budget file.
    bool tmScheduleOpen() const { return FScheduleOpen; }
    // Reloads tmSchedule keeping the current row (atid is ignored).
    void RefreshRecurring(qint32 atid = 0);
    // Copies schedule into tmSchedule and moves to the row with atid (0: keep the current one).
    void LoadrecurringToMemoryTable(qint32 atid = 0);
    void SortMemoryDatasetRecurring(const QString &fieldname, bool sortorder);
    void SortMemoryDatasetRecurringLast();
    QString SortMemoryDatasetRecurringBy;
    bool SortMemoryDatasetRecurringOrder = false;
    // veSchedule filters tmSchedule; the other views go to the layer below.
    void ApplyViewFilter(TViewEntity ViewEntity) override;

    // ---- records ---------------------------------------------------------------------
    // The current row of tmSchedule, or of a result set on schedule, into the record
    // (type normalisation included); false when there is no current row.
    bool FillSchedule(TSchedule &record);
    bool FillSchedule(TSchedule &record, const TDataSet &dataset);
    // The record into the current row of tmSchedule (false when there is none), or
    // into a row of schedule opened for editing.
    bool FillScheduleDataset(const TSchedule &record);
    bool FillScheduleDataset(const TSchedule &record, TDbRecord &row) const;
    // Fills a record from editor values; aScheduleType is the list position of the
    // schedule type, aCategoryIndex the position in the category list of aType; a
    // refund without an expense category becomes income.
    void AssignSchedule(TSchedule &record, const QDate &aDate, const QDate &anEndDate, int aType,
                        int aScheduleType, int aCategoryIndex, Money anAmount, const QString &aNotes,
                        bool aHold) const;
    // Inserts the record; its new atid (also stored in FId), 0 when not connected.
    qint32 AddScheduleToDB(TSchedule &record);
    // Rewrites the row with the record's id; nothing for ids <= 0 or a missing row.
    void UpdateScheduleInDB(const TSchedule &record);
    // Deletes one row; transactions it produced keep their atid.
    void DeleteSchedule(qint32 atId);
    // Every row of schedule as stored (no type normalisation), in the engine's order;
    // empty when the connection is closed.
    QList<TSchedule> GetScheduleList();

    QDate GetNextScheduleDate(const QDate &date1, int ScheduleType) const
    {
        return ::GetNextScheduleDate(date1, ScheduleType);
    }
    void FillTransactionFromSchedule(const TSchedule &schedule, TTransaction &transaction) const
    {
        ::FillTransactionFromSchedule(schedule, transaction);
    }
    void FillScheduleFromTransaction(const TTransaction &transaction, TSchedule &schedule) const
    {
        ::FillScheduleFromTransaction(transaction, schedule);
    }

    // ---- due occurrences ---------------------------------------------------------------
    // Receives each proposed occurrence and takes ownership of it (the approval list).
    using TViewCallback = std::function<void(std::unique_ptr<TTransaction>)>;
    // Proposes the due occurrences of every recurring transaction (atid 0) or of one;
    // returns how many. Changes nothing in the database.
    int TryProcessSchedule(const TViewCallback &ViewCallback, qint32 atid = 0);
    // The due occurrences of the row of rows with that atid: none for Random (6), for
    // rows on hold and for unknown codes; from the next date up to today and the end
    // date, at most MaxProposedOccurrences.
    int ProcessScheduleItem(TDataSet &rows, qint32 atid, const TViewCallback &ViewCallback);
    // TryProcessSchedule collected into a list, in proposal order.
    QList<TTransaction> ProposeDueOccurrences(qint32 atid = 0);
    // Enters an approved occurrence and moves its recurring transaction's next date to
    // the step after the occurrence's date, but only ever forward, so approving several
    // occurrences in any order gives the same next date. Insert and move are one
    // database transaction. The new tid; 0 or less on failure.
    qint32 AddScheduledTransaction(TTransaction &transaction);
    // Rows of tmSchedule (in its current filter) on hold whose next date has come.
    int getDueScheduleCount();
    // The Process command for a recurring transaction on hold: when its next date
    // has come (and is not after its end date), enters the occurrence at that date
    // into transaction and moves the schedule's next date one step on, both in one
    // database transaction. The new tid; 0 when nothing was due or not connected.
    qint32 EnterHeldOccurrence(TSchedule &schedule, TTransaction &transaction);

    // Called after each proposed occurrence; empty by default. The engine never
    // runs the event loop itself (that would let the user into a half-done run).
    std::function<void()> ProcessPendingMessages;

protected:
    // The moment the rules compare with ("today", "now"); tests may fix it.
    virtual QDateTime CurrentDateTime() const;
    QDate CurrentDate() const { return CurrentDateTime().date(); }
    // Labels of tmSchedule in the current language.
    void retranslateScheduleLabels();
    // Category name for the name column: empty when the category is not cached.
    QString scheduleCategoryName(qint32 catid) const;

private:
    bool acceptScheduleRow(const TMemoryTable &table, int rowIndex);
    // The base fields with atid and tnext, then stype, hold and tend.
    void FillScheduleFields(TSchedule &record, const TRowField &row) const;

    std::unique_ptr<TScheduleTable> FSchedule;
    bool FScheduleOpen = false;
    // The search text prepared once for the rows of one filter pass.
    QString FScheduleMatcherText;
    std::optional<TFilterMatcher> FScheduleMatcher;
};
