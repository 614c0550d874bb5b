// libFuzzer target: statement bytes -> text decoding -> QIF reader.
#include "import/parsed_transaction.h"
#include "import/qif_parser.h"
#include "import/statement_file.h"

#include <QByteArray>
#include <QDate>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = SplitStatementLines(DecodeStatementBytes(bytes));
    // Odd sizes read dates day first and even sizes month first, so both orders are fuzzed without
    // spending an input byte on the choice.
    const QString format = size % 2 ? QStringLiteral("d/m/y") : QStringLiteral("m/d/y");

    int received = 0;
    int resets = 0;
    qsizetype sink = 0;
    const TImportItemCallback receiver = [&](TParsedTransaction *t) {
        // Everything the import window reads from a delivered transaction.
        if (!t->Touched() || !t->Account())
            abort();
        sink += t->Notes().size() + t->NotesWithoutCategory().size() + t->AccountName().size();
        // The qint64 minimum is the only negative AmountIn accepted.
        if (t->AmountIn() < 0 && t->AmountIn() != std::numeric_limits<qint64>::min())
            abort();
        (void)t->Amount();
        (void)t->GetAccountType();
        ++received;
    };
    // A reset discards what was delivered so far, so received counts only the transactions after
    // the last reset.
    const TImportResetCallback reset = [&] {
        ++resets;
        received = 0;
    };
    int lastMode = -1;
    const TLoadCallback progress = [&](int mode, int) {
        // Progress modes must never go back to a lower value.
        if (mode < lastMode && !(lastMode == 1 && mode == 1))
            abort();
        lastMode = mode;
        return true;
    };
    TParsedAccountRegistry accounts;
    const int n = TQIFParser::ParseStrings(lines, QStringLiteral("fuzz.qif"), accounts, format, reset, nullptr,
                                           nullptr, receiver, progress);
    // Allows at most two resets and requires the last progress mode to be lmEnd. The returned
    // count may exceed, but never fall below, what arrived after the last reset.
    if (resets > 2 || lastMode != lmEnd || n < received)
        abort();
    (void)sink;
    return 0;
}
