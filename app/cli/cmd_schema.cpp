// init and check: create a budget file, or bring one in line and describe it.
#include "cli_ledger.h"

#include "store/db_schema.h"


namespace {

const char *typeName(TColumnType t)
{
    switch (t) {
    case ctAutoNumber: return "autonumber";
    case ctLongInteger: return "integer";
    case ctByte: return "byte";
    case ctNumber: return "number";
    case ctCurrency: return "currency";
    case ctString: return "text";
    case ctDateTime: return "datetime";
    default: return "unknown";
    }
}

void describe(Tdm &dm)
{
    TADODBSchema reader(dm.Connection());
    TNamedList<TTableStructure> tables;
    reader.GetTableStructures(tables);
    for (const auto &t : tables) {
        cliOut() << "table " << t->Name << "\n";
        for (const auto &f : t->Fields)
            cliOut() << "  column " << f->Name << " " << typeName(f->FieldType) << " " << f->Size << "\n";
        for (const auto &i : t->Indexes)
            cliOut() << "  index " << i->Name << " (" << i->Definition << ")\n";
    }
}

int synchronise(const TCliArgs &args, bool create)
{
    if (args.positional.size() != 1)
        return cliUsage;
    const QString file = args.positional.first();
    QString password;
    if (!cliPasswordFromEnv(args, QStringLiteral("--password-env"), &password))
        return cliUsage;
    if (create) {
        // A ledger left under a staging name is put back, and then not overwritten.
        Tdm::RecoverBudgetFile(file);
        QString error;
        if (!TDbConnection::createFile(file, password, &error)) {
            cliErr() << "cannot create " << file << ": " << error << "\n";
            return cliFailed;
        }
    }
    Tdm dm;
    if (!cliOpenLedger(dm, args, file, false, false))
        return cliFailed;
    try {
        // A new file's statements are all of the schema: like other Unix tools, init says nothing when it succeeds.
        for (const QString &sql : dm.CheckDatabase())
            if (!create)
                cliOut() << "executed: " << sql << "\n";
        if (!create)
            describe(dm);
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
    return cliOk;
}

const TCliRegistration init(QStringLiteral("init"),
    {QStringLiteral("init FILE [--password-env VAR]   create an empty budget file"),
     {QStringLiteral("--password-env")}, [](const TCliArgs &a) { return synchronise(a, true); }});

const TCliRegistration check(QStringLiteral("check"),
    {QStringLiteral("check FILE [--password-env VAR]  bring a budget file in line with the schema and describe it"),
     {QStringLiteral("--password-env")}, [](const TCliArgs &a) { return synchronise(a, false); }});

} // namespace
