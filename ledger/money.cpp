/*
 * Implements Money, an exact signed count of 1/10000 units, with its parsing, formatting and
 * checked arithmetic. Text and doubles both pass through parseDecimal, which enforces the MaxUnits
 * bound, while fromRaw takes any 64-bit value. Display formats first round to whole hundredths
 * through roundedCents, but toString keeps all four decimals. Each arithmetic operator uses a
 * compiler overflow check and throws std::overflow_error instead of wrapping.
 */
#include "ledger/money.h"

#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads "[sign]digits[.digits]" (at least one digit) into a raw count of 1/10000,
// rounding further decimals half away from zero.
std::optional<qint64> parseDecimal(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 units = 0;
    int digits = 0;
    // Whole digits build up in units, checked after each digit, so units is at most MaxUnits
    // before the next multiply by 10 and the product cannot overflow 64 bits.
    for (; i < text.size() && isDigit(text[i]); ++i, ++digits) {
        units = units * 10 + (text[i].unicode() - '0');
        if (units > Money::MaxUnits)
            return std::nullopt;
    }
    qint64 fraction = 0;
    int decimals = 0;
    bool roundUp = false;
    // Only the first four decimals are kept, and the fifth alone decides rounding; later digits
    // are ignored. For "12.34567" fraction becomes 3456 and the 7 sets roundUp.
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        for (; i < text.size() && isDigit(text[i]); ++i, ++digits) {
            const int d = text[i].unicode() - '0';
            if (decimals < 4)
                fraction = fraction * 10 + d;
            else if (decimals == 4)
                roundUp = d >= 5;
            ++decimals;
        }
    }
    // digits counts whole and decimal digits together, so "." and "-" alone are rejected while
    // ".5" and "3." pass; any leftover character also rejects.
    if (digits == 0 || i != text.size())
        return std::nullopt;
    // Pads the fraction to four places: "-0.5" gives fraction 5 with one decimal, then 5000, so
    // raw is -5000.
    for (int k = decimals; k < 4; ++k)
        fraction *= 10;
    // Rounding up may carry into the units, as "0.99995" gives raw 10000; the MaxRaw check comes
    // after that carry.
    qint64 raw = units * Money::Scale + fraction + (roundUp ? 1 : 0);
    if (raw > Money::MaxRaw)
        return std::nullopt;
    return negative ? -raw : raw;
}

// Groups the digits of a non-negative whole number by three.
QString groupDigits(qint64 whole, const QString &separator)
{
    QString digits = QString::number(whole);
    // Inserts from the right every three digits: "1234567" gets a separator at position 4 and then
    // 1.
    for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3)
        digits.insert(pos, separator);
    return digits;
}

[[noreturn]] void overflow()
{
    throw std::overflow_error("money amount out of range");
}

} // namespace

std::optional<Money> Money::fromUnits(qint64 units)
{
    if (units > MaxUnits || units < -MaxUnits)
        return std::nullopt;
    return Money(units * Scale);
}

std::optional<Money> Money::fromDouble(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > double(MaxUnits) + 1.0)
        return std::nullopt;
    // The shortest round-trip text keeps 1.00005 as written rather than its nearby binary value,
    // so rounding works on decimal digits.
    const QString shortest = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const std::optional<qint64> raw = parseDecimal(shortest);
    if (!raw)
        return std::nullopt;
    return Money(*raw);
}

std::optional<Money> Money::parse(QStringView text)
{
    const std::optional<qint64> raw = parseDecimal(text);
    if (!raw)
        return std::nullopt;
    return Money(*raw);
}

QString Money::toString() const
{
    // |raw| of qint64 minimum does not fit; such a value cannot be built from
    // outside input, but keep the text correct anyway by working unsigned.
    const bool negative = m_raw < 0;
    const quint64 magnitude = negative ? 0 - quint64(m_raw) : quint64(m_raw);
    // For raw 12345 whole is 1 and decimals start as "2345"; for raw 5000 the text "5000" is
    // trimmed to "50", giving "0.50".
    const quint64 whole = magnitude / Scale;
    QString decimals = QStringLiteral("%1").arg(magnitude % Scale, 4, 10, QLatin1Char('0'));
    while (decimals.size() > 2 && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(whole)
        + QLatin1Char('.') + decimals;
}

qint64 Money::roundedCents() const
{
    const qint64 step = Scale / 100;
    // Division truncates toward zero, so rest has the sign of the amount: raw 12350 gives 123 and
    // rest 50, rounded to 124; raw -12350 gives -123 and rest -50, rounded to -124.
    const qint64 cents = m_raw / step;
    const qint64 rest = m_raw % step;
    if (rest >= step / 2)
        return cents + 1;
    if (rest <= -step / 2)
        return cents - 1;
    return cents;
}

QString Money::formatGrouped(const QLocale &locale, bool zeroAsBlank) const
{
    const qint64 cents = roundedCents();
    if (cents == 0 && zeroAsBlank)
        return QStringLiteral(" ");
    // cents is within +/- (2^63 / 100), so its magnitude is representable.
    const qint64 magnitude = cents < 0 ? -cents : cents;
    QString text = groupDigits(magnitude / 100, locale.groupSeparator()) + locale.decimalPoint()
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    if (cents < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString Money::formatGrid(const QLocale &locale) const
{
    return formatGrouped(locale, true);
}

QString Money::formatLabel(const QLocale &locale) const
{
    return formatGrouped(locale, false);
}

QString Money::formatHash2(const QLocale &locale) const
{
    const qint64 cents = roundedCents();
    const qint64 magnitude = cents < 0 ? -cents : cents;
    QString text = QString::number(magnitude / 100);
    const qint64 rest = magnitude % 100;
    // A zero remainder drops the decimals; otherwise at most one trailing zero exists: 50 becomes
    // "5" (12.5) while 5 stays "05" (0.05).
    if (rest != 0) {
        QString decimals = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
        if (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        text += locale.decimalPoint() + decimals;
    }
    if (cents < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

Money Money::operator-() const
{
    qint64 result;
    if (__builtin_sub_overflow(qint64(0), m_raw, &result))
        overflow();
    return Money(result);
}

Money operator+(Money a, Money b)
{
    qint64 result;
    if (__builtin_add_overflow(a.m_raw, b.m_raw, &result))
        overflow();
    return Money(result);
}

Money operator-(Money a, Money b)
{
    qint64 result;
    if (__builtin_sub_overflow(a.m_raw, b.m_raw, &result))
        overflow();
    return Money(result);
}

Money operator*(Money a, qint64 factor)
{
    qint64 result;
    if (__builtin_mul_overflow(a.m_raw, factor, &result))
        overflow();
    return Money(result);
}
