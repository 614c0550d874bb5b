// The sidebar's calendar and totals panels, the day summary and the netbook strip.
#include "fm_main.h"

#include "base/clock.h"
#include "i18n/message_format.h"
#include "import/data_module.h"
#include "ledger/totals_color.h"
#include "widgets/data_grid.h"
#include "widgets/shape.h"
#include "widgets/theme_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

// Amount labels are right-aligned and vertically centred, so the figures line up in their column.
QLabel *amountLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Set on a caption whose words its amount already speaks.
const char *const kSpokenByAmount = "spokenByAmount";

// The amount's accessible name carries its caption: a screen reader that also
// found the caption on its own would read each total twice. The caption stays
// in the tree as the amount's label but is not shown to the reader.
class TSpokenCaption : public QAccessibleWidget
{
public:
    // Exposed as static text, so readers treat the caption as a label and not as a control.
    explicit TSpokenCaption(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Hidden from readers and never focusable, so the caption's words are spoken only through
        // the amount's name.
        s.invisible = true;
        s.focusable = false;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        // The Name is the label text without its '&' mnemonic markers; other text kinds come from
        // the base class.
        return t == QAccessible::Name ? static_cast<QLabel *>(widget())->text().remove(QLatin1Char('&'))
                                      : QAccessibleWidget::text(t);
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto rels = QAccessibleWidget::relations(match);
        // The caption still reports that it labels its buddy, which keeps the label relation in
        // the accessibility tree.
        if (match & QAccessible::Labelled)
            if (QAccessibleInterface *amount =
                    QAccessible::queryAccessibleInterface(static_cast<QLabel *>(widget())->buddy()))
                rels.append({amount, QAccessible::Labelled});
        return rels;
    }
};

QAccessibleInterface *spokenCaptionFactory(const QString &, QObject *object)
{
    auto *label = qobject_cast<QLabel *>(object);
    // Returning null for any other object leaves Qt to use its usual interface.
    return label && label->property(kSpokenByAmount).toBool() ? new TSpokenCaption(label) : nullptr;
}

QLabel *captionLabel(const char *name, QLabel *amount, QWidget *parent)
{
    // The static local installs the factory once per process, when the first caption is made.
    static const bool installed = [] {
        QAccessible::installFactory(spokenCaptionFactory);
        return true;
    }();
    Q_UNUSED(installed);
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // The property must be set here: the factory looks for it when an interface is requested.
    l->setProperty(kSpokenByAmount, true);
    // The buddy is the amount that relations() reports this caption as labelling.
    l->setBuddy(amount);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A shape holding one amount label.
TShape *shapeFor(const char *name, QLabel *label, QWidget *parent)
{
    auto *shape = new TShape(QLatin1String(name), parent);
    auto *row = new QHBoxLayout(shape);
    row->setContentsMargins(4, 1, 4, 1);
    // The amount label is reparented into the shape, so it is drawn over the shape's fill.
    label->setParent(shape);
    row->addWidget(label);
    return shape;
}

// ",0.00;(,0.00)": negative amounts in parentheses, no minus sign.
QString formatParenthesised(Money value)
{
    const QLocale locale;
    // A negative value is negated and wrapped in parentheses; raw -250 shows as the label for 250
    // inside "( )". Zero and positive values are formatted as they are.
    return value.raw() < 0 ? QStringLiteral("(%1)").arg(Money::fromRaw(-value.raw()).formatLabel(locale))
                           : value.formatLabel(locale);
}

} // namespace

