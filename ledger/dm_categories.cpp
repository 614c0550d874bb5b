// The category cache and the category operations of the data module.
#include "dm_categories.h"
#include "base/clock.h"

#include "colors.h"
#include "i18n/builtin_languages.h"

#include <QDate>
#include <map>

namespace {
// Every TDM text the ledger layers show, kept translatable in one place.
std::map<int, std::unique_ptr<TMessageText>> &dmTexts()
{
    // Filled on the first call that finds the map empty, with one text object per key of the
    // built-in TDM section. If that section has no keys, the map stays empty and the scan runs
    // again on every call.
    static std::map<int, std::unique_ptr<TMessageText>> texts;
    if (texts.empty()) {
        for (quint16 key : builtinSection(QStringLiteral("TDM")).keys())
            texts[key] = std::make_unique<TMessageText>(u"TDM", key);
    }
    return texts;
}
} // namespace

TdmCategories::TdmCategories(TSettingsStore *settings, TDataModuleUi *ui) : TdmStore(settings, ui)
{
    // Registers every TDM text so it follows the current language.
    for (auto &[key, text] : dmTexts())
        Texts().message(*text);
    // The recurrence names follow the language as soon as the last of them arrives.
    Texts().text(30035, [this](const QString &) { LoadScheduleTypes(); });
    // Loads the names once now, so they exist before any translation arrives.
    LoadScheduleTypes();
}

QString DmTextOf(const TDmText &text)
{
    if (text.isEmpty())
        return {};
    const auto it = dmTexts().find(text.Key);
    const QString t = it != dmTexts().end() ? it->second->text() : QString();
    // An unknown key or an empty translation falls back to the built-in English text.
    return t.isEmpty() ? QString::fromUtf8(text.English) : t;
}

QString TdmCategories::DmText(const TDmText &text) const { return DmTextOf(text); }

QString TdmCategories::GetTypeIdName(int typeId) const { return DmText(transactionTypeText(typeId)); }
QString TdmCategories::GetCTypeIdName(int ctypeid) const { return DmText(cTypeIdText(ctypeid)); }
QString TdmCategories::GetCTypeIdNameInReport(int ctypeid) const { return DmText(cTypeIdTextInReport(ctypeid)); }

void TdmCategories::LoadLedgerData()
{
    LoadScheduleTypes();
    LoadCategories();
}

void TdmCategories::LoadScheduleTypes()
{
    FScheduleTypes.load([this](int key, const QString &english) {
        // The UTF-8 bytes live in e for the whole DmText call, because TDmText only points at
        // them.
        const QByteArray e = english.toUtf8();
        return DmText(TDmText{key, e.constData()});
    });
}

TColor TdmCategories::ChartColorOf(const QString &key)
{
    // The first lookup of a key takes the next palette colour; later lookups return the stored
    // one. MaxColorUsed starts at -1, so the first key gets GetColor(0) and the second
    // GetColor(1). The map is not cleared by LoadCategories, so colours survive a reload.
    auto it = FChartColors.constFind(key);
    if (it == FChartColors.constEnd())
        it = FChartColors.insert(key, GetColor(++MaxColorUsed));
    return *it;
}

void TdmCategories::LoadCategories()
{
    // The special entries' names are set in the current language before every load.
    FCategories.setSpecialEntryNames(DmText(DmTextUnknown), DmText(DmTextAddNew));
    QList<TCategoryRow> rows;
    if (CheckConnection()) {
        try {
            TDbQuery q = FDB.query(QStringLiteral(
                "SELECT catid, name, typeid, color, backcolor, groupname FROM categories ORDER BY rowid"));
            while (q.next())
                rows << TCategoryRow{qint32(q.int64(0)), q.text(1), qint32(q.int64(2)), q.text(3), q.text(4), q.text(5)};
        } catch (const TDbError &) {
            // On a database error the cache is still loaded with the rows read so far, then the
            // error is passed on.
            FCategories.load(rows); // the special entries are there in every case
            throw;
        }
    }
    // Without a connection an empty list is loaded, leaving only the special entries.
    FCategories.load(rows);
}

