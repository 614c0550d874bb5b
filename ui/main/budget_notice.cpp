/*
 * Shows a warning bar, coloured like the over-budget cells, with a label and a close button.
 * ShowOver keeps a copy of the line, its category and the month, shows the text and raises an
 * accessibility alert. Follow, given newer figures, hides the bar once that category or month no
 * longer holds the overspend. FCategory is 0 whenever no notice is wanted, and each of the close
 * button, a language change and Follow checks it.
 */
#include "budget_notice.h"

#include "i18n/translatable.h"
#include "ui/month_names.h"
#include "ui/widgets/named.h"
#include "ui/widgets/theme_colors.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

TBudgetNotice::TBudgetNotice(TTranslationTable &texts, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("paBudgetNotice"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The warning colour of the page's over-budget cells, the palette's text on it.
    QPalette p = palette();
    // The page's warning colour is adjusted to this palette by MeaningBackground, and the window
    // text is made readable on it by ReadableOn.
    const QColor back = MeaningBackground(QColor(0xFF, 0xC0, 0xC0), p);
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, ReadableOn(p.color(QPalette::WindowText), back));
    setPalette(p);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 2, 2);
    laBudgetNotice = named(new QLabel(this), "laBudgetNotice");
    laBudgetNotice->setTextFormat(Qt::PlainText);
    laBudgetNotice->setWordWrap(true);
    sbBudgetNoticeClose = named(new QToolButton(this), "sbBudgetNoticeClose");
    sbBudgetNoticeClose->setText(QStringLiteral("x"));
    sbBudgetNoticeClose->setAutoRaise(true);
    row->addWidget(laBudgetNotice, 1);
    row->addWidget(sbBudgetNoticeClose, 0, Qt::AlignTop);
    // Closing clears FCategory as well, so neither a language change nor Follow brings the notice
    // back.
    connect(sbBudgetNoticeClose, &QToolButton::clicked, this, [this] {
        FCategory = 0;
        hide();
    });
    texts.text(29037, [this](const QString &v) {
        // The text is shown without its '&' markers in the close button's tool tip and accessible
        // name.
        const QString plain = QString(v).remove(QLatin1Char('&'));
        sbBudgetNoticeClose->setToolTip(plain);
        sbBudgetNoticeClose->setAccessibleName(plain);
    });
    // Registering msgOver lets it take the current language before showText formats it.
    texts.message(msgOver);
    // A notice on screen follows a change of language.
    texts.text(29621, [this](const QString &) {
        // This callback belongs to the notice's own message, so the text it formats is already the
        // new one when the notice is shown again; a closed notice is left alone.
        if (FCategory != 0)
            showText();
    });
    hide();
}

void TBudgetNotice::showText()
{
    // The over amount is Left negated, shown with the month of the overspend.
    const QString text = msgOver.format({FLine.Name, (-FLine.Left).formatLabel(QLocale()), LanguageMonthAndYear(FMonth)});
    laBudgetNotice->setText(text);
    laBudgetNotice->setAccessibleName(text);
    setAccessibleName(text);
}

void TBudgetNotice::ShowOver(const TBudgetLine &line, const QDate &month)
{
    // The text keeps the amount given here; Follow never updates it, it only hides the notice.
    FLine = line;
    FCategory = line.Category;
    FMonth = month;
    showText();
    show();
    // Read out where the person is, without taking the focus from the entry.
    QAccessibleEvent alert(laBudgetNotice, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void TBudgetNotice::Follow(const TBudgetFigures &figures)
{
    // Nothing to follow while hidden or closed.
    if (!isVisible() || FCategory == 0)
        return;
    const TBudgetLine *l = figures.Find(FCategory);
    // A different month, a category missing from the figures or one no longer over all end the
    // notice.
    if (figures.Month != FMonth || !l || !l->Over()) {
        FCategory = 0;
        hide();
    }
}
