// libFuzzer target: any bytes as a CSV statement. The first byte picks the
// separator and the mapping; the rest is the file's text.
#include <QString>

#include <cstddef>
#include <cstdint>

#include "import/ParsedTransaction.h"
#include "import/csv_config.h"
#include "import/csv_reader.h"
#include "import/statement_file.h"
#include "import/utils_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    static const char16_t separators[] = {u',', u';', u'\t', u':', u'@', u' ', u'"', u'\n'};
    const QChar separator(separators[control & 7]);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString text = DecodeStatementBytes(bytes);

    std::shared_ptr<TCSVDataset> dataset = TCSVDataset::FromText(text, separator);
    for (int r = 0; r < dataset->RecordCount(); ++r)
        for (int c = 0; c <= dataset->FieldCount(); ++c)
            (void)dataset->Cell(r, c);
    TCSVGuess guess = GuessCSVMapping(dataset->FieldNames());
    if (control & 8) {
        // A hand-made mapping, also with columns the rows lack.
        const int n = dataset->FieldCount() + 1;
        guess.DateField = (control >> 4) % n - 1;
        guess.AmountInField = (control >> 5) % n;
        guess.AmountOutField = (control >> 6) % n;
        guess.TwoAmountFields = control & 16;
    }
    TCSVConfig config = CSVConfigFromGuess(guess, std::move(dataset));
    int delivered = 0;
    TParsedAccountRegistry accounts;
    const int count = ReadCSVTransactions(
        std::move(config), QStringLiteral("/fuzz/in.csv"), accounts, QStringLiteral("m/d/y"), [&] { delivered = 0; },
        [&](TParsedTransaction *t) {
            ++delivered;
            if (t->AmountIn() < 0 || t->AmountOut() < 0)
                __builtin_trap();
            (void)t->Notes();
        },
        [](int, int) { return true; });
    if (count != delivered)
        __builtin_trap();
    return 0;
}
