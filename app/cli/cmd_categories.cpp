// categories: the categories of a budget file with the ids and names other commands take.
#include "cli_ledger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Replaces every control character (Unicode category Other_Control, such as a tab or a line break)
// with a space. A name then cannot split a row or add a column of the tab-separated listing; the
// JSON form keeps the names unchanged.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

int runCategories(const TCliArgs &args)
{
    TCliUi ui;
    Tdm dm(nullptr, &ui);
    // The listing passes false here, while the commands that change the file (delete-range, the
    // edits, due with --approve) pass true.
    if (!cliOpenLedger(dm, args, args.positional.first(), false))
        return cliFailed;
    try {
        dm.LoadCategories();
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
    // Only positive ids are listed, so no row is printed for the 0 that other commands take for
    // "no category".
    QList<const TCategory *> categories;
    for (const TCategory *c : dm.Categories())
        if (c->FId > 0)
            categories << c;
    // There are two labels only: any type that isIncomeCategoryType rejects is shown as expense.
    auto type = [](const TCategory *c) {
        return isIncomeCategoryType(c->FCategoryType) ? QStringLiteral("income") : QStringLiteral("expense");
    };
    if (args.has(QStringLiteral("--json"))) {
        QJsonArray list;
        for (const TCategory *c : categories)
            list << QJsonObject{{QStringLiteral("catid"), c->FId},
                                {QStringLiteral("name"), c->FName},
                                {QStringLiteral("type"), type(c)},
                                {QStringLiteral("groupname"), c->FGroupName}};
        cliOut() << QJsonDocument(list).toJson(QJsonDocument::Compact) << "\n";
        return cliOk;
    }
    // The header row uses the same four names as the JSON keys, so a script reads either form with
    // the same field names.
    cliOut() << "catid\tname\ttype\tgroupname\n";
    for (const TCategory *c : categories)
        cliOut() << c->FId << '\t' << oneLine(c->FName) << '\t' << type(c) << '\t' << oneLine(c->FGroupName) << "\n";
    return cliOk;
}

const TCliRegistration categories(
    QStringLiteral("categories"),
    {QStringLiteral("categories FILE [--password-env VAR] [--json]  the categories (id, name, income or expense, "
                    "group); --category and CATEGORY of other commands take the id or the name"),
     {QStringLiteral("--password-env")}, runCategories});

} // namespace
