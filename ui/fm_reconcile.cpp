/*
 * A dialog for reconciling one account against a statement. LoadRequest copies the request and
 * fills the account combo, date and balance. LoadRows then asks the request's Figures callback for
 * the already-reconciled total and the candidate rows, and lists them with tick boxes. Difference
 * is the typed balance minus the reconciled total minus the ticked amounts, and Finish works only
 * at zero. FLoading is raised during each programmatic fill, so the change signals do not reload
 * or recount halfway through. On acceptance, StoreRequest writes the account, date, balance and
 * ticked row ids back into the caller's request.
 */
#include "fm_reconcile.h"
#include "widgets/button_row.h"
#include "widgets/calc_edit.h"
#include "widgets/named.h"

#include "ledger/memory_table.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString moneyText(Money m) { return m.formatLabel(QLocale()); }
} // namespace

// Uses the "TfmMain" text context, which is the same one its messages are declared with.
TfmReconcile::TfmReconcile(QWidget *parent) : QDialog(parent), TTranslatableObject(QStringLiteral("TfmMain"))
{
    setObjectName(QStringLiteral("fmReconcile"));
    laAccount = named(new QLabel(this), "laReconcileAccount");
    cbAccount = named(new QComboBox(this), "cbReconcileAccount");
    laLastReconciled = named(new QLabel(this), "laLastReconciled");
    laLastReconciled->setTextFormat(Qt::PlainText);
    laDate = named(new QLabel(this), "laStatementDate");
    edDate = named(new QDateEdit(this), "edStatementDate");
    edDate->setCalendarPopup(true);
    laBalance = named(new QLabel(this), "laStatementBalance");
    edBalance = named(new TCalcEdit(this), "edStatementBalance");
    auto *form = new QFormLayout;
    const std::pair<QLabel *, QWidget *> rows[] = {{laAccount, cbAccount}, {laDate, edDate}, {laBalance, edBalance}};
    for (const auto &[label, field] : rows) {
        label->setBuddy(field);
        form->addRow(label, field);
    }
    // Inserted at row 1, so the last-reconciled line sits directly under the account row, with no
    // label.
    form->insertRow(1, QString(), laLastReconciled);

    lvRows = named(new QTreeWidget(this), "lvReconcileRows");
    lvRows->setColumnCount(3);
    lvRows->setRootIsDecorated(false);
    lvRows->setMinimumSize(460, 220);
    lvRows->header()->setStretchLastSection(false);
    // Column 1 holds the notes and takes the spare width. Date and amount are sized to their
    // contents after each load.
    lvRows->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    laReconciled = named(new QLabel(this), "laReconciledBalance");
    laTicked = named(new QLabel(this), "laTickedSum");
    laDifference = named(new QLabel(this), "laDifference");
    QFont bold = laDifference->font();
    bold.setBold(true);
    laDifference->setFont(bold);
    for (QLabel *l : {laReconciled, laTicked, laDifference})
        l->setTextFormat(Qt::PlainText);

    auto *buttons = NewButtonRow(this);
    btFinish = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btFinish");
    btFinish->setDefault(true);
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btCancel");
    // Finish is also the default button, so the balance input and the zero difference are checked
    // again at the click itself, not only through the enabled state.
    connect(btFinish, &QPushButton::clicked, this, [this] {
        if (edBalance->checkInput() && Difference().isZero())
            accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Without the FLoading guard, filling the combo in LoadRequest would call chooseAccount, and
    // the account's stored statement values would overwrite the request's date and balance.
    connect(cbAccount, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            chooseAccount();
    });
    connect(edDate, &QDateEdit::dateChanged, this, [this] {
        if (!FLoading)
            LoadRows();
    });
    // This connection is not guarded. Setting the balance during a load recounts against the rows
    // still listed, and LoadRows recounts again at its end.
    connect(edBalance, &TCalcEdit::textChanged, this, &TfmReconcile::showDifference);
    // Setting each item's check state in LoadRows emits itemChanged. The guard keeps that to a
    // single recount after the list is complete.
    connect(lvRows, &QTreeWidget::itemChanged, this, [this] {
        if (!FLoading)
            showDifference();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lvRows, 1);
    for (QLabel *l : {laReconciled, laTicked, laDifference})
        layout->addWidget(l);
    layout->addWidget(buttons);

    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            // The accessible name drops the mnemonic and colon; for example, "&Account:" becomes
            // "Account".
            accessible->setAccessibleName(QString(v).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        });
    };
    Texts().property(29840, this, "windowTitle");
    caption(29841, laAccount, cbAccount);
    caption(29842, laDate, edDate);
    caption(29843, laBalance, edBalance);
    caption(29847, btFinish, btFinish);
    caption(29848, btCancel, btCancel);
    for (quint16 key : {29849, 29850, 29851})
        Texts().text(key, [this, key](const QString &v) { lvRows->headerItem()->setText(key - 29849, v); });
    Texts().property(29840, lvRows, "accessibleName");
    Texts()
        .message(msgLastReconciled)
        .message(msgNeverReconciled)
        .message(msgReconciled)
        .message(msgTicked)
        .message(msgDifference);
    StartTranslation();
}

