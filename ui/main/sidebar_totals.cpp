/*
 * Builds and updates the month's totals in the sidebar, and the same totals plus the day's in a
 * bottom strip used in netbook mode. The constructor builds the sidebar panels, then the day
 * summary and strip on the transactions page. Show, ShowBudget and ShowDay write amounts, fills
 * and accessible names into both copies of each label, and setNetbookMode switches which set is
 * visible. Caption labels are tagged so an accessibility factory, installed once with the first
 * caption, hides them from screen readers while NameTotalLabels folds each caption into its
 * amount's accessible name.
 */
#include "sidebar_totals.h"

#include "base/clock.h"
#include "i18n/message_format.h"
#include "i18n/translatable.h"
#include "import/data_module.h"
#include "ledger/business_model.h"
#include "ledger/totals_color.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/shape.h"
#include "ui/widgets/accessible_caption.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <array>

namespace {

// The object name lets captions and lookups find the label; right alignment lines the amounts up
// in their column.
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
    explicit TSpokenCaption(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }
    // Invisible and unfocusable for assistive tools, so a reader skips the caption while it stays
    // in the tree.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        // The name is the label text without its mnemonic ampersand, e.g. "&Income" becomes
        // "Income"; other texts come from the base class.
        return t == QAccessible::Name ? static_cast<QLabel *>(widget())->text().remove(QLatin1Char('&'))
                                      : QAccessibleWidget::text(t);
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto rels = QAccessibleWidget::relations(match);
        // When Labelled relations are asked for, the buddy amount is appended, so the hidden
        // caption still labels its amount.
        if (match & QAccessible::Labelled)
            if (QAccessibleInterface *amount =
                    QAccessible::queryAccessibleInterface(static_cast<QLabel *>(widget())->buddy()))
                rels.append({amount, QAccessible::Labelled});
        return rels;
    }
};

// Only labels tagged with kSpokenByAmount get the custom interface; for any other object the
// factory returns nullptr and Qt's default applies.
QAccessibleInterface *spokenCaptionFactory(const QString &, QObject *object)
{
    auto *label = qobject_cast<QLabel *>(object);
    return label && label->property(kSpokenByAmount).toBool() ? new TSpokenCaption(label) : nullptr;
}

QLabel *captionLabel(const char *name, QLabel *amount, QWidget *parent)
{
    // The function-local static runs the lambda once, so the factory is installed with the first
    // caption ever built and never again.
    static const bool installed = [] {
        QAccessible::installFactory(spokenCaptionFactory);
        return true;
    }();
    Q_UNUSED(installed);
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setProperty(kSpokenByAmount, true);
    // The buddy is the amount that the Labelled relation above points to.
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
    // The label is reparented into the shape so it is laid out and drawn inside the coloured fill.
    label->setParent(shape);
    row->addWidget(label);
    return shape;
}

// ",0.00;(,0.00)": negative amounts in parentheses, no minus sign.
QString formatParenthesised(Money value)
{
    const QLocale locale;
    // A negative raw value is negated, formatted and wrapped, e.g. a raw -1250 is formatted as
    // 1250 and shown in parentheses; zero and positive values are formatted unchanged.
    return value.raw() < 0 ? QStringLiteral("(%1)").arg(Money::fromRaw(-value.raw()).formatLabel(locale))
                           : value.formatLabel(locale);
}

// The caption label of that name under parent, read without its mnemonic.
QString captionOf(QWidget *parent, const char *name)
{
    const auto *l = parent->findChild<const QLabel *>(QLatin1String(name));
    // A missing label yields an empty string, so a caption not found gives an empty part of a
    // name.
    return l ? l->text().remove(QLatin1Char('&')).trimmed() : QString();
}

} // namespace

TSidebarTotals::TSidebarTotals(Tdm &dm, TTranslationTable &texts, QWidget *sidebar, QWidget *transactionsPage)
    : QObject(sidebar), FDm(dm)
{
    // The panels come first: their text callbacks call NameTotalLabels, which tolerates the strip
    // labels not existing yet.
    buildPanels(texts, sidebar);
    buildDaySummary(texts, transactionsPage);
    texts.message(msgToday).message(msgYesterday).message(msgExpenses).message(msgRefunds);
}

