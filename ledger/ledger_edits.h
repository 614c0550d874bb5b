#pragma once
// The one door for every change a user makes to the ledger. Each call is one
// database transaction that happens whole or not at all, is written to the
// budget file's history (undo and redo, see store/undo_log.h) by that same
// transaction, and says what it did, what it could not do and why, and which
// views are stale. Windows and tallowby-cli write only through here.
#include "ledger/business_model.h"
#include "ledger/main_views.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TdmTotals;

// What an action was; stored in the history, so the numbers never change.
enum TEditKind : int {
    ekAddTransaction = 1,
    ekEditTransactions = 2,
    ekDeleteTransactions = 3,
    ekSetCategory = 4,
    ekAddRecurring = 5,
    ekEditRecurring = 6,
    ekDeleteRecurring = 7,
    ekEnterRecurring = 8,
    ekAddCategory = 9,
    ekEditCategory = 10,
    ekDeleteCategory = 11,
    ekImport = 12,
    ekApprove = 13,
    ekDeleteRange = 14,
    ekAddRule = 15,
    ekEditRule = 16,
    ekDeleteRule = 17,
    ekLearnRules = 18,
    ekSetBudget = 19,
    ekEstimateBudget = 20,
    ekCopyBudgetYear = 21,
    ekEditBudgetYear = 22,
    ekBudgetCarry = 23,
    ekAddCategories = 24,
    ekAddAccount = 25,
    ekEditAccount = 26,
    ekTransfer = 27,
    ekSetCleared = 28,
    ekReconcile = 29,
};

struct TEditFailure
{
    qint64 Id = 0;   // the row that failed; 0 for the action as a whole
    QString Reason;
};

struct TEditResult
{
    // True when the change was made whole (or there was nothing to change).
    bool Ok = true;
    // Rows or items changed; 0 when the action was rolled back.
    int Done = 0;
    // Everything that failed; with any failure nothing at all was changed.
    QList<TEditFailure> Failed;
    // Views to refresh (TRefreshFlag bits); 0 when nothing changed.
    int Mask = 0;
    // The new id of an added row; the last transaction entered by an approval,
    // an import or a recurring transaction's occurrence.
    qint32 Id = 0;
    // The action's name as the Edit menu shows it ("Delete 3 Transactions").
    QString Name;
    // One line per failure, ready for a message box; empty when Ok.
    QString Message() const;
};

// An entry of the history as a person reads it.
struct TEditHistoryEntry
{
    qint64 Seq = 0;
    QString Name;
    QDateTime Stamp;
    bool Undone = false;
};

// A learned category rule as an import leaves it: what the import learned for
// it, and how many of the stored entries it gave its category to.
struct TRuleUse
{
    qint32 Id = 0;        // cilid; 0 for a rule not stored yet (found by its text)
    QString Text;
    qint32 Category = 0;  // with Learned: the category the rule gives from now on
    bool Learned = false;
    int Matches = 0;
};

// One change of a category's budget (docs/budgets.md): its amount for every
// month or for one month, its carry-over, or both.
struct TBudgetChange
{
    qint32 Category = 0;
    QDate Month;               // with OneMonth its month; the month carry-over starts in
    bool OneMonth = false;     // the amount is for Month only, not every month
    bool SetAmount = false;    // Amount is to be written
    std::optional<Money> Amount; // nullopt removes the amount
    std::optional<bool> Carry; // switch carry-over on (from Month) or off
};

class TLedgerEdits
{
public:
    explicit TLedgerEdits(TdmTotals &dm) : FDm(dm) {}

    // ---- transactions ----------------------------------------------------------------
    // Adds the record; its FId is set.
    TEditResult AddTransaction(TTransaction &record);
    // Rewrites the rows with the records' ids.
    TEditResult UpdateTransactions(const QList<TTransaction> &records);
    TEditResult DeleteTransactions(const QList<qint32> &ids);
    TEditResult SetCategory(const QList<qint32> &ids, qint32 catid);
    // Deletes every transaction from the first to the last day.
    TEditResult DeleteRange(const QDate &from, const QDate &to);

    // ---- recurring transactions --------------------------------------------------------
    TEditResult AddSchedule(TSchedule &record);
    TEditResult UpdateSchedule(const TSchedule &record);
    TEditResult DeleteSchedules(const QList<qint32> &ids);
    // "Save and Process" of the editor: stores the record (adding it when its id
    // is 0) and, for a Random one, enters one transaction on its date; for one
    // on hold, enters its due occurrence and moves its next date. Both in one
    // action. An automatic one is only stored: its due occurrences go through
    // approval (Approve). entered receives the transaction entered, if any.
    TEditResult SaveAndProcessSchedule(TSchedule &record, TTransaction *entered = nullptr);
    // Process of the recurring page for an item on hold: enters its occurrence
    // at the next date and moves the next date one step. Nothing when not due.
    TEditResult EnterHeldOccurrence(TSchedule &record, TTransaction &entered);
    // Enters the approved occurrences, each moving its recurring transaction's
    // next date forward; the records' FId are set.
    TEditResult Approve(QList<TTransaction *> records);

