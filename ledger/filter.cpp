/*
 * Implements the grids' search. The search text is prepared once into a matcher, which tests each
 * row's lower-cased name and notes joined by the marker. When the text reads as an amount or a
 * locale number, the matcher also compares the start of the row's inflow and outflow written with
 * at most two decimals. FormatHash2 rounds on the digits of the shortest decimal form rather than
 * on the binary double, and incrementDigits carries the round-up through the whole number.
 */
#include "ledger/filter.h"

#include "ledger/typed_amount.h"

#include <cmath>

namespace {

// Adds one to a string of decimal digits.
QString incrementDigits(QString digits)
{
    // Carries from the last digit: each 9 becomes 0 and the first other digit goes up by one. All
    // nines, as "999", gives "1000".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

} // namespace

QString FormatHash2(double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return QString();
    QString text = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString decimals = point < 0 ? QString() : text.mid(point + 1);
    if (decimals.size() > 2) {
        // Rounds on the third printed decimal, so 2.675 gives 2.68. Whole and decimals are joined
        // so the carry can reach the whole part: 9.995 gives "999", then "1000", split into "10"
        // and "00", which is written "10".
        const bool roundUp = decimals[2] >= QLatin1Char('5');
        decimals.truncate(2);
        if (roundUp) {
            const QString cents = incrementDigits(whole + decimals);
            whole = cents.left(cents.size() - 2);
            decimals = cents.right(2);
        }
    }
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString result = whole;
    if (!decimals.isEmpty())
        result += locale.decimalPoint() + decimals;
    // A negative that rounds to zero, as -0.001, is written "0" with no sign.
    if (value < 0 && result != QLatin1String("0"))
        result.prepend(QLatin1Char('-'));
    return result;
}

std::optional<QString> FilterNumberText(const QString &sfilter, const QLocale &locale)
{
    // An amount typed as in the amount fields finds what those fields would store.
    if (const TTypedAmount typed = ReadTypedAmount(sfilter, locale); typed.ok())
        return typed.Value->formatHash2(locale);
    QLocale numberLocale(locale);
    // With group separators rejected, text such as "1,000" in a locale grouping with commas is not
    // a number and is searched only as words.
    numberLocale.setNumberOptions(numberLocale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = numberLocale.toDouble(sfilter, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return FormatHash2(value, locale);
}

TFilterMatcher::TFilterMatcher(const QString &sfilter, const QLocale &locale)
    : m_filter(sfilter), m_locale(locale)
{
    // An empty filter accepts every row, so its number is never needed.
    if (!m_filter.isEmpty())
        m_number = FilterNumberText(m_filter, m_locale);
}

namespace {

// Appends text in lower case: ASCII directly, anything else as QString::toLower writes it.
void appendLower(QString &to, const QString &text)
{
    const qsizetype start = to.size();
    // The buffer is grown once and written in place, so with the room kept between rows most rows
    // allocate nothing.
    to.resize(start + text.size());
    QChar *out = to.data() + start;
    const QChar *in = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = in[i].unicode();
        // On the first non-ASCII character, the part written so far is dropped and the whole text
        // is lowered by QString instead.
        if (c >= 0x80) {
            to.resize(start);
            to += text.toLower();
            return;
        }
        out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
}

} // namespace

bool TFilterMatcher::matches(const QString &name, const QString &notes, Money inflow,
                             Money outflow) const
{
    if (m_filter.isEmpty())
        return true;
    // name + marker + notes + marker in lower case, written into a buffer kept from row to
    // row: a search runs over thousands of rows on every keystroke.
    const QLatin1StringView marker(FilterMarker);
    // resize(0) is used rather than clear(), which would make the string null and drop its buffer.
    m_text.resize(0);
    appendLower(m_text, name);
    m_text += marker;
    appendLower(m_text, notes);
    m_text += marker;
    // The filter is compared as stored, so it must already be lower case for this plain contains
    // to find anything.
    if (m_text.contains(m_filter))
        return true;
    if (!m_number)
        return false;
    // This is a prefix match on the written amount: with m_number "12", the amounts 12, 120 and
    // 12.5 all match.
    return inflow.formatHash2(m_locale).startsWith(*m_number)
        || outflow.formatHash2(m_locale).startsWith(*m_number);
}

bool TestFilter(const QString &sfilter, const QString &name, const QString &notes, Money inflow,
                Money outflow, const QLocale &locale)
{
    // Builds a fresh matcher for one row; loops over many rows keep one TFilterMatcher so the
    // number is read once.
    return TFilterMatcher(sfilter, locale).matches(name, notes, inflow, outflow);
}
