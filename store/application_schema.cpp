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
    t->AddField(QStringLiteral("acid"), ctLongInteger);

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
    // The account a row belongs to, whether the bank has it (1 cleared, 2
    // reconciled), and the other side of a transfer (docs/accounts.md).
    t->AddField(QStringLiteral("acid"), ctLongInteger);
    t->AddField(QStringLiteral("cleared"), ctByte);
    t->AddField(QStringLiteral("xferid"), ctLongInteger);
    for (const char *column : {"tdate", "catid", "typeid", "atid", "reference", "stamp"})
        t->AddIndex(QLatin1String(column), QLatin1String(column));
    // One account's rows in date order: its register and its current month.
    t->AddIndex(QStringLiteral("acctdate"), QStringLiteral("acid,tdate"));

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

    // Where the money is kept, and the statement identities each account answers to.
    t = AddTable(QStringLiteral("accounts"));
    t->AddField(QStringLiteral("acid"), ctAutoNumber);
    t->AddField(QStringLiteral("name"), ctString, 63);
    t->AddField(QStringLiteral("kind"), ctByte);
    t->AddField(QStringLiteral("opening"), ctCurrency);
    t->AddField(QStringLiteral("openingdate"), ctDateTime);
    t->AddField(QStringLiteral("closed"), ctByte);
    t->AddField(QStringLiteral("lastrecdate"), ctDateTime);
    t->AddField(QStringLiteral("lastrecbal"), ctCurrency);
    t->AddField(QStringLiteral("stmtdate"), ctDateTime);
    t->AddField(QStringLiteral("stmtbal"), ctCurrency);

    t = AddTable(QStringLiteral("accountid"));
    t->AddField(QStringLiteral("aiid"), ctAutoNumber);
    t->AddField(QStringLiteral("acid"), ctLongInteger);
    t->AddField(QStringLiteral("kind"), ctByte);
    t->AddField(QStringLiteral("ident"), ctString, 200);
}
