#pragma once
// The transactions page's accounts: the account selector, the Account, cleared
// and running-balance columns, and the cleared tick (a click or the space key).
// With one open account none of them shows (docs/accounts.md).
#include "i18n/message_text.h"

#include <QObject>

class TMainContext;
class TDataGrid;
class TTranslationTable;
class QAction;
class QComboBox;
class QToolBar;

class TAccountView : public QObject
{
    Q_OBJECT
public:
    TAccountView(TMainContext &main, TTranslationTable &texts, QToolBar *bar, TDataGrid *grid);

    // Shows the rows of one account (0: every account) on the page.
    void ShowAccount(qint32 acid);
    qint32 shownAccount() const;
    // Two or more open accounts: the selector and the columns are offered.
    bool multiple() const { return FMultiple; }
    // Flips the cleared tick of the grid's selected rows (the current one alone
    // when none is selected); a reconciled row is asked about first.
    void ToggleCleared();
    // True when the rows may change: none of them is reconciled, or the user agreed.
    bool ConfirmReconciledChange(const QList<int> &rows, bool deleting);
    // The space key ticks the selected rows; called after the grid's other key
    // hooks, so that it comes first (the last hook installed is asked first).
    void hookSpaceKey();

    QComboBox *cbAccount = nullptr;

private:
    // The selector's items and the columns follow the accounts read last.
    void followAccounts();
    void showColumns();
    // The account columns and transfer rows' names fit what the rows show.
    void widenColumns();

    TMainContext &FMain;
    TDataGrid *FGrid;
    QAction *FSelectorAction = nullptr;
    bool FMultiple = false, FFilling = false;
    TMessageText msgAllAccounts{u"TfmMain", 29800};
    TMessageText msgEditReconciled{u"TfmMain", 29802};
    TMessageText msgDeleteReconciled{u"TfmMain", 29803};
};
