/*
 * Runs one import window from file to ledger. BeginFile clears the previous file and reloads the
 * category patterns. ReadStatement reads the file into m_parsed, which owns the parsed entries,
 * and collects pointers to them. ListBegin, ListSome and ListEnd, in that order, make a
 * TImportEntry with its own TTransaction for each pointer, uncheck those the ledger seems to have,
 * and count what was found. Categories the user chooses are learned in memory (m_learned) and
 * applied to the other entries by ApplyRules. AddImportedTransactions writes the checked, dated
 * entries and the learned rules as one history action, then remembers the CSV mapping as a preset.
 */
#include "import_session.h"
#include "statement_accounts.h"

#include <algorithm>
#include <cstdlib>

#include "import/parsed_transaction.h"
#include "import/csv_config.h"
#include "import/csv_presets.h"
#include "import/dm_import.h"
#include "import/import_parser.h"
#include "import/import_rows_writer.h"
#include "base/clock.h"
#include "base/log.h"
#include "i18n/message_text.h"
#include "ledger/dm_totals_cache.h"
#include "ledger/ledger_edits.h"

// The title of the progress bar that LoadingProgress opens while a file is read.
static TMessageText msgLoading(u"TfmImportLoading", 20001);

TImportSession::TImportSession(TdmImport &dm) : m_dm(dm) {}

TImportSession::~TImportSession() = default;

// Every record keeps a pointer to its parsed entry, so m_parsed must outlive m_entries; BeginFile
// clears the entries before the parsed statement.
static void adaptParsedTransaction(TParsedTransaction *parsed, TTransaction &record)
{
    // The parsed entry belongs to the session's statement; the record only points at it.
    record.FParsedTransaction = parsed;
    record.FDate = parsed->Date();
    record.FTransactionType = parsed->TransactionType();
    record.FAmountIn = Money::fromRaw(parsed->AmountIn());
    record.FAmountOut = Money::fromRaw(parsed->AmountOut());
    record.FImportedCategory = parsed->RawCategory();
    record.FNotes = parsed->Notes();
    record.FReference = parsed->Reference();
    record.FAccountName = parsed->AccountName();
    record.FAccountType = quint8(parsed->GetAccountType());
}

// Builds one entry and decides its check mark. An entry whose stored reference the ledger already
// has is marked present (FAlreadyAdded 1) and unchecked; otherwise it is new (2). Only an entry
// that is still checked can be unchecked as a credit card payment, so CountPaymentUnchecked never
// counts a known entry.
void TImportSession::TryImportCallback(TParsedTransaction *parsed, const QSet<QString> &knownReferences)
{
    if (!parsed)
        return;
    TImportEntry entry;
    entry.record = std::make_unique<TTransaction>();
    TTransaction &r = *entry.record;
    adaptParsedTransaction(parsed, r);
    m_dm.FindOrAddCategory(r);
    // Once a category is found, its text is taken out of the notes, so the patterns and the
    // duplicate check compare only the rest.
    if (r.FCategory > 0)
        r.FNotes = parsed->NotesWithoutCategory();
    m_dm.FixTransactionType(r);
    const QString reference = StoredReference(r.FReference);
    entry.checked = reference.isEmpty() || !knownReferences.contains(reference);
    r.FAlreadyAdded = entry.checked ? 2 : 1;
    // A credit card entry whose notes contain PAYMENT in any case, such as "Payment received", is
    // listed unchecked.
    if (entry.checked && r.FAccountType == pakCreditCard && r.FNotes.toUpper().contains(QLatin1String("PAYMENT"))) {
        entry.checked = false;
        ++CountPaymentUnchecked;
    }
    // An entry without a date can never be stored, and one whose date could not be
    // read waits for the user to look at it: both are listed unchecked.
    if (!r.FDate.isValid() || parsed->DateUnreadable())
        entry.checked = false;
    // Shares moved or bought inside an investment account: listed for the record, not stored unasked.
    if (parsed->Note() == TParsedNote::NoCashMoved)
        entry.checked = false;
    m_entries.push_back(std::move(entry));
}

// lmStart opens the bar with no known length. A progress step returns the window's answer, and
// false cancels the read. Any other mode closes the bar.
bool TImportSession::LoadingProgress(int loadmode, int progress)
{
    switch (loadmode) {
    case lmStart:
        m_dm.Ui().ProgressBegin(msgLoading.text(), 0);
        return true;
    case lmProgress:
        return m_dm.Ui().ProgressStep(progress);
    default:
        m_dm.Ui().ProgressEnd();
        return true;
    }
}