void TSidebarTotals::buildPanels(TTranslationTable &texts, QWidget *sidebar)
{
    // A titled panel of three totals, the last one in a coloured shape.
    auto panel = [sidebar](const char *name, const char *title, const std::array<const char *, 3> &amounts,
                           const std::array<const char *, 3> &captions, const char *shapeName,
                           std::array<QLabel **, 3> labels, TShape *&shape) {
        auto *p = new QWidget(sidebar);
        p->setObjectName(QLatin1String(name));
        auto *g = new QGridLayout(p);
        g->setContentsMargins(2, 2, 2, 2);
        g->setVerticalSpacing(1);
        auto *heading = new QLabel(p);
        heading->setObjectName(QLatin1String(title));
        heading->setStyleSheet(QStringLiteral("font-weight: bold"));
        g->addWidget(heading, 0, 0, 1, 2);
        for (int i = 0; i < 3; ++i) {
            QLabel *amount = *labels[i] = amountLabel(amounts[i], p);
            g->addWidget(captionLabel(captions[i], amount, p), i + 1, 0);
            // The first two amounts go straight into the grid; the third is wrapped in a shape
            // whose fill colours it.
            g->addWidget(i < 2 ? static_cast<QWidget *>(amount) : (shape = shapeFor(shapeName, amount, p)), i + 1, 1);
        }
        return p;
    };
    paActualTotals = panel("paActualTotals", "laActualSidebar", {"laIncome", "laExpenses", "laNetIncome"},
                           {"laIncomeCaption", "laExpensesCaption", "laNetIncomeCaption"}, "ShapeNetIncome",
                           {&laIncome, &laExpenses, &laNetIncome}, ShapeNetIncome);
    paExpectedTotals = panel("paExpectedTotals", "laExpectedSidebar",
                             {"laExpectedIncome", "laExpectedExpense", "laExpectedTotal"},
                             {"laExpectedIncomeCaption", "laExpectedExpenseCaption", "laExpectedTotalCaption"},
                             "ShapeExpectedTotal", {&laExpectedIncome, &laExpectedExpense, &laExpectedTotal},
                             ShapeExpectedTotal);

    paRunningTotal = new QWidget(sidebar);
    paRunningTotal->setObjectName(QStringLiteral("paRunningTotal"));
    auto *running = new QHBoxLayout(paRunningTotal);
    running->setContentsMargins(2, 2, 2, 2);
    // Created under sidebar, then reparented into its shape by shapeFor on the next lines.
    laRunningTotal = amountLabel("laRunningTotal", sidebar);
    running->addWidget(captionLabel("laRunningTotalSidebar", laRunningTotal, paRunningTotal));
    ShapeRunningTotal = shapeFor("ShapeRunningTotal", laRunningTotal, paRunningTotal);
    running->addWidget(ShapeRunningTotal, 1);

    // What is left of the month's expense budget.
    paBudgetLeft = new QWidget(sidebar);
    paBudgetLeft->setObjectName(QStringLiteral("paBudgetLeft"));
    auto *budget = new QHBoxLayout(paBudgetLeft);
    budget->setContentsMargins(2, 2, 2, 2);
    laBudgetLeft = amountLabel("laBudgetLeft", sidebar);
    budget->addWidget(captionLabel("laBudgetLeftSidebar", laBudgetLeft, paBudgetLeft));
    ShapeBudgetLeft = shapeFor("ShapeBudgetLeft", laBudgetLeft, paBudgetLeft);
    budget->addWidget(ShapeBudgetLeft, 1);
    // Hidden until ShowBudget finds a budget.
    paBudgetLeft->hide();
    texts.property(29620, paBudgetLeft->findChild<QLabel *>(QStringLiteral("laBudgetLeftSidebar")), "text");
    // On each language change the panel and amount names are rebuilt from the new caption, the
    // amount name also carrying the amount shown now.
    texts.text(29620, [this](const QString &v) {
        paBudgetLeft->setAccessibleName(AccessibleCaption(v).trimmed());
        laBudgetLeft->setAccessibleName(QString(v).remove(QLatin1Char('&')).trimmed() + QLatin1Char(' ') + laBudgetLeft->text());
    });

    // Each caption label gets its text by key; the actual and the expected panel share one key for
    // captions of the same kind.
    const std::pair<quint16, const char *> captions[] = {
        {29004, "laActualSidebar"},     {29026, "laExpectedSidebar"},       {29059, "laRunningTotalSidebar"},
        {29042, "laIncomeCaption"},     {29042, "laExpectedIncomeCaption"}, {29029, "laExpensesCaption"},
        {29029, "laExpectedExpenseCaption"}, {29044, "laNetIncomeCaption"}, {29044, "laExpectedTotalCaption"}};
    for (auto [key, name] : captions)
        texts.property(key, sidebar->findChild<QLabel *>(QLatin1String(name)), "text");
    // Any change of these texts renames the amounts, since their accessible names contain the
    // captions and panel headings.
    for (quint16 key : {29004, 29026, 29029, 29042, 29044, 29059})
        texts.text(key, [this](const QString &) { NameTotalLabels(); });
    const std::pair<quint16, QWidget *> panels[] = {
        {29004, paActualTotals}, {29026, paExpectedTotals}, {29059, paRunningTotal}};
    for (auto [key, panel] : panels)
        texts.text(key, [panel](const QString &v) {
            const QString plain = QString(v).remove(QLatin1Char('&'));
            panel->setAccessibleName(plain);
            panel->setAccessibleDescription(plain);
        });
}