const TAccount *TfmReconcile::account() const
{
    // Returns a pointer into FRequest.Accounts, which stays valid only until LoadRequest replaces
    // FRequest. Returns null when no account carries the combo's current id.
    const qint32 id = cbAccount->currentData().toInt();
    for (const TAccount &a : FRequest.Accounts)
        if (a.Id == id)
            return &a;
    return nullptr;
}

void TfmReconcile::LoadRequest(const TReconcileRequest &request)
{
    FRequest = request;
    FLoading = true;
    cbAccount->clear();
    // Closed accounts are listed only when they are the request's own account.
    for (const TAccount &a : request.Accounts)
        if (!a.Closed || a.Id == request.Account)
            cbAccount->addItem(a.Name, a.Id);
    // An account not in the combo makes findData return -1, so the first entry is selected
    // instead.
    cbAccount->setCurrentIndex(qMax(0, cbAccount->findData(request.Account)));
    // With one account there is nothing to choose.
    laAccount->setVisible(cbAccount->count() > 1);
    cbAccount->setVisible(cbAccount->count() > 1);
    edDate->setDate(request.Date);
    edBalance->setValue(request.Balance);
    FLoading = false;
    LoadRows();
}

void TfmReconcile::chooseAccount()
{
    const TAccount *a = account();
    if (!a)
        return;
    FLoading = true;
    // The last imported statement's closing balance, else the last reconciled one.
    if (a->StatementBalance) {
        edDate->setDate(a->StatementDate);
        edBalance->setValue(*a->StatementBalance);
    } else {
        edBalance->setValue(a->LastReconciledBalance);
    }
    FLoading = false;
    LoadRows();
}

void TfmReconcile::LoadRows()
{
    const TAccount *a = account();
    laLastReconciled->setText(a && a->LastReconciled.isValid()
                                  ? msgLastReconciled.format({QLocale().toString(a->LastReconciled, QLocale::ShortFormat),
                                                              moneyText(a->LastReconciledBalance)})
                                  : msgNeverReconciled.text());
    // With no account or no Figures callback, an empty reconciliation is used: no rows, and a
    // reconciled total at its default.
    const TReconciliation figures =
        a && FRequest.Figures ? FRequest.Figures(a->Id, edDate->date(), edBalance->value()) : TReconciliation();
    FReconciled = figures.Reconciled;
    FLoading = true;
    lvRows->clear();
    for (const TReconcileRow &r : figures.Rows) {
        auto *item = new QTreeWidgetItem(lvRows, {QLocale().toString(r.Date, QLocale::ShortFormat), r.Notes, moneyText(r.Amount)});
        item->setData(0, Qt::UserRole, qlonglong(r.Id));
        // The exact raw amount is kept with each row, so Difference sums stored values rather than
        // re-reading the formatted text.
        item->setData(2, Qt::UserRole, qlonglong(r.Amount.raw()));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, r.Ticked ? Qt::Checked : Qt::Unchecked);
    }
    lvRows->resizeColumnToContents(0);
    lvRows->resizeColumnToContents(2);
    FLoading = false;
    showDifference();
}

Money TfmReconcile::Difference() const
{
    Money ticked;
    for (int i = 0; i < lvRows->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvRows->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ticked += Money::fromRaw(item->data(2, Qt::UserRole).toLongLong());
    }
    // For example, a balance of 500 with 300 reconciled and ticked rows of 120 and 80 gives 500 −
    // (300 + 200) = 0.
    return edBalance->value() - (FReconciled + ticked);
}

void TfmReconcile::showDifference()
{
    const Money difference = Difference();
    laReconciled->setText(msgReconciled.format({moneyText(FReconciled)}));
    // The ticked total is recovered as balance − reconciled − difference, which equals the sum of
    // the ticked rows. Continuing the example: 500 − 300 − 0 = 200.
    laTicked->setText(msgTicked.format({moneyText(edBalance->value() - FReconciled - difference)}));
    laDifference->setText(msgDifference.format({moneyText(difference)}));
    laDifference->setAccessibleName(laDifference->text());
    // Finish needs an account, a balance that reads as a number, and a difference of exactly zero.
    btFinish->setEnabled(account() && edBalance->readValue().has_value() && difference.isZero());
}

void TfmReconcile::StoreRequest(TReconcileRequest &request) const
{
    request.Account = cbAccount->currentData().toInt();
    request.Date = edDate->date();
    request.Balance = edBalance->value();
    request.Ticked.clear();
    for (int i = 0; i < lvRows->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvRows->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            request.Ticked << qint32(item->data(0, Qt::UserRole).toLongLong());
    }
}

bool TfmReconcile::GetReconciliation(TReconcileRequest &request, QWidget *parent)
{
    // The dialog lives on the stack for one exec. The request is written back only when the dialog
    // is accepted.
    TfmReconcile dialog(parent);
    dialog.LoadRequest(request);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.StoreRequest(request);
    return true;
}