// Must run before each new file, because ListEnd only adds to the counters zeroed here. The
// patterns are reloaded from the database first; the rules learned but not yet stored exist only
// in memory, so they are laid over the reload again.
void TImportSession::BeginFile()
{
    m_entries.clear();
    m_parsed.Clear();
    CountRead = CountAlreadyPresent = CountPaymentUnchecked = CountByPatterns = CountStored = CountWithoutDate =
        CountDateUnreadable = CountPossibleDuplicates = CountNoCashMoved = CountSplitRemainders = 0;
    Dates = TDateOrderDecision();
    m_duplicateTwins.clear();
    Cancelled = false;
    Error.clear();
    PresetApplied.clear();
    PresetSaved.clear();
    PresetNotSaved.clear();
    m_csvMapping = TCSVConfig();
    m_csvFile.clear();
    Problem = TStatementProblem::None;
    ProblemDetail.clear();
    m_dm.LoadCategoryImportPatterns();
    // What was learned from an earlier file of this window still holds.
    for (const TRuleUse &r : m_learned)
        m_dm.RememberImportPattern(r.Text, r.Category);
}

// Delivered entries are collected as pointers, and the reset callback empties the list whenever a
// reader calls it. keep wraps the provider: a complete mapping is kept with its file and preset
// name for keepCSVPreset, without the preset choices it carried.
TStatementRead TImportSession::ReadStatement(const QString &fileName, const TLoadCallback &progress,
                                             const TCSVConfigProvider &csvProvider,
                                             std::vector<TParsedTransaction *> &delivered,
                                             const TStatementReadOptions &options)
{
    delivered.clear();
    // The mapping is kept for the store, which remembers it as a preset.
    const TCSVConfigProvider keep = [this, &csvProvider](const QString &file) {
        TCSVConfig config = csvProvider ? csvProvider(file) : TCSVConfig();
        if (config.complete) {
            m_csvMapping = config;
            m_csvMapping.Presets.reset();
            m_csvFile = file;
            PresetApplied = config.PresetName;
        }
        return config;
    };
    const TStatementRead read = ImportStatementFile(
        fileName, DateOrder, m_parsed, [&delivered] { delivered.clear(); },
        [&delivered](TParsedTransaction *t) {
            if (t)
                delivered.push_back(t);
        },
        progress, keep, options);
    qCInfo(lcImport, "statement read: %d entries, problem %d%s", read.Count, int(read.Problem),
           read.Cancelled ? ", cancelled" : "");
    return read;
}

// A preset that matches the file is used without asking, unless ask is set or the preset does not
// make a complete mapping. Otherwise the window is asked and offered the preset choices. A refused
// window leaves the mapping incomplete, which readStatementFile reports as cancelled. The choices
// are dropped before returning.
TCSVConfig TImportSession::MapCSV(const QString &fileName, bool ask)
{
    TCSVPresets presets(m_dm);
    const std::optional<TCSVPreset> match = UsePresets ? presets.Match(fileName) : std::nullopt;
    if (match && !ask) {
        const TCSVConfig config = CSVConfigFromPreset(*match, fileName);
        if (config.complete)
            return config;
    }
    TCSVConfig config;
    if (UsePresets)
        config.Presets = std::make_shared<TCSVPresetChoices>(presets.Choices(match ? match->Name : QString()));
    if (!m_dm.Ui().GetCSVConfig(fileName, &config))
        config.complete = false;
    config.Presets.reset();
    return config;
}

// Runs only after a successful store. A named preset whose header or column count differs from
// this file's was only borrowed: it is touched, and PresetSaved names it when that worked.
// Otherwise the mapping is remembered, with a date order only when the dates forced or proved one,
// and -1 otherwise. A database error only fills PresetNotSaved.
void TImportSession::keepCSVPreset()
{
    if (!m_csvMapping.complete || !m_csvMapping.CSVDataset)
        return;
    TCSVPresets presets(m_dm);
    try {
        // A preset chosen for a file of another header stays as it is: it was only borrowed.
        if (!m_csvMapping.PresetName.isEmpty()) {
            const std::optional<TCSVPreset> used = presets.Find(m_csvMapping.PresetName);
            if (used && (used->Header != CSVPresetHeader(*m_csvMapping.CSVDataset)
                         || used->Columns != m_csvMapping.CSVDataset->FieldCount())) {
                if (presets.Touch(used->Name))
                    PresetSaved = used->Name;
                return;
            }
        }
        // The order the dates showed, or the one chosen for them, holds for the next
        // statement of this layout; a statement whose dates read both ways leaves
        // the preset's as it is.
        TCSVConfig kept = m_csvMapping;
        kept.DateOrder = Dates.HasDates() && (Dates.Forced || Dates.Proven) ? int(Dates.Order) : -1;
        PresetSaved = presets.Remember(kept, m_csvFile, &PresetNotSaved);
    } catch (const TDbError &e) {
        // The statement is stored; a preset is a convenience that can be made next time.
        PresetNotSaved = e.message();
    }
}

