#include "import/parser_helper.h"

#include <limits>

namespace {

bool isAsciiDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// Blanks of amount texts; banks also group thousands with (narrow) no-break spaces.
bool isBlank(QChar ch)
{
    return ch == QLatin1Char(' ') || ch == QChar(0x00A0) || ch == QChar(0x202F);
}

QString trimBlanks(const QString &s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && (isBlank(s.at(from)) || s.at(from) < QLatin1Char(' ')))
        ++from;
    while (to > from && (isBlank(s.at(to - 1)) || s.at(to - 1) < QLatin1Char(' ')))
        --to;
    return s.mid(from, to - from);
}

// The magnitude of an amount in ten-thousandths, digit by digit: four digits after
// the point are kept, the fifth rounds.
struct TAmountDigits
{
    static constexpr quint64 Limit = quint64(std::numeric_limits<qint64>::max());
    quint64 whole = 0;
    quint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;

    // False once the amount no longer fits.
    bool addWhole(int digit)
    {
        whole = whole * 10 + quint64(digit);
        return whole <= Limit / quint64(kParsedAmountScale);
    }
    void addFraction(int digit)
    {
        if (fractionDigits < 4)
            fraction = fraction * 10 + quint64(digit);
        else if (fractionDigits == 4)
            roundUp = digit >= 5;
        ++fractionDigits;
    }
    bool value(bool negative, TParsedAmount &out) const
    {
        quint64 f = fraction;
        for (int k = fractionDigits; k < 4; ++k)
            f *= 10;
        const quint64 magnitude = whole * quint64(kParsedAmountScale) + f + (roundUp ? 1 : 0);
        if (magnitude > Limit)
            return false;
        out = negative ? -qint64(magnitude) : qint64(magnitude);
        return true;
    }
};

bool isStartChar(QChar ch)
{
    return isAsciiDigit(ch) || ch == QLatin1Char('+') || ch == QLatin1Char(',') || ch == QLatin1Char('-')
           || ch == QLatin1Char('.');
}

} // namespace

QChar LocaleDecimalSeparator(const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

bool TryParseLocaleNumber(const QString &text, QChar decimalSeparator, TParsedAmount &value)
{
    value = 0;
    const QString s = trimBlanks(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    TAmountDigits amount;
    int digits = 0;
    while (i < s.size() && isAsciiDigit(s.at(i))) {
        if (!amount.addWhole(s.at(i).unicode() - '0'))
            return false;
        ++digits;
        ++i;
    }
    if (i < s.size() && s.at(i) == decimalSeparator) {
        ++i;
        while (i < s.size() && isAsciiDigit(s.at(i))) {
            amount.addFraction(s.at(i).unicode() - '0');
            ++digits;
            ++i;
        }
    }
    return digits > 0 && i == s.size() && amount.value(negative, value);
}

bool TryParsePlainAmount(QStringView text, TParsedAmount &value)
{
    const qsizetype n = text.size();
    if (n == 0 || n > 64)
        return false;
    const char16_t *s = text.utf16();
    qsizetype i = 0;
    bool negative = false;
    if (s[0] == u'+' || s[0] == u'-') {
        negative = s[0] == u'-';
        i = 1;
    }
    // The same arithmetic as TryParseLocaleNumber; "," before the point groups
    // thousands and is dropped, as the full rules do.
    TAmountDigits amount;
    int digits = 0;
    bool point = false;
    bool comma = false;
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= u'0' && c <= u'9') {
            const int d = c - u'0';
            if (!point) {
                if (!amount.addWhole(d))
                    return false;
            } else {
                amount.addFraction(d);
            }
            ++digits;
        } else if (c == u'.' && !point) {
            point = true;
        } else if (c == u',' && !point) {
            comma = true;
        } else {
            return false;
        }
    }
    // A comma without a point may be a decimal comma: the full rules decide.
    if (digits == 0 || (comma && !point) || s[n - 1] < u'0' || s[n - 1] > u'9')
        return false;
    return amount.value(negative, value);
}

