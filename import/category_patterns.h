#pragma once
// Learned category patterns: a statement entry whose notes contain a pattern
// gets the pattern's category.
#include "ledger/rule_text.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

struct TCategoryImportPattern
{
    qint32 FId = 0;          // cilid; 0 while not stored
    quint8 FPatternType = 1;
    QString FPattern;        // normalised: trimmed, upper case, at most 200 characters
    qint32 FCategory = 0;
    qint32 FOrder = 0;
    qint32 FMatches = 0;     // entries of imports it gave its category to
    QDate FLastUsed;         // the day of the last such import; invalid when never
};

class TCategoryImportPatterns
{
public:
    // Trimmed, upper case, the first 200 characters.
    static QString Normalise(const QString &text);

    void Clear() { m_items.clear(); }
    TCategoryImportPattern &Add();
    int Count() const { return int(m_items.size()); }
    TCategoryImportPattern &Item(int i) { return m_items[i]; }
    const TCategoryImportPattern &Item(int i) const { return m_items[i]; }

    // Index of the first item whose pattern equals the normalised text, or -1.
    int Find(const QString &pattern) const;
    // The category for the text s: an exact match of the whole normalised text
    // wins, then the first pattern (in order) contained in it. Patterns whose
    // category no longer exists are skipped; 0 when nothing matches.
    qint32 Search(const QString &s, const std::function<bool(qint32 catid)> &categoryExists) const;
    // The index of the item Search takes its category from, or -1.
    int Match(const QString &s, const std::function<bool(qint32 catid)> &categoryExists) const;

private:
    // Pairs of neighbouring characters, hashed: a pattern can only be contained
    // in a text that has every pair of the pattern, so most patterns are ruled
    // out without a substring search.
    static constexpr int kPairBits = 4096;
    struct TPairs
    {
        QString pattern; // the pattern these pairs were taken from (shares its data)
        std::vector<quint16> pairs;
    };
    const std::vector<TPairs> &pairsOfItems() const;

    QList<TCategoryImportPattern> m_items;
    mutable std::vector<TPairs> m_pairs; // rebuilt when an item's pattern is no longer the one they were taken from
};