void TfmMain::buildTotals(QVBoxLayout *col)
{
    // Each panel's grid puts its title across both columns in row 0. Rows 1 to 3 hold a caption in
    // column 0 and an amount in column 1.
    auto grid = [this, col](const char *name, QLabel *title) {
        auto *p = new QWidget(paSideBar);
        p->setObjectName(QLatin1String(name));
        auto *g = new QGridLayout(p);
        g->setContentsMargins(2, 2, 2, 2);
        g->setVerticalSpacing(1);
        g->addWidget(title, 0, 0, 1, 2);
        col->addWidget(p);
        return std::make_pair(p, g);
    };
    auto title = [this](const char *name) {
        auto *l = new QLabel(paSideBar);
        l->setObjectName(QLatin1String(name));
        l->setStyleSheet(QStringLiteral("font-weight: bold"));
        return l;
    };

    // The amounts are created on paSideBar and reparented when added to a layout or a shape.
    laIncome = amountLabel("laIncome", paSideBar);
    laExpenses = amountLabel("laExpenses", paSideBar);
    laNetIncome = amountLabel("laNetIncome", paSideBar);
    auto [actual, ga] = grid("paActualTotals", title("laActualSidebar"));
    paActualTotals = actual;
    // The net income sits in a shape so that its fill colour can show the sign of the result; the
    // expected and running totals are built the same way.
    ShapeNetIncome = shapeFor("ShapeNetIncome", laNetIncome, actual);
    ga->addWidget(captionLabel("laIncomeCaption", laIncome, actual), 1, 0);
    ga->addWidget(laIncome, 1, 1);
    ga->addWidget(captionLabel("laExpensesCaption", laExpenses, actual), 2, 0);
    ga->addWidget(laExpenses, 2, 1);
    ga->addWidget(captionLabel("laNetIncomeCaption", laNetIncome, actual), 3, 0);
    ga->addWidget(ShapeNetIncome, 3, 1);

    laExpectedIncome = amountLabel("laExpectedIncome", paSideBar);
    laExpectedExpense = amountLabel("laExpectedExpense", paSideBar);
    laExpectedTotal = amountLabel("laExpectedTotal", paSideBar);
    auto [expected, ge] = grid("paExpectedTotals", title("laExpectedSidebar"));
    paExpectedTotals = expected;
    ShapeExpectedTotal = shapeFor("ShapeExpectedTotal", laExpectedTotal, expected);
    ge->addWidget(captionLabel("laExpectedIncomeCaption", laExpectedIncome, expected), 1, 0);
    ge->addWidget(laExpectedIncome, 1, 1);
    ge->addWidget(captionLabel("laExpectedExpenseCaption", laExpectedExpense, expected), 2, 0);
    ge->addWidget(laExpectedExpense, 2, 1);
    ge->addWidget(captionLabel("laExpectedTotalCaption", laExpectedTotal, expected), 3, 0);
    ge->addWidget(ShapeExpectedTotal, 3, 1);

    paRunningTotal = new QWidget(paSideBar);
    paRunningTotal->setObjectName(QStringLiteral("paRunningTotal"));
    auto *running = new QHBoxLayout(paRunningTotal);
    running->setContentsMargins(2, 2, 2, 2);
    laRunningTotal = amountLabel("laRunningTotal", paSideBar);
    // The running total has no title row: its caption label stands beside the amount.
    running->addWidget(captionLabel("laRunningTotalSidebar", laRunningTotal, paRunningTotal));
    ShapeRunningTotal = shapeFor("ShapeRunningTotal", laRunningTotal, paRunningTotal);
    running->addWidget(ShapeRunningTotal, 1);
    col->addWidget(paRunningTotal);
}

