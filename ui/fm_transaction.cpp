/*
 * Edits one transaction with a shared TTransactionFields panel, which holds the date, category,
 * amount, notes and type controls, plus an account row that appears only after setAccounts.
 * EditTransaction creates the window, lets prepare adjust it, loads the record, and stores back
 * into the record only on OK. Both loading and storing pass the record through
 * FDm.FixTransactionType. Save first checks the amount entry, then asks before accepting a zero
 * amount.
 */
#include "fm_transaction.h"
#include "widgets/button_row.h"
#include "widgets/calc_edit.h"
#include "widgets/category_combo.h"
#include "widgets/named.h"
#include "widgets/transaction_fields.h"

#include "ledger/accounts.h"
#include "ledger/dm_transactions.h"
#include "ui/widgets/accessible_caption.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfmTransaction::TfmTransaction(TdmTransactions &dm, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmTransaction")), FDm(dm)
{
    setObjectName(QStringLiteral("fmTransaction"));
    fields = new TTransactionFields(dm, this);
    shMarker = named(new QFrame(this), "Shape1");
    shMarker->setFixedSize(16, 16);
    shMarker->setStyleSheet(QStringLiteral("background: #00ff00; border: 1px solid #008000; border-radius: 4px;"));
    shMarker->setAccessibleName(QStringLiteral("Transaction"));
    fields->setMarker(shMarker);
    // Copies the panel's control pointers into this object's TTransactionFieldControls part, so
    // edNotes, cbCategory and the others below refer to the panel's own widgets; it has to come
    // right after the panel is created.
    static_cast<TTransactionFieldControls &>(*this) = *fields;
    edNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cbCategory->setMinimumWidth(220);
    auto *buttons = NewButtonRow(this);
    btSave = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btSave");
    btSave->setDefault(true);
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btCancel");

    // The account row, filled by setAccounts.
    laAccount = named(new QLabel(this), "laAccount");
    cbAccount = named(new QComboBox(this), "cbAccount");
    laAccount->setBuddy(cbAccount);
    auto *accountRow = new QFormLayout;
    accountRow->addRow(laAccount, cbAccount);
    // The account row stays hidden until setAccounts shows it.
    laAccount->hide();
    cbAccount->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fields);
    layout->addLayout(accountRow);
    layout->addWidget(buttons);
    // A fixed size makes the window follow its contents, so it grows when the account row is
    // shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btSave, &QPushButton::clicked, this, &TfmTransaction::SaveClicked);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Finishing the amount presses Save; if Save declines, the window stays open with focus on the
    // category.
    connect(fields, &TTransactionFields::amountEntered, this, [this] {
        btSave->click();
        cbCategory->setFocus();
    });
    // The member is read at call time, so an AddCategory set later by prepare still applies;
    // without one, the result is 0.
    fields->AddCategory = [this](int type) { return AddCategory ? AddCategory(type) : 0; };
    // Tests can replace the default confirmation, which asks with a message box.
    ConfirmZeroAmount = [this] { return askZeroAmount(); };

    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(AccessibleCaption(v));
        });
    };
    Texts().property(28001, this, "windowTitle");
    caption(28002, laDate, edDate);
    caption(28003, laCategory, cbCategory);
    caption(28004, laAmount, edAmount);
    caption(28005, laNotes, edNotes);
    caption(28006, btSave, btSave);
    caption(28007, btCancel, btCancel);
    caption(28008, rbOutFlow, rbOutFlow);
    caption(28009, rbInFlow, rbInFlow);
    caption(28010, rbRefund, rbRefund);
    StartTranslation();
}

TfmTransaction::~TfmTransaction() = default;

bool TfmTransaction::EditTransaction(TdmTransactions &dm, TTransaction &record, QWidget *parent,
                                     const std::function<void(TfmTransaction &)> &prepare)
{
    TfmTransaction dialog(dm, parent);
    if (prepare)
        prepare(dialog);
    dialog.LoadTransaction(record);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.StoreTransaction(record);
    return true;
}

void TfmTransaction::setAccounts(const QList<TAccountBalance> &accounts)
{
    FAccounts = accounts;
    laAccount->setText(msgAccount.text());
    // The accessible name drops the mnemonic marker and the colon; for example, "&Account:"
    // becomes "Account".
    cbAccount->setAccessibleName(QString(msgAccount.text()).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    laAccount->show();
    cbAccount->show();
}

void TfmTransaction::LoadTransaction(TTransaction &record)
{
    FDm.FixTransactionType(record);
    fields->setValues(FieldValuesOf(record));
    cbAccount->clear();
    for (const TAccountBalance &b : FAccounts)
        if (!b.Account.Closed || b.Account.Id == record.FAccountId)
            cbAccount->addItem(b.Account.Name, b.Account.Id);
    // A new row without an account goes to the first open one, as the ledger would put it.
    cbAccount->setCurrentIndex(qMax(0, cbAccount->findData(record.FAccountId)));
}

void TfmTransaction::StoreTransaction(TTransaction &record) const
{
    AssignFieldValues(fields->values(), record);
    // When no accounts were listed, the record keeps its FAccountId.
    if (cbAccount->count() > 0)
        record.FAccountId = cbAccount->currentData().toInt();
    // A refund chosen with "Unknown" is stored as the income it is.
    FDm.FixTransactionType(record);
}

int TfmTransaction::SelectedTransactionType() const
{
    return fields->selectedType();
}

void TfmTransaction::SaveClicked()
{
    // Invalid amount input leaves the window open.
    if (!edAmount->checkInput())
        return;
    // A zero amount is saved only when ConfirmZeroAmount exists and returns true; without one, a
    // zero amount is refused.
    if (edAmount->value().isZero() && !(ConfirmZeroAmount && ConfirmZeroAmount()))
        return;
    accept();
}

bool TfmTransaction::askZeroAmount()
{
    QMessageBox box(QMessageBox::Warning, QString(), msgAmountNotSet.text(), QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    // No is the default button, so pressing Enter does not save a zero amount.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
