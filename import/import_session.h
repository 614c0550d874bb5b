#pragma once
// One import of a bank statement without a window: read the file, turn its
// entries into ledger records, recognise what is already there, apply the
// learned patterns, and store the checked entries. The import window drives
// the same steps.
#include "import/parsed_transaction.h"
#include "import/parser_commons.h"
#include "import/import_parser.h"
#include "ledger/business_model.h"
#include "ledger/ledger_edits.h"

#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class TdmImport;

struct TImportEntry
{
    std::unique_ptr<TTransaction> record;
    bool checked = false;
    // A ledger transaction this entry, whose reference (if any) the ledger does not
    // have, seems to repeat: the same amount within three days and the same notes.
    // Listed unchecked.
    qint32 duplicateOf = 0;
    // The category came from a learned rule, not from the statement or the person:
    // a change of the rules may change it.
    bool categoryByRule = false;
    // The file's date could not be read: the record has today's date and starts unchecked.
    bool DateUnreadable() const { return record && record->FParsedTransaction && record->FParsedTransaction->DateUnreadable(); }
    // What the reader said about the record (a split's remainder, an investment record that moves no money).
    TParsedNote Note() const
    {
        return record && record->FParsedTransaction ? record->FParsedTransaction->Note() : TParsedNote::None;
    }
    // Held back for a reason the list shows (already imported, a possible duplicate,
    // no money moved): "Select All" leaves it as it is.
    bool HeldBack() const
    {
        return record->FAlreadyAdded != 2 || duplicateOf > 0 || Note() == TParsedNote::NoCashMoved;
    }
};

class TImportSession
{
public:
    explicit TImportSession(TdmImport &dm);
    ~TImportSession();

    bool Learn = true;   // learn category choices and apply the patterns
    // How the dates of the next QIF or CSV file are read, and how the last one's were.
    TDateOrderRequest DateOrder = TDateOrderRequest::Automatic();
    TDateOrderDecision Dates;
    QString Error; // in English (the command line's)
    TStatementProblem Problem = TStatementProblem::None;
    QString ProblemDetail;
    // Error in the program's language.
    QString ErrorText() const { return StatementProblemText(Problem, ProblemDetail); }
    bool Cancelled = false; // the last load was cancelled (progress, or the CSV mapping not confirmed)

    // Loads patterns, reads the file and lists its entries; false with Error set
    // when the file cannot be read or holds no transaction (a cancelled load is
    // no error). The CSV mapping and the progress go through the data module's
    // user interface. Entries of an earlier file are dropped with their parsed
    // statement.
    bool ShowFile(const QString &fileName);
    // The steps of ShowFile, for a caller that reads on another thread: BeginFile
    // and ListParsed use the database (the caller's thread); ReadStatement touches
    // only the parsed statement, the date choice and delivered, so nothing else
    // may use the session while it runs. A cancelled read lists nothing.
    void BeginFile();
    TStatementRead ReadStatement(const QString &fileName, const TLoadCallback &progress,
                                 const TCSVConfigProvider &csvProvider, std::vector<TParsedTransaction *> &delivered,
                                 const TStatementReadOptions &options = {});
    bool ListParsed(const TStatementRead &read, const std::vector<TParsedTransaction *> &delivered);
    // ListParsed in steps, for a window that keeps painting: ListBegin (false when
    // nothing is to be listed: Error set, or cancelled), ListSome until all are
    // listed (returns the next index), then ListEnd.
    bool ListBegin(const TStatementRead &read);
    size_t ListSome(const std::vector<TParsedTransaction *> &delivered, size_t from, size_t count);
    void ListEnd();

