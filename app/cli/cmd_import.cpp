// parse and import: bank statements read as the import window reads them.
#include "cli_ledger.h"
#include "cli_stdin.h"

#include "import/parsed_transaction.h"
#include "import/csv_mapping.h"
#include "import/csv_presets.h"
#include "import/dm_import.h"
#include "import/import_parser.h"
#include "import/import_session.h"
#include "import/parse_utils.h"
#include "import/statement_loader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QStringList kOptions{QStringLiteral("--dates"), QStringLiteral("--separator"), QStringLiteral("--csv-map"),
                           QStringLiteral("--password-env")};
const QStringList kImportOptions = kOptions + QStringList{QStringLiteral("--preset")};

// Without --dates the file's own dates decide, and where they read both ways the locale does.
bool dateOrder(const TCliArgs &args, TDateOrderRequest *order)
{
    *order = TDateOrderRequest::Automatic();
    if (!args.has(QStringLiteral("--dates")))
        return true;
    const QString d = args.value(QStringLiteral("--dates"));
    if (d != QLatin1String("mdy") && d != QLatin1String("dmy")) {
        cliRefuse(QStringLiteral("--dates takes mdy or dmy"));
        return false;
    }
    *order = TDateOrderRequest::Chosen(d == QLatin1String("dmy") ? TDateOrder::DayFirst : TDateOrder::MonthFirst);
    return true;
}

bool datedFormat(const QString &file)
{
    const QString extension = UpperFileExtension(file);
    return extension == QLatin1String("QIF") || extension == QLatin1String("CSV");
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

// Checks the statement file, then its CSV columns (only for a .csv file, and
// unless the columns come later from a preset).
int prepareStatement(const TCliArgs &args, const QString &file, TCSVConfig *config, bool columns = true)
{
    const QString error = CheckStatementFile(file);
    if (!error.isEmpty()) {
        cliErr() << file << ": " << error << "\n";
        return cliFailed;
    }
    if (!columns || UpperFileExtension(file) != QLatin1String("CSV"))
        return cliOk;
    return csvConfig(args, file, config);
}

// The CSV columns of an import: the preset of --preset, or the preset made for
// the file's header when the columns are not given on the command line, or the
// guesses with --csv-map on top. --csv-map also applies over a named preset.
int importCSVConfig(const TCliArgs &args, Tdm &dm, const QString &file, TCSVConfig *config)
{
    TCSVPresets presets(dm);
    std::optional<TCSVPreset> preset;
    if (args.has(QStringLiteral("--preset"))) {
        preset = presets.Find(args.value(QStringLiteral("--preset")));
        if (!preset) {
            QStringList names;
            for (const TCSVPreset &p : presets.List())
                names << p.Name;
            cliErr() << "no preset named \"" << args.value(QStringLiteral("--preset")) << "\"; "
                     << (names.isEmpty() ? QStringLiteral("the budget file has no presets")
                                         : QStringLiteral("presets: ") + names.join(QStringLiteral(", ")))
                     << "\n";
            return cliUsage;
        }
    } else if (!args.has(QStringLiteral("--csv-map")) && !args.has(QStringLiteral("--separator"))) {
        preset = presets.Match(file);
    }
    if (!preset)
        return csvConfig(args, file, config);
    QString error;
    *config = CSVConfigFromPreset(*preset, file, &error);
    if (!config->complete) {
        cliErr() << file << ": " << error << "\n";
        return cliFailed;
    }
    if ((args.has(QStringLiteral("--csv-map")) && !ApplyCSVMapping(*config, args.value(QStringLiteral("--csv-map")), &error))
        || !CheckCSVConfigForImport(*config, &error))
        return cliRefuse(file + QStringLiteral(": ") + error);
    if (!args.has(QStringLiteral("--json")))
        cliOut() << "preset: " << preset->Name << '\n';
    return cliOk;
}

// The command line's answers, with the CSV columns given on it.
class TImportCliUi : public TCliUi
{
public:
    explicit TImportCliUi(TCSVConfig csv = {}) : m_csv(std::move(csv)) {}
    void SetCSVConfig(TCSVConfig csv) { m_csv = std::move(csv); }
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
    const TCliStatementInput input(args.positional.first());
    if (!input.error.isEmpty()) {
        cliErr() << "error: " << input.error << "\n";
        return cliFailed;
    }
    const QString file = input.fileName();
    TDateOrderRequest order;
    if (!dateOrder(args, &order))
        return cliUsage;
    TCSVConfig csv;
    if (const int code = prepareStatement(args, file, &csv); code != cliOk)
        return code;
    TParsedAccountRegistry parsed;
    QList<TParsedTransaction *> delivered;
    const TStatementRead read = ImportStatementFile(
        file, order, parsed, [&] { delivered.clear(); },
        [&](TParsedTransaction *t) { delivered << t; }, {}, [&csv](const QString &) { return csv; });
    if (!read.Error.isEmpty()) {
        cliErr() << file << ": " << read.Error << "\n";
        return cliFailed;
    }
    // The JSON goes out one transaction at a time, never as one document in memory;
    // the text is the compact document's, whose keys come in sorted order.
    const bool json = args.has(QStringLiteral("--json"));
    const TDateOrderDecision &dates = read.Dates;
    const bool dated = datedFormat(file) && dates.HasDates();
    if (json) {
        cliOut() << "{";
        if (dated)
            cliOut() << "\"date_order\":\"" << (dates.Order == TDateOrder::DayFirst ? "dmy" : "mdy")
                     << "\",\"date_order_either_way\":" << (dates.EitherWay ? "true" : "false") << ",";
        cliOut() << "\"date_order_switched\":" << (dates.Switched ? "true" : "false") << ",\"transactions\":[";
    } else if (dated) {
        cliErr() << dates.Explanation() << '\n';
    }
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
        cliOut() << "date order switched: " << (dates.Switched ? "yes" : "no") << '\n';
    }
    return cliOk;
}

