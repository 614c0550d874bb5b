#pragma once
// The editor of one transaction: type, date, category, notes, amount. It fills the
// caller's record and never touches the database.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "section_messages.h"
#include "widgets/transaction_fields.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TCalcEdit;
class TCategoryCombo;
class TdmTransactions;
class TTransaction;
class TTransactionFields;

class TfmTransaction : public QDialog, public TTranslatableObject, public TTransactionFieldControls
{
    Q_OBJECT
public:
    explicit TfmTransaction(TdmTransactions &dm, QWidget *parent = nullptr);
    ~TfmTransaction() override;

    // Shows the editor for the record; true when the user saved (the record then
    // holds the new values). With false only the record's type may have been normalised.
    static bool EditTransaction(TdmTransactions &dm, TTransaction &record, QWidget *parent = nullptr,
                                const std::function<void(TfmTransaction &)> &prepare = {});

    // Puts the record into the controls (normalising its type first).
    void LoadTransaction(TTransaction &record);
    // Writes the controls into the record.
    void StoreTransaction(TTransaction &record) const;
    // 1 expense, 2 income, 3 refund, as checked.
    int SelectedTransactionType() const;
    // Save: asks about a zero amount, then accepts.
    void SaveClicked();

    // Offers the open accounts (and the record's own) to choose from; without a
    // call the record keeps its account.
    void setAccounts(const QList<struct TAccountBalance> &accounts);

    // Asked when the amount is 0; true goes on. The default asks with No as the default button.
    std::function<bool()> ConfirmZeroAmount;
    // Runs the category editor for a new category of the type; returns its id, 0 or less when none.
    std::function<qint32(int type)> AddCategory;

    QFrame *shMarker;
    TTransactionFields *fields;
    QPushButton *btSave, *btCancel;
    QLabel *laAccount = nullptr;
    QComboBox *cbAccount = nullptr;

private:
    bool askZeroAmount();

    TdmTransactions &FDm;
    QList<struct TAccountBalance> FAccounts;
    TMessageText msgAmountNotSet{u"TfmMain", 29118};
    TMessageText msgAccount{u"TfmMain", 29809};
    TSectionMessages FMainTexts{QStringLiteral("TfmMain"), {&msgAmountNotSet, &msgAccount}};
};
