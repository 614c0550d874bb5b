#pragma once
// The twelve months of one category's budget in a year, edited at once. An
// empty month has no amount of its own (the every-month amount applies). The
// dialog changes nothing itself: the caller stores the months as one action.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "ui/main/main_questions.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TCalcEdit;

class TfmBudgetYear : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmBudgetYear(QWidget *parent = nullptr);

    // True with request.Months changed when the user confirmed.
    static bool EditYear(TBudgetYearRequest &request, QWidget *parent = nullptr);

    // The steps of EditYear around exec().
    void LoadRequest(const TBudgetYearRequest &request);
    // False (the field says why, and has the focus) while a month holds no amount.
    bool StoreRequest(TBudgetYearRequest &request);

    QLabel *laBudgetYear = nullptr, *laExplanation = nullptr;
    QList<QLabel *> laMonths;
    QList<TCalcEdit *> edMonths;
    QPushButton *btOk = nullptr, *btCancel = nullptr;

private:
    void showTitle();
    TBudgetYearRequest FRequest;
    TMessageText msgTitle{u"TfmBudgetYear", 45001}, msgEveryMonth{u"TfmBudgetYear", 45003},
        msgNoEveryMonth{u"TfmBudgetYear", 45004};
};
