#include "schema_model.h"

TApplicationSchema::TApplicationSchema()
{
    TTableStructure *t = AddTable(QStringLiteral("categories"));
    t->AddField(QStringLiteral("catid"), ctAutoNumber);
    t->AddField(QStringLiteral("name"), ctString, 31);
    t->AddField(QStringLiteral("typeid"), ctByte);
    t->AddField(QStringLiteral("color"), ctString, 31);
    t->AddField(QStringLiteral("backcolor"), ctString, 31);
    t->AddField(QStringLiteral("groupname"), ctString, 31);
    t->AddIndex(QStringLiteral("groupname"), QStringLiteral("groupname"));

    t = AddTable(QStringLiteral("schedule"));
    t->AddField(QStringLiteral("atid"), ctAutoNumber);
    t->AddField(QStringLiteral("tnext"), ctDateTime);
    t->AddField(QStringLiteral("tend"), ctDateTime);
    t->AddField(QStringLiteral("stype"), ctByte);
    t->AddField(QStringLiteral("inflow"), ctCurrency);
    t->AddField(QStringLiteral("outflow"), ctCurrency);
    t->AddField(QStringLiteral("catid"), ctLongInteger);
    t->AddField(QStringLiteral("typeid"), ctByte);
    t->AddField(QStringLiteral("notes"), ctString, 200);
    t->AddField(QStringLiteral("hold"), ctByte);

    t = AddTable(QStringLiteral("transactions"));
    t->AddField(QStringLiteral("tid"), ctAutoNumber);
    t->AddField(QStringLiteral("tdate"), ctDateTime);
    t->AddField(QStringLiteral("inflow"), ctCurrency);
    t->AddField(QStringLiteral("outflow"), ctCurrency);
    t->AddField(QStringLiteral("catid"), ctLongInteger);
    t->AddField(QStringLiteral("typeid"), ctByte);
    t->AddField(QStringLiteral("atid"), ctLongInteger);
    t->AddField(QStringLiteral("notes"), ctString, 200);
    t->AddField(QStringLiteral("reference"), ctString, 63);
    t->AddField(QStringLiteral("account"), ctString, 24);
    t->AddField(QStringLiteral("stamp"), ctDateTime);
    for (const char *column : {"tdate", "catid", "typeid", "atid", "reference", "stamp"})
        t->AddIndex(QLatin1String(column), QLatin1String(column));

    t = AddTable(QStringLiteral("catimle"));
    t->AddField(QStringLiteral("cilid"), ctAutoNumber);
    t->AddField(QStringLiteral("patterntype"), ctByte);
    t->AddField(QStringLiteral("pattern"), ctString, 200);
    t->AddField(QStringLiteral("catid"), ctLongInteger);
    t->AddField(QStringLiteral("vorder"), ctLongInteger);
    // How often a rule gave an imported entry its category, and the day it last did.
    t->AddField(QStringLiteral("matches"), ctLongInteger);
    t->AddField(QStringLiteral("lastused"), ctDateTime);

    // Remembered CSV column mappings, found again by the file's header line.
    t = AddTable(QStringLiteral("csvpreset"));
    t->AddField(QStringLiteral("presetid"), ctAutoNumber);
    t->AddField(QStringLiteral("name"), ctString, 63);
    t->AddField(QStringLiteral("header"), ctString, 255);
    t->AddField(QStringLiteral("colcount"), ctLongInteger);
    t->AddField(QStringLiteral("mapping"), ctString, 200);
    t->AddField(QStringLiteral("lastused"), ctDateTime);

    // Budgets per category: an amount for every month, amounts of single months
    // ("YYYY-MM") and the month carry-over starts in (docs/budgets.md).
    t = AddTable(QStringLiteral("budget"));
    t->AddField(QStringLiteral("budid"), ctAutoNumber);
    t->AddField(QStringLiteral("catid"), ctLongInteger);
    t->AddField(QStringLiteral("kind"), ctByte);
    t->AddField(QStringLiteral("month"), ctString, 7);
    t->AddField(QStringLiteral("amount"), ctCurrency);
    t->AddIndex(QStringLiteral("budgetcat"), QStringLiteral("catid"));
}