// Returns false only for a read that failed; a cancelled read without an error and a listed read
// both give true.
bool TImportSession::ListParsed(const TStatementRead &read, const std::vector<TParsedTransaction *> &delivered)
{
    if (!ListBegin(read))
        return Error.isEmpty();
    ListSome(delivered, 0, delivered.size());
    ListEnd();
    return true;
}

// Copies the read's outcome. Of the counters, only CountPaymentUnchecked is reset here; the rest
// are zeroed by BeginFile. Returns whether there is anything to list.
bool TImportSession::ListBegin(const TStatementRead &read)
{
    m_entries.clear();
    m_duplicateTwins.clear();
    CountPaymentUnchecked = 0;
    Dates = read.Dates;
    Cancelled = read.Cancelled;
    Error = read.Error;
    Problem = read.Problem;
    ProblemDetail = read.ProblemDetail;
    return Error.isEmpty() && !Cancelled;
}

// Lists the slice [from, from+count), clamped to the end, and returns where the next slice starts:
// with 250 delivered, from 200 and count 100 give 250. TryImportCallback skips null pointers, so
// fewer entries than slice items may be added. The duplicate marking looks only at the entries
// this slice added.
size_t TImportSession::ListSome(const std::vector<TParsedTransaction *> &delivered, size_t from, size_t count)
{
    const size_t to = std::min(delivered.size(), from + count);
    m_entries.reserve(delivered.size());
    // One look-up for the slice's references instead of one query per entry.
    QStringList references;
    for (size_t i = from; i < to; ++i)
        if (delivered[i])
            if (const QString r = StoredReference(delivered[i]->Reference()); !r.isEmpty())
                references << r;
    const QSet<QString> known = m_dm.KnownTransactionReferences(references);
    const size_t first = m_entries.size();
    for (size_t i = from; i < to; ++i)
        TryImportCallback(delivered[i], known);
    MarkPossibleDuplicates(first, m_entries.size());
    return to;
}

namespace {

// Notes as compared for duplicates: letters only, case folded; banks put dates,
// card numbers and spacing differently into the same entry's text.
QString duplicateKey(const QString &notes)
{
    // "CARD 1234 Coffee-Shop 03/05" gives "cardcoffeeshop".
    QString key;
    key.reserve(notes.size());
    for (const QChar c : notes)
        if (c.isLetter())
            key += c.toCaseFolded();
    return key;
}

// Equal keys match, including two keys without letters. Otherwise a shorter key of at least 3
// letters must occur in the longer one, so "coffeeshop" matches "cardcoffeeshopmemo" but "ab"
// matches nothing longer.
bool notesMatch(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // One format may carry a memo the other leaves out.
    const QString &shorter = a.size() < b.size() ? a : b;
    const QString &longer = a.size() < b.size() ? b : a;
    return shorter.size() >= 3 && longer.contains(shorter);
}

} // namespace

