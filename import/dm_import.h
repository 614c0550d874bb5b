#pragma once
// Import layer of the data module: learned category patterns and the
// recognition of statement entries that are already in the ledger.
#include "import/category_patterns.h"
#include "ledger/dm_totals.h"

#include <QDate>
#include <QSet>
#include <QStringList>

#include <vector>

// A ledger transaction as the duplicate check of an import sees it.
struct TLedgerTwinCandidate
{
    qint32 tid = 0;
    QDate date;
    Money inflow, outflow;
    QString notes;
};

class TdmImport : public TdmTotals
{
public:
    explicit TdmImport(TSettingsStore *settings = nullptr, TDataModuleUi *ui = nullptr);

    TCategoryImportPatterns CategoryImportPatterns;
    void LoadCategoryImportPatterns();
    TCategoryImportPattern *FindCategoryImportPattern(int aPatternType, const QString &aPattern);
    TCategoryImportPattern *AddCategoryImportPattern(int aPatternType, const QString &aPattern, qint32 catid);
    bool UpdateCategoryImportPatternToDB(TCategoryImportPattern &aCIP);
    void LearnImportPattern(const QString &s, qint32 catid);
    qint32 SearchImportPattern(const QString &s) const;
    // The index in CategoryImportPatterns of the pattern SearchImportPattern takes
    // its category from, or -1: the one matching of the import and the rule editor.
    int MatchImportPattern(const QString &s) const;
    // Learning in memory only: the import writes what it learned with its entries,
    // as one action of the history (see TLedgerEdits::StoreImport).
    void RememberImportPattern(const QString &s, qint32 catid);
    qint32 SearchTransactionReference(const QString &r);
    // Those of the stored references (see StoredReference) that a transaction of
    // the ledger has: the look-up of SearchTransactionReference for many at once.
    QSet<QString> KnownTransactionReferences(const QStringList &references);
    // The ledger's transactions dated from..to (both included), for the duplicate
    // check of entries without a reference.
    std::vector<TLedgerTwinCandidate> TransactionsAround(const QDate &from, const QDate &to);
};
