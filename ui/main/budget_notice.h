#pragma once
// The notice under the quick entry that a change took an expense category over
// its budget: which one and by how much. It is no dialog and blocks nothing; a
// screen reader hears it as an alert. It goes when closed, when the month
// changes, or once the category is no longer over.
#include "i18n/message_text.h"
#include "ledger/budget_figures.h"

#include <QFrame>

class TTranslationTable;
class QLabel;
class QToolButton;

class TBudgetNotice : public QFrame
{
    Q_OBJECT
public:
    TBudgetNotice(TTranslationTable &texts, QWidget *parent);

    // Says that the line is over budget in its month.
    void ShowOver(const TBudgetLine &line, const QDate &month);
    // Follows the budget: gone once its category is no longer over in its month.
    void Follow(const TBudgetFigures &figures);
    qint32 Category() const { return FCategory; }

    QLabel *laBudgetNotice = nullptr;
    QToolButton *sbBudgetNoticeClose = nullptr;

private:
    void showText();
    TBudgetLine FLine;
    qint32 FCategory = 0;
    QDate FMonth;
    TMessageText msgOver{u"TfmMain", 29621};
};
