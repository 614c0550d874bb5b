// What each option of tallowby-cli means, for "help COMMAND". A new command adds its own lines here.
#include "cli_help.h"

#include <QHash>

namespace {

// Built once, on the first call, as a function-local static that every later lookup shares. Keys
// come in two forms. A bare option such as "--month" serves every command that offers it. "command
// --option", with one blank between, holds a text for that command only. cliCommandHelp prints the
// text to the right of the option and wraps it there.
const QHash<QString, QString> &optionTexts()
{
    // Several options have both forms. "--password-env" is shared, while "merge --password-env"
    // and "restore --password-env" replace it for those two commands, and "summary --json"
    // replaces "--json". Options with no bare entry, such as "--category", "--preset" or
    // "--rename", have a text only for the commands named in their keys. Any other command that
    // offers them gets an option line without a text.
    static const QHash<QString, QString> texts{
        // Shared by many commands.
        {QStringLiteral("--password-env"), QStringLiteral("take the budget file's password from the environment variable VAR")},
        {QStringLiteral("--json"), QStringLiteral("write the result as JSON")},
        {QStringLiteral("--month"), QStringLiteral("the month, as YYYY-MM")},
        {QStringLiteral("--help"), QStringLiteral("show this help")},
        // Statements.
        {QStringLiteral("--dates"),
         QStringLiteral("read the statement's dates month first (mdy) or day first (dmy); without it the order that "
                        "reads every date is used, and where both do, the order a CSV preset was confirmed with, else "
                        "the locale's (under the C locale such an import is refused)")},
        {QStringLiteral("--separator"),
         QStringLiteral("the CSV field separator, when the one the header line shows is not right")},
        {QStringLiteral("--csv-map"),
         QStringLiteral("CSV columns by name or by number from 1, e.g. date=1,amount=Betrag,payee=3; the keys are "
                        "date, amount, credit, debit, description1 (or payee), description2 (or memo), reference, "
                        "category, checknum and account. Columns named in English, German, French, Spanish, "
                        "Italian or Dutch are mapped without it")},
        {QStringLiteral("import --preset"),
         QStringLiteral("map the CSV columns with the preset NAME; without it a CSV whose header line a preset was "
                        "made for is mapped by that preset")},
        {QStringLiteral("presets --rename"), QStringLiteral("give the preset OLD the name NEW")},
        {QStringLiteral("presets --delete"), QStringLiteral("delete the preset NAME")},
        {QStringLiteral("import --no-learn"), QStringLiteral("do not learn category patterns from this import")},
        {QStringLiteral("import --keep-duplicates"),
         QStringLiteral("store entries that repeat a ledger transaction (same amount and notes within three days) too")},

        // Learned category rules.
        {QStringLiteral("rules --add"), QStringLiteral("add a rule: entries whose notes contain TEXT get the category of --category")},
        {QStringLiteral("rules --delete"), QStringLiteral("delete the rule ID")},
        {QStringLiteral("rules --edit"), QStringLiteral("change the rule ID: its text (--text), its category (--category) or both")},
        {QStringLiteral("rules --try"), QStringLiteral("show the rule and category an import would give to an entry with the notes TEXT")},
        {QStringLiteral("rules --text"), QStringLiteral("the rule's new text")},
        {QStringLiteral("rules --category"), QStringLiteral("the rule's category, by id or by name")},

        // Transactions and categories.
        {QStringLiteral("add-transaction --category"),
         QStringLiteral("the category, by id or by name (tallowby-cli categories FILE lists them)")},
        {QStringLiteral("add-transaction --income"), QStringLiteral("an income instead of an expense")},
        {QStringLiteral("add-transaction --notes"), QStringLiteral("the transaction's notes")},
        {QStringLiteral("add-category --income"), QStringLiteral("an income category instead of an expense category")},
        {QStringLiteral("add-category --group"), QStringLiteral("the category's group")},
        {QStringLiteral("delete-category --replace-with"),
         QStringLiteral("the category that takes over what the deleted one is used for, by id or by name; 0 for none")},
        {QStringLiteral("--ids"), QStringLiteral("ids separated by commas, e.g. 3,5,8")},
        {QStringLiteral("summary --json"),
         QStringLiteral("write the result as JSON: month, the totals under the names the text form uses (TotalIn, "
                        "TotalOut, NetIncome, RunningTotal, ExpectedIn, ExpectedOut), days and categories with "
                        "the fields of the text form")},
        // Days and ranges.
        {QStringLiteral("--from"), QStringLiteral("the first day, as YYYY-MM-DD")},
        {QStringLiteral("--to"), QStringLiteral("the last day, as YYYY-MM-DD")},
        {QStringLiteral("delete-range --backup"), QStringLiteral("back up the budget file before deleting")},
        // Reports and charts.
        {QStringLiteral("report --template"),
         QStringLiteral("transactions, categories, categories-simple, categories-12months, categories-group, budget "
                        "(budget vs. actual of the month) or budget-year (of the month's year)")},
        {QStringLiteral("report --pdf"), QStringLiteral("write the report as PDF to OUT (- for standard output)")},
        {QStringLiteral("report --html"), QStringLiteral("write the report as HTML to OUT (- for standard output)")},
        {QStringLiteral("report --odt"), QStringLiteral("write the report as ODT to OUT (- for standard output)")},
        {QStringLiteral("report --paper"),
         QStringLiteral("the paper size, a4 or letter (default: the one of the user's locale)")},
        {QStringLiteral("chart --pie"), QStringLiteral("the expenses pie instead of the totals overview")},
        {QStringLiteral("chart --period"), QStringLiteral("the pie's period: month, ytd or 12months")},
        {QStringLiteral("chart --groups"), QStringLiteral("slices by category group instead of category")},
        {QStringLiteral("chart --all"), QStringLiteral("every category, not only the ten largest")},
        // Budgets.
        {QStringLiteral("budget --month"),
         QStringLiteral("the month, as YYYY-MM (default: the current one); with --set the amount is for this month only")},
        {QStringLiteral("budget --set"),
         QStringLiteral("set the budget of CATEGORY (a name or an id) to AMOUNT, read as a typed amount; none removes "
                        "it, keep leaves it (to change only --carry)")},
        {QStringLiteral("budget --every-month"),
         QStringLiteral("with --set: the amount is for every month without one of its own (the default)")},
        {QStringLiteral("budget --carry"),
         QStringLiteral("with --set: on carries what is left (or overspent) into the next month from --month (or the "
                        "current month) on; off stops it")},
        {QStringLiteral("budget --estimate"),
         QStringLiteral("show per category the average spent (received, for income) in the 3, 6 or 12 months before "
                        "--month, and that rounded to --round")},
        {QStringLiteral("budget --round"), QStringLiteral("the step the estimate is rounded to (default 1)")},
        {QStringLiteral("budget --apply"), QStringLiteral("store the estimates as every-month amounts, as one action")},
        // Accounts.
        {QStringLiteral("export --account"), QStringLiteral("only the rows of the account NAME (a name or an id)")},
        {QStringLiteral("import --account"),
         QStringLiteral("the account the statement's rows go to, when no account answers to it yet (remembered for "
                        "next time); needed once the ledger has two open accounts")},
        {QStringLiteral("account --add"), QStringLiteral("add an account named NAME")},
        {QStringLiteral("account --kind"), QStringLiteral("with --add: cash, current (the default), card, savings or other")},
        {QStringLiteral("account --opening"), QStringLiteral("with --add: the balance before the account's first row")},
        {QStringLiteral("account --date"), QStringLiteral("with --opening: the day it holds on (default: today)")},
        {QStringLiteral("account --rename"), QStringLiteral("give the account OLD the name NEW")},
        {QStringLiteral("account --close"), QStringLiteral("close the account: its rows stay, no new row goes to it")},
        {QStringLiteral("transfer --from"), QStringLiteral("the account the money leaves (a name or an id)")},
        {QStringLiteral("transfer --to"), QStringLiteral("the account the money goes to (a name or an id)")},
        {QStringLiteral("transfer --notes"), QStringLiteral("the notes of both rows")},
        {QStringLiteral("reconcile --date"), QStringLiteral("the statement's day: rows up to it are compared")},
        {QStringLiteral("reconcile --balance"), QStringLiteral("the statement's ending balance")},
        {QStringLiteral("reconcile --finish"),
         QStringLiteral("when the difference is 0, mark the cleared rows reconciled and record the statement on the "
                        "account, as one action")},
        // Recurring transactions.
        {QStringLiteral("due --approve"), QStringLiteral("enter every due occurrence as a transaction")},
        // Sync between computers.
        {QStringLiteral("sync --folder"),
         QStringLiteral("the sync folder: a folder that a sync tool keeps alike on the computers, never the one that "
                        "holds the budget file")},
        {QStringLiteral("--passphrase-env"),
         QStringLiteral("the sync passphrase from the environment variable VAR; a budget file without a password syncs "
                        "with it, one with a password syncs with its password unless this is given")},
        {QStringLiteral("merge --password-env"),
         QStringLiteral("take the password of the budget file (and of its copy) from the environment variable VAR")},
        {QStringLiteral("sync --forget"),
         QStringLiteral("stop waiting for the computer COMPUTER (as sync prints it), which no longer syncs")},
        // Maintenance.
        {QStringLiteral("--new-password-env"), QStringLiteral("the new password from the environment variable VAR; empty removes it")},
        {QStringLiteral("copy --replace"), QStringLiteral("replace DEST when it exists")},
        {QStringLiteral("restore --password-env"), QStringLiteral("take the password of an encrypted BACKUP from the environment variable VAR")},
        // Updates and web links.
        {QStringLiteral("--install-dir"), QStringLiteral("install the offered version over DIR/tallowby")},
        {QStringLiteral("--test-key"), QStringLiteral("trust the base64 key in FILE and allow http://127.0.0.1 (for tests)")},
        {QStringLiteral("--site"), QStringLiteral("the web site to list the pages of, instead of this build's")},
    };
    // Returned by reference; the hash stays alive until the program ends.
    return texts;
}

} // namespace

// Looks up the text for an option as used by a given command. cliOptionText("import", "--account")
// finds "import --account". cliOptionText("export", "--json") finds no "export --json" and falls
// back to "--json". An option with neither key gives an empty string, and cliCommandHelp then
// prints just the option.
QString cliOptionText(const QString &command, const QString &option)
{
    // Bound by reference, so the static hash is shared and not copied on each call.
    const QHash<QString, QString> &texts = optionTexts();
    // The key is built with exactly one blank, so it matches only entries written as "command
    // --option". Both parts are compared exactly, case included.
    const QString own = texts.value(command + QLatin1Char(' ') + option);
    // An empty command-specific text counts as absent, so the shared text is used. An empty or
    // missing shared text gives an empty string.
    return own.isEmpty() ? texts.value(option) : own;
}
