// The transaction editor, the transaction list window and the bulk delete dialog.
#include "import/data_module.h"
#include "shots.h"
#include "ui/main/fm_main.h"
#include "ui/fm_bulk_delete.h"
#include "ui/fm_transaction.h"
#include "ui/fm_transaction_view.h"
#include "ui/widgets/calc_edit.h"

#include <QApplication>
#include <QTimer>

namespace {
const TShotRegistration editor("transaction-editor", [](TShotSession &s) {
    TTransaction t;
    // Points at the last row. If FillTransaction fails, for example on an empty table, the editor
    // gets a blank entry dated FromDate.
    s.dm.tmTransactions().setCurrentRow(s.dm.tmTransactions().recordCount() - 1);
    if (!s.dm.FillTransaction(t))
        t.FDate = s.dm.FromDate;
    return s.saveModal(QStringLiteral("transaction-editor"),
                       [&] { TfmTransaction::EditTransaction(s.dm, t, &s.fmMain); });
});

const TShotRegistration calculator("transaction-editor-calculator", [](TShotSession &s) {
    TTransaction t;
    t.FDate = s.dm.FromDate;
    t.FTransactionType = 1;
    t.FAmountOut = Money::fromRaw(125000);
    bool ok = false;
    // An entry of type 1 with a money-out amount, so the amount field has a value when the
    // calculator opens.
    TfmTransaction::EditTransaction(s.dm, t, &s.fmMain, [&](TfmTransaction &w) {
        // A zero-delay timer runs once control reaches the event loop, with the editor already on
        // screen.
        QTimer::singleShot(0, [&] {
            w.edAmount->openCalculator(QLatin1Char('+'));
            // ok is true only when both the editor and the calculator popup are saved. The popup
            // is closed before the editor is rejected.
            ok = s.save(w, QStringLiteral("transaction-editor-calculator"))
                 && s.save(*w.edAmount->calculator(), QStringLiteral("transaction-editor-calculator-popup"));
            w.edAmount->calculator()->close();
            w.reject();
        });
    });
    // Stays false if the timer never ran.
    return ok;
});

const TShotRegistration list("transaction-list", [](TShotSession &s) {
    return s.saveModal(QStringLiteral("transaction-list"), [&] {
        TfmTransactionView::ShowTransactionView(s.dm, TfmTransactionView::vrMonth, -1, s.dm.FromDate, &s.fmMain);
    });
});

const TShotRegistration bulkDelete("bulk-delete", [](TShotSession &s) {
    // The earliest date in the ledger is handed to the dialog for its range.
    return s.saveModal(QStringLiteral("bulk-delete"),
                       [&] { TfmBulkDelete::GetBulkDeleteRange(s.dm.GetEarliestDate(), &s.fmMain); });
});
} // namespace
