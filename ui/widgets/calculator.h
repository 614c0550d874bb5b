#pragma once
// The pocket calculator behind the amount edit: keys in, exact Money results out.
// Operations run left to right as typed; intermediate results keep Money's four
// decimals, so no binary fraction ever enters an amount.
#include "ledger/money.h"

#include <QChar>
#include <QString>
#include <optional>

class TCalculator
{
public:
    explicit TCalculator(Money start = {});

    // Digits, the decimal point ('.' or ','), + - * /, '=', backspace (\b) and
    // 'C' (clear). False when the key means nothing to the calculator.
    bool key(QChar k);
    void keys(const QString &text);

    // What the calculator shows: the number being typed, else the last result
    // followed by the operator waiting for its second number ("12.5 +").
    QString display(QChar decimalPoint = QLatin1Char('.')) const;
    bool failed() const { return m_failed; }
    // Finishes a pending operation ('=') and returns the result; nullopt after an
    // overflow, a result beyond the Money limit or a division by zero.
    std::optional<Money> result();

    // Exact operations; nullopt when the result leaves the Money limit or b is 0 for '/'.
    static std::optional<Money> apply(Money a, QChar op, Money b);

private:
    void finishPending();
    std::optional<Money> entryValue() const;

    Money m_acc;
    QChar m_pending;     // null: none
    QString m_entry;     // typed digits with '.'; empty: none typed since the last operator
    bool m_failed = false;
};

// Rounds to whole hundredths, halves away from zero.
Money RoundToCents(Money value);
// "0.00": no grouping, two decimals, "-" before negatives.
QString FormatAmount00(Money value, QChar decimalPoint = QLatin1Char('.'));
