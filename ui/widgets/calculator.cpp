/*
 * Implements the calculator's key handling and the exact Money arithmetic that it shares with the
 * amount field. Keys build a decimal entry string, and an operator or '=' folds the entry into the
 * accumulator through apply. apply computes in __int128 on Money's raw integers and rejects any
 * result beyond MaxRaw. A failure holds until 'C'. RoundToCents and FormatAmount00 give the field
 * its two-decimal form.
 */
#include "calculator.h"

namespace {
constexpr int kMaxEntryLength = 18;
constexpr int kMaxDecimals = 4;

bool withinLimit(__int128 raw) { return raw <= Money::MaxRaw && raw >= -Money::MaxRaw; }

// Integer division rounding halves away from zero.
__int128 divRound(__int128 n, __int128 d)
{
    const bool negative = (n < 0) != (d < 0);
    const __int128 an = n < 0 ? -n : n;
    const __int128 ad = d < 0 ? -d : d;
    // (2|n| + |d|) / 2|d| is |n|/|d| + 1/2, floored: divRound(5, 2) is 12/4 = 3, and divRound(-5,
    // 2) is -3.
    const __int128 q = (2 * an + ad) / (2 * ad);
    return negative ? -q : q;
}
} // namespace

Money RoundToCents(Money value)
{
    const qint64 step = Money::Scale / 100;
    // With a Scale of 10000, step is 100, and raw 12350 rounds to 12400, so 1.235 becomes 1.24.
    return Money::fromRaw(qint64(divRound(value.raw(), step)) * step);
}

QString FormatAmount00(Money value, QChar decimalPoint)
{
    // The rounded raw is a whole number of steps, so this division is exact. Working on the
    // magnitude keeps '%' from yielding a negative remainder.
    const qint64 cents = RoundToCents(value).raw() / (Money::Scale / 100);
    const qint64 magnitude = cents < 0 ? -cents : cents;
    QString text = QString::number(magnitude / 100) + decimalPoint
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    if (cents < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

TCalculator::TCalculator(Money start) : m_acc(start) {}

std::optional<Money> TCalculator::apply(Money a, QChar op, Money b)
{
    const __int128 x = a.raw(), y = b.raw();
    __int128 r = 0;
    switch (op.unicode()) {
    case '+': r = x + y; break;
    case '-': r = x - y; break;
    // The product of two raws carries Scale twice, so one Scale is divided out; __int128 holds any
    // product of two qint64 values.
    case '*': r = divRound(x * y, Money::Scale); break;
    case '/':
        if (y == 0)
            return std::nullopt;
        // Scaling x before dividing keeps four decimals in the quotient: 1 / 3 gives 0.3333.
        r = divRound(x * Money::Scale, y);
        break;
    default: return std::nullopt;
    }
    if (!withinLimit(r))
        return std::nullopt;
    return Money::fromRaw(qint64(r));
}

std::optional<Money> TCalculator::entryValue() const
{
    // A lone "." reads as 0, so "." followed by '=' sets the accumulator to 0.
    if (m_entry.isEmpty() || m_entry == QLatin1String("."))
        return m_entry.isEmpty() ? std::nullopt : std::optional<Money>(Money());
    return Money::parse(m_entry);
}

void TCalculator::finishPending()
{
    const std::optional<Money> typed = entryValue();
    // With nothing typed, the pending operator is dropped and the accumulator kept, so "5 + ="
    // leaves 5.
    if (!typed) {
        m_pending = QChar();
        return;
    }
    if (m_pending.isNull()) {
        m_acc = *typed;
    } else if (const std::optional<Money> r = apply(m_acc, m_pending, *typed)) {
        m_acc = *r;
    } else {
        // The accumulator keeps its last good value, but m_failed blocks every later key except
        // 'C'.
        m_failed = true;
    }
    m_pending = QChar();
    m_entry.clear();
}

bool TCalculator::key(QChar k)
{
    if (k == QLatin1Char('C') || k == QLatin1Char('c')) {
        *this = TCalculator();
        return true;
    }
    if (m_failed)
        return false;
    if (k.isDigit() && k.unicode() < 128) {
        const int dot = int(m_entry.indexOf(QLatin1Char('.')));
        // Caps the entry at 18 characters and four decimals: at "1.2345", size 6 minus dot 1 is 5,
        // which is over 4, so a fifth decimal is refused.
        if (m_entry.size() >= kMaxEntryLength || (dot >= 0 && m_entry.size() - dot > kMaxDecimals))
            return false;
        m_entry += k;
        return true;
    }
    if (k == QLatin1Char('.') || k == QLatin1Char(',')) {
        if (m_entry.contains(QLatin1Char('.')))
            return false;
        m_entry += QLatin1Char('.');
        return true;
    }
    if (k == QLatin1Char('\b')) {
        m_entry.chop(1);
        return true;
    }
    if (k == QLatin1Char('=')) {
        finishPending();
        return true;
    }
    if (QStringLiteral("+-*/").contains(k)) {
        // Without a fresh entry, finishPending is skipped, so an operator typed right after
        // another simply replaces it.
        if (!m_entry.isEmpty())
            finishPending();
        if (!m_failed)
            m_pending = k;
        return true;
    }
    return false;
}

void TCalculator::keys(const QString &text)
{
    for (QChar k : text)
        key(k);
}

QString TCalculator::display(QChar decimalPoint) const
{
    if (m_failed)
        return QStringLiteral("Error");
    if (!m_entry.isEmpty())
        return QString(m_entry).replace(QLatin1Char('.'), decimalPoint);
    // Money's text "12.50" is trimmed to "12.5", and "10.00" loses its zeros and then its point,
    // giving "10".
    QString text = m_acc.toString();
    // Money's text has at least two decimals; a calculator shows only the needed ones.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    text.replace(QLatin1Char('.'), decimalPoint);
    // The operator waiting for its second number.
    if (!m_pending.isNull())
        text += QLatin1Char(' ') + m_pending;
    return text;
}

std::optional<Money> TCalculator::result()
{
    // Behaves like '=', so a second call returns the same accumulator.
    finishPending();
    if (m_failed)
        return std::nullopt;
    return m_acc;
}
