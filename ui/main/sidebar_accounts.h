#pragma once
// The sidebar's accounts: each open account with its balance today, the cleared
// balance in its tool tip; a click shows the account on the transactions page.
// Hidden while there is only one open account.
#include "i18n/message_text.h"

#include <QWidget>

class TMainContext;
class TTranslationTable;
class QLabel;
class QTreeWidget;

class TSidebarAccounts : public QWidget
{
    Q_OBJECT
public:
    TSidebarAccounts(TMainContext &main, TTranslationTable &texts, QWidget *parent);

    QLabel *laAccounts = nullptr;
    QTreeWidget *lvAccounts = nullptr;

private:
    // The list follows the accounts the views read last.
    void fill();

    TMainContext &FMain;
    TMessageText msgCleared{u"TfmMain", 29805};
};
