/*
 * Formats parsed amounts as plain decimal text, and calls a load callback that may be missing.
 */
#include "import/parser_commons.h"

QString ParsedAmountToString(TParsedAmount amount)
{
    const bool negative = amount < 0;
    // Work on the magnitude as unsigned so that the most negative value is safe.
    const quint64 magnitude = negative ? quint64(0) - quint64(amount) : quint64(amount);
    const quint64 whole = magnitude / quint64(kParsedAmountScale);
    quint64 fraction = magnitude % quint64(kParsedAmountScale);
    QString text = QString::number(whole);
    if (fraction != 0) {
        // -12345 gives whole 1 and fraction 2345, so "-1.2345"; 125000 gives "5000", trimmed to
        // "12.5"; 5 pads to "0005", so "0.0005".
        QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

bool CallLoad(const TLoadCallback &cb, int loadmode, int progress)
{
    // Without a callback, reading goes on.
    return cb ? cb(loadmode, progress) : true;
}
