#pragma once
// The amount field: "0.00", at most 14 typed characters, the Money limit, values
// rounded to cents. The keys * + - / = open a small calculator below the field.
// Typed text is read by ReadTypedAmount; a text that is no amount is never taken
// as one: the field says why and keeps the text for the user to mend.
#include "ledger/money.h"

#include <QFrame>
#include <QPalette>
#include <QLineEdit>
#include <memory>

class QLabel;
class TCalculator;

// The drop-down in which the user finishes an expression. Enter puts the result
// into the field; Escape or a click elsewhere leaves the field as it was.
class TCalcPopup : public QFrame
{
    Q_OBJECT
public:
    explicit TCalcPopup(QWidget *parent);
    ~TCalcPopup() override;

    // Starts from value; first: an operator key to apply at once (null: none).
    void start(Money value, QChar first);
    QString display() const;
    // Finishes the expression; emits accepted with the result and closes, or
    // stays open showing the error.
    void accept();

Q_SIGNALS:
    void accepted(Money value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void press(QChar k);
    void showDisplay();

    std::unique_ptr<TCalculator> m_calc;
    QLabel *m_display;
};

class TCalcEdit : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int MaxTypedLength = 14;
    explicit TCalcEdit(QWidget *parent = nullptr);

    // The typed amount; 0 for an empty field, nullopt for a text that is no amount.
    std::optional<Money> readValue() const;
    // readValue, or 0 for a text that is no amount: callers that store check checkInput first.
    Money value() const;
    // Why the text is no amount, in the program's language; empty when it is one.
    QString inputProblem() const;
    // Shows the problem at the field and keeps the focus there (false), or
    // tidies the text to "0.00" form (true).
    bool checkInput();
    // Shows the value rounded to cents, limited to the Money limit.
    void setValue(Money value);

    TCalcPopup *calculator() const { return m_popup; }
    // Opens the calculator, applying the operator key first (null or '=': none).
    void openCalculator(QChar first);

Q_SIGNALS:
    // Enter or Return in the field (not in the calculator), on a text that is an amount.
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QChar decimalPoint() const;
    void showProblem(const QString &problem);
    TCalcPopup *m_popup;
    QString m_problem;
    QPalette m_plainPalette; // the field's colours while it is not marked
};
