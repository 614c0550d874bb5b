/*
 * A modal dialog that lists accounts with today's balance and edits one account at a time. The
 * list comes from FRequest.List and saving goes through FRequest.Store; either callback may be
 * empty. Choosing a row calls ChooseAccount, which copies the account into FEdited and into the
 * editors. SaveClick builds the account from FEdited plus the editor values, stores it, then
 * reloads the list with that account reselected. All captions are registered before
 * StartTranslation, and the kind combo is refilled whenever the texts change.
 */
#include "fm_accounts.h"
#include "widgets/button_row.h"
#include "widgets/calc_edit.h"
#include "widgets/named.h"

#include "base/clock.h"
#include "ledger/memory_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The order of the kind combo entries; kinds outside this list show as the last entry's name.
const int kKinds[] = {akCash, akCurrent, akCard, akSavings, akOther};
} // namespace

TfmAccounts::TfmAccounts(const TAccountsRequest &request, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmMain")), FRequest(request)
{
    setObjectName(QStringLiteral("fmAccounts"));
    lvAccounts = named(new QTreeWidget(this), "lvAccountList");
    lvAccounts->setColumnCount(4);
    lvAccounts->setRootIsDecorated(false);
    lvAccounts->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvAccounts->header()->setStretchLastSection(false);
    lvAccounts->setMinimumWidth(480);
    // Reload blocks the list's signals while rebuilding, so this fires only for user selection and
    // NewClick.
    connect(lvAccounts, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            ChooseAccount(item->data(0, Qt::UserRole).toInt());
    });

    laName = named(new QLabel(this), "laAccountName");
    edName = named(new QLineEdit(this), "edAccountName");
    edName->setMaxLength(63);
    laKind = named(new QLabel(this), "laAccountKind");
    cbKind = named(new QComboBox(this), "cbAccountKind");
    laOpening = named(new QLabel(this), "laOpening");
    edOpening = named(new TCalcEdit(this), "edOpening");
    laOpeningDate = named(new QLabel(this), "laOpeningDate");
    edOpeningDate = named(new QDateEdit(this), "edOpeningDate");
    edOpeningDate->setCalendarPopup(true);
    cbClosed = named(new QCheckBox(this), "cbAccountClosed");
    laLastReconciled = named(new QLabel(this), "laLastReconciled");
    laLastReconciled->setTextFormat(Qt::PlainText);
    auto *form = new QFormLayout;
    const std::pair<QLabel *, QWidget *> rows[] = {
        {laName, edName}, {laKind, cbKind}, {laOpening, edOpening}, {laOpeningDate, edOpeningDate}};
    for (const auto &[label, field] : rows) {
        label->setBuddy(field);
        form->addRow(label, field);
    }
    form->addRow(QString(), cbClosed);
    form->addRow(QString(), laLastReconciled);

    auto *buttons = NewButtonRow(this);
    btNew = AddRowButton(buttons, QDialogButtonBox::ActionRole, "btNewAccount");
    btSave = AddRowButton(buttons, QDialogButtonBox::ApplyRole, "btSaveAccount");
    btSave->setDefault(true);
    btClose = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btClose");
    connect(btNew, &QPushButton::clicked, this, &TfmAccounts::NewClick);
    connect(btSave, &QPushButton::clicked, this, &TfmAccounts::SaveClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvAccounts, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Sets the widget's "text" property, and gives the accessible widget the text without '&' and
    // ':'. For example, "&Name:" becomes "Name".
    auto caption = [this](quint16 key, QWidget *w, QWidget *accessible) {
        Texts().text(key, [w, accessible](const QString &v) {
            w->setProperty("text", v);
            accessible->setAccessibleName(QString(v).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        });
    };
    Texts().property(29810, this, "windowTitle");
    Texts().property(29810, lvAccounts, "accessibleName");
    caption(29811, laName, edName);
    caption(29812, laKind, cbKind);
    caption(29813, laOpening, edOpening);
    caption(29814, laOpeningDate, edOpeningDate);
    caption(29815, cbClosed, cbClosed);
    caption(29816, btNew, btNew);
    caption(29817, btSave, btSave);
    caption(29818, btClose, btClose);
    // Keys map to header columns by offset: 29852 goes to column 0, up to 29855 to column 3.
    for (quint16 key : {29852, 29853, 29854, 29855})
        Texts().text(key, [this, key](const QString &v) {
            QTreeWidgetItem *header = lvAccounts->headerItem();
            header->setText(key - 29852, v);
        });
    Texts().message(msgLastReconciled).message(msgNeverReconciled);
    for (TMessageText *kind : {&msgCash, &msgCurrent, &msgCard, &msgSavings, &msgOther})
        Texts().message(*kind);
    // The value is ignored; a language change just rebuilds the kind names from the message texts.
    Texts().text(29823, [this](const QString &) { fillKinds(); });
    StartTranslation();
    // Id 0 matches no row, so the dialog opens with a blank new account.
    Reload(0);
}

void TfmAccounts::fillKinds()
{
    // The current kind is remembered across the refill. If it is not found, findData gives -1,
    // which is clamped to the first entry.
    const int kind = cbKind->currentData().toInt();
    cbKind->clear();
    for (int k : kKinds)
        cbKind->addItem(kindName(k), k);
    cbKind->setCurrentIndex(qMax(0, cbKind->findData(kind)));
}

QString TfmAccounts::kindName(int kind) const
{
    switch (kind) {
    case akCash:
        return msgCash.text();
    case akCurrent:
        return msgCurrent.text();
    case akCard:
        return msgCard.text();
    case akSavings:
        return msgSavings.text();
    default:
        return msgOther.text();
    }
}

void TfmAccounts::Reload(qint32 id)
{
    // An empty List callback leaves the dialog with no accounts.
    FAccounts = FRequest.List ? FRequest.List() : QList<TAccountBalance>();
    // Signals are blocked so that clearing and refilling do not call ChooseAccount once per row. A
    // single call follows at the end.
    lvAccounts->blockSignals(true);
    lvAccounts->clear();
    QTreeWidgetItem *chosen = nullptr;
    for (const TAccountBalance &b : FAccounts) {
        const TAccount &a = b.Account;
        auto *item = new QTreeWidgetItem(
            lvAccounts, {a.Name, kindName(a.Kind), b.Today.formatLabel(QLocale()),
                         a.LastReconciled.isValid() ? QLocale().toString(a.LastReconciled, QLocale::ShortFormat) : QString()});
        item->setData(0, Qt::UserRole, a.Id);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // Closed accounts are drawn in the disabled text colour across all four columns.
        if (a.Closed)
            for (int c = 0; c < 4; ++c)
                item->setForeground(c, palette().color(QPalette::Disabled, QPalette::Text));
        if (a.Id == id)
            chosen = item;
    }
    for (int c = 1; c < 4; ++c)
        lvAccounts->resizeColumnToContents(c);
    // chosen stays null when no row has the id, for example 0, and then no row is current.
    lvAccounts->setCurrentItem(chosen);
    lvAccounts->blockSignals(false);
    ChooseAccount(id);
}

void TfmAccounts::ChooseAccount(qint32 id)
{
    // These are the defaults for a new account: kind current and opening date today. They are
    // replaced only when the id matches a listed account.
    FEdited = TAccount();
    FEdited.Kind = akCurrent;
    FEdited.OpeningDate = TClock::today();
    for (const TAccountBalance &b : FAccounts)
        if (b.Account.Id == id)
            FEdited = b.Account;
    edName->setText(FEdited.Name);
    fillKinds();
    cbKind->setCurrentIndex(qMax(0, cbKind->findData(FEdited.Kind)));
    edOpening->setValue(FEdited.Opening);
    edOpeningDate->setDate(FEdited.OpeningDate.isValid() ? FEdited.OpeningDate : TClock::today());
    cbClosed->setChecked(FEdited.Closed);
    // Closing and the last reconciliation apply only to stored accounts, those with an id above 0.
    cbClosed->setEnabled(FEdited.Id > 0);
    laLastReconciled->setText(FEdited.LastReconciled.isValid()
                                  ? msgLastReconciled.format({QLocale().toString(FEdited.LastReconciled, QLocale::ShortFormat),
                                                              FEdited.LastReconciledBalance.formatLabel(QLocale())})
                                  : msgNeverReconciled.text());
    laLastReconciled->setVisible(FEdited.Id > 0);
}

void TfmAccounts::NewClick()
{
    lvAccounts->setCurrentItem(nullptr);
    ChooseAccount(0);
    edName->setFocus();
}

// Returns false, leaving the editors as they are, when the opening amount is invalid, the Store
// callback is empty or storing fails. An id of 0 tells Store that the account is new.
bool TfmAccounts::SaveClick()
{
    if (!edOpening->checkInput())
        return false;
    TAccount account = FEdited;
    account.Name = edName->text().trimmed();
    account.Kind = cbKind->currentData().toInt();
    account.Opening = edOpening->value();
    account.OpeningDate = edOpeningDate->date();
    account.Closed = cbClosed->isChecked();
    const bool isNew = account.Id == 0;
    if (!FRequest.Store || !FRequest.Store(account, isNew)) {
        edName->setFocus();
        return false;
    }
    // The list is rebuilt so the new balance and name show, and the saved account is reselected by
    // account.Id.
    Reload(account.Id);
    return true;
}

// The dialog lives on the stack and this call returns once it is closed.
void TfmAccounts::ShowAccounts(const TAccountsRequest &request, QWidget *parent)
{
    TfmAccounts dialog(request, parent);
    dialog.exec();
}
