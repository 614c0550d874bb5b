// due: the occurrences of recurring transactions that the program would offer
// for approval today (those on hold and Random ones are never offered); with
// --approve they are entered as the approval window enters them.
#include "cli_ledger.h"

#include "ledger/approval.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Replaces control characters with spaces so that notes cannot break the tab-separated lines.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

// Sets the exit code: success only when no occurrence failed. Otherwise the count, and the error
// text when there is one, go to stderr.
int finish(const TApprovalResult &approved)
{
    if (approved.Failed == 0)
        return cliOk;
    cliErr() << "error: " << approved.Failed << " occurrence(s) not entered"
             << (approved.Error.isEmpty() ? QString() : QStringLiteral(": ") + approved.Error) << "\n";
    return cliFailed;
}

int runDue(const TCliArgs &args)
{
    if (args.positional.size() != 1)
        return cliUsage;
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    // Entering needs the file to itself.
    if (!cliOpenLedger(dm, args, args.positional.first(), args.has(QStringLiteral("--approve"))))
        return cliFailed;
    TApproval approval(dm);
    try {
        // Propose fills approval.Entries(), which everything below reads. A database error here
        // ends the command before any output.
        approval.Propose();
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
    // The records are copied before Approve runs.
    QList<TTransaction> due;
    for (const TApprovalEntry &e : approval.Entries())
        due << e.Record;
    const bool approve = args.has(QStringLiteral("--approve"));
    TApprovalResult approved;
    // Nothing is entered without --approve; the same listing is printed either way.
    if (approve)
        approved = approval.Approve();
    // Entered occurrences are listed with their new tid.
    for (int i = 0; i < due.size(); ++i)
        due[i].FId = approval.Entries().at(i).Record.FId;
    // Amounts are written as text. tid, entered and last_tid appear only with --approve.
    if (args.has(QStringLiteral("--json"))) {
        QJsonArray list;
        for (const TTransaction &t : due) {
            QJsonObject o;
            o.insert(QStringLiteral("atid"), t.FAutoId);
            o.insert(QStringLiteral("date"), t.FDate.toString(Qt::ISODate));
            o.insert(QStringLiteral("in"), t.FAmountIn.toString());
            o.insert(QStringLiteral("out"), t.FAmountOut.toString());
            o.insert(QStringLiteral("catid"), t.FCategory);
            o.insert(QStringLiteral("notes"), t.FNotes);
            if (approve)
                o.insert(QStringLiteral("tid"), t.FId);
            list.append(o);
        }
        QJsonObject root;
        root.insert(QStringLiteral("due"), list);
        if (approve) {
            root.insert(QStringLiteral("entered"), approved.Entered);
            root.insert(QStringLiteral("last_tid"), approved.LastId);
        }
        cliOut() << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)) << "\n";
        return finish(approved);
    }
    // One tab-separated line per occurrence: atid, date, in, out, catid, notes.
    for (const TTransaction &t : due)
        cliOut() << t.FAutoId << '\t' << t.FDate.toString(Qt::ISODate) << '\t' << t.FAmountIn.toString() << '\t'
                 << t.FAmountOut.toString() << '\t' << t.FCategory << '\t' << oneLine(t.FNotes) << "\n";
    // The summary line follows the occurrence lines and appears only when entering was asked for.
    if (approve)
        cliOut() << "entered " << approved.Entered << ", last tid " << approved.LastId << "\n";
    return finish(approved);
}

const TCliRegistration due(QStringLiteral("due"),
    {QStringLiteral("due FILE [--json] [--approve] [--password-env VAR]  occurrences of recurring transactions due for approval today; --approve enters them all"),
     {QStringLiteral("--password-env")}, runDue, {QStringLiteral("--approve")}});

} // namespace
