// export: the transactions of a range of days as CSV (RFC 4180) or JSON.
#include "cli_ledger.h"

#include "ledger/accounts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Quoted when it holds a separator, a quote or a line break; quotes doubled.
QString csvField(const QString &text)
{
    // Fields with none of the four characters pass unchanged. For example, Tea, milk becomes "Tea,
    // milk", and 5" becomes "5""".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QDate isoDay(const QString &text)
{
    // Only ten-character text is parsed. A missing option reads as empty text, gives an invalid
    // date, and leads to the refusal below.
    return text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
}

int runExport(const TCliArgs &args)
{
    if (args.positional.size() != 1)
        return cliUsage;
    const QDate from = isoDay(args.value(QStringLiteral("--from")));
    const QDate to = isoDay(args.value(QStringLiteral("--to")));
    if (!from.isValid() || !to.isValid())
        return cliRefuse(QStringLiteral("--from and --to want YYYY-MM-DD"));
    // Equal dates are allowed and export a single day.
    if (from > to)
        return cliRefuse(QStringLiteral("--from is after --to"));
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), false))
        return cliFailed;
    // The account of each row by name; --account keeps one account's rows.
    QHash<qint64, QString> accountNames;
    // Account names are loaded once into a hash. A row whose acid is not in the hash gets an empty
    // account name.
    for (const TAccount &a : LoadAccounts(dm.Connection()))
        accountNames.insert(a.Id, a.Name);
    std::optional<TAccount> only;
    if (args.has(QStringLiteral("--account"))) {
        // An unknown --account fails the command before any row is read.
        only = FindAccount(dm.Connection(), args.value(QStringLiteral("--account")));
        if (!only) {
            cliErr() << "no account " << args.value(QStringLiteral("--account")) << "\n";
            return cliFailed;
        }
    }
    // Both forms are built whole before anything is written: a failure leaves no half output.
    QStringList lines;
    lines << QStringLiteral("date,category,notes,in,out,reference,account");
    QJsonArray rowsJson;
    try {
        // From the first day to the last, whole days.
        const auto rows = dm.GetTransactionView(from, to.addDays(1), -1, 0);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const qint64 acid = rows->fieldByName(QStringLiteral("acid")).toLongLong();
            if (only && acid != only->Id)
                continue;
            const QString account = accountNames.value(acid);
            // Only the first ten characters of tdate are kept, the yyyy-mm-dd part.
            const QString date = rows->fieldByName(QStringLiteral("tdate")).toString().left(10);
            const QString category = rows->fieldByName(QStringLiteral("name")).toString();
            const QString notes = rows->fieldByName(QStringLiteral("notes")).toString();
            // inflow and outflow are read as raw integers and turned into Money text.
            const QString in = Money::fromRaw(rows->fieldByName(QStringLiteral("inflow")).toLongLong()).toString();
            const QString out = Money::fromRaw(rows->fieldByName(QStringLiteral("outflow")).toLongLong()).toString();
            const QString reference = rows->fieldByName(QStringLiteral("reference")).toString();
            // The in and out amounts are not passed through csvField; every other field is quoted
            // when needed.
            lines << QStringList{csvField(date), csvField(category), csvField(notes), in, out, csvField(reference),
                                 csvField(account)}
                         .join(QLatin1Char(','));
            // Amounts stay text, as in CSV: exact to the cent, never a binary fraction.
            rowsJson.append(QJsonObject{{QStringLiteral("date"), date}, {QStringLiteral("category"), category},
                                        {QStringLiteral("notes"), notes}, {QStringLiteral("in"), in},
                                        {QStringLiteral("out"), out}, {QStringLiteral("reference"), reference},
                                        {QStringLiteral("account"), account}});
        }
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
    // The JSON echoes the range as given, with the rows under "transactions".
    if (args.has(QStringLiteral("--json"))) {
        cliOut() << QJsonDocument(QJsonObject{{QStringLiteral("from"), from.toString(Qt::ISODate)},
                                              {QStringLiteral("to"), to.toString(Qt::ISODate)},
                                              {QStringLiteral("transactions"), rowsJson}})
                        .toJson(QJsonDocument::Compact)
                 << "\n";
        return cliOk;
    }
    // Lines end in CRLF, as RFC 4180 asks. The header line is always printed, even when no row
    // falls in the range.
    for (const QString &line : lines)
        cliOut() << line << "\r\n";
    return cliOk;
}

const TCliRegistration exportCommand(QStringLiteral("export"),
    {QStringLiteral("export FILE --from YYYY-MM-DD --to YYYY-MM-DD [--account NAME] [--json] [--password-env VAR]"
                    "  transactions of those days, with their account, as CSV, or JSON"),
     {QStringLiteral("--password-env"), QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--account")},
     runExport});

} // namespace
