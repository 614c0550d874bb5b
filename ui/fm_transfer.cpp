/*
 * Builds the transfer dialog and copies a TTransferRequest into its controls. OK stays enabled
 * only for two different accounts and an amount above zero, and on OK the controls are copied
 * back. GetTransfer drives the sequence: LoadRequest fills the form and FRequest, the OK handler
 * writes the controls into FRequest through StoreRequest and accepts, and GetTransfer returns
 * FRequest only on acceptance. followAccounts reruns on every change of either account or the
 * amount.
 */
#include "fm_transfer.h"
#include "widgets/button_row.h"
#include "widgets/calc_edit.h"
#include "widgets/named.h"

#include "ledger/business_model.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfmTransfer::TfmTransfer(QWidget *parent) : QDialog(parent), TTranslatableObject(QStringLiteral("TfmMain"))
{
    setObjectName(QStringLiteral("fmTransfer"));
    laDate = named(new QLabel(this), "laTransferDate");
    edDate = named(new QDateEdit(this), "edTransferDate");
    edDate->setCalendarPopup(true);
    laAmount = named(new QLabel(this), "laTransferAmount");
    edAmount = named(new TCalcEdit(this), "edTransferAmount");
    laFrom = named(new QLabel(this), "laTransferFrom");
    cbFrom = named(new QComboBox(this), "cbTransferFrom");
    laTo = named(new QLabel(this), "laTransferTo");
    cbTo = named(new QComboBox(this), "cbTransferTo");
    laNotes = named(new QLabel(this), "laTransferNotes");
    edNotes = named(new QLineEdit(this), "edTransferNotes");
    edNotes->setMaxLength(MaxNotesLength);
    edNotes->setMinimumWidth(260);
    auto *form = new QFormLayout;
    const std::pair<QLabel *, QWidget *> rows[] = {
        {laDate, edDate}, {laAmount, edAmount}, {laFrom, cbFrom}, {laTo, cbTo}, {laNotes, edNotes}};
    // Each label becomes its field's buddy, so the label's mnemonic moves focus to the field.
    for (const auto &[label, field] : rows) {
        label->setBuddy(field);
        form->addRow(label, field);
    }
    auto *buttons = NewButtonRow(this);
    btOk = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btOk");
    btOk->setDefault(true);
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btCancel");
    // When StoreRequest fails, the dialog stays open.
    connect(btOk, &QPushButton::clicked, this, [this] {
        if (StoreRequest(FRequest))
            accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbFrom, &QComboBox::currentIndexChanged, this, &TfmTransfer::followAccounts);
    connect(cbTo, &QComboBox::currentIndexChanged, this, &TfmTransfer::followAccounts);
    connect(edAmount, &TCalcEdit::textChanged, this, &TfmTransfer::followAccounts);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The accessible name drops every & and colon, e.g. "&From:" gives "From".
    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(QString(v).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        });
    };
    Texts().property(29830, this, "windowTitle");
    caption(29831, laDate, edDate);
    caption(29832, laAmount, edAmount);
    caption(29833, laFrom, cbFrom);
    caption(29834, laTo, cbTo);
    caption(29835, laNotes, edNotes);
    caption(29836, btOk, btOk);
    caption(29837, btCancel, btCancel);
    StartTranslation();
}

void TfmTransfer::LoadRequest(const TTransferRequest &request)
{
    FRequest = request;
    edDate->setDate(request.Date);
    // Only a positive amount is shown; zero or less leaves the field empty, which keeps OK
    // disabled.
    if (request.Amount > Money())
        edAmount->setValue(request.Amount);
    else
        edAmount->clear();
    edNotes->setText(request.Notes);
    for (QComboBox *box : {cbFrom, cbTo}) {
        box->clear();
        // Closed accounts are listed only when they are the request's From or To account.
        for (const TAccount &a : request.Accounts)
            if (!a.Closed || a.Id == request.From || a.Id == request.To)
                box->addItem(a.Name, a.Id);
        // The accounts of a transfer being edited stay.
        box->setEnabled(request.Id == 0);
    }
    // An unknown From account falls back to the first entry.
    cbFrom->setCurrentIndex(qMax(0, cbFrom->findData(request.From)));
    const int to = cbTo->findData(request.To);
    // A new transfer goes to another account than it comes from.
    cbTo->setCurrentIndex(to >= 0 ? to : (cbTo->count() > 1 && cbFrom->currentIndex() == 0 ? 1 : 0));
    followAccounts();
}

void TfmTransfer::followAccounts()
{
    const std::optional<Money> amount = edAmount->readValue();
    // The account ids are compared; an unreadable amount gives an empty optional and disables OK.
    btOk->setEnabled(cbFrom->currentData() != cbTo->currentData() && amount && *amount > Money());
}

bool TfmTransfer::StoreRequest(TTransferRequest &request)
{
    // OK's enabled state applies the followAccounts rule again, so the request is written only
    // when that rule holds.
    if (!edAmount->checkInput() || !btOk->isEnabled())
        return false;
    request.Date = edDate->date();
    request.Amount = edAmount->value();
    request.From = cbFrom->currentData().toInt();
    request.To = cbTo->currentData().toInt();
    request.Notes = edNotes->text();
    return true;
}

bool TfmTransfer::GetTransfer(TTransferRequest &request, QWidget *parent)
{
    TfmTransfer dialog(parent);
    dialog.LoadRequest(request);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // FRequest also keeps the fields that have no control, such as Id and Accounts, from
    // LoadRequest.
    request = dialog.FRequest;
    return true;
}
