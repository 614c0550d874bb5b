/*
 * The import layer of the data module, on top of TdmTotals. It keeps CategoryImportPatterns,
 * patterns of statement text each tied to a category, loaded from the catimle table and matched
 * against imported text; RememberImportPattern changes only that list, while
 * AddCategoryImportPattern and LearnImportPattern also write the row and set Dirty. It also
 * answers the importer's questions about the ledger through FDB: which references are already
 * stored and which transactions fall in a date range, each giving 0 or an empty result when
 * CheckConnection fails.
 */
#include "dm_import.h"

TdmImport::TdmImport(TSettingsStore *settings, TDataModuleUi *ui) : TdmTotals(settings, ui) {}

void TdmImport::LoadCategoryImportPatterns()
{
    // Cleared before the connection check, so without a connection the list is left empty rather
    // than stale.
    CategoryImportPatterns.Clear();
    if (!CheckConnection())
        return;
    // Rows without an order come first; equal orders keep the order of learning.
    TDbQuery q = FDB.query(QStringLiteral(
        "SELECT cilid, patterntype, pattern, catid, vorder, matches, lastused FROM catimle"
        " ORDER BY vorder IS NOT NULL, vorder, cilid"));
    while (q.next()) {
        TCategoryImportPattern &p = CategoryImportPatterns.Add();
        p.FId = qint32(q.int64(0));
        p.FPatternType = quint8(q.int64(1));
        p.FPattern = q.text(2).trimmed().toUpper();
        p.FCategory = qint32(q.int64(3));
        p.FOrder = qint32(q.int64(4));
        p.FMatches = qint32(q.int64(5));
        // Only the first ten characters, the yyyy-MM-dd part, are read; text that is no ISO date
        // gives an invalid QDate.
        p.FLastUsed = QDate::fromString(q.text(6).left(10), Qt::ISODate);
    }
}

TCategoryImportPattern *TdmImport::FindCategoryImportPattern(int aPatternType, const QString &aPattern)
{
    // The type plays no part in the lookup: an entry of any type with the same pattern is found.
    Q_UNUSED(aPatternType);
    const int i = CategoryImportPatterns.Find(aPattern);
    return i < 0 ? nullptr : &CategoryImportPatterns.Item(i);
}

TCategoryImportPattern *TdmImport::AddCategoryImportPattern(int aPatternType, const QString &aPattern, qint32 catid)
{
    // An existing entry is returned as it is; catid does not replace its category.
    if (TCategoryImportPattern *found = FindCategoryImportPattern(aPatternType, aPattern))
        return found;
    TCategoryImportPattern &p = CategoryImportPatterns.Add();
    p.FPatternType = quint8(aPatternType);
    p.FPattern = TCategoryImportPatterns::Normalise(aPattern);
    p.FCategory = catid;
    UpdateCategoryImportPatternToDB(p);
    return &p;
}

bool TdmImport::UpdateCategoryImportPatternToDB(TCategoryImportPattern &aCIP)
{
    // Only the first MaxPatternLength characters are stored; the pattern in memory keeps its full
    // length.
    const TDbParams values{{QString(), aCIP.FPatternType}, {QString(), aCIP.FPattern.left(MaxPatternLength)},
                           {QString(), aCIP.FCategory}};
    // A positive FId means the row is already stored and is updated; otherwise a row is inserted
    // and its id taken, so a second call updates that row.
    if (aCIP.FId > 0) {
        TDbParams p = values;
        p << qMakePair(QString(), QVariant(aCIP.FId));
        FDB.execute(QStringLiteral("UPDATE catimle SET patterntype=?1, pattern=?2, catid=?3 WHERE cilid=?4"), p);
    } else {
        FDB.execute(QStringLiteral("INSERT INTO catimle (patterntype, pattern, catid) VALUES (?1, ?2, ?3)"), values);
        aCIP.FId = qint32(FDB.lastInsertId());
    }
    Dirty = true;
    return true;
}

