#pragma once
// The transactions page: toolbar, search box, the grid of the shown month with
// its category marks, its popup menu and the delete command.
#include "i18n/message_text.h"

#include <QWidget>

class TAccountView;
class TMainContext;
class TDataGrid;
class TGridSelectionLink;
class TTransaction;
class TTranslationTable;
class QAction;
class QLineEdit;
class QMenu;
class QToolButton;

class TTransactionsPage : public QWidget
{
    Q_OBJECT
public:
    TTransactionsPage(TMainContext &main, TTranslationTable &texts, QWidget *parent);

    void sbAddNewTransactionClick();
    void btTransactionEditClick();
    void btTransactionDeleteClick();
    // Deletes the grid's selected rows after asking, all or none; the link's grid
    // follows the neighbour afterwards. 1 when a delete ran, else 0.
    int DeleteSelectedTransactions(TDataGrid *grid, TGridSelectionLink *link);
    // Fills "Change Category To..." for the selected rows (the current row's type).
    void pmTransCategoryPopup();
    void SetTransCategoryItemClick(qint32 catid);
    void AddTransCategoryItemClick(int type);
    void ClearSearchTransactionsTextBox();
    // The transaction's month, a search that still finds it, its row.
    void ChangeViewForTransaction(const TTransaction &t);
    // The grid moves to the table's current row.
    void followTable();
    // The current row, when there is one.
    bool currentTransaction(TTransaction &record);
    // Decides the page's commands: whether the file may be changed, whether a row is current.
    void UpdateCommandStates(bool edit, bool transaction);

    TDataGrid *grTransactions = nullptr;
    // The account selector and the account columns.
    TAccountView *Accounts = nullptr;
    QLineEdit *edSearchTransactions = nullptr;
    QToolButton *sbAddNewTransaction = nullptr, *btTransactionEdit = nullptr, *btTransactionDelete = nullptr,
                *sbMakeRecurring = nullptr, *sbPrintTransactions = nullptr, *sbImportTransactions = nullptr;
    QMenu *pmTransCategory = nullptr, *mnChangeCategoryTo = nullptr;
    QAction *actNewTransaction = nullptr, *actEditTransaction = nullptr, *actDeleteTransaction = nullptr,
            *actMakeRecurring = nullptr;

private:
    // The selected rows (or the current one) show their new category in place,
    // without reloading the month.
    void setSelectedTransactionsCategory(qint32 catid);

    TMainContext &FMain;
    TGridSelectionLink *FLink = nullptr;
    TMessageText msgDeleteTransactions{u"TfmMain", 29089};
    TMessageText msgAddNewCategory{u"TfmMain", 29083};
};
