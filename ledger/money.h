#pragma once
// Money: an exact amount, a 64-bit count of 1/10000 units (four decimal places,
// the precision of the stored MONEY columns). Never a double in storage or sums.
#include <QtGlobal>
#include <QString>
#include <QStringView>
#include <compare>
#include <optional>

class QLocale;

class Money
{
public:
    // 1 unit = Scale raw steps.
    static constexpr qint64 Scale = 10000;
    // Largest magnitude accepted from outside (doubles, text): 10^14 units.
    // Sums of many such values still fit comfortably in 64 bits.
    static constexpr qint64 MaxUnits = 100000000000000LL;
    static constexpr qint64 MaxRaw = MaxUnits * Scale;

    constexpr Money() = default;

    // From the raw count of 1/10000 units (as stored in the database).
    static constexpr Money fromRaw(qint64 raw) { return Money(raw); }
    constexpr qint64 raw() const { return m_raw; }

    // Whole units; nullopt beyond +/- MaxUnits.
    static std::optional<Money> fromUnits(qint64 units);
    // Whole units, the fraction dropped (toward zero).
    constexpr qint64 units() const { return m_raw / Scale; }
    // The fraction in 1/10000 units, with the sign of the amount.
    constexpr qint64 fraction() const { return m_raw % Scale; }

    // Rounds to the nearest 1/10000 (halves away from zero), taking the double
    // as the shortest decimal that reads back to it (so 1.00005 gives 1.0001).
    // nullopt for NaN, infinities and magnitudes beyond MaxUnits.
    static std::optional<Money> fromDouble(double value);
    // For charts and other display-only arithmetic.
    double toDouble() const { return double(m_raw) / double(Scale); }

    // Locale-free decimal text: optional blanks around, optional sign, digits with
    // an optional "." and decimals ("1234.56", "-0.5", ".5", "+3."). More than four
    // decimals are rounded (halves away from zero). nullopt for anything else and
    // for magnitudes beyond MaxUnits.
    static std::optional<Money> parse(QStringView text);

    // Locale-free text with "." and at least two decimals, more only when needed:
    // "1234.56", "-0.50", "0.0001". parse() reads it back exactly.
    QString toString() const;

    // Display format ",0.00;-,0.00; " (grids): thousands grouped with the locale's
    // group separator, two decimals after the locale's decimal separator, a "-"
    // before negative amounts, and a single blank " " for an amount that shows as zero.
    QString formatGrid(const QLocale &locale) const;
    // Display format ",0.00;-,0.00" (labels): like formatGrid, zero shows "0.00".
    QString formatLabel(const QLocale &locale) const;
    // Format "0.##": no grouping, at most two decimals, trailing zeros dropped,
    // the locale's decimal separator ("12.5", "120", "-0.01").
    QString formatHash2(const QLocale &locale) const;

    bool isZero() const { return m_raw == 0; }

    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr std::strong_ordering operator<=>(Money a, Money b) = default;

    // Exact arithmetic; a result outside 64 bits throws std::overflow_error
    // (it reaches the general error report rather than giving a wrong sum).
    Money operator-() const;
    friend Money operator+(Money a, Money b);
    friend Money operator-(Money a, Money b);
    friend Money operator*(Money a, qint64 factor);
    friend Money operator*(qint64 factor, Money a) { return a * factor; }
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }
    Money &operator*=(qint64 factor) { return *this = *this * factor; }

private:
    constexpr explicit Money(qint64 raw) : m_raw(raw) {}
    // Rounds the raw count to whole hundredths (halves away from zero), in hundredths.
    qint64 roundedCents() const;
    QString formatGrouped(const QLocale &locale, bool zeroAsBlank) const;

    qint64 m_raw = 0;
};
