// make_ledger FILE --transactions N --seed S: writes a large budget file for the benchmarks.
#include "ledger_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

// Arguments come in any order. An unknown option, a second file name or an option missing its
// value clears the file name and stops the scan, which leads to the usage message.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    TLedgerShape shape;
    QString file;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // A value that does not parse becomes 0, which is accepted and writes a file with no
        // transactions. An unparsable seed likewise becomes 0.
        if (a == QLatin1String("--transactions") && i + 1 < args.size())
            shape.transactions = args[++i].toLongLong();
        else if (a == QLatin1String("--seed") && i + 1 < args.size())
            shape.seed = args[++i].toUInt();
        else if (!a.startsWith(QLatin1String("--")) && file.isEmpty())
            file = a;
        else
            file.clear(), i = int(args.size());
    }
    // Only a missing file or a negative count is refused here; a file that already exists fails
    // inside MakeLedger.
    if (file.isEmpty() || shape.transactions < 0) {
        std::fprintf(stderr, "usage: make_ledger FILE --transactions N --seed S\n");
        return 2;
    }
    QElapsedTimer t;
    t.start();
    const QString error = MakeLedger(file, shape);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The elapsed time covers the whole of MakeLedger, including the month totals.
    std::printf("%s: %lld transactions in %.1f s\n", qPrintable(file), shape.transactions, t.elapsed() / 1000.0);
    return 0;
}