    // CSV presets: a file with the header a preset was made for is mapped by it
    // without asking, and the mapping of a stored CSV import is kept as a preset.
    bool UsePresets = true;
    // The mapping of a CSV file: the matching preset's (unless ask), else the
    // user's answer through the mapping dialog, which is offered the presets.
    // Not complete when the user cancelled.
    TCSVConfig MapCSV(const QString &fileName, bool ask = false);
    // The preset that mapped the file read last; empty when none did.
    QString PresetApplied;
    // The preset the last store kept the CSV mapping in; empty when none was kept
    // (PresetNotSaved says why: read-only file, no header line).
    QString PresetSaved;
    QString PresetNotSaved;

    const std::vector<TImportEntry> &Entries() const { return m_entries; }
    std::vector<TImportEntry> &Entries() { return m_entries; }

    // Gives entries without category (or with the notes of description) the
    // category of the first matching pattern; skip is an entry index or -1.
    void ApplyRules(int skip, const QString &description);
    void LearnRecord(const TTransaction &record);
    // The user's category choice for one entry: checked, categorised, learned,
    // and the same notes elsewhere re-evaluated.
    void SetCategoryItem(int entry, qint32 catid);
    // The user edited the entry's record: learned, and the same notes elsewhere re-evaluated.
    void RecordEdited(int entry);
    // Entries neither already in the ledger nor possible duplicates take the given check state.
    void SetSelectAll(bool checked);
    // The user's check box; an entry without a date cannot be checked (false then).
    bool SetChecked(int entry, bool checked);

    // The ledger account for the statement accounts that were not mapped to one
    // before (remembered with the import); 0: the first open account.
    qint32 TargetAccount = 0;
    // The statement accounts of the checked entries that no mapping covers; an
    // empty text for a statement that does not say whose it is (CSV, most QIF).
    QStringList UnmappedAccounts() const;

    // Stores the checked entries that have a date in one database transaction,
    // one action of the undo history; the last new tid, 0 when nothing was
    // stored (StoreError says why when it failed).
    qint32 AddImportedTransactions();
    QString StoreError;
    int StoreMask = 0; // views to refresh after the store
    // Writes the rules learned since the last store as their own action of the
    // history, for an import that ends without storing (cancelled). Learned
    // rules otherwise go into the budget file with the import's entries.
    void KeepLearnedRules();
    bool HasLearnedRules() const { return !m_learned.isEmpty(); }
    // The rules were changed elsewhere (the rule editor): reloaded, with what is
    // learned and not written yet, and applied again to the entries without
    // category and to those whose category a rule gave.
    void RulesChanged();
    // Called after every StoreProgressEvery stored entries, so that a window can
    // paint during a long store; it must not touch the ledger.
    std::function<void(int stored)> StoreProgress;
    int StoreProgressEvery = 2000;

    // Figures of the last load and store.
    int CountRead = 0;
    int CountAlreadyPresent = 0;
    int CountPaymentUnchecked = 0;
    int CountByPatterns = 0;
    int CountStored = 0;
    int CountWithoutDate = 0;
    int CountDateUnreadable = 0;
    int CountPossibleDuplicates = 0;
    int CountNoCashMoved = 0;     // investment records that move no money: listed unchecked
    int CountSplitRemainders = 0; // rows for what split parts leave of their total

private:
    void MarkPossibleDuplicates(size_t from, size_t to);
    void TryImportCallback(TParsedTransaction *parsed, const QSet<QString> &knownReferences);
    bool LoadingProgress(int loadmode, int progress);

    void keepCSVPreset();

    TdmImport &m_dm;
    // The CSV mapping the file read last was read with (no data when it was no CSV file).
    TCSVConfig m_csvMapping;
    QString m_csvFile;
    // The parsed statement of the loaded file; the records point into it, so it
    // is declared first and destroyed last.
    TParsedAccountRegistry m_parsed;
    std::vector<TImportEntry> m_entries;
    // Rules learned from the user's choices and not written yet; one per text, in the order learned.
    QList<TRuleUse> m_learned;
    // Ledger transactions already taken as the twin of an entry: each stands for one entry only.
    QSet<qint32> m_duplicateTwins;
};
