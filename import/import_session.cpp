#include "import_session.h"

#include "import/ParsedTransaction.h"
#include "import/csv_config.h"
#include "import/dm_import.h"
#include "import/import_parser.h"
#include "i18n/message_text.h"
#include "ledger/dm_totals_cache.h"

static TMessageText msgLoading(u"TfmImportLoading", 20001);

TImportSession::TImportSession(TdmImport &dm) : m_dm(dm) {}

TImportSession::~TImportSession() = default;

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

void TImportSession::TryImportCallback(TParsedTransaction *parsed)
{
    if (!parsed)
        return;
    TImportEntry entry;
    entry.record = std::make_unique<TTransaction>();
    TTransaction &r = *entry.record;
    adaptParsedTransaction(parsed, r);
    m_dm.FindOrAddCategory(r);
    if (r.FCategory > 0)
        r.FNotes = parsed->NotesWithoutCategory();
    m_dm.FixTransactionType(r);
    entry.checked = r.FReference.trimmed().isEmpty() || m_dm.SearchTransactionReference(r.FReference) == 0;
    r.FAlreadyAdded = entry.checked ? 2 : 1;
    if (entry.checked && r.FAccountType == pakCreditCard && r.FNotes.toUpper().contains(QLatin1String("PAYMENT"))) {
        entry.checked = false;
        ++CountPaymentUnchecked;
    }
    // An entry without a date can never be stored, and one whose date could not be
    // read waits for the user to look at it: both are listed unchecked.
    if (!r.FDate.isValid() || parsed->DateUnreadable())
        entry.checked = false;
    m_entries.push_back(std::move(entry));
}

void TImportSession::ChangeDateFormat()
{
    DateChoice = DateChoice == 0 ? 1 : 0;
    DateOrderSwitched = !DateOrderSwitched;
    m_entries.clear();
    CountPaymentUnchecked = 0;
}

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

bool TImportSession::ShowFile(const QString &fileName)
{
    m_entries.clear();
    m_parsed.Clear();
    CountRead = CountAlreadyPresent = CountPaymentUnchecked = CountByPatterns = CountStored = CountWithoutDate =
        CountDateUnreadable = 0;
    DateOrderSwitched = false;
    Cancelled = false;
    Error.clear();
    m_dm.LoadCategoryImportPatterns();
    const TCSVConfigProvider askMapping = [this](const QString &file) {
        TCSVConfig config;
        if (!m_dm.Ui().GetCSVConfig(file, &config))
            config.complete = false;
        return config;
    };
    const TStatementRead read = ImportStatementFile(
        fileName, DateChoice, m_parsed, [this] { ChangeDateFormat(); },
        [this](TParsedTransaction *t) { TryImportCallback(t); },
        [this](int loadmode, int progress) { return LoadingProgress(loadmode, progress); }, askMapping);
    Cancelled = read.Cancelled;
    if (!read.Error.isEmpty()) {
        Error = read.Error;
        return false;
    }
    CountRead = int(m_entries.size());
    for (const auto &e : m_entries) {
        CountAlreadyPresent += e.record->FAlreadyAdded == 1 ? 1 : 0;
        CountWithoutDate += e.record->FDate.isValid() ? 0 : 1;
        CountDateUnreadable += e.DateUnreadable() ? 1 : 0;
    }
    const auto before = [this] {
        QList<qint32> cats;
        for (const auto &e : m_entries)
            cats << e.record->FCategory;
        return cats;
    }();
    ApplyRules(-1, QString());
    for (size_t i = 0; i < m_entries.size(); ++i)
        CountByPatterns += (before[int(i)] <= 0 && m_entries[i].record->FCategory > 0) ? 1 : 0;
    return true;
}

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
        r->FCategory = found;
        r->FTransactionType = 0;
        m_dm.FixTransactionType(*r);
    }
}

void TImportSession::LearnRecord(const TTransaction &record)
{
    if (Learn && !record.FNotes.isEmpty())
        m_dm.LearnImportPattern(record.FNotes, record.FCategory);
}

void TImportSession::SetCategoryItem(int entry, qint32 catid)
{
    if (entry < 0 || entry >= int(m_entries.size()))
        return;
    TImportEntry &e = m_entries[size_t(entry)];
    e.checked = e.record->FDate.isValid();
    e.record->FCategory = catid;
    m_dm.FixTransactionType(*e.record);
    LearnRecord(*e.record);
    ApplyRules(entry, e.record->FNotes);
}

void TImportSession::SetSelectAll(bool checked)
{
    for (auto &e : m_entries)
        if (e.record->FAlreadyAdded == 2)
            e.checked = checked && e.record->FDate.isValid();
}

qint32 TImportSession::AddImportedTransactions()
{
    CountStored = 0;
    qint32 last = 0;
    if (!m_dm.CheckConnection())
        return 0;
    TDbTransaction tx(m_dm.Connection());
    TMonthTotalsBulkInsert monthTotals(m_dm.Connection());
    int stored = 0;
    for (auto &e : m_entries) {
        if (!e.checked || !e.record)
            continue;
        if (!e.record->FDate.isValid())
            continue;
        last = m_dm.AddTransactionToDB(*e.record);
        ++stored;
    }
    monthTotals.finish();
    tx.commit();
    CountStored = stored;
    return last;
}
