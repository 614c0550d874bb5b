// parse and import: bank statements read as the import window reads them.
#include "cli_ledger.h"

#include "import/ParsedTransaction.h"
#include "import/csv_mapping.h"
#include "import/dm_import.h"
#include "import/import_parser.h"
#include "import/import_session.h"
#include "import/parse_utils.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QStringList kOptions{QStringLiteral("--dates"), QStringLiteral("--separator"), QStringLiteral("--csv-map"),
                           QStringLiteral("--password-env")};

bool dateChoice(const TCliArgs &args, int *choice)
{
    const QString d = args.value(QStringLiteral("--dates"), QStringLiteral("mdy"));
    if (d != QLatin1String("mdy") && d != QLatin1String("dmy")) {
        cliRefuse(QStringLiteral("--dates takes mdy or dmy"));
        return false;
    }
    *choice = d == QLatin1String("dmy") ? 1 : 0;
    return true;
}

// The CSV columns: the guessed ones with --csv-map on top; refused without date or amount.
bool csvProvider(const TCliArgs &args, const QString &file, TCSVConfigProvider *provider)
{
    if (UpperFileExtension(file) != QLatin1String("CSV"))
        return true;
    TCSVConfig config = GuessCSVConfig(file, args.value(QStringLiteral("--separator")));
    QString error;
    if ((args.has(QStringLiteral("--csv-map")) && !ApplyCSVMapping(config, args.value(QStringLiteral("--csv-map")), &error))
        || !CheckCSVConfigForImport(config, &error)) {
        cliErr() << file << ": " << error << "\n";
        return false;
    }
    config.complete = true;
    *provider = [config](const QString &) { return config; };
    return true;
}

QString dateText(const QDate &d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }

int runParse(const TCliArgs &args)
{
    if (args.positional.size() != 1)
        return cliUsage;
    const QString file = args.positional.first();
    int choice = 0;
    TCSVConfigProvider provider;
    if (!dateChoice(args, &choice) || !csvProvider(args, file, &provider))
        return cliUsage;
    if (!QFileInfo(file).isFile()) {
        cliErr() << "no such file: " << file << "\n";
        return cliFailed;
    }
    QList<TParsedTransaction *> delivered;
    bool switched = false;
    ImportStatementFile(file, choice, [&] { delivered.clear(); switched = !switched; },
                        [&](TParsedTransaction *t) { delivered << t; }, {}, provider);
    QJsonArray list;
    for (TParsedTransaction *t : delivered) {
        const QString in = Money::fromRaw(t->AmountIn()).toString();
        const QString out = Money::fromRaw(t->AmountOut()).toString();
        if (args.has(QStringLiteral("--json"))) {
            list.append(QJsonObject{{QStringLiteral("date"), dateText(t->Date())}, {QStringLiteral("in"), in},
                                    {QStringLiteral("out"), out}, {QStringLiteral("reference"), t->Reference()},
                                    {QStringLiteral("account"), t->AccountName()}, {QStringLiteral("notes"), t->Notes()},
                                    {QStringLiteral("type"), t->TransactionType()}});
        } else {
            cliOut() << dateText(t->Date()) << '\t' << in << '\t' << out << '\t' << t->Reference() << '\t'
                     << t->AccountName() << '\t' << t->Notes() << '\t' << t->TransactionType() << '\n';
        }
    }
    if (args.has(QStringLiteral("--json"))) {
        cliOut() << QJsonDocument(QJsonObject{{QStringLiteral("transactions"), list},
                                              {QStringLiteral("date_order_switched"), switched}})
                        .toJson(QJsonDocument::Compact)
                 << '\n';
    } else {
        cliOut() << "date order switched: " << (switched ? "yes" : "no") << '\n';
    }
    return cliOk;
}

int runImport(const TCliArgs &args)
{
    if (args.positional.size() != 2)
        return cliUsage;
    const QString statement = args.positional.at(1);
    int choice = 0;
    TCSVConfigProvider provider;
    if (!dateChoice(args, &choice) || !csvProvider(args, statement, &provider))
        return cliUsage;
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return cliFailed;
    dm.LoadLedgerData();
    TImportSession session(dm);
    session.Learn = !args.has(QStringLiteral("--no-learn"));
    session.DateChoice = choice;
    session.CSVProvider = provider;
    if (!session.ShowFile(statement)) {
        cliErr() << statement << ": " << session.Error << "\n";
        return cliFailed;
    }
    session.AddImportedTransactions();
    if (args.has(QStringLiteral("--json"))) {
        cliOut() << QJsonDocument(QJsonObject{{QStringLiteral("read"), session.CountRead},
                                              {QStringLiteral("already_present"), session.CountAlreadyPresent},
                                              {QStringLiteral("unchecked_payment"), session.CountPaymentUnchecked},
                                              {QStringLiteral("categorised_by_patterns"), session.CountByPatterns},
                                              {QStringLiteral("without_date"), session.CountWithoutDate},
                                              {QStringLiteral("stored"), session.CountStored}})
                        .toJson(QJsonDocument::Compact)
                 << '\n';
    } else {
        cliOut() << "read: " << session.CountRead << "\nalready present: " << session.CountAlreadyPresent
                 << "\nunchecked (payment): " << session.CountPaymentUnchecked
                 << "\ncategorised by patterns: " << session.CountByPatterns
                 << "\nskipped without date: " << session.CountWithoutDate << "\nstored: " << session.CountStored << '\n';
    }
    return cliOk;
}

const TCliRegistration parse(QStringLiteral("parse"),
    {QStringLiteral("parse STATEMENT [--dates mdy|dmy] [--separator C] [--csv-map KEY=COLUMN,...] [--json]"),
     kOptions, runParse});

const TCliRegistration import(QStringLiteral("import"),
    {QStringLiteral("import FILE STATEMENT [--dates mdy|dmy] [--separator C] [--csv-map KEY=COLUMN,...] [--no-learn] [--json] [--password-env VAR]"),
     kOptions, runImport, {QStringLiteral("--no-learn")}});

} // namespace
