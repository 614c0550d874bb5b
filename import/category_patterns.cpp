#include "category_patterns.h"

QString TCategoryImportPatterns::Normalise(const QString &text)
{
    return text.trimmed().toUpper().left(MaxPatternLength);
}

TCategoryImportPattern &TCategoryImportPatterns::Add()
{
    m_items.append(TCategoryImportPattern());
    return m_items.last();
}

int TCategoryImportPatterns::Find(const QString &pattern) const
{
    const QString p = Normalise(pattern);
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].FPattern == p)
            return i;
    return -1;
}

qint32 TCategoryImportPatterns::Search(const QString &s, const std::function<bool(qint32)> &categoryExists) const
{
    const QString text = s.trimmed().toUpper();
    const QString whole = text.left(MaxPatternLength);
    auto usable = [&](const TCategoryImportPattern &p) { return !categoryExists || categoryExists(p.FCategory); };
    // What the user taught for exactly these notes beats an older, shorter pattern.
    for (const auto &p : m_items)
        if (p.FPattern == whole && !p.FPattern.isEmpty() && usable(p))
            return p.FCategory;
    for (const auto &p : m_items)
        if (!p.FPattern.isEmpty() && text.contains(p.FPattern) && usable(p))
            return p.FCategory;
    return 0;
}
