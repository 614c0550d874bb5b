// The learned category rules (table catimle) through the write layer: edits by
// hand, and what an import learns and matches.
#include "ledger/ledger_edits.h"

#include "ledger/dm_totals.h"
#include "ledger/rule_text.h"
#include "store/undo_log.h"

#include <QSet>

namespace {

// Texts for DmText, looked up by their number.
constexpr TDmText kRuleEmpty{30175, "The text of a rule cannot be empty."};
constexpr TDmText kRuleNoCategory{30176, "The category of the rule does not exist."};
constexpr TDmText kRuleExists{30177, "A rule with this text and category exists already."};
constexpr TDmText kRuleMissing{30178, "The rule is no longer in the budget file."};

// Table name for the history.
const QString kRules = QStringLiteral("catimle");

bool ruleExists(TDbConnection &db, qint64 id)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM catimle WHERE cilid=?1"), {{QString(), id}}).toLongLong() > 0;
}

// The rule the import finds first for exactly this (normalised) text; 0 for none.
qint64 firstRuleWithText(TDbConnection &db, const QString &text)
{
    // Rows with a NULL vorder sort first, then by vorder, then by cilid; when no row matches the
    // result reads as 0.
    return db
        .scalar(QStringLiteral("SELECT cilid FROM catimle WHERE pattern=?1 ORDER BY vorder IS NOT NULL, vorder, cilid"
                               " LIMIT 1"),
                {{QString(), text}})
        .toLongLong();
}

} // namespace

QString TLedgerEdits::ruleProblem(const QString &text, qint32 catid, qint32 id)
{
    TDbConnection &db = FDm.Connection();
    // The text is expected to be normalised already, so text that normalises to nothing is refused
    // here.
    if (text.isEmpty())
        return FDm.DmText(kRuleEmpty);
    if (catid <= 0
        || db.scalar(QStringLiteral("SELECT count(*) FROM categories WHERE catid=?1"), {{QString(), catid}}).toLongLong() == 0)
        return FDm.DmText(kRuleNoCategory);
    // The same text for another category is allowed (and shown as a conflict); a twin is not.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM catimle WHERE pattern=?1 AND catid=?2 AND cilid<>?3"),
                  {{QString(), text}, {QString(), catid}, {QString(), id}})
            .toLongLong()
        > 0)
        return FDm.DmText(kRuleExists);
    return {};
}

TEditResult TLedgerEdits::AddRule(const QString &text, qint32 catid)
{
    // Normalised before the action, so the checks and the insert use the same text.
    const QString pattern = NormalisePatternText(text);
    // Mask 0: a rule change has no view to refresh.
    return run(ekAddRule, 1, 0, [&](TUndoRecorder &, TEditResult &res) {
        if (const QString problem = ruleProblem(pattern, catid, 0); !problem.isEmpty()) {
            res.Failed << TEditFailure{0, problem};
            return;
        }
        TDbConnection &db = FDm.Connection();
        // A hand-made rule starts with pattern type 0 and no matches.
        db.execute(QStringLiteral("INSERT INTO catimle (patterntype, pattern, catid, matches) VALUES (0, ?1, ?2, 0)"),
                   {{QString(), pattern}, {QString(), catid}});
        res.Id = qint32(db.lastInsertId());
        res.Done = 1;
    });
}

TEditResult TLedgerEdits::UpdateRule(qint32 id, const QString &text, qint32 catid)
{
    const QString pattern = NormalisePatternText(text);
    return run(ekEditRule, 1, 0, [&](TUndoRecorder &history, TEditResult &res) {
        TDbConnection &db = FDm.Connection();
        // Kept for the history before the existence check, as for any edited row.
        history.keep(kRules, {id});
        if (!ruleExists(db, id)) {
            res.Failed << TEditFailure{id, FDm.DmText(kRuleMissing)};
            return;
        }
        if (const QString problem = ruleProblem(pattern, catid, id); !problem.isEmpty()) {
            res.Failed << TEditFailure{id, problem};
            return;
        }
        db.execute(QStringLiteral("UPDATE catimle SET pattern=?1, catid=?2 WHERE cilid=?3"),
                   {{QString(), pattern}, {QString(), catid}, {QString(), id}});
        res.Id = id;
        res.Done = 1;
    });
}