    // ---- categories --------------------------------------------------------------------
    TEditResult AddCategory(TCategory &category);
    TEditResult UpdateCategory(const TCategory &category);
    // Asks which of the starting categories to add, and adds them as one action.
    TEditResult SetUpCategories();
    // Moves the category's transactions, recurring transactions and import
    // patterns to replacement (0 for none) when replacement >= 0, then deletes
    // the category and its patterns.
    TEditResult DeleteCategory(qint32 catid, qint32 replacement = -1);

    // ---- imports -----------------------------------------------------------------------
    // Runs store, which inserts the checked entries of a statement and returns
    // the last new tid, as one action named after count entries.
    TEditResult StoreImport(int count, const std::function<qint32()> &store);
    // The same, and in the same action writes the rules the import learned and
    // adds the matches of rules to their counts, with day as their last use.
    // The rules' Id are set to the rows written.
    // accounts: the accounts rows store changes (a statement's closing balance).
    TEditResult StoreImport(int count, const std::function<qint32()> &store, QList<TRuleUse> &rules, const QDate &day,
                            const QList<qint64> &accounts = {});

    // ---- learned category rules ----------------------------------------------------------
    // Text is normalised as the import keeps it; Id of the result is the rule's cilid.
    TEditResult AddRule(const QString &text, qint32 catid);
    TEditResult UpdateRule(qint32 id, const QString &text, qint32 catid);
    TEditResult DeleteRule(qint32 id);
    // What an import learned when it stored nothing (the user cancelled it).
    TEditResult LearnRules(QList<TRuleUse> &rules);

    // ---- budgets --------------------------------------------------------------------------
    TEditResult ChangeBudget(const TBudgetChange &change);
    // The twelve months of year for one category (index 0 January); a month
    // whose amount is none or equals the every-month amount keeps none of its own.
    TEditResult SetBudgetYear(qint32 catid, int year, const QList<std::optional<Money>> &months);
    // Gives each month of year + 1 the amount its month has in year, where they differ.
    TEditResult CopyBudgetToNextYear(int year);
    // Stores every-month amounts (category, amount), as an estimate gives them.
    TEditResult ApplyBudgetEstimate(const QList<QPair<qint32, Money>> &amounts);

    // ---- accounts (docs/accounts.md) ------------------------------------------------------
    // Adds the account; its Id is set.
    TEditResult AddAccount(struct TAccount &account);
    // Name, kind, opening balance and date, closed.
    TEditResult UpdateAccount(const struct TAccount &account);
    // Two rows of one action: amount out of from, into to, both on day.
    TEditResult AddTransfer(const QDate &day, Money amount, qint32 from, qint32 to, const QString &notes = QString());
    // Sets the cleared state (TClearedState) of the rows.
    TEditResult SetCleared(const QList<qint32> &ids, int state);
    // Marks the rows reconciled and records day and balance on the account, when
    // the account's reconciled balance plus the rows is balance; refused otherwise.
    TEditResult Reconcile(qint32 acid, const QDate &day, Money balance, const QList<qint32> &ids);

    // ---- history -----------------------------------------------------------------------
    TEditResult Undo();
    TEditResult Redo();
    // Names of what Undo and Redo would do; empty when nothing.
    QString UndoName();
    QString RedoName();
    QList<TEditHistoryEntry> History();
    QString NameOf(int kind, int count) const;

private:
    using TChange = std::function<void(class TUndoRecorder &, TEditResult &)>;
    // Runs change inside one transaction with its history entry; rolls back when
    // change reports a failure or the engine throws.
    TEditResult run(TEditKind kind, int count, int mask, const TChange &change);
    TEditResult applyHistory(bool undo);
    // One row of a multi-row action; false (and the reason in res) when the row failed alone.
    bool changeRow(TEditResult &res, qint64 id, const std::function<void()> &change, bool named = true);
    // False, with the reason in res, when catid is neither 0 (no category) nor a category.
    bool categoryExists(TEditResult &res, qint32 catid);
    // The same for an edited row, which may keep the missing category it has.
    bool keepsCategory(TEditResult &res, const QString &table, const QString &idColumn, qint64 id, qint32 catid);
    // False, with the reason in res, when the row is not in the budget file.
    bool rowExists(TEditResult &res, const QString &table, const QString &idColumn, qint64 id);
    void writeRules(class TUndoRecorder &history, QList<TRuleUse> &rules, const QDate &day);
    // Why a rule of text and catid cannot be kept (other than the one with id), or empty.
    QString ruleProblem(const QString &text, qint32 catid, qint32 id);
    QString text(int key, const char *english) const;
    // Within a category's deletion: its budget goes to replacement (added to
    // its amounts) when that is a category, and its rows go.
    void moveBudget(class TUndoRecorder &history, qint32 catid, qint32 replacement);
    // Why the budget of catid cannot change, or empty.
    QString budgetProblem(qint32 catid, std::optional<Money> amount);
    // Why an account cannot be stored (another open one has its name, no name), or empty.
    QString accountProblem(const struct TAccount &account);
    // The other sides of the transfers among ids.
    QList<qint32> transferPartners(const QList<qint32> &ids);
    // The ids that are a side of a transfer.
    QList<qint32> transferSides(const QList<qint32> &ids);
    // Why a change failed, for a person: the engine's text, unless the file was replaced.
    QString failureReason(const class TDbError &e) const;

    TdmTotals &FDm;
};
