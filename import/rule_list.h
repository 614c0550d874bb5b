#pragma once
// The learned category rules as a person reviews them (the rule editor and
// tallowby-cli rules): each with its category, use and conflicts, and the
// answer to "which rule would the import take for this text".
#include <QDate>
#include <QString>

#include <vector>

class TdmImport;

struct TRuleRow
{
    qint32 Id = 0;
    QString Text;
    qint32 Category = 0;
    QString CategoryName; // empty when the category is gone (the rule is then never used)
    int Matches = 0;
    QDate LastUsed;
    // Another rule with the same text and another category, 0 when none. Of
    // such rules the import uses the first in order.
    qint32 ConflictWith = 0;
    QString ConflictCategoryName;
    bool ConflictWins = false; // this rule comes first and is the one used
};

// Reloads the data module's patterns and lists them in the order the import applies them.
std::vector<TRuleRow> ListRules(TdmImport &dm);

struct TRuleTry
{
    int Index = -1;       // in the list of ListRules; -1 when no rule matches
    qint32 Id = 0;
    QString Text;
    qint32 Category = 0;
    QString CategoryName;
};

// The rule and category an import would give to an entry with these notes, by
// the import's own matching over the patterns loaded last.
TRuleTry TryRules(const TdmImport &dm, const QString &notes);
