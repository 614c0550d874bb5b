// The recurring page, the recurring transaction editor and the approval window.
#include "import/data_module.h"
#include "ledger/approval.h"
#include "shots.h"
#include "ui/fm_approve_transactions.h"
#include "ui/main/fm_main.h"
#include "ui/fm_schedule.h"
#include "ui/widgets/data_grid.h"

#include <QTimer>
#include <cstdio>

namespace {
// The transactions page is shown again afterwards, so the next picture starts from it.
const TShotRegistration page("recurring-page", [](TShotSession &s) {
    s.fmMain.ShowPage(TMainViews::pgRecurring);
    const bool ok = s.save(s.fmMain, QStringLiteral("recurring-page"));
    s.fmMain.ShowPage(TMainViews::pgTransactions);
    return ok;
});

// The loop stops on the first row whose tend is set. If no row has one, the current row stays on
// the last row, and FillSchedule reads that current row into record.
const TShotRegistration editor("recurring-editor", [](TShotSession &s) {
    TSchedule record;
    TMemoryTable &t = s.dm.tmSchedule();
    // A row with an end date shows every control.
    for (int row = 0; row < t.recordCount(); ++row) {
        t.setCurrentRow(row);
        if (!t.fieldByName(QStringLiteral("tend")).isNull())
            break;
    }
    s.dm.FillSchedule(record);
    return s.saveModal(QStringLiteral("recurring-editor"), [&] { TfmSchedule::EditSchedule(s.dm, record, &s.fmMain); });
});

// The loop stops on the first row without an end date.
const TShotRegistration editorNoEnd("recurring-editor-no-end-date", [](TShotSession &s) {
    // "no end date" in the place of the end date picker.
    TSchedule record;
    TMemoryTable &t = s.dm.tmSchedule();
    for (int row = 0; row < t.recordCount(); ++row) {
        t.setCurrentRow(row);
        if (t.fieldByName(QStringLiteral("tend")).isNull())
            break;
    }
    s.dm.FillSchedule(record);
    // The end date is cleared anyway, so the editor shows no end date even if the loop ended on a
    // row that has one.
    record.FEndDate = QDate();
    return s.saveModal(QStringLiteral("recurring-editor-no-end-date"),
                       [&] { TfmSchedule::EditSchedule(s.dm, record, &s.fmMain); });
});

// Propose returns the number of due occurrences it found; fewer than two fails the picture and
// writes a note to stderr.
const TShotRegistration approval("approve-transactions", [](TShotSession &s) {
    // The dialog on the ledger's due occurrences; nothing is entered.
    TApproval list(s.dm);
    if (list.Propose() < 2) {
        std::fprintf(stderr, "approve-transactions: fewer than two due occurrences\n");
        return false;
    }
    list.SortByScheduleName();
    TfmApproveTransactions dialog(s.dm, list, &s.fmMain);
    dialog.LoadRows();
    // The second row is unchecked only when more than two rows exist.
    if (dialog.rowCount() > 2)
        dialog.setRowChecked(1, false);
    dialog.resize(720, 360);
    dialog.show();
    const bool ok = s.save(dialog, QStringLiteral("approve-transactions"));
    // Closed after the save, so the dialog does not stay over the main window for the next
    // picture.
    dialog.close();
    return ok;
});
} // namespace
