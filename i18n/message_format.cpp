/*
 * Fills placeholders in one left-to-right scan that copies the text into a new string.
 * argumentText turns each argument into the text its placeholder receives.
 */
#include "message_format.h"

static QString argumentText(const QVariant &arg, QChar kind)
{
    // For "%d", a floating-point number is cut to its whole part, so 2.5 gives "2". Outside about
    // ±9.2e18 it would not fit a qlonglong, so its plain text is used instead.
    if (kind == u'd') {
        if (arg.typeId() == QMetaType::Double || arg.typeId() == QMetaType::Float) {
            // The whole part, as a "%d" of the number would show it.
            const double d = arg.toDouble();
            if (d > -9.2e18 && d < 9.2e18)
                return QString::number(qlonglong(d));
            return arg.toString();
        }
        bool ok = false;
        const qlonglong n = arg.toLongLong(&ok);
        // A string counts as a number only if it reads back identically: "042" converts to 42 but
        // differs from "42", so it stays "042".
        if (ok && (arg.typeId() != QMetaType::QString || QString::number(n) == arg.toString().trimmed()))
            return QString::number(n);
    }
    return arg.toString();
}

QString formatMessage(const QString &text, const QVariantList &args)
{
    QString out;
    out.reserve(text.size() + 16);
    qsizetype next = 0; // next argument for a placeholder without index
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // A "%" at the very end is copied as it is.
        if (c != u'%' || i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        const QChar k = text.at(i + 1);
        if (k == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        if (k == u's' || k == u'd') {
            if (next < args.size())
                out += argumentText(args.at(next), k);
            else
                out += text.mid(i, 2);
            // The counter advances even when the argument is missing, so the later plain
            // placeholders keep their positions.
            ++next;
            i += 2;
            continue;
        }
        // Indexed form: "%" digits ":" s|d
        qsizetype j = i + 1;
        qsizetype index = 0;
        // The limit allows at most four digits, so an index is below 10000.
        while (j < n && j - i <= 4 && text.at(j) >= u'0' && text.at(j) <= u'9') {
            index = index * 10 + (text.at(j).unicode() - u'0');
            ++j;
        }
        if (j > i + 1 && j + 1 < n && text.at(j) == u':'
            && (text.at(j + 1) == u's' || text.at(j + 1) == u'd')) {
            if (index < args.size())
                out += argumentText(args.at(index), text.at(j + 1));
            else
                out += text.mid(i, j + 2 - i);
            // Plain placeholders continue after the indexed one: in "%1:s %s" the second takes
            // argument 2.
            next = index + 1;
            i = j + 2;
            continue;
        }
        // Neither form matched, so the "%" alone is copied and the scan resumes after it; "%5x"
        // stays "%5x".
        out += c;
        ++i;
    }
    return out;
}
