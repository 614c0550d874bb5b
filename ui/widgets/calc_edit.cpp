/*
 * Implements the amount field and its calculator drop-down. While the user types, TAmountValidator
 * lets loose text stand. ReadTypedAmount judges the text only on Enter, on focus loss or when an
 * operator key opens the popup, and a bad text is marked red with its reason and kept. The popup's
 * TCalculator starts from the field's value, and its accepted signal writes the result back
 * through setValue, which rounds, clamps and clears any mark.
 */
#include "calc_edit.h"

#include "calculator.h"

#include "ledger/typed_amount.h"
#include "theme_colors.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolTip>
#include <QValidator>
#include <QVBoxLayout>

namespace {
Money clampToLimit(Money v)
{
    // The clamp is symmetric at ±MaxRaw, so an amount that reads correctly but lies beyond the
    // limit is shown at the limit rather than rejected.
    if (v.raw() > Money::MaxRaw)
        return Money::fromRaw(Money::MaxRaw);
    if (v.raw() < -Money::MaxRaw)
        return Money::fromRaw(-Money::MaxRaw);
    return v;
}

// While typing, any text of digits, separators, signs and the currency symbol may
// stand; whether it reads as an amount is decided when the field is left.
class TAmountValidator : public QValidator
{
public:
    explicit TAmountValidator(QLineEdit *edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString &input, int &) const override
    {
        // An edit that would make the text longer than MaxTypedLength is refused outright.
        if (input.size() > TCalcEdit::MaxTypedLength)
            return Invalid;
        const QLocale locale = m_edit->locale();
        const QString currency = locale.currencySymbol(QLocale::CurrencySymbol);
        for (const QChar c : input)
            if (!c.isDigit() && !QStringLiteral(".,' ()+-\u00a0\u2009\u202f\u2019\u066b\u066c").contains(c)
                && !currency.contains(c) && !locale.negativeSign().contains(c))
                return Invalid;
        // Acceptable only for a text that reads as an amount or is blank; anything else is
        // Intermediate, which QLineEdit lets stand, so the verdict waits for checkInput or focus
        // loss.
        return ReadTypedAmount(input, locale).ok() || input.trimmed().isEmpty() ? Acceptable : Intermediate;
    }

private:
    QLineEdit *m_edit;
};
} // namespace

// ---- the calculator drop-down --------------------------------------------------------------

TCalcPopup::TCalcPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup), m_calc(std::make_unique<TCalculator>()), m_display(new QLabel(this))
{
    setObjectName(QStringLiteral("calculator"));
    setAccessibleName(QStringLiteral("Calculator"));
    setFrameShape(QFrame::StyledPanel);
    m_display->setObjectName(QStringLiteral("laCalcDisplay"));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setFrameShape(QFrame::Panel);
    m_display->setFrameShadow(QFrame::Sunken);
    m_display->setTextFormat(Qt::PlainText);
    auto *keys = new QGridLayout;
    keys->setSpacing(2);
    // Keys are laid out row by row. The '.' key shows the locale's decimal point but still sends
    // '.' to the calculator.
    const char *rows[] = {"789/", "456*", "123-", "0.=+"};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const QChar k = QLatin1Char(rows[r][c]);
            auto *b = new QPushButton(k == QLatin1Char('.') ? QString(QLocale().decimalPoint()) : QString(k), this);
            // NoFocus keeps the focus on the popup, so its keyPressEvent keeps receiving the typed
            // keys.
            b->setFocusPolicy(Qt::NoFocus);
            b->setFixedSize(28, 24);
            connect(b, &QPushButton::clicked, this, [this, k] { press(k); });
            keys->addWidget(b, r, c);
        }
    auto *clear = new QPushButton(QStringLiteral("C"), this);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    for (QPushButton *b : {clear, ok})
        b->setFocusPolicy(Qt::NoFocus);
    connect(clear, &QPushButton::clicked, this, [this] { press(QLatin1Char('C')); });
    connect(ok, &QPushButton::clicked, this, &TCalcPopup::accept);
    keys->addWidget(clear, 4, 0, 1, 2);
    keys->addWidget(ok, 4, 2, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(m_display);
    layout->addLayout(keys);
}

TCalcPopup::~TCalcPopup() = default;

void TCalcPopup::start(Money value, QChar first)
{
    *m_calc = TCalculator(value);
    // '=' as the opening key would finish nothing, because nothing is pending yet, so the popup
    // simply opens showing the value.
    if (!first.isNull() && first != QLatin1Char('='))
        m_calc->key(first);
    showDisplay();
}

QString TCalcPopup::display() const { return m_display->text(); }

void TCalcPopup::press(QChar k)
{
    m_calc->key(k);
    showDisplay();
}

void TCalcPopup::showDisplay() { m_display->setText(m_calc->display(QLocale().decimalPoint().front())); }

