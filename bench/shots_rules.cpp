// The rule editor with a few learned rules, one text taught two categories and
// a tried text.
#include "import/data_module.h"
#include "ledger/ledger_edits.h"
#include "shots.h"
#include "ui/main/fm_main.h"
#include "ui/fm_rule_editor.h"

#include <QLineEdit>

namespace {

const TShotRegistration rules("rule-editor", [](TShotSession &s) {
    // Only expense categories with a positive id are taken; taught refers to indices 0 to 2, so at
    // least three are needed.
    const QList<TCategory *> *expenses = s.dm.GetCategoryList(1);
    QList<qint32> ids;
    for (const TCategory *c : expenses ? *expenses : QList<TCategory *>())
        if (c->FId > 0)
            ids << c->FId;
    if (ids.size() < 3)
        return false;
    TLedgerEdits edits(s.dm);
    // SUPERMARKET is taught twice, to ids[2] and ids[0], which gives the text taught two
    // categories.
    const std::pair<const char *, int> taught[] = {{"AMAZON MKTPLACE", 0}, {"SHELL", 1},         {"CITY PARKING", 1},
                                                   {"SUPERMARKET", 2},     {"SUPERMARKET", 0}, {"NETFLIX.COM", 1}};
    QList<qint32> added;
    for (const auto &[text, which] : taught)
        added << edits.AddRule(QLatin1String(text), ids[which]).Id;
    TDbConnection &db = s.dm.Connection();
    // Use as imports leave it; put back before the rules are taken back.
    const int uses[] = {14, 6, 3, 22, 0, 11};
    for (int i = 0; i < added.size(); ++i)
        db.execute(QStringLiteral("UPDATE catimle SET matches=?1, lastused=?2 WHERE cilid=?3"),
                   {{QString(), uses[i]}, {QString(), uses[i] ? QStringLiteral("2024-05-%1").arg(10 + i) : QVariant()},
                    {QString(), added[i]}});
    bool ok = false;
    {
        // The editor lives in its own block, so it is gone before the counts are reset and the
        // rules undone.
        TfmRuleEditor editor(s.dm, edits, &s.fmMain);
        editor.edTry->setText(QStringLiteral("POS SUPERMARKET 0042 BERLIN"));
        // The tried text contains SUPERMARKET, so it meets the text taught two categories.
        editor.TryClick();
        editor.show();
        ok = s.save(editor, QStringLiteral("rule-editor"));
    }
    for (qint32 id : added)
        db.execute(QStringLiteral("UPDATE catimle SET matches=0, lastused=NULL WHERE cilid=?1"), {{QString(), id}});
    // One Undo for each rule added.
    for (int i = 0; i < added.size(); ++i)
        edits.Undo();
    return ok;
});

} // namespace