void TfmMain::buildDaySummary()
{
    paDaySummary = new QWidget(tsAllTransactions);
    paDaySummary->setObjectName(QStringLiteral("paDaySummary"));
    auto *day = new QHBoxLayout(paDaySummary);
    day->setContentsMargins(2, 2, 2, 2);
    laDailyTotalLabel = new QLabel(paDaySummary);
    laDailyTotalLabel->setObjectName(QStringLiteral("laDailyTotalLabel"));
    laDailyTotalLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    laDailyTotal = new QLabel(paDaySummary);
    laDailyTotal->setObjectName(QStringLiteral("laDailyTotal"));
    day->addWidget(laDailyTotalLabel);
    day->addWidget(laDailyTotal, 1);

    // Netbook mode: the sidebar's totals and the day's totals in one strip.
    paBottomTotals = new QWidget(tsAllTransactions);
    paBottomTotals->setObjectName(QStringLiteral("paBottomTotals"));
    auto *strip = new QHBoxLayout(paBottomTotals);
    strip->setContentsMargins(2, 2, 2, 2);
    // Adds an optional caption first, then a new amount label, and returns that amount label.
    auto add = [this, strip](const char *name, QLabel *caption = nullptr) {
        if (caption)
            strip->addWidget(caption);
        QLabel *l = amountLabel(name, paBottomTotals);
        strip->addWidget(l);
        return l;
    };
    auto caption = [this](const char *name) {
        auto *l = new QLabel(paBottomTotals);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    laIncomeBottom = add("laIncomeBottom", caption("laActualBottom"));
    laExpensesBottom = add("laExpensesBottom");
    laNetIncomeBottom = amountLabel("laNetIncomeBottom", paBottomTotals);
    ShapeNetIncomeBottom = shapeFor("ShapeNetIncomeBottom", laNetIncomeBottom, paBottomTotals);
    strip->addWidget(ShapeNetIncomeBottom);
    laExpectedIncomeBottom = add("laExpectedIncomeBottom", caption("laExpectedBottom"));
    laExpectedExpenseBottom = add("laExpectedExpenseBottom");
    laExpectedTotalBottom = amountLabel("laExpectedTotalBottom", paBottomTotals);
    ShapeExpectedTotalBottom = shapeFor("ShapeExpectedTotalBottom", laExpectedTotalBottom, paBottomTotals);
    strip->addWidget(ShapeExpectedTotalBottom);
    laRunningTotalBottom = amountLabel("laRunningTotalBottom", paBottomTotals);
    strip->addWidget(captionLabel("laRunningTotalBottomLabel", laRunningTotalBottom, paBottomTotals));
    ShapeRunningTotalBottom = shapeFor("ShapeRunningTotalBottom", laRunningTotalBottom, paBottomTotals);
    strip->addWidget(ShapeRunningTotalBottom);
    laDailyTotalLabelBottom = caption("laDailyTotalLabelBottom");
    laTodayIncomeBottom = add("laTodayIncomeBottom", laDailyTotalLabelBottom);
    laTodayExpensesBottom = add("laTodayExpensesBottom");
    laTodayNetIncomeBottom = add("laTodayNetIncomeBottom");
    // Today's net income is still set by RefreshDaySummary but is not shown in the strip.
    laTodayNetIncomeBottom->hide();
    strip->addStretch(1);
    // The strip stays hidden until netbook mode shows it.
    paBottomTotals->hide();
    Texts().property(29004, findChild<QLabel *>(QStringLiteral("laActualBottom")), "text");
    Texts().property(29026, findChild<QLabel *>(QStringLiteral("laExpectedBottom")), "text");
    Texts().property(29059, findChild<QLabel *>(QStringLiteral("laRunningTotalBottomLabel")), "text");
}

void TfmMain::RefreshActualTotalLabels()
{
    // The data module has just refreshed the actual totals (the views controller's step).
    const QLocale locale;
    // The sidebar and the bottom strip always show the same figures.
    for (QLabel *l : {laExpenses, laExpensesBottom})
        l->setText(FDm.TotalOut.formatLabel(locale));
    for (QLabel *l : {laIncome, laIncomeBottom})
        l->setText(FDm.TotalIn.formatLabel(locale));
    for (QLabel *l : {laNetIncome, laNetIncomeBottom})
        l->setText(FDm.NetIncome.formatLabel(locale));
    // Both net shapes get one colour, worked out from income against expenses. The running total
    // is compared with zero.
    const TColor net = TotalsColor(FDm.TotalIn, FDm.TotalOut);
    ShapeNetIncome->setFill(net);
    ShapeNetIncomeBottom->setFill(net);
    // The expected total includes NetIncome, so it must be refreshed along with the actual totals.
    RefreshExpectedTotalLabel();
    for (QLabel *l : {laRunningTotal, laRunningTotalBottom})
        l->setText(FDm.RunningTotal.formatLabel(locale));
    const TColor running = TotalsColor(FDm.RunningTotal, Money());
    ShapeRunningTotal->setFill(running);
    ShapeRunningTotalBottom->setFill(running);
    // Accessible names include the amount text, so they are rebuilt after the texts change. After
    // that, the calendar and the day summary follow.
    NameTotalLabels();
    paintCalendarDays();
    RefreshDaySummary();
}

void TfmMain::RefreshExpectedLabels()
{
    const QLocale locale;
    for (QLabel *l : {laExpectedIncome, laExpectedIncomeBottom})
        l->setText(FDm.ExpectedIn.formatLabel(locale));
    for (QLabel *l : {laExpectedExpense, laExpectedExpenseBottom})
        l->setText(FDm.ExpectedOut.formatLabel(locale));
    RefreshExpectedTotalLabel();
    NameTotalLabels();
}

void TfmMain::NameTotalLabels()
{
    // An amount read alone says nothing: it is read with the caption beside it,
    // and with the panel it belongs to, since both panels have the same captions.
    auto caption = [this](const char *name) {
        const auto *l = findChild<const QLabel *>(QLatin1String(name));
        // A caption that is not found gives an empty string, so the name then starts with a space.
        return l ? l->text().remove(QLatin1Char('&')).trimmed() : QString();
    };
    const QString actual = caption("laActualSidebar"), expected = caption("laExpectedSidebar");
    const struct
    {
        QLabel *sidebar, *bottom;
        const char *caption;
        QString panel;
    } totals[] = {
        {laIncome, laIncomeBottom, "laIncomeCaption", actual},
        {laExpenses, laExpensesBottom, "laExpensesCaption", actual},
        {laNetIncome, laNetIncomeBottom, "laNetIncomeCaption", actual},
        {laExpectedIncome, laExpectedIncomeBottom, "laExpectedIncomeCaption", expected},
        {laExpectedExpense, laExpectedExpenseBottom, "laExpectedExpenseCaption", expected},
        {laExpectedTotal, laExpectedTotalBottom, "laExpectedTotalCaption", expected},
        {laRunningTotal, laRunningTotalBottom, "laRunningTotalSidebar", QString()},
    };
    for (const auto &t : totals) {
        // Stops at the first pair not yet built, leaving all later pairs unnamed as well.
        if (!t.sidebar || !t.bottom)
            return; // not built yet
        // The caption's text and the amount's text joined by a space, for example "Income
        // 1,200.00".
        const QString name = caption(t.caption) + QLatin1Char(' ') + t.sidebar->text();
        for (QLabel *l : {t.sidebar, t.bottom}) {
            l->setAccessibleName(name);
            // The panel title tells apart the actual and expected captions, which are the same.
            // The running total gets an empty description.
            l->setAccessibleDescription(t.panel);
        }
    }
}

void TfmMain::RefreshExpectedTotalLabel()
{
    // The expected total is net income plus expected income minus expected expenses. For example,
    // net -20, expected in 50 and expected out 10 give 20. The hint then reads (20) + 50 - 10 =
    // 20, with each figure as formatLabel writes it.
    const Money e = FDm.NetIncome + FDm.ExpectedIn - FDm.ExpectedOut;
    const QString text = e.formatLabel(QLocale());
    // The colour compares the combined incomes with the combined expenses; it is not taken from
    // the sign of e.
    const TColor fill = TotalsColor(FDm.TotalIn + FDm.ExpectedIn, FDm.TotalOut + FDm.ExpectedOut);
    const QString hint = formatMessage(QStringLiteral("%s + %s - %s = %s"),
                                       {formatParenthesised(FDm.NetIncome), formatParenthesised(FDm.ExpectedIn),
                                        formatParenthesised(FDm.ExpectedOut), formatParenthesised(e)});
    for (QLabel *l : {laExpectedTotal, laExpectedTotalBottom}) {
        l->setText(text);
        l->setToolTip(hint);
    }
    for (TShape *s : {ShapeExpectedTotal, ShapeExpectedTotalBottom}) {
        s->setFill(fill);
        s->setToolTip(hint);
    }
}

QDate TfmMain::DaySummaryDate() const
{
    // A day picked in double-click day mode comes first. Next comes the date of the current
    // transaction row, and last the calendar's date.
    if (FViews.DoubleClickDay())
        return FViews.DoubleClickDate();
    const QDate row = FDm.tmTransactions().fieldByName(QStringLiteral("tdate")).toDate();
    return row.isValid() ? row : FViews.calendarDate();
}

void TfmMain::RefreshDaySummary()
{
    const QDate day = DaySummaryDate();
    Money income, expense, refund;
    // The daily totals cover the month shown; another month's day has none here.
    if (day.isValid() && day >= FViews.currentSDate() && day <= FViews.currentEDate()) {
        income = FDm.DailyTotals.GetTotalIncome(day.day());
        expense = FDm.DailyTotals.GetTotalExpense(day.day());
        refund = FDm.DailyTotals.GetTotalRefund(day.day());
    }
    const QDate today = TClock::today();
    // Today and yesterday are named. Other days use the locale's short date format.
    const QString prefix = day == today               ? msgToday.text() + QLatin1Char(' ')
                           : day == today.addDays(-1) ? msgYesterday.text()
                                                      : QLocale().toString(day, QLocale::ShortFormat);
    const QString label = formatMessage(QStringLiteral(" %s: "), {prefix});
    laDailyTotalLabel->setText(label);
    laDailyTotalLabelBottom->setText(label);
    const QLocale locale;
    const QString expenses = msgExpenses.text().remove(QLatin1Char('&')); // also a check box's caption
    laDailyTotal->setText(formatMessage(QStringLiteral("%s: %s, %s: %s, %s: %s"),
                                        {FDm.DmText(DmTextIncome), income.formatLabel(locale), expenses,
                                         expense.formatLabel(locale), msgRefunds.text(), refund.formatLabel(locale)}));
    // In the strip, refunds are counted with income and against expenses for the day's net.
    laTodayIncomeBottom->setText((income + refund).formatLabel(locale));
    laTodayExpensesBottom->setText(expense.formatLabel(locale));
    laTodayNetIncomeBottom->setText((income + refund - expense).formatLabel(locale));
}

void TfmMain::UpdateCalendarCursor()
{
    // The pointing hand shows that clicking a day picks it only in double-click day mode.
    mcActivityCalendar->setCursor(FViews.DoubleClickDay() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TfmMain::paintCalendarDays()
{
    // Days of the month shown that have transactions are drawn in bold.
    QSet<QDate> days;
    const QDate first = FViews.currentSDate();
    if (first.isValid())
        for (const TDailyTotal &t : FDm.DailyTotals.Items())
            if (t.FDay >= 1 && t.FDay <= first.daysInMonth())
                days.insert(QDate(first.year(), first.month(), t.FDay));
    // An unchanged set of days needs no re-formatting.
    if (days == FMarkedDays)
        return;
    // Days no longer marked get the default format back before the new days are marked.
    for (const QDate &d : FMarkedDays)
        if (!days.contains(d))
            mcActivityCalendar->setDateTextFormat(d, QTextCharFormat());
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    // Green under the day's number, fitted to the theme so the number stays readable.
    const QColor back = MeaningBackground(QColor(204, 255, 204), mcActivityCalendar->palette());
    marked.setBackground(back);
    marked.setForeground(ReadableOn(mcActivityCalendar->palette().color(QPalette::Text), back));
    for (const QDate &d : days)
        mcActivityCalendar->setDateTextFormat(d, marked);
    // The marked set is remembered for the next comparison and clean-up.
    FMarkedDays = days;
}
