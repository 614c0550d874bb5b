#include "calc_edit.h"

#include "calculator.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {
Money clampToLimit(Money v)
{
    if (v.raw() > Money::MaxRaw)
        return Money::fromRaw(Money::MaxRaw);
    if (v.raw() < -Money::MaxRaw)
        return Money::fromRaw(-Money::MaxRaw);
    return v;
}

std::optional<Money> parseAmount(QString text, QChar decimalPoint)
{
    text.replace(decimalPoint, QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.trimmed().isEmpty())
        return Money();
    return Money::parse(text);
}

// Typed text: optional "-", digits, one decimal point, at most two decimals, 14 characters.
class TAmountValidator : public QValidator
{
public:
    TAmountValidator(QChar point, QObject *parent) : QValidator(parent), m_point(point) {}
    State validate(QString &input, int &) const override
    {
        if (input.size() > TCalcEdit::MaxTypedLength)
            return Invalid;
        int decimals = -1;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c == QLatin1Char('-') && i == 0)
                continue;
            if (c == m_point || c == QLatin1Char('.')) {
                if (decimals >= 0)
                    return Invalid;
                decimals = 0;
                continue;
            }
            if (!c.isDigit() || c.unicode() > 127)
                return Invalid;
            if (decimals >= 0 && ++decimals > 2)
                return Invalid;
        }
        return Acceptable;
    }

private:
    QChar m_point;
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
    const char *rows[] = {"789/", "456*", "123-", "0.=+"};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const QChar k = QLatin1Char(rows[r][c]);
            auto *b = new QPushButton(k == QLatin1Char('.') ? QString(QLocale().decimalPoint()) : QString(k), this);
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
    setValidator(new TAmountValidator(decimalPoint(), this));
    setValue(Money());
    connect(m_popup, &TCalcPopup::accepted, this, [this](Money v) {
        setValue(v);
        setFocus();
    });
}

QChar TCalcEdit::decimalPoint() const { return locale().decimalPoint().front(); }

Money TCalcEdit::value() const
{
    const std::optional<Money> v = parseAmount(text(), decimalPoint());
    return v ? clampToLimit(RoundToCents(*v)) : Money();
}

void TCalcEdit::setValue(Money value) { setText(FormatAmount00(clampToLimit(RoundToCents(value)), decimalPoint())); }

void TCalcEdit::openCalculator(QChar first)
{
    setValue(value());
    m_popup->start(value(), first);
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    at.rx() += width() - m_popup->width();
    m_popup->move(at);
    m_popup->show();
    m_popup->setFocus();
}

void TCalcEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        setValue(value());
        Q_EMIT enterPressed();
        event->accept();
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && QStringLiteral("*+-/=").contains(text[0])) {
        openCalculator(text[0]);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TCalcEdit::focusOutEvent(QFocusEvent *event)
{
    if (!m_popup->isVisible())
        setValue(value());
    QLineEdit::focusOutEvent(event);
}
