// import: a bank statement read as the import window reads it, and stored.
#include "cli_ledger.h"
#include "ledger/accounts.h"
#include "cli_stdin.h"
#include "cmd_import_options.h"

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

// The CSV columns of an import: the preset of --preset, or the preset made for
// the file's header when the columns are not given on the command line, or the
// guesses with --csv-map on top. --csv-map also applies over a named preset.
int importCSVConfig(const TCliArgs &args, Tdm &dm, const QString &file, const QString &shown, TCSVConfig *config)
{
    // Presets are read through dm, so this runs only once the ledger is open; runImport calls it
    // after cliOpenLedger.
    TCSVPresets presets(dm);
    std::optional<TCSVPreset> preset;
    // A preset is chosen in this order. A named --preset comes first. Otherwise a preset is
    // matched to the file, but only when neither --csv-map nor --separator is given, because
    // either of those means the user describes the columns. With no preset, the guessed columns
    // are used.
    if (args.has(QStringLiteral("--preset"))) {
        preset = presets.Find(args.value(QStringLiteral("--preset")));
        // An unknown name is a usage error; the message lists the presets that do exist, or says
        // there are none.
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
    // No preset chosen or matched: the columns come from guessing plus --csv-map, as they do for
    // parse.
    if (!preset)
        return statementCSVConfig(args, file, shown, config);
    QString error;
    *config = CSVConfigFromPreset(*preset, file, &error);
    // When the preset does not fit this file, config->complete stays false and error says why.
    if (!config->complete) {
        cliErr() << shown << ": " << error << "\n";
        return cliFailed;
    }
    // --csv-map is laid over the preset's columns, and the combined result must still pass the
    // import check.
    if ((args.has(QStringLiteral("--csv-map")) && !ApplyCSVMapping(*config, args.value(QStringLiteral("--csv-map")), &error))
        || !CheckCSVConfigForImport(*config, &error))
        return cliRefuse(shown + QStringLiteral(": ") + error);
    // The preset name is printed only in text mode, so that --json output stays one JSON object.
    if (!args.has(QStringLiteral("--json")))
        cliOut() << "preset: " << preset->Name << '\n';
    return cliOk;
}

// The command line's answers, with the CSV columns given on it.
class TImportCliUi : public TCliUi
{
public:
    // The configuration is held by value and can be replaced once the columns are settled.
    explicit TImportCliUi(TCSVConfig csv = {}) : m_csv(std::move(csv)) {}
    void SetCSVConfig(TCSVConfig csv) { m_csv = std::move(csv); }
    // The file name is ignored: every request gets the one configuration, and its complete flag is
    // the answer.
    bool GetCSVConfig(const QString &, TCSVConfig *config) override
    {
        *config = m_csv;
        return m_csv.complete;
    }

private:
    TCSVConfig m_csv;
};

// An invalid date gives an empty string, so a missing sample date leaves a blank in the message.
QString dateText(const QDate &d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }

// The parenthesised sample, for example "(text is month-first date, day-first date)", is added
// only when the decision kept a sample text.
QString undecidedDatesText(const TDateOrderDecision &dates)
{
    QString sample;
    if (!dates.SampleText.isEmpty())
        sample = QStringLiteral(" (%1 is %2 month first, %3 day first)")
                     .arg(dates.SampleText, dateText(dates.SampleMonthFirst), dateText(dates.SampleDayFirst));
    return QStringLiteral("the dates read both month first and day first%1, and nothing tells which: the locale is C "
                          "and no preset or --dates decides; nothing was stored. Give --dates mdy or --dates dmy")
        .arg(sample);
}

// Declared ahead of runImport, which calls it; its definition follows runImport.
int chooseAccount(const TCliArgs &args, Tdm &dm, TImportSession &session, const QString &shown);

// Steps run in this order. The statement file is checked before the ledger is opened. The columns
// are settled with the ledger open, so presets count. The statement is then loaded, its date order
// checked and duplicates optionally kept. The account is chosen next, and only then is anything
// stored.
int runImport(const TCliArgs &args)
{
    // Exactly the budget file and the statement are taken; every other argument has to be an
    // option.
    if (args.positional.size() != 2)
        return cliUsage;
    const TCliStatementInput input(args.positional.at(1));
    if (!input.error.isEmpty()) {
        cliErr() << "error: " << input.error << "\n";
        return cliFailed;
    }
    const QString statement = input.fileName();
    const QString shown = input.displayName();
    TDateOrderRequest order;
    if (!statementDateOrder(args, &order))
        return cliUsage;
    TCSVConfig csv;
    // columns is false here, so only the file is checked. Its CSV columns are settled later, in
    // importCSVConfig, once the ledger's presets can be read.
    if (const int code = prepareStatement(args, statement, shown, &csv, false); code != cliOk)
        return code;
    TImportCliUi ui;
    Tdm dm(nullptr, &ui);
    // The last argument is true, since the import writes to the ledger.
    if (!cliOpenLedger(dm, args, args.positional.first(), true))
        return cliFailed;
    // Only a .csv statement goes through presets and column mapping; --preset given with any other
    // format is refused.
    if (UpperFileExtension(statement) == QLatin1String("CSV")) {
        if (const int code = importCSVConfig(args, dm, statement, shown, &csv); code != cliOk)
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
    // A failed run stops here only when the session recorded an error; a false result with an
    // empty Error goes on.
    if (!loader.Run(statement, csv) && !session.Error.isEmpty()) {
        cliErr() << shown << ": " << session.Error << "\n";
        return cliFailed;
    }
    // A script under the C or POSIX locale has no order of its own: a statement whose
    // dates read as other days either way is not stored on a guess.
    if (QLocale().language() == QLocale::C && session.Dates.Guessed()) {
        // The stored-nothing message names the sample and asks for --dates.
        cliErr() << shown << ": " << undecidedDatesText(session.Dates) << "\n";
        return cliFailed;
    }
    // With --keep-duplicates, entries flagged as duplicates of an existing row are checked again,
    // but only those with a valid date; undated ones are left as they were.
    if (args.has(QStringLiteral("--keep-duplicates")))
        for (TImportEntry &e : session.Entries())
            if (e.duplicateOf > 0 && e.record->FDate.isValid())
                e.checked = true;
    // chooseAccount may set TargetAccount, so it has to run before AddImportedTransactions.
    if (const int code = chooseAccount(args, dm, session, shown); code != cliOk)
        return code;
    session.AddImportedTransactions();
    // A store error means nothing was stored, even though the statement was read.
    if (!session.StoreError.isEmpty()) {
        cliErr() << "nothing was stored: " << session.StoreError << "\n";
        return cliFailed;
    }
    const bool json = args.has(QStringLiteral("--json"));
    // The date-order explanation is printed only for QIF and CSV statements that contained dates,
    // and only in text mode.
    if (statementHasDatedFormat(statement) && session.Dates.HasDates() && !json)
        cliOut() << session.Dates.Explanation() << '\n';
    if (json) {
        // Every counter appears in the JSON, zero or not. This differs from the text form, which
        // leaves out some zero lines.
        QJsonObject counts{{QStringLiteral("read"), session.CountRead},
                                              {QStringLiteral("already_present"), session.CountAlreadyPresent},
                                              {QStringLiteral("unchecked_payment"), session.CountPaymentUnchecked},
                                              {QStringLiteral("categorised_by_patterns"), session.CountByPatterns},
                                              {QStringLiteral("without_date"), session.CountWithoutDate},
                                              {QStringLiteral("date_unreadable"), session.CountDateUnreadable},
                                              {QStringLiteral("possible_duplicates"), session.CountPossibleDuplicates},
                                              {QStringLiteral("no_cash_moved"), session.CountNoCashMoved},
                                              {QStringLiteral("split_remainders"), session.CountSplitRemainders},
                                              {QStringLiteral("stored"), session.CountStored}};
        // preset and preset_saved are added only when the session reports a name.
        if (!session.PresetApplied.isEmpty())
            counts.insert(QStringLiteral("preset"), session.PresetApplied);
        if (!session.PresetSaved.isEmpty())
            counts.insert(QStringLiteral("preset_saved"), session.PresetSaved);
        // date_order is "dmy" only for DayFirst; every other order is written as "mdy".
        if (statementHasDatedFormat(statement) && session.Dates.HasDates()) {
            counts.insert(QStringLiteral("date_order"),
                          session.Dates.Order == TDateOrder::DayFirst ? QStringLiteral("dmy") : QStringLiteral("mdy"));
            counts.insert(QStringLiteral("date_order_either_way"), session.Dates.EitherWay);
        }
        cliOut() << QJsonDocument(counts).toJson(QJsonDocument::Compact) << '\n';
    } else {
        // The possible-duplicates line shows whether those rows were stored (--keep-duplicates) or
        // skipped.
        cliOut() << "read: " << session.CountRead << "\nalready present: " << session.CountAlreadyPresent
                 << "\nunchecked (payment): " << session.CountPaymentUnchecked
                 << "\ncategorised by patterns: " << session.CountByPatterns
                 << "\nskipped without date: " << session.CountWithoutDate
                 << "\ndate unreadable: " << session.CountDateUnreadable
                 << "\npossible duplicates: " << session.CountPossibleDuplicates
                 << (args.has(QStringLiteral("--keep-duplicates")) ? " (stored)" : " (skipped)");
        // The investment and split-remainder lines appear only when their count is above zero.
        if (session.CountNoCashMoved > 0)
            cliOut() << "\ninvestment records, no cash moved: " << session.CountNoCashMoved << " (skipped)";
        if (session.CountSplitRemainders > 0)
            cliOut() << "\nsplit remainders (parts short of the total): " << session.CountSplitRemainders;
        cliOut() << "\nstored: " << session.CountStored << '\n';
        if (!session.PresetSaved.isEmpty())
            cliOut() << "preset saved: " << session.PresetSaved << '\n';
    }
    return cliOk;
}

// The account of the statement's rows: the one its identity was mapped to,
// --account (remembered for the statement's account), or with one open account
// that one. A statement of several accounts not mapped yet is refused: --account
// would put them together.
int chooseAccount(const TCliArgs &args, Tdm &dm, TImportSession &session, const QString &shown)
{
    // Unmapped holds the statement's account identities that no ledger account answers to yet; an
    // empty identity is possible, as the wording below handles.
    const QStringList unmapped = session.UnmappedAccounts();
    // --account must name an open account. Even then, a statement with two or more unmapped
    // identities is refused, so that they are not merged into one account.
    if (args.has(QStringLiteral("--account"))) {
        const std::optional<TAccount> a = FindAccount(dm.Connection(), args.value(QStringLiteral("--account")));
        if (!a || a->Closed) {
            cliErr() << "no open account " << args.value(QStringLiteral("--account")) << "\n";
            return cliFailed;
        }
        if (unmapped.size() > 1) {
            cliErr() << shown << ": the statement holds " << unmapped.size()
                     << " accounts that no account of the ledger answers to yet; --account would put them together\n";
            return cliFailed;
        }
        session.TargetAccount = a->Id;
        return cliOk;
    }
    // Without --account, the open accounts are counted. With three open accounts and one unmapped
    // identity the import is refused. With a single open account it goes ahead and TargetAccount
    // is left as the session has it.
    int open = 0;
    for (const TAccount &a : LoadAccounts(dm.Connection()))
        open += a.Closed ? 0 : 1;
    if (open > 1 && !unmapped.isEmpty()) {
        // An empty first identity gets the generic wording instead of an empty name.
        const QString which = unmapped.first().isEmpty() ? QStringLiteral("the statement's account")
                                                         : QStringLiteral("the statement's account %1").arg(unmapped.first());
        cliErr() << shown << ": " << which << " is not one of the ledger's accounts yet: name it with --account NAME\n";
        return cliFailed;
    }
    return cliOk;
}

// The valued options are the shared statement options plus --preset and --account. --no-learn and
// --keep-duplicates come in a list of their own, as --replace does for copy.
const TCliRegistration import(QStringLiteral("import"),
    {QStringLiteral("import FILE STATEMENT [--dates mdy|dmy] [--separator C] [--csv-map KEY=COLUMN,...] [--preset NAME] [--account NAME] [--no-learn] [--keep-duplicates] [--json] [--password-env VAR]"
                    "  import a statement (- for standard input) into the budget file"),
     statementOptions() + QStringList{QStringLiteral("--preset"), QStringLiteral("--account")}, runImport, {QStringLiteral("--no-learn"), QStringLiteral("--keep-duplicates")}});

} // namespace
