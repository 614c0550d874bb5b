// undo, redo, history: the budget file's history of changes, as the Edit menu
// of the window offers it.
#include "cli_ledger.h"

#include "ledger/ledger_edits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The one valued option that each of the three registrations below declares; the ledger password
// is read from the environment variable it names.
const QString kPasswordEnv = QStringLiteral("--password-env");

// Shared by undo and redo: undo set takes Undo, cleared takes Redo. The ledger is opened with the
// last argument true, as for a change, and its data is loaded before the change is applied. On
// success the name of the change is printed, either bare or as a one-key JSON object {"done":
// name}. On failure the result's message goes to the error stream and the exit code is cliFailed.
int applyHistory(const TCliArgs &args, bool undo)
{
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    // Undo writes: the file must not be open in the program meanwhile.
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return cliFailed;
    dm.LoadLedgerData();
    TLedgerEdits edits(dm);
    // The result carries both the outcome and the name of the change, so one call serves both
    // output forms.
    const TEditResult r = undo ? edits.Undo() : edits.Redo();
    if (!r.Ok) {
        cliErr() << r.Message() << "\n";
        return cliFailed;
    }
    if (args.has(QStringLiteral("--json")))
        cliOut() << QJsonDocument(QJsonObject{{QStringLiteral("done"), r.Name}}).toJson(QJsonDocument::Compact) << "\n";
    else
        cliOut() << r.Name << "\n";
    return cliOk;
}

// Opens the ledger with the last argument false and only reads the edit history; nothing is loaded
// or applied. The entries are printed in the order History returns them.
int runHistory(const TCliArgs &args)
{
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), false))
        return cliFailed;
    TLedgerEdits edits(dm);
    // Each entry gives seq, name, stamp and whether it is undone; JSON writes the stamp as ISO
    // text.
    const QList<TEditHistoryEntry> history = edits.History();
    if (args.has(QStringLiteral("--json"))) {
        QJsonArray list;
        for (const TEditHistoryEntry &e : history)
            list << QJsonObject{{QStringLiteral("seq"), e.Seq},
                                {QStringLiteral("name"), e.Name},
                                {QStringLiteral("stamp"), e.Stamp.toString(Qt::ISODate)},
                                {QStringLiteral("undone"), e.Undone}};
        cliOut() << QJsonDocument(list).toJson(QJsonDocument::Compact) << "\n";
        return cliOk;
    }
    // Newest first, as undo takes them; undone ones are what redo would bring back.
    for (const TEditHistoryEntry &e : history)
        cliOut() << e.Stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << "  " << (e.Undone ? "undone  " : "done    ")
                 << e.Name << "\n";
    // Each text line is the stamp as yyyy-MM-dd HH:mm:ss, two spaces, a padded "done" or "undone"
    // column, then the change's name.
    return cliOk;
}

// Undo and redo share one runner and differ only in the flag their lambdas pass.
const TCliRegistration undoRegistration(
    QStringLiteral("undo"),
    {QStringLiteral("undo FILE [--password-env VAR]  undo the newest change of the budget file's history"),
     {kPasswordEnv}, [](const TCliArgs &args) { return applyHistory(args, true); }});

const TCliRegistration redoRegistration(
    QStringLiteral("redo"),
    {QStringLiteral("redo FILE [--password-env VAR]  redo the change undone last"),
     {kPasswordEnv}, [](const TCliArgs &args) { return applyHistory(args, false); }});

// History passes runHistory directly, because it needs no extra argument.
const TCliRegistration historyRegistration(
    QStringLiteral("history"),
    {QStringLiteral("history FILE [--password-env VAR] [--json]  the changes undo and redo can take, newest first"),
     {kPasswordEnv}, runHistory});

} // namespace