bool TryParseAmount(const QString &text, TParsedAmount &value, const QLocale &locale)
{
    value = 0;
    if (TryParsePlainAmount(text, value))
        return true;
    const QChar decimal = LocaleDecimalSeparator(locale);

    // Parentheses anywhere mark a negative amount.
    const bool parentheses = text.contains(QLatin1Char('(')) && text.contains(QLatin1Char(')'));

    QString s;
    s.reserve(text.size());
    for (QChar ch : trimBlanks(text)) {
        if (ch == QLatin1Char('(') || ch == QLatin1Char(')') || ch == QLatin1Char('$') || ch == QChar(0x20AC)
            || ch == QChar(0x00A3) || ch == QChar(0x00A5))
            continue;
        s.append(isBlank(ch) ? QLatin1Char(' ') : ch);
    }

    // Leading currency codes and other words go.
    qsizetype start = 0;
    while (start < s.size() && !isStartChar(s.at(start)))
        ++start;
    s = trimBlanks(s.mid(start));

    // Trailing currency codes and marks go too; a minus among them is a
    // trailing sign ("12.50-") and makes the amount negative.
    bool trailingMinus = false;
    {
        qsizetype end = s.size();
        while (end > 0) {
            const QChar ch = s.at(end - 1);
            if (isAsciiDigit(ch) || ch == QLatin1Char('.') || ch == QLatin1Char(',') || ch == decimal)
                break;
            if (ch == QLatin1Char('-'))
                trailingMinus = true;
            --end;
        }
        s.truncate(end);
    }

    const qsizetype p = s.indexOf(QLatin1Char('.'));
    const qsizetype c = s.indexOf(QLatin1Char(','));
    const qsizetype b = s.indexOf(QLatin1Char(' '));
    if (p >= 0 && c >= 0 && c < p) {
        // 1,234.56: comma groups, point decimals.
        s.remove(QLatin1Char(','));
    } else if (p >= 0 && c >= 0 && p < c) {
        // 1.234,56: point groups, comma decimals.
        s.remove(QLatin1Char('.'));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (b >= 0 && c >= 0 && b < c) {
        // 1 234,56: blank groups, comma decimals.
        s.remove(QLatin1Char(' '));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (c >= 0 && p < 0) {
        // A comma alone: decimals when one, two or four characters follow it
        // (12,5 / 12,34 / 12,3456); otherwise commas group thousands (1,234),
        // whatever the locale's own decimal separator is.
        const qsizetype tail = s.size() - (c + 1);
        const bool singleDigit = tail == 1 && isAsciiDigit(s.at(c + 1));
        if (tail == 2 || tail == 4 || singleDigit)
            s.replace(QLatin1Char(','), QLatin1Char('.'));
        else
            s.remove(QLatin1Char(','));
    }

    if (decimal != QLatin1Char(' '))
        s.remove(QLatin1Char(' '));
    if (decimal != QLatin1Char(','))
        s.remove(QLatin1Char(','));
    if (decimal != QLatin1Char('.')) {
        const qsizetype first = s.indexOf(QLatin1Char('.'));
        if (first >= 0)
            s[first] = decimal;
    }

    while (!s.isEmpty()) {
        const QChar last = s.back();
        if (last.unicode() <= 255 && (isAsciiDigit(last) || last == decimal))
            break;
        s.chop(1);
    }

    TParsedAmount parsed = 0;
    if (!TryParseLocaleNumber(s, decimal, parsed))
        return false;
    if ((parentheses || trailingMinus) && parsed > 0)
        parsed = -parsed;
    value = parsed;
    return true;
}

TParsedAmount ParseAmount(const QString &text, const QLocale &locale)
{
    TParsedAmount value = 0;
    TryParseAmount(text, value, locale);
    return value;
}
