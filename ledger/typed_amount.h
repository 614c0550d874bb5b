#pragma once
// Reads an amount a person typed, in a field or on the command line: the
// locale's own form, and the other common form where it cannot be misread.
// What could mean two things, or would lose a digit, is refused with the reason.
#include "ledger/money.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

class TMessageText;

enum class TAmountProblem {
    None,
    Empty,
    NotANumber,
    Ambiguous,       // "1.234" where the locale groups with ",": a thousand or three decimals
    TooManyDecimals, // more than the two decimals of the currency
    BadGrouping,     // thousands groups that are not three digits
    TooLarge,
};

struct TTypedAmount
{
    std::optional<Money> Value; // set when Problem is None
    TAmountProblem Problem = TAmountProblem::None;
    bool ok() const { return Problem == TAmountProblem::None; }
};

// "12.50" and "12,50" are 12.50 in every locale; "1,234.56", "1.234,56",
// "1 234,56" and "1'234.56" are 1234.56; "-5", "+5", "(5.00)" and the
// locale's currency symbol before or after are understood. A single "." or ","
// followed by exactly three digits is a thousands separator only where it is the
// locale's own (and not its decimal point); elsewhere it is refused as ambiguous.
TTypedAmount ReadTypedAmount(QStringView text, const QLocale &locale);

// The message for a refused text, in the program's language.
QString TypedAmountMessage(TAmountProblem problem, const QString &text);

// The texts of those messages, for the data module's translation table.
QList<TMessageText *> TypedAmountMessages();
