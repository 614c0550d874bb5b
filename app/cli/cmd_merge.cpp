// merge: a conflicted copy that a sync tool left beside a budget file, taken
// into it (docs/sync.md, "A conflicted copy from before").
#include "cli_ledger.h"

#include "sync/copy_merge.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

int runMerge(const TCliArgs &args)
{
    // The copy must be a regular file. This is checked before the ledger is opened, so a wrong
    // path leaves the budget file untouched.
    const QString fileName = args.positional.at(0);
    const QString copy = args.positional.at(1);
    if (!QFileInfo(copy).isFile()) {
        cliErr() << "no such file: " << copy << "\n";
        return cliFailed;
    }
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    // The last argument is true and the data is loaded, because the merge writes the copy's rows
    // into the ledger.
    if (!cliOpenLedger(dm, args, fileName, true))
        return cliFailed;
    dm.LoadLedgerData();
    // The copy is opened with the password of the budget file that was just opened.
    const TCopyMergeResult r = MergeConflictedCopy(dm, copy, dm.password);
    if (!r.Ok) {
        cliErr() << r.Error << "\n";
        return cliFailed;
    }
    // In JSON each difference gives table and id; "kept" carries the budget file's value and
    // "copy" the copy's value.
    if (args.has(QStringLiteral("--json"))) {
        QJsonArray differ;
        for (const TCopyDifference &d : r.Differ)
            differ << QJsonObject{{QStringLiteral("table"), d.Table},
                                  {QStringLiteral("id"), d.Id},
                                  {QStringLiteral("kept"), d.Ours},
                                  {QStringLiteral("copy"), d.Theirs}};
        cliOut() << QJsonDocument(QJsonObject{{QStringLiteral("added"), r.Added},
                                              {QStringLiteral("differ"), differ},
                                              {QStringLiteral("trashed"), r.Trashed}})
                        .toJson(QJsonDocument::Compact)
                 << "\n";
        return cliOk;
    }
    // The action text, when set, is appended in parentheses after the count of added rows.
    cliOut() << "added " << r.Added << " rows of the copy" << (r.Action.isEmpty() ? QString() : QStringLiteral(" (") + r.Action + QLatin1Char(')'))
             << "\n";
    // Rows that differ are listed with both sides, the kept value first and then the copy's.
    if (!r.Differ.isEmpty()) {
        cliOut() << r.Differ.size() << " rows differ on both sides; the budget file's are kept:\n";
        for (const TCopyDifference &d : r.Differ)
            cliOut() << "  " << d.Table << " " << d.Id << "\n    kept: " << d.Ours << "\n    copy: " << d.Theirs << "\n";
    }
    // The last line says whether the copy was moved to the trash.
    cliOut() << (r.Trashed ? "the copy went to the trash\n" : "the copy stays where it is (no trash)\n");
    return cliOk;
}

// Only --password-env is declared as a valued option; --json is read with args.has.
const TCliRegistration mergeRegistration(
    QStringLiteral("merge"),
    {QStringLiteral("merge FILE COPY [--password-env VAR] [--json]  take a conflicted copy of the budget file into it:"
                    " rows only in the copy are added, rows changed on both sides are listed, then the copy goes to the"
                    " trash"),
     {QStringLiteral("--password-env")}, runMerge});

} // namespace