int runImport(const TCliArgs &args)
{
    if (args.positional.size() != 2)
        return cliUsage;
    const TCliStatementInput input(args.positional.at(1));
    if (!input.error.isEmpty()) {
        cliErr() << "error: " << input.error << "\n";
        return cliFailed;
    }
    const QString statement = input.fileName();
    TDateOrderRequest order;
    if (!dateOrder(args, &order))
        return cliUsage;
    TCSVConfig csv;
    if (const int code = prepareStatement(args, statement, &csv, false); code != cliOk)
        return code;
    TImportCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return cliFailed;
    if (UpperFileExtension(statement) == QLatin1String("CSV")) {
        if (const int code = importCSVConfig(args, dm, statement, &csv); code != cliOk)
            return code;
        ui.SetCSVConfig(csv);
    } else if (args.has(QStringLiteral("--preset"))) {
        return cliRefuse(QStringLiteral("--preset is for CSV statements"));
    }
    dm.LoadLedgerData();
    TImportSession session(dm);
    // The columns were settled above, presets included.
    session.UsePresets = false;
    session.Learn = !args.has(QStringLiteral("--no-learn"));
    session.DateOrder = order;
    // The window's loading, run here on this thread.
    TStatementLoader loader(session);
    if (!loader.Run(statement, csv) && !session.Error.isEmpty()) {
        cliErr() << statement << ": " << session.Error << "\n";
        return cliFailed;
    }
    if (args.has(QStringLiteral("--keep-duplicates")))
        for (TImportEntry &e : session.Entries())
            if (e.duplicateOf > 0 && e.record->FDate.isValid())
                e.checked = true;
    session.AddImportedTransactions();
    if (!session.StoreError.isEmpty()) {
        cliErr() << "nothing was stored: " << session.StoreError << "\n";
        return cliFailed;
    }
    const bool json = args.has(QStringLiteral("--json"));
    if (datedFormat(statement) && session.Dates.HasDates() && !json)
        cliOut() << session.Dates.Explanation() << '\n';
    if (json) {
        QJsonObject counts{{QStringLiteral("read"), session.CountRead},
                                              {QStringLiteral("already_present"), session.CountAlreadyPresent},
                                              {QStringLiteral("unchecked_payment"), session.CountPaymentUnchecked},
                                              {QStringLiteral("categorised_by_patterns"), session.CountByPatterns},
                                              {QStringLiteral("without_date"), session.CountWithoutDate},
                                              {QStringLiteral("date_unreadable"), session.CountDateUnreadable},
                                              {QStringLiteral("possible_duplicates"), session.CountPossibleDuplicates},
                                              {QStringLiteral("stored"), session.CountStored}};
        if (!session.PresetApplied.isEmpty())
            counts.insert(QStringLiteral("preset"), session.PresetApplied);
        if (!session.PresetSaved.isEmpty())
            counts.insert(QStringLiteral("preset_saved"), session.PresetSaved);
        if (datedFormat(statement) && session.Dates.HasDates()) {
            counts.insert(QStringLiteral("date_order"),
                          session.Dates.Order == TDateOrder::DayFirst ? QStringLiteral("dmy") : QStringLiteral("mdy"));
            counts.insert(QStringLiteral("date_order_either_way"), session.Dates.EitherWay);
        }
        cliOut() << QJsonDocument(counts).toJson(QJsonDocument::Compact) << '\n';
    } else {
        cliOut() << "read: " << session.CountRead << "\nalready present: " << session.CountAlreadyPresent
                 << "\nunchecked (payment): " << session.CountPaymentUnchecked
                 << "\ncategorised by patterns: " << session.CountByPatterns
                 << "\nskipped without date: " << session.CountWithoutDate
                 << "\ndate unreadable: " << session.CountDateUnreadable
                 << "\npossible duplicates: " << session.CountPossibleDuplicates
                 << (args.has(QStringLiteral("--keep-duplicates")) ? " (stored)" : " (skipped)")
                 << "\nstored: " << session.CountStored << '\n';
        if (!session.PresetSaved.isEmpty())
            cliOut() << "preset saved: " << session.PresetSaved << '\n';
    }
    return cliOk;
}

const TCliRegistration parse(QStringLiteral("parse"),
    {QStringLiteral("parse STATEMENT [--dates mdy|dmy] [--separator C] [--csv-map KEY=COLUMN,...] [--json]  read a statement (- for standard input) and list its transactions"),
     kOptions, runParse});

const TCliRegistration import(QStringLiteral("import"),
    {QStringLiteral("import FILE STATEMENT [--dates mdy|dmy] [--separator C] [--csv-map KEY=COLUMN,...] [--preset NAME] [--no-learn] [--keep-duplicates] [--json] [--password-env VAR]"
                    "  import a statement (- for standard input) into the budget file"),
     kImportOptions, runImport, {QStringLiteral("--no-learn"), QStringLiteral("--keep-duplicates")}});

} // namespace
