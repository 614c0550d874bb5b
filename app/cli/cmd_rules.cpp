// rules: the learned category rules of a budget file, listed, tried against a
// text, and added, edited or deleted through the write layer (one action of
// the history each), as the rule editor of the window does.
#include "cli_ledger.h"

#include "import/rule_list.h"
#include "ledger/ledger_edits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kPasswordEnv = QStringLiteral("--password-env");
const QString kAdd = QStringLiteral("--add");
const QString kDelete = QStringLiteral("--delete");
const QString kEdit = QStringLiteral("--edit");
const QString kTry = QStringLiteral("--try");
const QString kText = QStringLiteral("--text");
const QString kCategory = QStringLiteral("--category");

// A category given by id or by name (letter case ignored); 0 when none is found.
qint32 categoryOf(const Tdm &dm, const QString &given)
{
    // A text that parses as a number is always treated as an id, so "12" never matches a category
    // named 12. An id whose name lookup comes back empty gives 0.
    bool isId = false;
    const qint32 id = given.trimmed().toInt(&isId);
    if (isId)
        return dm.GetCategoryNameById(0, id).isEmpty() ? 0 : id;
    // Names are compared after trimming and only among categories with a positive id; the first
    // match in list order wins. A null list gives 0.
    if (const QList<TCategory *> *all = dm.GetCategoryList(0))
        for (const TCategory *c : *all)
            if (c->FId > 0 && c->FName.compare(given.trimmed(), Qt::CaseInsensitive) == 0)
                return c->FId;
    return 0;
}

QString conflictText(const TRuleRow &r)
{
    if (r.ConflictWith == 0)
        return {};
    // Example: ConflictWith 7, category Food and ConflictWins true give "conflict with 7 (Food),
    // this one is used"; when the other rule wins, the tail is empty.
    return QStringLiteral("conflict with %1 (%2)%3")
        .arg(r.ConflictWith)
        .arg(r.ConflictCategoryName, r.ConflictWins ? QStringLiteral(", this one is used") : QString());
}

int list(Tdm &dm, bool json)
{
    const std::vector<TRuleRow> rows = ListRules(dm);
    // Where the text output prints a dash, JSON has an empty lastused string and conflictwith 0.
    // JSON carries neither the conflicting category nor which rule wins.
    if (json) {
        QJsonArray out;
        for (const TRuleRow &r : rows)
            out << QJsonObject{{QStringLiteral("id"), r.Id},
                               {QStringLiteral("text"), r.Text},
                               {QStringLiteral("catid"), r.Category},
                               {QStringLiteral("category"), r.CategoryName},
                               {QStringLiteral("matches"), r.Matches},
                               {QStringLiteral("lastused"), r.LastUsed.isValid() ? r.LastUsed.toString(Qt::ISODate) : QString()},
                               {QStringLiteral("conflictwith"), r.ConflictWith}};
        cliOut() << QJsonDocument(out).toJson(QJsonDocument::Compact) << "\n";
        return cliOk;
    }
    // In the order the import applies them; tab-separated for cut and awk.
    for (const TRuleRow &r : rows)
        cliOut() << r.Id << '\t' << r.Text << '\t' << r.CategoryName << '\t' << r.Matches << '\t'
                 << (r.LastUsed.isValid() ? r.LastUsed.toString(Qt::ISODate) : QStringLiteral("-")) << '\t'
                 << (r.ConflictWith ? conflictText(r) : QStringLiteral("-")) << "\n";
    return cliOk;
}

int tryText(Tdm &dm, const QString &text, bool json)
{
    ListRules(dm); // loads the rules as an import would
    const TRuleTry t = TryRules(dm, text);
    if (json) {
        cliOut() << QJsonDocument(QJsonObject{{QStringLiteral("id"), t.Id},
                                              {QStringLiteral("text"), t.Text},
                                              {QStringLiteral("catid"), t.Category},
                                              {QStringLiteral("category"), t.CategoryName}})
                        .toJson(QJsonDocument::Compact)
                 << "\n";
        return cliOk;
    }
    // An Index below 0 means no rule matched; the JSON branch above writes TryRules' fields
    // whatever they hold in that case.
    if (t.Index < 0)
        cliOut() << "no rule matches\n";
    else
        cliOut() << "rule " << t.Id << " (" << t.Text << "): " << t.CategoryName << "\n";
    return cliOk;
}

