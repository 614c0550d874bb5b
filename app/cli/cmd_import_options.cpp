/*
 * Helpers shared by the parse and import commands. They cover the options both commands take,
 * turning --dates into a date-order request, telling which statement formats need a date order,
 * and checking a statement file and its CSV columns. prepareStatement checks the file first. Only
 * for a .csv statement, and only when asked, does it call statementCSVConfig, which guesses the
 * columns with --separator, lays --csv-map over them and checks the result. Every failure is
 * printed to the error stream and returned as an exit code, or as false for the date order.
 */
#include "cmd_import_options.h"

#include "import/csv_mapping.h"
#include "import/csv_reader.h"
#include "import/import_parser.h"
#include "import/parse_utils.h"

const QStringList &statementOptions()
{
    // A function-local static, built on the first call; callers get a reference to it.
    static const QStringList options{QStringLiteral("--dates"), QStringLiteral("--separator"),
                                     QStringLiteral("--csv-map"), QStringLiteral("--password-env")};
    return options;
}

// The request is set to Automatic before anything else, so the caller has a defined value whether
// --dates is absent or wrong.
bool statementDateOrder(const TCliArgs &args, TDateOrderRequest *order)
{
    *order = TDateOrderRequest::Automatic();
    if (!args.has(QStringLiteral("--dates")))
        return true;
    const QString d = args.value(QStringLiteral("--dates"));
    // Only the exact strings "mdy" and "dmy" are accepted; anything else is refused as a usage
    // error.
    if (d != QLatin1String("mdy") && d != QLatin1String("dmy")) {
        cliRefuse(QStringLiteral("--dates takes mdy or dmy"));
        return false;
    }
    *order = TDateOrderRequest::Chosen(d == QLatin1String("dmy") ? TDateOrder::DayFirst : TDateOrder::MonthFirst);
    return true;
}

bool statementHasDatedFormat(const QString &file)
{
    // QIF and CSV are the only extensions reported as needing a date order; every other extension
    // gives false.
    const QString extension = UpperFileExtension(file);
    return extension == QLatin1String("QIF") || extension == QLatin1String("CSV");
}

const char *dateOrderKey(TDateOrder order)
{
    // Any order other than DayFirst is reported as "mdy".
    return order == TDateOrder::DayFirst ? "dmy" : "mdy";
}

int statementCSVConfig(const TCliArgs &args, const QString &file, const QString &shown, TCSVConfig *config)
{
    *config = GuessCSVConfig(file, args.value(QStringLiteral("--separator")));
    QString error;
    // When the guess finds no CSV dataset, the file is rejected before any mapping is tried.
    if (!config->CSVDataset) {
        cliErr() << shown << ": cannot read: not a CSV file\n";
        return cliFailed;
    }
    // --csv-map is applied over the guessed columns, and the result is then checked for import.
    // Both steps report through the same refusal.
    if ((args.has(QStringLiteral("--csv-map")) && !ApplyCSVMapping(*config, args.value(QStringLiteral("--csv-map")), &error))
        || !CheckCSVConfigForImport(*config, &error))
        return cliRefuse(shown + QStringLiteral(": ") + error);
    // complete is set only after both checks pass; TImportCliUi answers with this flag.
    config->complete = true;
    return cliOk;
}

int prepareStatement(const TCliArgs &args, const QString &file, const QString &shown, TCSVConfig *config,
                     bool columns)
{
    // The CSV columns are guessed before the file is read: its lines are looked at now.
    const bool csv = UpperFileExtension(file) == QLatin1String("CSV");
    const QString error = CheckStatementFile(file, csv);
    if (!error.isEmpty()) {
        cliErr() << shown << ": " << error << "\n";
        return cliFailed;
    }
    // For import (columns false) or a statement that is not CSV, config is left untouched and the
    // file check alone decides.
    if (!columns || !csv)
        return cliOk;
    return statementCSVConfig(args, file, shown, config);
}
