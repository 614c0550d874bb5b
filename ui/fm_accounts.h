#pragma once
// The accounts: each with its kind, balance today and last reconciliation; a
// new one, or the chosen one's name, kind, opening balance and date, or closed.
// The dialog writes nothing itself: each change goes to the request's Store.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "ui/main/main_questions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TCalcEdit;

class TfmAccounts : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmAccounts(const TAccountsRequest &request, QWidget *parent = nullptr);

    static void ShowAccounts(const TAccountsRequest &request, QWidget *parent = nullptr);

    // Reads the list again; the account with id (0: none, a new one) is chosen.
    void Reload(qint32 id);
    // Fills the fields from the account (a new one when it is null).
    void ChooseAccount(qint32 id);
    // The fields into an account and to Store; false when refused.
    bool SaveClick();
    void NewClick();

    QTreeWidget *lvAccounts = nullptr;
    QLabel *laName = nullptr, *laKind = nullptr, *laOpening = nullptr, *laOpeningDate = nullptr,
           *laLastReconciled = nullptr;
    QLineEdit *edName = nullptr;
    QComboBox *cbKind = nullptr;
    TCalcEdit *edOpening = nullptr;
    QDateEdit *edOpeningDate = nullptr;
    QCheckBox *cbClosed = nullptr;
    QPushButton *btNew = nullptr, *btSave = nullptr, *btClose = nullptr;

private:
    void fillKinds();
    QString kindName(int kind) const;

    TAccountsRequest FRequest;
    QList<TAccountBalance> FAccounts;
    TAccount FEdited; // the account in the fields (Id 0: a new one)
    TMessageText msgLastReconciled{u"TfmMain", 29824}, msgNeverReconciled{u"TfmMain", 29825};
    TMessageText msgCash{u"TfmMain", 29819}, msgCurrent{u"TfmMain", 29820}, msgCard{u"TfmMain", 29821},
        msgSavings{u"TfmMain", 29822}, msgOther{u"TfmMain", 29823};
};
