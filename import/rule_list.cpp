/*
 * Lists the category import rules, marking those that share a text but file into different
 * categories, and tries the rules on a text. ListRules loads the patterns, builds one row each,
 * then groups rows by text to find the conflicts; TryRules asks the data module which pattern
 * matches and copies that pattern's fields.
 */
#include "rule_list.h"

#include "import/dm_import.h"

std::vector<TRuleRow> ListRules(TdmImport &dm)
{
    dm.LoadCategoryImportPatterns();
    const TCategoryImportPatterns &patterns = dm.CategoryImportPatterns;
    std::vector<TRuleRow> rows;
    rows.reserve(size_t(patterns.Count()));
    // Pattern text to row indices in list order, so index j is both pattern j and rows[j].
    QHash<QString, QList<int>> byText;
    for (int i = 0; i < patterns.Count(); ++i) {
        const TCategoryImportPattern &p = patterns.Item(i);
        rows.push_back({p.FId, p.FPattern, p.FCategory, dm.GetCategoryNameById(0, p.FCategory), p.FMatches, p.FLastUsed});
        byText[p.FPattern] << i;
    }
    for (TRuleRow &row : rows) {
        const QList<int> &same = byText.value(row.Text);
        for (int j : same) {
            const TRuleRow &other = rows[size_t(j)];
            // Skips the row itself and same-text rules with the same category; only a different
            // category is a conflict.
            if (other.Id == row.Id || other.Category == row.Category)
                continue;
            row.ConflictWith = other.Id;
            row.ConflictCategoryName = other.CategoryName;
            break;
        }
        // The first of the same text is found before the others for exactly this text.
        row.ConflictWins = row.ConflictWith != 0 && rows[size_t(same.first())].Id == row.Id;
    }
    return rows;
}

TRuleTry TryRules(const TdmImport &dm, const QString &notes)
{
    TRuleTry t;
    t.Index = dm.MatchImportPattern(notes);
    // A negative index means no rule matched, and t comes back with only Index set.
    if (t.Index < 0)
        return t;
    const TCategoryImportPattern &p = dm.CategoryImportPatterns.Item(t.Index);
    t.Id = p.FId;
    t.Text = p.FPattern;
    t.Category = p.FCategory;
    t.CategoryName = dm.GetCategoryNameById(0, p.FCategory);
    return t;
}
