// presets: the CSV presets of a budget file, listed, renamed and deleted.
#include "cli_ledger.h"

#include "import/csv_presets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A tab separator is shown as [Tab] in the text list, where a raw tab would look like one more
// column break; JSON keeps the raw character.
QString separatorText(QChar c)
{
    return c == u'\t' ? QStringLiteral("[Tab]") : QString(c);
}

// A preset that was never used has an invalid stamp and gets an empty string, in JSON as well,
// never null.
QString stampText(const QDateTime &when)
{
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// "mdy" or "dmy" as a statement of the layout showed or the user chose; null while none did.
QJsonValue dateOrderValue(int order)
{
    if (order == 0)
        return QStringLiteral("mdy");
    if (order == 1)
        return QStringLiteral("dmy");
    return QJsonValue(QJsonValue::Null);
}

int runPresets(const TCliArgs &args)
{
    const bool rename = args.has(QStringLiteral("--rename"));
    const bool remove = args.has(QStringLiteral("--delete"));
    // Both actions given together are refused before the file is opened.
    if (rename && remove)
        return cliRefuse(QStringLiteral("--rename and --delete go one at a time"));
    // --rename takes OLD as its value and NEW as the word after it.
    if (args.positional.size() != (rename ? 2 : 1))
        return cliRefuse(rename ? QStringLiteral("--rename takes OLD NEW") : QStringLiteral("wants 1 argument (FILE)"));
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    // The flag is true only for rename and delete, the two actions that change presets; a listing
    // passes false.
    if (!cliOpenLedger(dm, args, args.positional.first(), rename || remove))
        return cliFailed;
    TCSVPresets presets(dm);
    QString error;
    if (rename) {
        // OLD comes from the --rename value and NEW from the second positional argument. On
        // failure the error text goes to stderr and the command fails.
        if (!presets.Rename(args.value(QStringLiteral("--rename")), args.positional.at(1), &error)) {
            cliErr() << error << "\n";
            return cliFailed;
        }
        return cliOk;
    }
    if (remove) {
        if (!presets.Delete(args.value(QStringLiteral("--delete")), &error)) {
            cliErr() << error << "\n";
            return cliFailed;
        }
        return cliOk;
    }
    const QList<TCSVPreset> list = presets.List();
    // With --json the whole list is one compact JSON array on a single line.
    if (args.has(QStringLiteral("--json"))) {
        QJsonArray out;
        for (const TCSVPreset &p : list)
            out << QJsonObject{{QStringLiteral("name"), p.Name},
                               {QStringLiteral("columns"), p.Columns},
                               {QStringLiteral("separator"), QString(p.Separator)},
                               {QStringLiteral("header"), p.Header},
                               {QStringLiteral("date_order"), dateOrderValue(p.Mapping.DateOrder)},
                               {QStringLiteral("last_used"), stampText(p.LastUsed)}};
        cliOut() << QJsonDocument(out).toJson(QJsonDocument::Compact) << "\n";
        return cliOk;
    }
    // Otherwise each preset gets one tab-separated line in the order List returns: name, columns,
    // separator, header and last used. Date order appears only in JSON.
    for (const TCSVPreset &p : list)
        cliOut() << p.Name << '\t' << p.Columns << '\t' << separatorText(p.Separator) << '\t' << p.Header << '\t'
                 << stampText(p.LastUsed) << '\n';
    return cliOk;
}

const TCliRegistration presets(QStringLiteral("presets"),
    {QStringLiteral("presets FILE [--rename OLD NEW] [--delete NAME] [--json] [--password-env VAR]"
                    "  list the CSV presets of the budget file (name, columns, separator, header, last used), or rename or delete one"),
     {QStringLiteral("--rename"), QStringLiteral("--delete"), QStringLiteral("--password-env")}, runPresets, {}, {}, 1});

} // namespace
