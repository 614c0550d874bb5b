/*
 * Edits one category's twelve monthly amounts for a year in a single dialog. LoadRequest copies
 * the request into FRequest, fills the month fields and draws the heading. OK runs StoreRequest
 * into FRequest and closes only when every non-empty field parses. EditYear then copies back just
 * the months.
 */
#include "fm_budget_year.h"
#include "month_names.h"
#include "widgets/button_row.h"
#include "widgets/calc_edit.h"
#include "widgets/named.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

TfmBudgetYear::TfmBudgetYear(QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmBudgetYear"))
{
    setObjectName(QStringLiteral("fmBudgetYear"));
    laBudgetYear = named(new QLabel(this), "laBudgetYear");
    laBudgetYear->setTextFormat(Qt::PlainText);
    QFont bold = laBudgetYear->font();
    bold.setBold(true);
    laBudgetYear->setFont(bold);
    laExplanation = named(new QLabel(this), "laExplanation");
    laExplanation->setTextFormat(Qt::PlainText);
    laExplanation->setWordWrap(true);
    auto *grid = new QGridLayout;
    for (int m = 0; m < 12; ++m) {
        auto *label = named(new QLabel(LanguageMonthName(m + 1), this), "laMonth");
        // named gives every label the same name; this replaces it with one numbered 1 to 12.
        label->setObjectName(QStringLiteral("laMonth%1").arg(m + 1));
        auto *edit = new TCalcEdit(this);
        edit->setObjectName(QStringLiteral("edMonth%1").arg(m + 1));
        edit->setAccessibleName(label->text());
        label->setBuddy(edit);
        // Two columns of six months: January to June, then July to December.
        grid->addWidget(label, m % 6, (m / 6) * 2);
        // For m = 8 (September) the label goes to row 8 % 6 = 2, column (8 / 6) * 2 = 2, and the
        // field to column 3.
        grid->addWidget(edit, m % 6, (m / 6) * 2 + 1);
        laMonths << label;
        edMonths << edit;
    }
    auto *buttons = NewButtonRow(this);
    btOk = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btOk");
    btOk->setDefault(true);
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btCancel");
    connect(btOk, &QPushButton::clicked, this, [this] {
        // This writes into FRequest, not the caller's request; EditYear copies from there once
        // exec returns.
        if (StoreRequest(FRequest))
            accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laBudgetYear);
    layout->addWidget(laExplanation);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    auto caption = [this](quint16 key, QPushButton *b) {
        Texts().text(key, [b](const QString &v) {
            b->setText(v);
            // The accessible name drops the '&' that marks the shortcut letter.
            b->setAccessibleName(QString(v).remove(QLatin1Char('&')));
        });
    };
    caption(45005, btOk);
    caption(45006, btCancel);
    Texts().text(45002, [this](const QString &v) { setWindowTitle(v); });
    Texts().message(msgTitle).message(msgEveryMonth).message(msgNoEveryMonth);
    // The value is ignored. Any change of this text redraws both labels through msgTitle, so the
    // heading follows a language switch.
    Texts().text(45001, [this](const QString &) { showTitle(); });
    StartTranslation();
}

void TfmBudgetYear::showTitle()
{
    laBudgetYear->setText(msgTitle.format({FRequest.Category, FRequest.Year}));
    laBudgetYear->setAccessibleName(laBudgetYear->text());
    // Without an every-month amount the second message is used, and it takes no arguments.
    laExplanation->setText(FRequest.EveryMonth
                               ? msgEveryMonth.format({FRequest.EveryMonth->formatLabel(QLocale())})
                               : msgNoEveryMonth.text());
    laExplanation->setAccessibleName(laExplanation->text());
}

void TfmBudgetYear::LoadRequest(const TBudgetYearRequest &request)
{
    FRequest = request;
    for (int m = 0; m < 12; ++m) {
        // A request with fewer than twelve entries leaves the remaining fields empty instead of
        // reading past the list.
        const std::optional<Money> amount = m < request.Months.size() ? request.Months.at(m) : std::nullopt;
        if (amount)
            edMonths[m]->setValue(*amount);
        else
            edMonths[m]->clear();
    }
    showTitle();
}

bool TfmBudgetYear::StoreRequest(TBudgetYearRequest &request)
{
    QList<std::optional<Money>> months;
    for (TCalcEdit *edit : edMonths) {
        // An empty month keeps no amount of its own (checking would make it 0.00).
        const bool empty = edit->text().trimmed().isEmpty();
        // On a failed check the method returns before the assignment below, so request.Months
        // keeps its earlier value.
        if (!empty && !edit->checkInput())
            return false;
        months << (empty ? std::nullopt : std::optional<Money>(edit->value()));
    }
    request.Months = months;
    return true;
}

bool TfmBudgetYear::EditYear(TBudgetYearRequest &request, QWidget *parent)
{
    TfmBudgetYear dialog(parent);
    dialog.LoadRequest(request);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only the months go back; the caller's category, year and every-month amount stay as they
    // were passed.
    request.Months = dialog.FRequest.Months;
    return true;
}
