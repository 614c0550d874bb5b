#pragma once
// The estimate of budgets from the months before the month shown: the average
// spent per category over 3, 6 or 12 months, rounded to a step, shown before
// anything is stored. The ticked categories are returned; the caller stores
// them as one action.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "ui/main/main_questions.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TCalcEdit;

class TfmBudgetEstimate : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmBudgetEstimate(TBudgetEstimateSource estimate, QWidget *parent = nullptr);

    // True with the ticked (category, estimate) pairs when the user applied them.
    static bool ChooseEstimate(const TBudgetEstimateSource &estimate, QList<QPair<qint32, Money>> &chosen,
                               QWidget *parent = nullptr);

    // Fills the list for the months and step chosen.
    void Recalculate();
    // The ticked categories and their estimates.
    QList<QPair<qint32, Money>> Chosen() const;
    int Months() const;

    QLabel *laMonths = nullptr, *laRound = nullptr, *laHint = nullptr;
    QComboBox *cbMonths = nullptr;
    TCalcEdit *edRound = nullptr;
    QTreeWidget *grEstimate = nullptr;
    QPushButton *btApply = nullptr, *btCancel = nullptr;

private:
    void applyTexts();
    TBudgetEstimateSource FEstimate;
    QList<TBudgetEstimate> FRows;
    TMessageText msgMonths{u"TfmBudgetEstimate", 46004}, msgCategory{u"TfmBudgetEstimate", 46006},
        msgAverage{u"TfmBudgetEstimate", 46007}, msgEstimate{u"TfmBudgetEstimate", 46008},
        msgNow{u"TfmBudgetEstimate", 46009}, msgNothing{u"TfmBudgetEstimate", 46012};
};
