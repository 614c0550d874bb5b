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

// The CSV columns: the guessed ones with --csv-map on top. Prints why not and
// gives the exit code when they cannot be had.
int csvConfig(const TCliArgs &args, const QString &file, TCSVConfig *config)
{
    *config = GuessCSVConfig(file, args.value(QStringLiteral("--separator")));
    QString error;
    int code = cliOk;
    if (!config->CSVDataset) {
        error = QStringLiteral("cannot read: not a CSV file");
        code = cliFailed;
    } else if ((args.has(QStringLiteral("--csv-map"))
                && !ApplyCSVMapping(*config, args.value(QStringLiteral("--csv-map")), &error))
               || !CheckCSVConfigForImport(*config, &error)) {
        code = cliUsage;
    }
    if (code == cliUsage)
        return cliRefuse(file + QStringLiteral(": ") + error);
    if (code != cliOk) {
        cliErr() << file << ": " << error << "\n";
        return code;
    }
    config->complete = true;
    return cliOk;
}

// Checks the statement file, then its CSV columns (only for a .csv file).
int prepareStatement(const TCliArgs &args, const QString &file, TCSVConfig *config)
{
    const QString error = CheckStatementFile(file);
    if (!error.isEmpty()) {
        cliErr() << file << ": " << error << "\n";
        return cliFailed;
    }
    if (UpperFileExtension(file) != QLatin1String("CSV"))
        return cliOk;
    return csvConfig(args, file, config);
}

// The command line's answers, with the CSV columns given on it.
class TImportCliUi : public TCliUi
{
public:
    explicit TImportCliUi(TCSVConfig csv) : m_csv(std::move(csv)) {}
    bool GetCSVConfig(const QString &, TCSVConfig *config) override
    {
        *config = m_csv;
        return m_csv.complete;
    }

private:
    TCSVConfig m_csv;
};

QString dateText(const QDate &d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }

int runParse(const TCliArgs &args)
{
    if (args.positional.size() != 1)
        return cliUsage;
    const QString file = args.positional.first();
    int choice = 0;
    if (!dateChoice(args, &choice))
        return cliUsage;
    TCSVConfig csv;
    if (const int code = prepareStatement(args, file, &csv); code != cliOk)
        return code;
    TParsedAccountRegistry parsed;
    QList<TParsedTransaction *> delivered;
    bool switched = false;
    const TStatementRead read = ImportStatementFile(
        file, choice, parsed, [&] { delivered.clear(); switched = !switched; },
        [&](TParsedTransaction *t) { delivered << t; }, {}, [&csv](const QString &) { return csv; });
    if (!read.Error.isEmpty()) {
        cliErr() << file << ": " << read.Error << "\n";
        return cliFailed;
    }
    // The JSON goes out one transaction at a time, never as one document in memory;
    // the text is the compact document's, whose keys come in sorted order.
    const bool json = args.has(QStringLiteral("--json"));
    if (json)
        cliOut() << "{\"date_order_switched\":" << (switched ? "true" : "false") << ",\"transactions\":[";
    bool first = true;
    for (TParsedTransaction *t : delivered) {
        const QString in = Money::fromRaw(t->AmountIn()).toString();
        const QString out = Money::fromRaw(t->AmountOut()).toString();
        if (json) {
            if (!first)
                cliOut() << ',';
            first = false;
            cliOut() << QJsonDocument(QJsonObject{{QStringLiteral("date"), dateText(t->Date())}, {QStringLiteral("in"), in},
                                    {QStringLiteral("out"), out}, {QStringLiteral("reference"), t->Reference()},
                                    {QStringLiteral("account"), t->AccountName()}, {QStringLiteral("notes"), t->Notes()},
                                    {QStringLiteral("type"), t->TransactionType()},
                                    {QStringLiteral("date_unreadable"), t->DateUnreadable()}})
                            .toJson(QJsonDocument::Compact);
        } else {
            cliOut() << dateText(t->Date()) << '\t' << in << '\t' << out << '\t' << t->Reference() << '\t'
                     << t->AccountName() << '\t' << t->Notes() << '\t' << t->TransactionType();
            // The date shown is the day of reading.
            if (t->DateUnreadable())
                cliOut() << "\tdate unreadable";
            cliOut() << '\n';
        }
    }
    if (json) {
        cliOut() << "]}\n";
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
    if (!dateChoice(args, &choice))
        return cliUsage;
    TCSVConfig csv;
    if (const int code = prepareStatement(args, statement, &csv); code != cliOk)
        return code;
    TImportCliUi ui(csv);
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return cliFailed;
    dm.LoadLedgerData();
    TImportSession session(dm);
    session.Learn = !args.has(QStringLiteral("--no-learn"));
    session.DateChoice = choice;
    if (!session.ShowFile(statement)) {
        cliErr() << statement << ": " << session.Error << "\n";
        return cliFailed;
    }
    session.AddImportedTransactions();
    if (!session.StoreError.isEmpty()) {
        cliErr() << "nothing was stored: " << session.StoreError << "\n";
        return cliFailed;
    }
    if (args.has(QStringLiteral("--json"))) {
        cliOut() << QJsonDocument(QJsonObject{{QStringLiteral("read"), session.CountRead},
                                              {QStringLiteral("already_present"), session.CountAlreadyPresent},
                                              {QStringLiteral("unchecked_payment"), session.CountPaymentUnchecked},
                                              {QStringLiteral("categorised_by_patterns"), session.CountByPatterns},
                                              {QStringLiteral("without_date"), session.CountWithoutDate},
                                              {QStringLiteral("date_unreadable"), session.CountDateUnreadable},
                                              {QStringLiteral("stored"), session.CountStored}})
                        .toJson(QJsonDocument::Compact)
                 << '\n';
    } else {
        cliOut() << "read: " << session.CountRead << "\nalready present: " << session.CountAlreadyPresent
                 << "\nunchecked (payment): " << session.CountPaymentUnchecked
                 << "\ncategorised by patterns: " << session.CountByPatterns
                 << "\nskipped without date: " << session.CountWithoutDate
                 << "\ndate unreadable: " << session.CountDateUnreadable << "\nstored: " << session.CountStored << '\n';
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
