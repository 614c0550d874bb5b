// libFuzzer target: any bytes as a CSV statement. The first byte picks the
// separator and the mapping; the rest is the file's text.
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

#include <unistd.h>

#include "import/parsed_transaction.h"
#include "import/csv_config.h"
#include "import/csv_reader.h"
#include "import/date_order.h"
#include "import/statement_file.h"
#include "import/utils_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // With no control byte there is nothing to test.
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    // The low three bits pick one of eight separators, e.g. control 0x0B gives index 3, ':'.
    static const char16_t separators[] = {u',', u';', u'\t', u':', u'@', u' ', u'"', u'\n'};
    const QChar separator(separators[control & 7]);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Only the bytes after the control byte become the statement text.
    const QString text = DecodeStatementBytes(bytes);

    std::shared_ptr<TCSVDataset> dataset = TCSVDataset::FromText(text, separator);
    // The column index reaches FieldCount, one past the last column, so Cell is also asked for a
    // column the rows lack.
    for (int r = 0; r < dataset->RecordCount(); ++r)
        for (int c = 0; c <= dataset->FieldCount(); ++c)
            (void)dataset->Cell(r, c);
    TCSVGuess guess = GuessCSVMapping(dataset->FieldNames());
    if (control & 8) {
        // A hand-made mapping, also with columns the rows lack.
        const int n = dataset->FieldCount() + 1;
        // With n = FieldCount + 1 the date column ranges from -1 to FieldCount - 1. E.g. control
        // 0x3A and two fields give n = 3: (3 % 3) - 1 = -1 for the date, 1 for money in, 0 for
        // money out, and bit 16 set for two amount fields.
        guess.DateField = (control >> 4) % n - 1;
        guess.AmountInField = (control >> 5) % n;
        guess.AmountOutField = (control >> 6) % n;
        guess.TwoAmountFields = control & 16;
    }
    // The config takes the dataset over, so dataset is not used after this line.
    TCSVConfig config = CSVConfigFromGuess(guess, std::move(dataset));
    // The reader takes its rows from the file, in pieces: a few bytes, then the whole.
    static const QString path = QStringLiteral("/tmp/tallowby-fuzz-csv-%1.csv").arg(qint64(getpid()));
    {
        QFile file(path);
        // The file is closed when the block ends, so the reader below sees every byte.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    int counts[2] = {0, 0};
    // Two piece sizes: 1 plus size % 7 bytes (e.g. size 10 gives 4), then 1 MiB, which reads a
    // fuzz input in one piece.
    for (const qsizetype piece : {qsizetype(1 + size % 7), qsizetype(1) << 20}) {
        TStatementLineReader in(piece);
        if (!in.Open(path))
            return 0;
        int delivered = 0;
        TParsedAccountRegistry accounts;
        TDateOrderChooser dates(TDateOrderRequest::FirstTried(QStringLiteral("m/d/y")));
        // The callback that zeroes delivered keeps the tally in step with the count whenever the
        // reader calls it. The last callback always answers true.
        const int count = ReadCSVTransactions(
            config, in, QStringLiteral("/fuzz/in.csv"), accounts, dates, [&] { delivered = 0; },
            [&](TParsedTransaction *t) {
                ++delivered;
                // No transaction may carry a negative amount in or out.
                if (t->AmountIn() < 0 || t->AmountOut() < 0)
                    __builtin_trap();
                (void)t->Notes();
            },
            [](int, int) { return true; });
        // The returned count must equal the number of transactions delivered.
        if (count != delivered)
            __builtin_trap();
        // The small piece fills slot 0 and the 1 MiB piece slot 1.
        counts[piece == (qsizetype(1) << 20)] = count;
    }
    // Reading in small pieces and in one piece must give the same count.
    if (counts[0] != counts[1])
        __builtin_trap();
    return 0;
}
