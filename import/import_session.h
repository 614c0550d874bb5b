#pragma once
// One import of a bank statement without a window: read the file, turn its
// entries into ledger records, recognise what is already there, apply the
// learned patterns, and store the checked entries. The import window drives
// the same steps.
#include "import/ParserCommons.h"
#include "import/csv_reader.h"
#include "ledger/business_model.h"

#include <memory>
#include <vector>

class TdmImport;

struct TImportEntry
{
    std::unique_ptr<TTransaction> record;
    bool checked = false;
};

class TImportSession
{
public:
    explicit TImportSession(TdmImport &dm);
    ~TImportSession();

    bool Learn = true;   // learn category choices and apply the patterns
    int DateChoice = 0;  // 0: month first, 1: day first
    bool DateOrderSwitched = false;
    TCSVConfigProvider CSVProvider; // empty: the guessed columns
    QString Error;

    // Loads patterns, reads the file and lists its entries; false with Error set
    // when the file cannot be read.
    bool ShowFile(const QString &fileName, const TLoadCallback &progress = {});
    const std::vector<TImportEntry> &Entries() const { return m_entries; }
    std::vector<TImportEntry> &Entries() { return m_entries; }

    // Gives entries without category (or with the notes of description) the
    // category of the first matching pattern; skip is an entry index or -1.
    void ApplyRules(int skip, const QString &description);
    void LearnRecord(const TTransaction &record);
    // The user's category choice for one entry: checked, categorised, learned,
    // and the same notes elsewhere re-evaluated.
    void SetCategoryItem(int entry, qint32 catid);
    // Entries not already in the ledger take the given check state.
    void SetSelectAll(bool checked);

    // Stores the checked entries that have a date in one database transaction;
    // the last new tid, 0 when nothing was stored.
    qint32 AddImportedTransactions();

    // Figures of the last load and store.
    int CountRead = 0;
    int CountAlreadyPresent = 0;
    int CountPaymentUnchecked = 0;
    int CountByPatterns = 0;
    int CountStored = 0;
    int CountWithoutDate = 0;

private:
    void TryImportCallback(TParsedTransaction *parsed);
    void ChangeDateFormat();

    TdmImport &m_dm;
    std::vector<TImportEntry> m_entries;
};