void TSidebarTotals::buildDaySummary(TTranslationTable &texts, QWidget *page)
{
    paDaySummary = new QWidget(page);
    paDaySummary->setObjectName(QStringLiteral("paDaySummary"));
    paDaySummary->setAccessibleName(QStringLiteral("Day totals"));
    auto *day = new QHBoxLayout(paDaySummary);
    day->setContentsMargins(2, 2, 2, 2);
    laDailyTotalLabel = new QLabel(paDaySummary);
    laDailyTotalLabel->setObjectName(QStringLiteral("laDailyTotalLabel"));
    laDailyTotalLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    laDailyTotal = new QLabel(paDaySummary);
    laDailyTotal->setObjectName(QStringLiteral("laDailyTotal"));
    day->addWidget(laDailyTotalLabel);
    day->addWidget(laDailyTotal, 1);

    // Netbook mode: the sidebar's totals and the day's totals in one strip. Each
    // group (actual, expected, running, the day) stays together; a window too
    // narrow for all of them puts the last ones in a second row.
    paBottomTotals = new QWidget(page);
    paBottomTotals->setObjectName(QStringLiteral("paBottomTotals"));
    paBottomTotals->setAccessibleName(QStringLiteral("Totals"));
    auto *strip = new TFlowLayout(paBottomTotals);
    strip->setContentsMargins(2, 2, 2, 2);
    QHBoxLayout *group = nullptr;
    // newGroup points group at the new box's layout; add and the direct addWidget calls below go
    // into whichever group was opened last, so the order of these calls decides the grouping.
    auto newGroup = [this, strip, &group](const char *name) {
        auto *box = new QWidget(paBottomTotals);
        box->setObjectName(QLatin1String(name));
        group = new QHBoxLayout(box);
        group->setContentsMargins(0, 0, 0, 0);
        strip->addWidget(box);
    };
    // A caption, when given, is placed before the amount in the current group.
    auto add = [this, &group](const char *name, QLabel *caption = nullptr) {
        if (caption)
            group->addWidget(caption);
        QLabel *l = amountLabel(name, paBottomTotals);
        group->addWidget(l);
        return l;
    };
    auto caption = [this](const char *name) {
        auto *l = new QLabel(paBottomTotals);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    newGroup("paActualBottom");
    laIncomeBottom = add("laIncomeBottom", caption("laActualBottom"));
    laExpensesBottom = add("laExpensesBottom");
    // The net amount is made apart from add so it can be wrapped in its shape before the shape
    // joins the group.
    laNetIncomeBottom = amountLabel("laNetIncomeBottom", paBottomTotals);
    ShapeNetIncomeBottom = shapeFor("ShapeNetIncomeBottom", laNetIncomeBottom, paBottomTotals);
    group->addWidget(ShapeNetIncomeBottom);
    newGroup("paExpectedBottom");
    laExpectedIncomeBottom = add("laExpectedIncomeBottom", caption("laExpectedBottom"));
    laExpectedExpenseBottom = add("laExpectedExpenseBottom");
    laExpectedTotalBottom = amountLabel("laExpectedTotalBottom", paBottomTotals);
    ShapeExpectedTotalBottom = shapeFor("ShapeExpectedTotalBottom", laExpectedTotalBottom, paBottomTotals);
    group->addWidget(ShapeExpectedTotalBottom);
    newGroup("paRunningTotalBottom");
    laRunningTotalBottom = amountLabel("laRunningTotalBottom", paBottomTotals);
    group->addWidget(captionLabel("laRunningTotalBottomLabel", laRunningTotalBottom, paBottomTotals));
    ShapeRunningTotalBottom = shapeFor("ShapeRunningTotalBottom", laRunningTotalBottom, paBottomTotals);
    group->addWidget(ShapeRunningTotalBottom);
    newGroup("paDayBottom");
    laDailyTotalLabelBottom = caption("laDailyTotalLabelBottom");
    laTodayIncomeBottom = add("laTodayIncomeBottom", laDailyTotalLabelBottom);
    laTodayExpensesBottom = add("laTodayExpensesBottom");
    laTodayNetIncomeBottom = add("laTodayNetIncomeBottom");
    // The day's net amount is filled by ShowDay but kept hidden.
    laTodayNetIncomeBottom->hide();
    paBottomTotals->hide();
    // The strip's captions get the same texts as the matching sidebar panel headings.
    texts.property(29004, paBottomTotals->findChild<QLabel *>(QStringLiteral("laActualBottom")), "text");
    texts.property(29026, paBottomTotals->findChild<QLabel *>(QStringLiteral("laExpectedBottom")), "text");
    texts.property(29059, paBottomTotals->findChild<QLabel *>(QStringLiteral("laRunningTotalBottomLabel")), "text");
}

void TSidebarTotals::ShowBudget(const TBudgetFigures &figures)
{
    FHasBudget = figures.HasBudget;
    // The budget panel shows only with a budget and outside netbook mode; setNetbookMode keeps the
    // same rule with the remembered FHasBudget.
    paBudgetLeft->setVisible(FHasBudget && !FNetbook);
    if (!FHasBudget)
        return;
    const Money left = figures.ExpenseTotal.Left;
    laBudgetLeft->setText(left.formatLabel(QLocale()));
    const TBudgetLine &e = figures.ExpenseTotal;
    // The fill compares what may be spent, budget plus carried in, against what is spent plus what
    // is planned.
    ShapeBudgetLeft->setFill(TotalsColor(e.Budget + e.CarriedIn, e.Spent + e.Planned));
    const QString caption = captionOf(paBudgetLeft, "laBudgetLeftSidebar");
    // The caption is read back from its label so the accessible name matches the words on screen.
    laBudgetLeft->setAccessibleName(caption + QLatin1Char(' ') + laBudgetLeft->text());
}

void TSidebarTotals::setNetbookMode(bool on)
{
    // Remembered so a later ShowBudget keeps the budget panel hidden in netbook mode.
    FNetbook = on;
    paBudgetLeft->setVisible(FHasBudget && !on);
    paRunningTotal->setVisible(!on);
    paExpectedTotals->setVisible(!on);
    paActualTotals->setVisible(!on);
    paDaySummary->setVisible(!on);
    // The strip and the sidebar panels are never visible together.
    paBottomTotals->setVisible(on);
}

void TSidebarTotals::Show(const TMonthTotals &t)
{
    const QLocale locale;
    // Every total is written to both its sidebar and its strip label, so switching modes needs no
    // refresh.
    const auto show = [](std::initializer_list<QLabel *> labels, const QString &text) {
        for (QLabel *l : labels)
            l->setText(text);
    };
    show({laIncome, laIncomeBottom}, t.In.formatLabel(locale));
    show({laExpenses, laExpensesBottom}, t.Out.formatLabel(locale));
    show({laNetIncome, laNetIncomeBottom}, t.Net.formatLabel(locale));
    const TColor net = TotalsColor(t.In, t.Out);
    ShapeNetIncome->setFill(net);
    ShapeNetIncomeBottom->setFill(net);

    show({laExpectedIncome, laExpectedIncomeBottom}, t.ExpectedIn.formatLabel(locale));
    show({laExpectedExpense, laExpectedExpenseBottom}, t.ExpectedOut.formatLabel(locale));
    const Money e = t.Expected();
    // The expected fill weighs actual plus expected on each side, not the expected figures alone.
    const TColor fill = TotalsColor(t.In + t.ExpectedIn, t.Out + t.ExpectedOut);
    // The tool tip spells out the sum with negatives in parentheses, e.g. a net of -50 reads as
    // "(50) + ..." followed by the expected in, out and total from t.Expected().
    const QString hint = formatMessage(QStringLiteral("%s + %s - %s = %s"),
                                       {formatParenthesised(t.Net), formatParenthesised(t.ExpectedIn),
                                        formatParenthesised(t.ExpectedOut), formatParenthesised(e)});
    for (QLabel *l : {laExpectedTotal, laExpectedTotalBottom}) {
        l->setText(e.formatLabel(locale));
        l->setToolTip(hint);
    }
    for (TShape *s : {ShapeExpectedTotal, ShapeExpectedTotalBottom}) {
        s->setFill(fill);
        s->setToolTip(hint);
    }

    show({laRunningTotal, laRunningTotalBottom}, t.Running.formatLabel(locale));
    // The running total is coloured against zero.
    const TColor running = TotalsColor(t.Running, Money());
    ShapeRunningTotal->setFill(running);
    ShapeRunningTotalBottom->setFill(running);
    // Names are rebuilt last, so each accessible name carries the amount just written.
    NameTotalLabels();
}

void TSidebarTotals::NameTotalLabels()
{
    // An amount read alone says nothing: it is read with the caption beside it,
    // and with the panel it belongs to, since both panels have the same captions.
    QWidget *sidebar = paActualTotals->parentWidget();
    const QString actual = captionOf(sidebar, "laActualSidebar"), expected = captionOf(sidebar, "laExpectedSidebar");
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
        // The text callbacks registered in buildPanels call this before buildDaySummary has made
        // the strip labels; such early calls find a null label and stop.
        if (!t.sidebar || !t.bottom)
            return; // not built yet
        const QString name = captionOf(sidebar, t.caption) + QLatin1Char(' ') + t.sidebar->text();
        for (QLabel *l : {t.sidebar, t.bottom}) {
            l->setAccessibleName(name);
            // The description is the panel heading; the running total has no panel, so its
            // description is empty.
            l->setAccessibleDescription(t.panel);
        }
    }
}

