// What each option of tallowby-cli means, for "help COMMAND". A new command adds its own lines here.
#include "cli_help.h"

#include <QHash>

namespace {

const QHash<QString, QString> &optionTexts()
{
    static const QHash<QString, QString> texts{
        // Shared by many commands.
        {QStringLiteral("--password-env"), QStringLiteral("take the budget file's password from the environment variable VAR")},
        {QStringLiteral("--json"), QStringLiteral("write the result as JSON")},
        {QStringLiteral("--month"), QStringLiteral("the month, as YYYY-MM")},
        {QStringLiteral("--help"), QStringLiteral("show this help")},
        // Statements.
        {QStringLiteral("--dates"),
         QStringLiteral("read the statement's dates month first (mdy) or day first (dmy); without it the order that "
                        "reads every date is used, and where both do, the locale's")},
        {QStringLiteral("--separator"), QStringLiteral("the CSV field separator, when it is not guessed right")},
        {QStringLiteral("--csv-map"), QStringLiteral("CSV columns by number, e.g. date=1,amount=3,notes=2")},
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

        // Days and ranges.
        {QStringLiteral("--from"), QStringLiteral("the first day, as YYYY-MM-DD")},
        {QStringLiteral("--to"), QStringLiteral("the last day, as YYYY-MM-DD")},
        {QStringLiteral("delete-range --backup"), QStringLiteral("back up the budget file before deleting")},
        // Reports and charts.
        {QStringLiteral("report --template"),
         QStringLiteral("transactions, categories, categories-simple, categories-12months or categories-group")},
        {QStringLiteral("report --pdf"), QStringLiteral("write the report as PDF to OUT (- for standard output)")},
        {QStringLiteral("report --html"), QStringLiteral("write the report as HTML to OUT (- for standard output)")},
        {QStringLiteral("report --odt"), QStringLiteral("write the report as ODT to OUT (- for standard output)")},
        {QStringLiteral("report --paper"),
         QStringLiteral("the paper size, a4 or letter (default: the one of the user's locale)")},
        {QStringLiteral("chart --pie"), QStringLiteral("the expenses pie instead of the totals overview")},
        {QStringLiteral("chart --period"), QStringLiteral("the pie's period: month, ytd or 12months")},
        {QStringLiteral("chart --groups"), QStringLiteral("slices by category group instead of category")},
        {QStringLiteral("chart --all"), QStringLiteral("every category, not only the ten largest")},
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
        // Updates and web links.
        {QStringLiteral("--install-dir"), QStringLiteral("install the offered version over DIR/tallowby")},
        {QStringLiteral("--test-key"), QStringLiteral("trust the base64 key in FILE and allow http://127.0.0.1 (for tests)")},
        {QStringLiteral("--site"), QStringLiteral("the web site to list the pages of, instead of this build's")},
    };
    return texts;
}

} // namespace

QString cliOptionText(const QString &command, const QString &option)
{
    const QHash<QString, QString> &texts = optionTexts();
    const QString own = texts.value(command + QLatin1Char(' ') + option);
    return own.isEmpty() ? texts.value(option) : own;
}
