// read_statement STATEMENT: the reader alone, as `tallowby-cli parse` runs it
// (the file checked, the CSV columns guessed, every transaction read and kept)
// but without listing anything. Prints "transactions wall_ms cpu_ms" for the
// reading, so that bench/time_parse.sh can set the whole command against it.
#include "import/csv_reader.h"
#include "import/import_parser.h"
#include "import/parse_utils.h"
#include "import/parsed_transaction.h"
#include "process_stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: read_statement STATEMENT\n");
        return 2;
    }
    const QString file = args.at(1);
    QElapsedTimer wall;
    wall.start();
    const double cpu = cpuMs();
    const bool csv = UpperFileExtension(file) == QLatin1String("CSV");
    if (const QString error = CheckStatementFile(file, csv); !error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(error));
        return 1;
    }
    const TCSVConfig columns = csv ? GuessCSVConfig(file) : TCSVConfig();
    TParsedAccountRegistry accounts;
    std::vector<TParsedTransaction *> delivered;
    const TStatementRead read = ImportStatementFile(
        file, TDateOrderRequest::Automatic(), accounts, [&] { delivered.clear(); },
        [&](TParsedTransaction *t) { delivered.push_back(t); }, {}, [&columns](const QString &) { return columns; });
    if (!read.Error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(read.Error));
        return 1;
    }
    std::printf("%zu %lld %.0f\n", delivered.size(), qint64(wall.elapsed()), cpuMs() - cpu);
    return 0;
}
