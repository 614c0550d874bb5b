#pragma once
// The search rule shared by the transaction and recurring grids.
#include "ledger/money.h"

#include <QLocale>
#include <QString>
#include <optional>

// The marker that joins the category name and the notes in the searched text,
// and ends it: "food_@_" finds names or notes ending in "food", "_@_rent" notes
// starting with "rent".
inline constexpr const char *FilterMarker = "_@_";

// Accepts a row for the search text sfilter (already trimmed and lower case, as
// the views store it): every row for an empty text; a row whose
// name + "_@_" + notes + "_@_" (lower case) contains the text; or, when the text is
// a number in the locale's format, a row whose inflow or outflow written with
// "0.##" begins with that number written the same way.
bool TestFilter(const QString &sfilter, const QString &name, const QString &notes, Money inflow,
                Money outflow, const QLocale &locale = QLocale());

// TestFilter with the search text prepared once, for filtering many rows.
class TFilterMatcher
{
public:
    TFilterMatcher(const QString &sfilter, const QLocale &locale = QLocale());
    bool matches(const QString &name, const QString &notes, Money inflow, Money outflow) const;

private:
    QString m_filter;
    std::optional<QString> m_number;
    QLocale m_locale;
    mutable QString m_text; // the row's searched text, its room kept between rows
};

// The search text as an amount read as the amount fields read it, else as a
// number in the locale's format (decimal separator, no grouping, optional sign
// and exponent), written with "0.##" in that locale; nullopt when it is neither.
std::optional<QString> FilterNumberText(const QString &sfilter, const QLocale &locale);

// A double written with "0.##": no grouping, rounded to at most two decimals
// (halves away from zero, on its shortest decimal form), trailing zeros dropped,
// the locale's decimal separator.
QString FormatHash2(double value, const QLocale &locale);
