#pragma once
// Reconciling an account against a bank statement: the statement's date and
// ending balance, the rows up to that date not yet reconciled with their cleared
// tick, and the difference still to explain, updated at every tick. Finish is
// offered at a difference of 0; the caller marks the ticked rows as one action.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "ui/main/main_questions.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCalcEdit;

class TfmReconcile : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmReconcile(QWidget *parent = nullptr);

    static bool GetReconciliation(TReconcileRequest &request, QWidget *parent = nullptr);

    // The request's account, date and balance; the rows with the ticks the figures give.
    void LoadRequest(const TReconcileRequest &request);
    // The rows up to the date shown, as the account and statement date say.
    void LoadRows();
    // The difference for the balance typed and the ticked rows.
    Money Difference() const;
    // The chosen account, date, balance and ticked rows into the request.
    void StoreRequest(TReconcileRequest &request) const;

    QLabel *laAccount = nullptr, *laLastReconciled = nullptr, *laDate = nullptr, *laBalance = nullptr,
           *laReconciled = nullptr, *laTicked = nullptr, *laDifference = nullptr;
    QComboBox *cbAccount = nullptr;
    QDateEdit *edDate = nullptr;
    TCalcEdit *edBalance = nullptr;
    QTreeWidget *lvRows = nullptr;
    QPushButton *btFinish = nullptr, *btCancel = nullptr;

private:
    // The account chosen: its statement's date and balance when it has them.
    void chooseAccount();
    void showDifference();
    const TAccount *account() const;

    TReconcileRequest FRequest;
    Money FReconciled;
    bool FLoading = false;
    TMessageText msgLastReconciled{u"TfmMain", 29824}, msgNeverReconciled{u"TfmMain", 29825},
        msgReconciled{u"TfmMain", 29844}, msgTicked{u"TfmMain", 29845}, msgDifference{u"TfmMain", 29846};
};
