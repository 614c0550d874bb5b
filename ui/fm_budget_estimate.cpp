/*
 * Shows per-category budget estimates from the source callback and returns the ticked ones.
 * Recalculate asks the source again whenever the month count changes or a valid rounding step is
 * entered, and rebuilds the list. Row i of the list matches FRows[i], which is how Chosen pairs
 * ticks with categories. ChooseEstimate runs the dialog and collects Chosen only on Apply.
 */
#include "fm_budget_estimate.h"
#include "widgets/button_row.h"
#include "widgets/calc_edit.h"
#include "widgets/named.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Each item keeps its month count as data. applyTexts later replaces the shown number with a
// translated text built from that count.
constexpr int kMonthChoices[] = {3, 6, 12};
// Strips the shortcut marker and colons for accessible names; for example "&Round to:" becomes
// "Round to".
QString plain(QString text) { return text.remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed(); }
} // namespace

TfmBudgetEstimate::TfmBudgetEstimate(TBudgetEstimateSource estimate, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmBudgetEstimate")), FEstimate(std::move(estimate))
{
    setObjectName(QStringLiteral("fmBudgetEstimate"));
    resize(560, 420);
    laMonths = named(new QLabel(this), "laMonths");
    cbMonths = named(new QComboBox(this), "cbMonths");
    for (int m : kMonthChoices)
        cbMonths->addItem(QString::number(m), m);
    laMonths->setBuddy(cbMonths);
    laRound = named(new QLabel(this), "laRound");
    edRound = named(new TCalcEdit(this), "edRound");
    // The step starts at Money::Scale raw units, the same value Recalculate falls back to.
    edRound->setValue(Money::fromRaw(Money::Scale));
    laRound->setBuddy(edRound);
    grEstimate = named(new QTreeWidget(this), "grEstimate");
    grEstimate->setRootIsDecorated(false);
    grEstimate->setColumnCount(4);
    grEstimate->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        grEstimate->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    laHint = named(new QLabel(this), "laHint");
    laHint->setWordWrap(true);
    auto *buttons = NewButtonRow(this);
    btApply = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btApply");
    btApply->setDefault(true);
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btCancel");
    // Apply closes the dialog only when the step field holds valid input.
    connect(btApply, &QPushButton::clicked, this, [this] {
        if (edRound->checkInput())
            accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbMonths, &QComboBox::currentIndexChanged, this, &TfmBudgetEstimate::Recalculate);
    // A step that fails checkInput leaves the list as it was.
    connect(edRound, &QLineEdit::editingFinished, this, [this] {
        if (edRound->checkInput())
            Recalculate();
    });

    auto *choices = new QGridLayout;
    choices->addWidget(laMonths, 0, 0);
    choices->addWidget(cbMonths, 0, 1);
    choices->addWidget(laRound, 1, 0);
    choices->addWidget(edRound, 1, 1);
    choices->setColumnStretch(2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(grEstimate, 1);
    layout->addWidget(laHint);
    layout->addWidget(buttons);

    const auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(plain(v));
        });
    };
    Texts().property(46001, this, "windowTitle");
    caption(46002, laMonths, cbMonths);
    caption(46003, laRound, edRound);
    caption(46005, laHint, laHint);
    caption(46010, btApply, btApply);
    caption(46011, btCancel, btCancel);
    // The window title text also names the grid for accessibility.
    Texts().text(46001, [this](const QString &v) { grEstimate->setAccessibleName(plain(v)); });
    Texts().message(msgMonths).message(msgCategory).message(msgAverage).message(msgEstimate).message(msgNow).message(msgNothing);
    Texts().text(46009, [this](const QString &) { applyTexts(); }); // the last of the texts it reads
    StartTranslation();
    // The first fill happens in the constructor, so the list is ready before exec.
    Recalculate();
}

void TfmBudgetEstimate::applyTexts()
{
    for (int i = 0; i < cbMonths->count(); ++i)
        cbMonths->setItemText(i, msgMonths.format({cbMonths->itemData(i).toInt()}));
    grEstimate->setHeaderLabels({msgCategory.text(), msgAverage.text(), msgEstimate.text(), msgNow.text()});
}

int TfmBudgetEstimate::Months() const { return cbMonths->currentData().toInt(); }

void TfmBudgetEstimate::Recalculate()
{
    // A step that cannot be read counts as zero. Zero or a negative step, say -5, falls back to
    // Money::Scale raw units.
    const Money step = edRound->readValue().value_or(Money());
    // With no source set, the list is empty.
    FRows = FEstimate ? FEstimate(Months(), step > Money() ? step : Money::fromRaw(Money::Scale)) : QList<TBudgetEstimate>();
    grEstimate->clear();
    const QLocale locale;
    for (const TBudgetEstimate &e : FRows) {
        auto *item = new QTreeWidgetItem(grEstimate);
        item->setText(0, e.Name);
        item->setText(1, e.Average.formatLabel(locale));
        item->setText(2, e.Estimate.formatLabel(locale));
        // The "now" column stays blank for categories without an EveryMonth value.
        item->setText(3, e.EveryMonth ? e.EveryMonth->formatLabel(locale) : QString());
        for (int c = 1; c < 4; ++c)
            item->setTextAlignment(c, Qt::AlignTrailing | Qt::AlignVCenter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every estimate starts ticked.
        item->setCheckState(0, Qt::Checked);
        item->setData(0, Qt::AccessibleTextRole,
                      QStringLiteral("%1: %2 %3, %4 %5").arg(e.Name, msgAverage.text(), item->text(1), msgEstimate.text(), item->text(2)));
    }
    // With no rows, one placeholder line that cannot be ticked is shown and Apply is disabled. The
    // placeholder has no match in FRows.
    if (FRows.isEmpty()) {
        auto *item = new QTreeWidgetItem(grEstimate);
        item->setText(0, msgNothing.text());
        item->setFlags(Qt::ItemIsEnabled);
    }
    btApply->setEnabled(!FRows.isEmpty());
}

QList<QPair<qint32, Money>> TfmBudgetEstimate::Chosen() const
{
    QList<QPair<qint32, Money>> chosen;
    // Row i pairs with FRows[i]. The loop stops at the shorter of the two counts.
    for (int i = 0; i < FRows.size() && i < grEstimate->topLevelItemCount(); ++i)
        if (grEstimate->topLevelItem(i)->checkState(0) == Qt::Checked)
            chosen << qMakePair(FRows.at(i).Category, FRows.at(i).Estimate);
    return chosen;
}

bool TfmBudgetEstimate::ChooseEstimate(const TBudgetEstimateSource &estimate, QList<QPair<qint32, Money>> &chosen,
                                       QWidget *parent)
{
    TfmBudgetEstimate dialog(estimate, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosen = dialog.Chosen();
    return true;
}
