// due: the occurrences of recurring transactions that the program would offer
// for approval today (those on hold and Random ones are never offered).
#include "cli_ledger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

int runDue(const TCliArgs &args)
{
    if (args.positional.size() != 1)
        return cliUsage;
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), false))
        return cliFailed;
    QList<TTransaction> due;
    try {
        due = dm.ProposeDueOccurrences();
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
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
            list.append(o);
        }
        QJsonObject root;
        root.insert(QStringLiteral("due"), list);
        cliOut() << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)) << "\n";
        return cliOk;
    }
    // One tab-separated line per occurrence: atid, date, in, out, catid, notes.
    for (const TTransaction &t : due)
        cliOut() << t.FAutoId << '\t' << t.FDate.toString(Qt::ISODate) << '\t' << t.FAmountIn.toString() << '\t'
                 << t.FAmountOut.toString() << '\t' << t.FCategory << '\t' << oneLine(t.FNotes) << "\n";
    return cliOk;
}

const TCliRegistration due(QStringLiteral("due"),
    {QStringLiteral("due FILE [--json] [--password-env VAR]  occurrences of recurring transactions due for approval today"),
     {QStringLiteral("--password-env")}, runDue});

} // namespace
