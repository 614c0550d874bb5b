#pragma once
// A transfer between two accounts: date, amount (typed as every amount is), from,
// to, notes. Editing one side of a transfer keeps its accounts. The dialog fills
// the request; the caller stores it as one action.
#include "i18n/translatable.h"
#include "ui/main/main_questions.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TCalcEdit;

class TfmTransfer : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmTransfer(QWidget *parent = nullptr);

    static bool GetTransfer(TTransferRequest &request, QWidget *parent = nullptr);

    void LoadRequest(const TTransferRequest &request);
    // False (the field says why) while the amount is no amount above zero or the
    // two accounts are the same.
    bool StoreRequest(TTransferRequest &request);

    QLabel *laDate = nullptr, *laAmount = nullptr, *laFrom = nullptr, *laTo = nullptr, *laNotes = nullptr;
    QDateEdit *edDate = nullptr;
    TCalcEdit *edAmount = nullptr;
    QComboBox *cbFrom = nullptr, *cbTo = nullptr;
    QLineEdit *edNotes = nullptr;
    QPushButton *btOk = nullptr, *btCancel = nullptr;

private:
    void followAccounts();
    TTransferRequest FRequest;
};