// The date span of the checked, dated entries, widened by 3 days each way, fetches the ledger's
// candidates in one query. The candidates are then grouped by exact inflow and outflow.
void TImportSession::MarkPossibleDuplicates(size_t from, size_t to)
{
    QDate low, high;
    for (size_t i = from; i < to; ++i) {
        const TTransaction &r = *m_entries[i].record;
        if (!m_entries[i].checked || !r.FDate.isValid())
            continue;
        low = low.isValid() ? std::min(low, r.FDate) : r.FDate;
        high = high.isValid() ? std::max(high, r.FDate) : r.FDate;
    }
    if (!low.isValid())
        return;
    std::vector<TLedgerTwinCandidate> ledger = m_dm.TransactionsAround(low.addDays(-3), high.addDays(3));
    if (ledger.empty())
        return;
    // Amounts must be equal to the last raw unit. The keys of the candidates' notes are computed
    // the first time each candidate is compared.
    QHash<QPair<qint64, qint64>, std::vector<size_t>> byAmount;
    std::vector<QString> keys(ledger.size());
    for (size_t k = 0; k < ledger.size(); ++k)
        byAmount[{ledger[k].inflow.raw(), ledger[k].outflow.raw()}].push_back(k);
    for (size_t i = from; i < to; ++i) {
        TImportEntry &e = m_entries[i];
        const TTransaction &r = *e.record;
        // An entry whose reference the ledger has is unchecked already; one with a new
        // reference may still be a movement stored from another format (a CSV, or by hand).
        if (!e.checked || !r.FDate.isValid())
            continue;
        const auto it = byAmount.constFind({r.FAmountIn.raw(), r.FAmountOut.raw()});
        if (it == byAmount.cend())
            continue;
        const QString key = duplicateKey(r.FNotes);
        size_t best = ledger.size();
        // Starting at 4 keeps only candidates up to 3 days away, and a later candidate must be
        // strictly nearer. So at equal distance the first in the ledger's order wins: an entry
        // dated the 10th, against rows of the 8th and the 12th, takes whichever comes first.
        qint64 bestDistance = 4;
        for (size_t k : *it) {
            const TLedgerTwinCandidate &c = ledger[k];
            const qint64 distance = std::abs(c.date.daysTo(r.FDate));
            // A ledger row already claimed by another entry of this listing is passed over, so one
            // row unchecks at most one entry. m_duplicateTwins is cleared only by ListBegin and
            // BeginFile.
            if (distance >= bestDistance || m_duplicateTwins.contains(c.tid))
                continue;
            if (keys[k].isNull())
                keys[k] = duplicateKey(c.notes);
            if (!notesMatch(key, keys[k]))
                continue;
            best = k;
            bestDistance = distance;
        }
        if (best == ledger.size())
            continue;
        e.duplicateOf = ledger[best].tid;
        e.checked = false;
        m_duplicateTwins.insert(ledger[best].tid);
    }
}

// Counts the listed entries, then applies the rules. An entry counts as given by patterns when it
// had no category before and has one after.
void TImportSession::ListEnd()
{
    CountRead = int(m_entries.size());
    for (const auto &e : m_entries) {
        CountAlreadyPresent += e.record->FAlreadyAdded == 1 ? 1 : 0;
        CountWithoutDate += e.record->FDate.isValid() ? 0 : 1;
        CountDateUnreadable += e.DateUnreadable() ? 1 : 0;
        CountPossibleDuplicates += e.duplicateOf > 0 ? 1 : 0;
        CountNoCashMoved += e.Note() == TParsedNote::NoCashMoved ? 1 : 0;
        CountSplitRemainders += e.Note() == TParsedNote::SplitRemainder ? 1 : 0;
    }
    std::vector<qint32> before;
    before.reserve(m_entries.size());
    for (const auto &e : m_entries)
        before.push_back(e.record->FCategory);
    ApplyRules(-1, QString());
    for (size_t i = 0; i < m_entries.size(); ++i)
        CountByPatterns += (before[i] <= 0 && m_entries[i].record->FCategory > 0) ? 1 : 0;
    qCInfo(lcImport, "listed %d entries: %d already present, %d possible duplicates, %d without a date, %d by rules",
           CountRead, CountAlreadyPresent, CountPossibleDuplicates, CountWithoutDate, CountByPatterns);
}

// The whole path for one file in the window: the CSV mapping is asked through MapCSV and progress
// goes to the window's bar.
bool TImportSession::ShowFile(const QString &fileName)
{
    BeginFile();
    const TCSVConfigProvider askMapping = [this](const QString &file) { return MapCSV(file); };
    std::vector<TParsedTransaction *> delivered;
    const TStatementRead read = ReadStatement(
        fileName, [this](int loadmode, int progress) { return LoadingProgress(loadmode, progress); }, askMapping,
        delivered);
    return ListParsed(read, delivered);
}

