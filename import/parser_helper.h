#pragma once
// Tolerant amount reading for statement files.

#include "import/parser_commons.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringView>

// The decimal separator of a locale (its first character; "." if none).
QChar LocaleDecimalSeparator(const QLocale &locale = QLocale());

// Reads an amount as banks write it: currency signs and codes, thousands
// groups of ",", "." or blanks, a decimal point or comma, a sign in front or
// behind, and parentheses for negative values. Returns false (and value 0)
// when no number can be read.
bool TryParseAmount(const QString &text, TParsedAmount &value, const QLocale &locale = QLocale());
// The quick road for the plain numbers most statements hold: an optional
// leading sign, ASCII digits, at most one "." with any "," grouping before it.
// True with the value TryParseAmount would give; false (value untouched) when
// the text needs the full rules.
bool TryParsePlainAmount(QStringView text, TParsedAmount &value);
// Same value; 0 when unreadable.
TParsedAmount ParseAmount(const QString &text, const QLocale &locale = QLocale());

// Strict number rule: optional blanks, optional sign, digits with at most one
// decimal separator, optional blanks; no grouping, currency or exponent.
// More than four decimals are rounded half away from zero. False (value 0)
// when the text is no such number or does not fit.
bool TryParseLocaleNumber(const QString &text, QChar decimalSeparator, TParsedAmount &value);