void TSidebarTotals::ShowDay(const QDate &day, Money income, Money expense, Money refund)
{
    const QDate today = TClock::today();
    // Today gets its message plus a space, yesterday its message, any other day the locale's short
    // date.
    const QString prefix = day == today               ? msgToday.text() + QLatin1Char(' ')
                           : day == today.addDays(-1) ? msgYesterday.text()
                                                      : QLocale().toString(day, QLocale::ShortFormat);
    // The prefix is framed by a leading space and a trailing colon and space, shared by the page
    // and the strip label.
    const QString label = formatMessage(QStringLiteral(" %s: "), {prefix});
    laDailyTotalLabel->setText(label);
    laDailyTotalLabelBottom->setText(label);
    const QLocale locale;
    // The ampersand is removed because the same text also serves as a check box caption with a
    // mnemonic.
    const QString expenses = msgExpenses.text().remove(QLatin1Char('&')); // also a check box's caption
    laDailyTotal->setText(formatMessage(QStringLiteral("%s: %s, %s: %s, %s: %s"),
                                        {FDm.DmText(DmTextIncome), income.formatLabel(locale), expenses,
                                         expense.formatLabel(locale), msgRefunds.text(), refund.formatLabel(locale)}));
    // The strip counts refunds as income: income 100 and refund 20 show 120, and with expense 30
    // the hidden net is 100 + 20 - 30 = 90.
    laTodayIncomeBottom->setText((income + refund).formatLabel(locale));
    laTodayExpensesBottom->setText(expense.formatLabel(locale));
    laTodayNetIncomeBottom->setText((income + refund - expense).formatLabel(locale));
}