// Does nothing unless Learn is set. skip is the entry just edited and description is its notes. An
// entry that has a category is looked at again only when its notes, trimmed and in upper case,
// equal description, so entries with the same text follow the new choice; every other entry keeps
// its category.
void TImportSession::ApplyRules(int skip, const QString &description)
{
    if (!Learn)
        return;
    const QString d = description.trimmed().toUpper();
    for (int i = 0; i < int(m_entries.size()); ++i) {
        TTransaction *r = m_entries[size_t(i)].record.get();
        if (i == skip || !r)
            continue;
        if (r->FCategory > 0 && r->FNotes.trimmed().toUpper() != d)
            continue;
        const qint32 found = m_dm.SearchImportPattern(r->FNotes);
        if (found <= 0 && r->FCategory > 0)
            continue; // nothing learned for these notes: keep the entry's own category
        // An entry without a category takes whatever the search gives, even nothing. The type is
        // reset so that FixTransactionType derives it from the new category.
        m_entries[size_t(i)].categoryByRule = found > 0;
        r->FCategory = found;
        r->FTransactionType = 0;
        m_dm.FixTransactionType(*r);
    }
}

// The pattern is remembered in memory at once and kept in m_learned under its normalised text, one
// entry per text, so a later category for the same text replaces the earlier one. m_learned is
// what BeginFile and RulesChanged lay over a reload and what the store writes.
void TImportSession::LearnRecord(const TTransaction &record)
{
    if (!Learn || record.FNotes.isEmpty())
        return;
    m_dm.RememberImportPattern(record.FNotes, record.FCategory);
    const QString text = TCategoryImportPatterns::Normalise(record.FNotes);
    for (TRuleUse &r : m_learned)
        if (r.Text == text) {
            r.Category = record.FCategory;
            return;
        }
    TRuleUse r;
    r.Text = text;
    r.Category = record.FCategory;
    r.Learned = true;
    m_learned << r;
}

// Only categories given by rules are cleared and decided again, using the reloaded patterns plus
// the learned ones.
void TImportSession::RulesChanged()
{
    m_dm.LoadCategoryImportPatterns();
    for (const TRuleUse &r : m_learned)
        m_dm.RememberImportPattern(r.Text, r.Category);
    // What the old rules gave is decided again; what the person chose stays.
    for (TImportEntry &e : m_entries)
        if (e.categoryByRule && Learn) {
            e.record->FCategory = 0;
            e.categoryByRule = false;
        }
    ApplyRules(-1, QString());
}

// Stores the learned rules without an import. On success they leave memory and the patterns are
// reloaded; on failure StoreError says why and m_learned is kept.
void TImportSession::KeepLearnedRules()
{
    StoreError.clear();
    if (m_learned.isEmpty() || !m_dm.CheckConnection())
        return;
    const TEditResult result = TLedgerEdits(m_dm).LearnRules(m_learned);
    if (!result.Ok) {
        StoreError = result.Message();
        return;
    }
    m_learned.clear();
    m_dm.LoadCategoryImportPatterns();
}

// Out-of-range entries are ignored. Choosing a category checks the entry when it has a date, even
// one unchecked as known or as a possible duplicate. The choice is then learned and applied to the
// other entries with the same notes.
void TImportSession::SetCategoryItem(int entry, qint32 catid)
{
    if (entry < 0 || entry >= int(m_entries.size()))
        return;
    TImportEntry &e = m_entries[size_t(entry)];
    e.checked = e.record->FDate.isValid();
    e.record->FCategory = catid;
    e.categoryByRule = false;
    // The type follows the new category: money in with an expense category is a refund.
    e.record->FTransactionType = 0;
    m_dm.FixTransactionType(*e.record);
    LearnRecord(*e.record);
    ApplyRules(entry, e.record->FNotes);
}

// For a record the window changed: its category now counts as the user's, is learned, and is
// applied to the entries with the same notes.
void TImportSession::RecordEdited(int entry)
{
    if (entry < 0 || entry >= int(m_entries.size()))
        return;
    m_entries[size_t(entry)].categoryByRule = false;
    const TTransaction &r = *m_entries[size_t(entry)].record;
    LearnRecord(r);
    ApplyRules(entry, r.FNotes);
}

// Entries for which HeldBack is true keep their mark, and an entry without a date is never
// checked.
void TImportSession::SetSelectAll(bool checked)
{
    for (auto &e : m_entries)
        if (!e.HeldBack())
            e.checked = checked && e.record->FDate.isValid();
}

// Returns false for an index out of range or for checking an entry without a date, leaving the
// mark as it was.
bool TImportSession::SetChecked(int entry, bool checked)
{
    if (entry < 0 || entry >= int(m_entries.size()))
        return false;
    TImportEntry &e = m_entries[size_t(entry)];
    if (checked && !e.record->FDate.isValid())
        return false;
    e.checked = checked;
    return true;
}