void TdmImport::RememberImportPattern(const QString &s, qint32 catid)
{
    if (TCategoryImportPattern *found = FindCategoryImportPattern(0, s)) {
        found->FCategory = catid;
        return;
    }
    // Memory only: neither a changed nor a new entry is written to catimle here.
    TCategoryImportPattern &p = CategoryImportPatterns.Add();
    p.FPatternType = 0;
    p.FPattern = TCategoryImportPatterns::Normalise(s);
    p.FCategory = catid;
}

int TdmImport::MatchImportPattern(const QString &s) const
{
    // Patterns whose category has no type in FCategories are passed over; the result is an index,
    // and SearchImportPattern turns a negative one into category 0.
    return CategoryImportPatterns.Match(s, [this](qint32 catid) { return FCategories.categoryTypeOf(catid).has_value(); });
}

void TdmImport::LearnImportPattern(const QString &s, qint32 catid)
{
    if (TCategoryImportPattern *found = FindCategoryImportPattern(0, s)) {
        found->FCategory = catid;
        UpdateCategoryImportPatternToDB(*found);
    } else {
        AddCategoryImportPattern(0, s, catid);
    }
}

qint32 TdmImport::SearchImportPattern(const QString &s) const
{
    const int i = MatchImportPattern(s);
    return i < 0 ? 0 : CategoryImportPatterns.Item(i).FCategory;
}

qint32 TdmImport::SearchTransactionReference(const QString &r)
{
    const QString reference = StoredReference(r);
    // An empty stored reference gives 0 without a query; a database error also gives 0, as if no
    // transaction had it.
    if (reference.isEmpty() || !CheckConnection())
        return 0;
    try {
        return qint32(FDB.scalar(QStringLiteral("SELECT tid FROM transactions WHERE reference = ?1"),
                                 {{QString(), reference}}).toLongLong());
    } catch (const TDbError &) {
        return 0;
    }
}

QSet<QString> TdmImport::KnownTransactionReferences(const QStringList &references)
{
    QSet<QString> known;
    if (!CheckConnection())
        return known;
    constexpr int kPerStatement = 500; // under SQLite's limit of 999 values in one statement
    try {
        // 1,200 references run as three queries of 500, 500 and 200 placeholders; an empty list
        // runs none.
        for (qsizetype from = 0; from < references.size(); from += kPerStatement) {
            const qsizetype n = std::min<qsizetype>(kPerStatement, references.size() - from);
            QString marks = QStringLiteral("?");
            // n is at least 1 here, so the first value goes with the first "?" and each further
            // one adds ",?".
            TDbParams params{{QString(), references.at(from)}};
            for (qsizetype i = 1; i < n; ++i) {
                marks += QStringLiteral(",?");
                params << qMakePair(QString(), QVariant(references.at(from + i)));
            }
            TDbQuery q = FDB.query(
                QStringLiteral("SELECT reference FROM transactions WHERE reference IN (%1)").arg(marks), params);
            while (q.next())
                known.insert(q.text(0));
        }
    } catch (const TDbError &) {
        // One failed batch discards the references found by earlier batches too.
        return {}; // as one by one: what cannot be looked up counts as new
    }
    return known;
}

std::vector<TLedgerTwinCandidate> TdmImport::TransactionsAround(const QDate &from, const QDate &to)
{
    std::vector<TLedgerTwinCandidate> rows;
    if (!CheckConnection())
        return rows;
    // tdate is compared as ISO text with the day after to, so rows dated on to are included even
    // when their text carries a time after the date.
    TDbQuery q = FDB.query(QStringLiteral("SELECT tid, tdate, inflow, outflow, notes FROM transactions"
                                          " WHERE tdate >= ? AND tdate < ?"),
                           {{QString(), from.toString(Qt::ISODate)}, {QString(), to.addDays(1).toString(Qt::ISODate)}});
    while (q.next())
        rows.push_back({qint32(q.int64(0)), QDate::fromString(q.text(1).left(10), Qt::ISODate), Money::fromRaw(q.int64(2)),
                        Money::fromRaw(q.int64(3)), q.text(4)});
    return rows;
}
