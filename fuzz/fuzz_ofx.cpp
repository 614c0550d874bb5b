// libFuzzer target: any bytes as an OFX/QFX/QBO/OFC statement file.
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include "import/ofx_parser.h"
#include "import/parsed_transaction.h"
#include "import/statement_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The bytes are decoded and split into lines before parsing, so the decoder and splitter are
    // fuzzed along with the parser.
    const QStringList lines = SplitStatementLines(DecodeStatementBytes(bytes));
    int delivered = 0;
    TParsedAccountRegistry accounts;
    const int created = TOFXParser::ParseStrings(
        lines, QStringLiteral("/fuzz/in.ofx"), accounts,
        [&](TParsedTransaction *t) {
            ++delivered;
            // Everything delivered is complete enough for the import window.
            (void)t->Notes();
            (void)t->AccountName();
            // The incoming and outgoing amounts must each be non-negative.
            if (t->AmountIn() < 0 || t->AmountOut() < 0)
                __builtin_trap();
        },
        [&](int, int) { return true; });
    // The count the parser returns must equal the number of callbacks; a transaction may not be
    // counted without being delivered, or the reverse.
    if (delivered != created)
        __builtin_trap();
    if (!lines.isEmpty()) {
        (void)TOFXParser::OFXStrToDate(lines.first());
        (void)TOFXParser::OFXStrToLedgerDate(lines.first());
    }
    return 0;
}