int runRules(const TCliArgs &args)
{
    // No action flag means a plain listing, and more than one is refused. All option checks run
    // before the file is opened.
    const int actions = int(args.has(kAdd)) + int(args.has(kDelete)) + int(args.has(kEdit)) + int(args.has(kTry));
    if (actions > 1)
        return cliRefuse(QStringLiteral("give one of --add, --delete, --edit and --try"));
    if ((args.has(kText) || args.has(kCategory)) && !args.has(kAdd) && !args.has(kEdit))
        return cliRefuse(QStringLiteral("--text and --category go with --add or --edit"));
    if (args.has(kAdd) && !args.has(kCategory))
        return cliRefuse(QStringLiteral("--add TEXT needs --category C"));
    if (args.has(kAdd) && args.has(kText))
        return cliRefuse(QStringLiteral("--add takes the text itself, not --text"));
    qint32 id = 0;
    if (args.has(kDelete) || args.has(kEdit)) {
        bool ok = false;
        // toInt fails on text such as 3x, and ids of 0 or below are refused as well.
        id = args.value(args.has(kDelete) ? kDelete : kEdit).toInt(&ok);
        if (!ok || id <= 0)
            return cliRefuse(QStringLiteral("ID is the number of a rule, as rules lists it"));
        if (args.has(kEdit) && !args.has(kText) && !args.has(kCategory))
            return cliRefuse(QStringLiteral("--edit ID needs --text T or --category C"));
    }
    // Only add, delete and edit change the file; --try and the listing open it with the flag
    // false.
    const bool changes = args.has(kAdd) || args.has(kDelete) || args.has(kEdit);
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), changes))
        return cliFailed;
    // Ledger data is loaded before the try, the listing and the category lookup alike.
    dm.LoadLedgerData();
    const bool json = args.has(QStringLiteral("--json"));
    if (args.has(kTry))
        return tryText(dm, args.value(kTry), json);
    if (!changes)
        return list(dm, json);

    // The category is resolved before any edit, so an unknown id or name fails with nothing
    // changed.
    qint32 catid = 0;
    if (args.has(kCategory)) {
        catid = categoryOf(dm, args.value(kCategory));
        if (catid <= 0) {
            cliErr() << "no category " << args.value(kCategory) << "\n";
            return cliFailed;
        }
    }
    TLedgerEdits edits(dm);
    if (args.has(kAdd)) {
        // The new rule's id is printed only on success; cliReportEdit gives the exit status in
        // both cases.
        const TEditResult r = edits.AddRule(args.value(kAdd), catid);
        if (r.Ok)
            cliOut() << "rule " << r.Id << "\n";
        return cliReportEdit(r);
    }
    if (args.has(kDelete))
        return cliReportEdit(edits.DeleteRule(id));
    // An edit keeps what it is not given.
    for (const TRuleRow &r : ListRules(dm))
        if (r.Id == id)
            return cliReportEdit(edits.UpdateRule(id, args.has(kText) ? args.value(kText) : r.Text,
                                           args.has(kCategory) ? catid : r.Category));
    // Reached only when no listed rule has the id, so UpdateRule is never called for an unknown
    // rule.
    cliErr() << "no rule " << id << "\n";
    return cliFailed;
}

const TCliRegistration rulesRegistration(
    QStringLiteral("rules"),
    {QStringLiteral("rules FILE [--add TEXT --category C | --delete ID | --edit ID [--text T] [--category C] | --try TEXT] "
                    "[--password-env VAR] [--json]  list the learned category rules (id, text, category, matches, last "
                    "used, conflict), change one, or show which rule an import would take for TEXT"),
     {kAdd, kDelete, kEdit, kTry, kText, kCategory, kPasswordEnv}, runRules});

} // namespace
