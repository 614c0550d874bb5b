// export: the transactions of a range of days as CSV (RFC 4180).
#include "cli_ledger.h"

namespace {

// Quoted when it holds a separator, a quote or a line break; quotes doubled.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QDate isoDay(const QString &text)
{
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
    if (from > to)
        return cliRefuse(QStringLiteral("--from is after --to"));
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), false))
        return cliFailed;
    QStringList lines;
    lines << QStringLiteral("date,category,notes,in,out,reference");
    try {
        // From the first day to the last, whole days.
        const auto rows = dm.GetTransactionView(from, to.addDays(1), -1, 0);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            lines << QStringList{csvField(rows->fieldByName(QStringLiteral("tdate")).toString().left(10)),
                                 csvField(rows->fieldByName(QStringLiteral("name")).toString()),
                                 csvField(rows->fieldByName(QStringLiteral("notes")).toString()),
                                 Money::fromRaw(rows->fieldByName(QStringLiteral("inflow")).toLongLong()).toString(),
                                 Money::fromRaw(rows->fieldByName(QStringLiteral("outflow")).toLongLong()).toString(),
                                 csvField(rows->fieldByName(QStringLiteral("reference")).toString())}
                         .join(QLatin1Char(','));
        }
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
    for (const QString &line : lines)
        cliOut() << line << "\r\n";
    return cliOk;
}

const TCliRegistration exportCommand(QStringLiteral("export"),
    {QStringLiteral("export FILE --from YYYY-MM-DD --to YYYY-MM-DD [--password-env VAR]  transactions of those days as CSV"),
     {QStringLiteral("--password-env"), QStringLiteral("--from"), QStringLiteral("--to")}, runExport});

} // namespace
