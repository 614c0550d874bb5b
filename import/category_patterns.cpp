/*
 * Keeps the learned category patterns in order and finds the one that applies to a text. Match
 * tries an exact match of the whole normalised text first, then the first pattern contained in the
 * text. A cached set of hashed character pairs per pattern rules most patterns out before any
 * substring search; pairsOfItems rebuilds that cache whenever a pattern no longer shares its text
 * with the copy the pairs were taken from.
 */
#include "category_patterns.h"

#include <algorithm>
#include <bitset>

QString TCategoryImportPatterns::Normalise(const QString &text)
{
    return NormalisePatternText(text);
}

TCategoryImportPattern &TCategoryImportPatterns::Add()
{
    m_items.append(TCategoryImportPattern());
    return m_items.last();
}

int TCategoryImportPatterns::Find(const QString &pattern) const
{
    const QString p = Normalise(pattern);
    // A linear scan that returns the first equal pattern, so for duplicates the earlier item wins.
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].FPattern == p)
            return i;
    return -1;
}

namespace {
// Keeps 12 bits, the size of kPairBits: "AB" gives (65*31+66)&4095 = 2081. Two pairs may share a
// hash, which only lets a pattern through to the substring check.
inline quint16 pairHash(QChar a, QChar b) { return quint16((a.unicode() * 31u + b.unicode()) & 4095u); }
} // namespace

const std::vector<TCategoryImportPatterns::TPairs> &TCategoryImportPatterns::pairsOfItems() const
{
    // Each cached copy shares its string data with the item it came from through Qt's implicit
    // sharing, so equal data pointers and sizes show that the pattern was not reassigned since.
    bool current = m_pairs.size() == size_t(m_items.size());
    for (qsizetype i = 0; current && i < m_items.size(); ++i) {
        const QString &a = m_pairs[size_t(i)].pattern, &b = m_items[i].FPattern;
        current = a.constData() == b.constData() && a.size() == b.size();
    }
    if (current)
        return m_pairs;
    m_pairs.assign(size_t(m_items.size()), TPairs());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        TPairs &p = m_pairs[size_t(i)];
        p.pattern = m_items[i].FPattern;
        // A one-character pattern has no pairs and always passes the pair filter.
        for (qsizetype k = 1; k < p.pattern.size(); ++k)
            p.pairs.push_back(pairHash(p.pattern.at(k - 1), p.pattern.at(k))); // at(): no copy of the text
        std::sort(p.pairs.begin(), p.pairs.end());
        p.pairs.erase(std::unique(p.pairs.begin(), p.pairs.end()), p.pairs.end());
    }
    return m_pairs;
}

qint32 TCategoryImportPatterns::Search(const QString &s, const std::function<bool(qint32)> &categoryExists) const
{
    const int i = Match(s, categoryExists);
    return i < 0 ? 0 : m_items[i].FCategory;
}

int TCategoryImportPatterns::Match(const QString &s, const std::function<bool(qint32)> &categoryExists) const
{
    const QString text = s.trimmed().toUpper();
    // Stored patterns are at most MaxPatternLength long, so only that much of the text can equal
    // one; the containment check below uses the full text.
    const QString whole = text.left(MaxPatternLength);
    // Without a callback every category counts as existing.
    auto usable = [&](const TCategoryImportPattern &p) { return !categoryExists || categoryExists(p.FCategory); };
    // What the user taught for exactly these notes beats an older, shorter pattern.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (const TCategoryImportPattern &p = m_items[i]; p.FPattern == whole && !p.FPattern.isEmpty() && usable(p))
            return int(i);
    const std::vector<TPairs> &pairs = pairsOfItems();
    std::bitset<kPairBits> inText;
    for (qsizetype k = 1; k < text.size(); ++k)
        inText.set(pairHash(text.at(k - 1), text.at(k)));
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const TCategoryImportPattern &p = m_items[i];
        if (p.FPattern.isEmpty())
            continue;
        const std::vector<quint16> &needed = pairs[size_t(i)].pairs;
        // Any pair missing from the text rules the pattern out.
        if (!std::all_of(needed.begin(), needed.end(), [&](quint16 h) { return inText.test(h); }))
            continue;
        if (text.contains(p.FPattern) && usable(p))
            return int(i);
    }
    return -1;
}
