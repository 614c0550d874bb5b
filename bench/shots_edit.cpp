// The Edit menu with a change to redo: two transactions deleted and the deletion
// undone, so the ledger of the other pictures stays as it was.
#include "shots.h"

#include "import/data_module.h"
#include "ui/main/fm_main.h"

#include <QMenu>
#include <QTimer>

namespace {
const TShotRegistration editMenu("edit-menu", [](TShotSession &s) {
    QList<qint32> ids;
    TDbQuery q = s.dm.Connection().query(QStringLiteral("SELECT tid FROM transactions ORDER BY tid DESC LIMIT 2"));
    while (q.next())
        ids << qint32(q.int64(0));
    if (!s.fmMain.Edits().DeleteTransactions(ids).Ok || !s.fmMain.Edits().Undo().Ok)
        return false;
    s.fmMain.updateEditMenu();
    QMenu *menu = s.fmMain.mnEdit;
    bool ok = false;
    QTimer::singleShot(0, [&] {
        ok = s.save(*menu, QStringLiteral("edit-menu"));
        menu->close();
    });
    menu->exec(s.fmMain.mapToGlobal(QPoint(80, 40)));
    return ok;
});
} // namespace