TEditResult TLedgerEdits::DeleteRule(qint32 id)
{
    return run(ekDeleteRule, 1, 0, [&](TUndoRecorder &history, TEditResult &res) {
        TDbConnection &db = FDm.Connection();
        history.keep(kRules, {id});
        // A rule already gone fails the action with its id.
        if (!ruleExists(db, id)) {
            res.Failed << TEditFailure{id, FDm.DmText(kRuleMissing)};
            return;
        }
        db.execute(QStringLiteral("DELETE FROM catimle WHERE cilid=?1"), {{QString(), id}});
        res.Id = id;
        res.Done = 1;
    });
}

TEditResult TLedgerEdits::LearnRules(QList<TRuleUse> &rules)
{
    // Counts with the same test writeRules applies, so the action's name counts the rules it
    // writes.
    int learned = 0;
    for (const TRuleUse &r : rules)
        learned += r.Learned && !NormalisePatternText(r.Text).isEmpty() ? 1 : 0;
    return run(ekLearnRules, learned, 0, [&](TUndoRecorder &history, TEditResult &res) {
        // The invalid date makes writeRules skip the match counts.
        writeRules(history, rules, QDate());
        res.Done = learned;
    });
}

void TLedgerEdits::writeRules(TUndoRecorder &history, QList<TRuleUse> &rules, const QDate &day)
{
    TDbConnection &db = FDm.Connection();
    // Rows made here are new to the history: keeping them as if they had been there would bring them back on undo.
    QSet<qint64> added;
    // Rows inserted in this call are not kept: writeRules records only rows that existed before it
    // ran.
    auto keep = [&](qint64 id) {
        if (!added.contains(id))
            history.keep(kRules, {id});
    };
    for (TRuleUse &r : rules) {
        const QString text = NormalisePatternText(r.Text);
        // Rules that were not learned, or whose text normalises to nothing, are skipped in this
        // first pass.
        if (!r.Learned || text.isEmpty())
            continue;
        // A stored id that has since been deleted falls back to the first rule with the same text;
        // failing that, a new row is inserted.
        qint64 id = r.Id > 0 && ruleExists(db, r.Id) ? r.Id : firstRuleWithText(db, text);
        if (id > 0) {
            keep(id);
            db.execute(QStringLiteral("UPDATE catimle SET catid=?1 WHERE cilid=?2"), {{QString(), r.Category}, {QString(), id}});
        } else {
            db.execute(QStringLiteral("INSERT INTO catimle (patterntype, pattern, catid, matches) VALUES (0, ?1, ?2, 0)"),
                       {{QString(), text}, {QString(), r.Category}});
            id = db.lastInsertId();
            added.insert(id);
        }
        // r.Id now holds the row written, for the second pass and for the caller.
        r.Id = qint32(id);
    }
    if (!day.isValid())
        return;
    // The second pass also counts matches of rules that were not learned. A new rule "ACME"
    // inserted as row 42 with 3 matches is found by its id, is not kept again, and ends with
    // matches 3 and the day as lastused.
    for (TRuleUse &r : rules) {
        if (r.Matches <= 0)
            continue;
        const qint64 id = r.Id > 0 && ruleExists(db, r.Id) ? r.Id : firstRuleWithText(db, NormalisePatternText(r.Text));
        // Matches of a rule no longer stored and with no row of its text are dropped.
        if (id <= 0)
            continue;
        keep(id);
        db.execute(QStringLiteral("UPDATE catimle SET matches=coalesce(matches,0)+?1, lastused=?2 WHERE cilid=?3"),
                   {{QString(), r.Matches}, {QString(), day.toString(Qt::ISODate)}, {QString(), id}});
        r.Id = qint32(id);
    }
}
