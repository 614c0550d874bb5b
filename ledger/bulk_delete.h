#pragma once
// "Delete Transactions": count the transactions of a range of days, confirm,
// back up first when the user wants it, delete. The window asks for the range;
// the questions go through the data module's UI.
#include "i18n/message_text.h"

#include <QDate>

class TdmTotals;

class TBulkDelete
{
public:
    enum TOutcome { NothingFound, Declined, BackupFailed, NotConnected, Deleted, Failed };
    struct TResult
    {
        TOutcome outcome = NothingFound;
        int count = 0;         // transactions found in the range
        bool reopened = false; // the backup closed the file and it was opened again
        QString error;         // why the deletion failed (nothing was deleted)
    };

    // Both days included.
    TResult Run(TdmTotals &dm, const QDate &from, const QDate &to);

    TMessageText msgNothingFound{u"TfmMain", 29101};
    TMessageText msgConfirmDelete{u"TfmMain", 29087};
    TMessageText msgBackupFirst{u"TfmMain", 29090};
    TMessageText msgBackupFailed{u"TfmMain", 29142};
};