void TCalcPopup::accept()
{
    // result() finishes the pending operation even when it fails, so the display is refreshed to
    // show "Error" and the popup stays open.
    const std::optional<Money> r = m_calc->result();
    showDisplay();
    if (!r)
        return;
    close();
    Q_EMIT accepted(*r);
}

void TCalcPopup::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return;
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Backspace: press(QLatin1Char('\b')); return;
    case Qt::Key_Delete: press(QLatin1Char('C')); return;
    default: break;
    }
    const QString text = event->text();
    // The locale's decimal point is handed on as '.', the only form TCalculator's entry uses.
    // Other characters go to the calculator, and any it refuses fall through to QFrame.
    if (text.size() == 1 && (text[0] == QLocale().decimalPoint().front() || m_calc->key(text[0]))) {
        if (text[0] == QLocale().decimalPoint().front())
            m_calc->key(QLatin1Char('.'));
        showDisplay();
        return;
    }
    QFrame::keyPressEvent(event);
}

// ---- the field -----------------------------------------------------------------------------

TCalcEdit::TCalcEdit(QWidget *parent) : QLineEdit(parent), m_popup(new TCalcPopup(this))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new TAmountValidator(this));
    setValue(Money());
    // Typing only clears an existing mark once the text reads as an amount; a new problem is never
    // shown mid-typing.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!m_problem.isEmpty() && inputProblem().isEmpty())
            showProblem({});
    });
    // The popup has closed, so the focus returns to the field holding the rounded result.
    connect(m_popup, &TCalcPopup::accepted, this, [this](Money v) {
        setValue(v);
        setFocus();
    });
}

QChar TCalcEdit::decimalPoint() const { return locale().decimalPoint().front(); }

std::optional<Money> TCalcEdit::readValue() const
{
    if (text().trimmed().isEmpty())
        return Money();
    const TTypedAmount read = ReadTypedAmount(text(), locale());
    if (!read.ok())
        return std::nullopt;
    return clampToLimit(*read.Value);
}

Money TCalcEdit::value() const { return readValue().value_or(Money()); }

QString TCalcEdit::inputProblem() const
{
    if (text().trimmed().isEmpty())
        return {};
    return TypedAmountMessage(ReadTypedAmount(text(), locale()).Problem, text());
}

bool TCalcEdit::checkInput()
{
    const QString problem = inputProblem();
    showProblem(problem);
    if (problem.isEmpty()) {
        // Rewrites the text in "0.00" form; a value of 1.5 becomes "1.50" with the locale's
        // decimal point.
        setValue(value());
        return true;
    }
    // With everything selected, the next keystroke replaces the bad text.
    setFocus();
    selectAll();
    return false;
}

void TCalcEdit::showProblem(const QString &problem)
{
    // Returning early on an unchanged problem keeps a second mark from saving the red palette as
    // m_plainPalette.
    if (problem == m_problem)
        return;
    m_problem = problem;
    // Readers of the screen hear the reason with the field; the eye sees it beside the field.
    setAccessibleDescription(problem);
    setToolTip(problem);
    if (problem.isEmpty()) {
        setPalette(m_plainPalette);
    } else {
        m_plainPalette = palette();
        QPalette marked = m_plainPalette;
        // The red is adjusted by ReadableOn against the field's base colour.
        marked.setColor(QPalette::Text, ReadableOn(QColor(0xc0, 0x10, 0x10), marked.color(QPalette::Base)));
        setPalette(marked);
    }
    if (problem.isEmpty())
        QToolTip::hideText();
    else if (isVisible())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), problem, this);
}

void TCalcEdit::setValue(Money value)
{
    // Rounding comes before clamping, and FormatAmount00 rounds again, so the text always has
    // exactly two decimals.
    setText(FormatAmount00(clampToLimit(RoundToCents(value)), decimalPoint()));
    showProblem({});
}

void TCalcEdit::openCalculator(QChar first)
{
    // The calculator starts from the field's amount; a text that is no amount stays for the user to mend.
    if (!checkInput())
        return;
    m_popup->start(value(), first);
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    // Shifting left by the width difference lines the popup's right edge up with the field's,
    // under its right-aligned text.
    at.rx() += width() - m_popup->width();
    m_popup->move(at);
    m_popup->show();
    m_popup->setFocus();
}

void TCalcEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter is consumed either way; enterPressed fires only for a text that is an amount.
        if (checkInput())
            Q_EMIT enterPressed();
        event->accept();
        return;
    }
    const QString text = event->text();
    // These keys never reach the line edit, so a typed '-' or '+' starts a calculation instead of
    // entering a sign.
    if (text.size() == 1 && QStringLiteral("*+-/=").contains(text[0])) {
        openCalculator(text[0]);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TCalcEdit::focusOutEvent(QFocusEvent *event)
{
    // While the popup is open, the field loses focus to it; checking then would mark or rewrite
    // the text in the middle of a calculation.
    if (!m_popup->isVisible()) {
        const QString problem = inputProblem();
        showProblem(problem);
        if (problem.isEmpty())
            setValue(value());
    }
    QLineEdit::focusOutEvent(event);
}