qint32 TdmCategories::AddCategory(TCategory &category, bool ReloadCategories)
{
    FDB.execute(QStringLiteral("INSERT INTO categories (name, typeid, backcolor, groupname) VALUES (?1, ?2, ?3, ?4)"),
                {{QString(), TCategoryCache::storedName(category)},
                 {QString(), category.FCategoryType},
                 {QString(), TCategoryCache::backColorTextForAdd(category)},
                 {QString(), TCategoryCache::storedGroupName(category)}});
    Dirty = true;
    // The id comes from the engine and is read back right after the insert, before any reload.
    category.FId = qint32(FDB.lastInsertId());
    if (ReloadCategories)
        LoadCategories();
    return category.FId;
}

void TdmCategories::UpdateCategory(const TCategory &category)
{
    if (!CheckConnection())
        return;
    // Only a changed row marks the ledger dirty, but the cache is reloaded in every connected
    // case.
    const int changed = FDB.execute(
        QStringLiteral("UPDATE categories SET name = ?1, groupname = ?2, typeid = ?3, backcolor = ?4 WHERE catid = ?5"),
        {{QString(), TCategoryCache::storedName(category)},
         {QString(), TCategoryCache::storedGroupName(category)},
         {QString(), category.FCategoryType},
         {QString(), TCategoryCache::backColorTextForUpdate(category)},
         {QString(), category.FId}});
    if (changed > 0)
        Dirty = true;
    LoadCategories();
}

// Patterns left on a deleted category would hand its id to every later import.
void TdmCategories::DeleteCategory(qint32 catid)
{
    {
        // Patterns are removed before the category, and both deletes commit together at the end of
        // the block. An exception thrown here leaves Dirty and the cache untouched.
        TDbTransaction tx(FDB);
        FDB.execute(QStringLiteral("DELETE FROM catimle WHERE catid = ?1"), {{QString(), catid}});
        FDB.execute(QStringLiteral("DELETE FROM categories WHERE catid = ?1"), {{QString(), catid}});
        tx.commit();
    }
    Dirty = true;
    LoadCategories();
}

bool TdmCategories::CheckExistingTransactions(qint32 catid)
{
    // Any count above zero means the category is in use; catid is written into the SQL as a
    // number.
    return GetOne(QStringLiteral("SELECT count(*) AS count1 FROM transactions WHERE catid=%1").arg(catid)).toLongLong() > 0;
}

bool TdmCategories::CheckExistingRecurringTransactions(qint32 catid)
{
    return GetOne(QStringLiteral("SELECT count(*) AS count1 FROM schedule WHERE catid=%1").arg(catid)).toLongLong() > 0;
}

// Import patterns move along with the rows, so a later import never assigns
// the category that is about to be deleted.
bool TdmCategories::ReplaceCategory(qint32 catid, qint32 newcatid)
{
    // Ids of 0 or less and a closed connection are refused; newcatid is not checked.
    if (catid <= 0 || !CheckConnection())
        return false;
    try {
        TDbTransaction tx(FDB);
        // Only moved transactions get today's stamp; schedule rows and import patterns keep
        // theirs.
        FDB.execute(QStringLiteral("UPDATE transactions SET catid = ?1, stamp = ?2 WHERE catid = ?3"),
                    {{QString(), newcatid}, {QString(), TClock::today()}, {QString(), catid}});
        FDB.execute(QStringLiteral("UPDATE schedule SET catid = ?1 WHERE catid = ?2"),
                    {{QString(), newcatid}, {QString(), catid}});
        FDB.execute(QStringLiteral("UPDATE catimle SET catid = ?1 WHERE catid = ?2"),
                    {{QString(), newcatid}, {QString(), catid}});
        tx.commit();
    } catch (const TDbError &) {
        // A database error is reported as false, leaving Dirty unchanged; this method never
        // reloads the cache.
        return false;
    }
    Dirty = true;
    return true;
}

// Category types are taken from the cache, not from the database.
void TdmCategories::FixTransactionType(TBaseTransaction &record) const
{
    ::FixTransactionType(record, [this](qint32 catid) { return FCategories.categoryTypeOf(catid); });
}