// Only the checked entries' records are passed, with a target account of 0.
QStringList TImportSession::UnmappedAccounts() const
{
    QList<const TTransaction *> records;
    for (const auto &e : m_entries)
        if (e.checked && e.record)
            records << e.record.get();
    return TStatementAccounts(m_dm.Connection(), 0).Unmapped(records);
}

// Stores every checked, dated entry; when there is none, only the learned rules are stored. Each
// account comes from the parsed entry's account through TStatementAccounts, or is TargetAccount
// when there is no parsed entry.
qint32 TImportSession::AddImportedTransactions()
{
    CountStored = 0;
    StoreError.clear();
    if (!m_dm.CheckConnection())
        return 0;
    int toStore = 0;
    for (const auto &e : m_entries)
        if (e.checked && e.record && e.record->FDate.isValid())
            ++toStore;
    if (toStore == 0) {
        KeepLearnedRules();
        return 0;
    }
    // The rules learned, and for every stored entry the rule that gave it its category.
    QList<TRuleUse> rules = m_learned;
    // Besides the learned rules, each stored pattern that gave an entry exactly its category is
    // sent with the number of such entries. An entry whose category differs from its matching
    // pattern's counts for none.
    if (Learn) {
        QHash<int, int> matches; // pattern index -> entries
        for (const auto &e : m_entries) {
            if (!e.checked || !e.record || !e.record->FDate.isValid() || e.record->FCategory <= 0)
                continue;
            const int i = m_dm.MatchImportPattern(e.record->FNotes);
            if (i >= 0 && m_dm.CategoryImportPatterns.Item(i).FCategory == e.record->FCategory)
                ++matches[i];
        }
        for (auto it = matches.cbegin(); it != matches.cend(); ++it) {
            const TCategoryImportPattern &p = m_dm.CategoryImportPatterns.Item(it.key());
            TRuleUse use;
            use.Id = p.FId;
            use.Text = p.FPattern;
            use.Matches = it.value();
            rules << use;
        }
    }
    int stored = 0;
    TStatementAccounts accounts(m_dm.Connection(), TargetAccount);
    QList<const TTransaction *> records;
    for (auto &e : m_entries)
        if (e.checked && e.record && e.record->FDate.isValid()) {
            e.record->FAccountId = e.record->FParsedTransaction ? accounts.AccountOf(e.record->FParsedTransaction->Account())
                                                                : TargetAccount;
            records << e.record.get();
        }
    // One action of the history: the whole import, with what it learned, is undone at once.
    const TEditResult result = TLedgerEdits(m_dm).StoreImport(toStore, [&]() {
        accounts.Remember(records);
        TMonthTotalsBulkInsert monthTotals(m_dm.Connection());
        TImportRowsWriter writer(m_dm.Connection(), &monthTotals);
        for (auto &e : m_entries) {
            if (!e.checked || !e.record)
                continue;
            if (!e.record->FDate.isValid())
                continue;
            writer.add(*e.record);
            ++stored;
            // With StoreProgressEvery at 500, the rows are flushed and reported at 500, 1000 and
            // so on, so the count reported is of rows already written.
            if (StoreProgress && StoreProgressEvery > 0 && stored % StoreProgressEvery == 0) {
                writer.flush();
                StoreProgress(stored);
            }
        }
        // The final flush writes the partial batch and gives the last row's id; the month totals
        // are finished only after all rows.
        const qint32 last = writer.flush();
        monthTotals.finish();
        return last;
    }, rules, TClock::today(), accounts.AccountsTouched(records));
    // On failure the ids the writer had set are reset to 0, so no entry refers to a row that was
    // reported as not stored.
    if (!result.Ok) {
        qCWarning(lcImport, "storing %d entries failed; nothing was stored", toStore);
        StoreError = result.Message();
        for (auto &e : m_entries)
            if (e.record)
                e.record->FId = 0;
        return 0;
    }
    StoreMask = result.Mask;
    CountStored = stored;
    qCInfo(lcImport, "stored %d entries, %d rules learned or used", stored, int(rules.size()));
    // The learned rules went in with the import, so they leave memory and the patterns are
    // reloaded. The CSV preset comes last, and its failure leaves the import stored.
    m_learned.clear();
    m_dm.LoadCategoryImportPatterns();
    keepCSVPreset();
    return result.Id;
}
