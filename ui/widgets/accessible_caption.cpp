/*
 * Strips mnemonic marks in one pass and keeps a doubled ampersand as a single one. It then trims
 * the text and drops one trailing ASCII or full-width colon.
 */
#include "accessible_caption.h"

QString AccessibleCaption(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
            out += c;
            ++i;
            continue;
        }
        // "(&S)" after a caption without the letter: the whole mark goes.
        if (out.endsWith(QLatin1Char('(')) && i + 2 < caption.size() && caption.at(i + 2) == QLatin1Char(')')) {
            out.chop(1);
            i += 2;
        }
    }
    out = out.trimmed();
    if (out.endsWith(QLatin1Char(':')) || out.endsWith(QChar(0xFF1A)))
        out.chop(1);
    return out.trimmed();
}
