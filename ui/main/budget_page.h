#pragma once
// The budget page: the month's budget per category under its group and type,
// typed in place for every month or this month only, carry-over ticked per
// category, and the year of a category, the estimate and the copy to the next
// year as commands. A page of its own (docs/budgets.md says why).
#include "i18n/message_text.h"
#include "ledger/budget_figures.h"

#include <QWidget>

class TMainContext;
class TBudgetModel;
class TTranslationTable;
class QLabel;
class QRadioButton;
class QToolBar;
class QToolButton;
class QTreeView;

class TBudgetPage : public QWidget
{
    Q_OBJECT
public:
    TBudgetPage(TMainContext &main, TTranslationTable &texts, QWidget *parent);

    // Shows the figures of the month (the views' budget, refreshed).
    void showFigures(const TBudgetFigures &figures);
    void UpdateCommandStates(bool edit);
    // The category of the current row; 0 for none (a sum).
    qint32 CurrentCategory() const;
    void ShowCategory(qint32 catid);

    // A budget typed in place: stored for every month or the month shown, as the choice says.
    void StoreTypedBudget(qint32 catid, const QString &text);
    void SetCarry(qint32 catid, bool on);
    void btBudgetYearClick();
    void btEstimateClick();
    void btCopyNextYearClick();

    TBudgetModel *Model() const { return FModel; }
    QTreeView *grBudget = nullptr;
    QToolBar *tbBudget = nullptr;
    QLabel *laBudgetMonth = nullptr, *laBudgetApplies = nullptr;
    QRadioButton *rbEveryMonth = nullptr, *rbThisMonth = nullptr;
    QToolButton *btBudgetYear = nullptr, *btEstimate = nullptr, *btCopyNextYear = nullptr, *btPrintBudget = nullptr;
    // Budget vs. actual of the month shown or of its year.
    class QMenu *pmBudgetPrint = nullptr;

private:
    void applyTexts();
    void store(const struct TBudgetChange &change);

    TMainContext &FMain;
    TBudgetModel *FModel = nullptr;
    bool FEditable = true;
    TMessageText msgCategory{u"TfmMain", 29013}, msgBudget{u"TfmMain", 29600}, msgCarried{u"TfmMain", 29604},
        msgSpent{u"TfmMain", 29605}, msgPlanned{u"TfmMain", 29606}, msgLeft{u"TfmMain", 29607}, msgUsed{u"TfmMain", 29608},
        msgCarry{u"TfmMain", 29609}, msgExpenses{u"TfmMain", 29610}, msgIncome{u"TfmMain", 29611},
        msgOver{u"TfmMain", 29612}, msgNoBudget{u"TfmMain", 29613}, msgEveryMonthTip{u"TfmMain", 29623},
        msgThisMonthTip{u"TfmMain", 29624}, msgCarriedSince{u"TfmMain", 29625}, msgRowSpoken{u"TfmMain", 29626},
        msgOverBudget{u"TfmMain", 29627}, msgWithinBudget{u"TfmMain", 29628}, msgUsedPercent{u"TfmMain", 29629};
};
