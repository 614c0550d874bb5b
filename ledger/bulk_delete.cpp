/*
 * Deletes the transactions between two dates after asking the user. It counts them, asks for
 * confirmation, offers a backup, and deletes through TLedgerEdits, recording in the result's
 * outcome where it stopped.
 */
#include "ledger/bulk_delete.h"

#include "ledger/dm_totals.h"
#include "ledger/ledger_edits.h"

#include <QLocale>

TBulkDelete::TResult TBulkDelete::Run(TdmTotals &dm, const QDate &from, const QDate &to)
{
    TResult r;
    if (!dm.CheckConnection()) {
        r.outcome = NotConnected;
        return r;
    }
    const QLocale locale;
    const QString first = locale.toString(from, QLocale::ShortFormat);
    const QString last = locale.toString(to, QLocale::ShortFormat);
    // This count only feeds the messages; after deletion it is replaced by how many rows were
    // deleted.
    r.count = dm.GetTransactionCount(from, to);
    TDataModuleUi &ui = dm.Ui();
    if (r.count <= 0) {
        ui.MessageDlg(msgNothingFound.format({first, last}), TDataModuleUi::mtInformation, TDataModuleUi::mbOK);
        r.outcome = NothingFound;
        return r;
    }
    if (ui.MessageDlg(msgConfirmDelete.format({r.count, first, last}), TDataModuleUi::mtWarning,
                      TDataModuleUi::mbYesNo) != TDataModuleUi::mrYes) {
        r.outcome = Declined;
        return r;
    }
    // Declining the backup goes straight to the deletion.
    if (ui.MessageDlg(msgBackupFirst.text(), TDataModuleUi::mtConfirmation, TDataModuleUi::mbYesNo)
        == TDataModuleUi::mrYes) {
        // The backup copies the closed file; the deletion needs it open again.
        const bool backedUp = dm.DoBackup(true);
        // The file is reopened whether or not the backup worked, so reopened is set on both paths.
        dm.LoadDatabase();
        r.reopened = true;
        if (!backedUp) {
            ui.MessageDlg(msgBackupFailed.text(),
                          TDataModuleUi::mtError, TDataModuleUi::mbOK);
            r.outcome = BackupFailed;
            return r;
        }
        // Reopening can fail, which ends the run before any deletion.
        if (!dm.CheckConnection()) {
            r.outcome = NotConnected;
            return r;
        }
    }
    const TEditResult deleted = TLedgerEdits(dm).DeleteRange(from, to);
    if (!deleted.Ok) {
        r.error = deleted.Message();
        ui.MessageDlg(r.error, TDataModuleUi::mtError, TDataModuleUi::mbOK);
        r.outcome = Failed;
        return r;
    }
    r.count = deleted.Done;
    r.outcome = Deleted;
    return r;
}
