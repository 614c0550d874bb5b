// The categories page with its trend chart, the category editor and the
// replacement dialog of a deleted category.
#include "import/data_module.h"
#include "shots.h"
#include "ui/fm_category.h"
#include "ui/main/fm_main.h"
#include "ui/fm_replace_deleting_category.h"
#include "ui/widgets/data_grid.h"

#include <QApplication>

namespace {
// The expense category with the most rows in the month shown.
qint32 busiestExpense(Tdm &dm)
{
    // Walks every row of the categories table and keeps the id above 0 whose
    // GetCategoryTypeById(0, id) is 1 and whose tcount is largest. A tie keeps the earlier row,
    // and -1 comes back when no row qualifies.
    TMemoryTable &t = dm.quCategories().table();
    qint32 best = -1;
    qlonglong most = -1;
    for (int r = 0; r < t.recordCount(); ++r) {
        const qint32 id = qint32(t.value(r, QStringLiteral("catid")).toLongLong());
        const qlonglong n = t.value(r, QStringLiteral("tcount")).toLongLong();
        if (id > 0 && dm.GetCategoryTypeById(0, id) == 1 && n > most) {
            most = n;
            best = id;
        }
    }
    return best;
}

const TShotRegistration page("categories-page", [](TShotSession &s) {
    s.fmMain.ShowPage(TMainViews::pgCategories);
    // Events run so the page is built before a category is located on it.
    QApplication::processEvents();
    const qint32 id = busiestExpense(s.dm);
    // LocateCategory moves the table's current row; the grid's current index is then set to that
    // row in its name column, so the picture shows it selected.
    s.dm.LocateCategory(id);
    auto *grid = s.fmMain.findChild<TDataGrid *>(QStringLiteral("grCategories"));
    const int row = s.dm.quCategories().table().currentRow();
    grid->setCurrentIndex(grid->model()->index(row, grid->columnOfField(QStringLiteral("name"))));
    const bool ok = s.save(s.fmMain, QStringLiteral("categories-page"));
    s.fmMain.ShowPage(TMainViews::pgTransactions);
    return ok;
});

const TShotRegistration editor("category-editor", [](TShotSession &s) {
    const QList<TCategory *> *all = s.dm.GetCategoryList(0);
    // No category list, or an empty one, fails the shot.
    if (!all || all->isEmpty())
        return false;
    TCategory record = *all->first();
    // A category left at the default clWindow background gets a colour of its own, so the editor
    // shows one chosen.
    if (record.FBackColor == clWindow)
        record.FBackColor = 0x04CCFFCC;
    return s.saveModal(QStringLiteral("category-editor"), [&] {
        TfmCategory::GetCategory(record, *all, s.dm.CategoryGroups(), false, &s.fmMain);
    });
});

const TShotRegistration editorNew("category-editor-new", [](TShotSession &s) {
    const QList<TCategory *> *all = s.dm.GetCategoryList(0);
    TCategory record;
    record.FCategoryType = 2;
    return s.saveModal(QStringLiteral("category-editor-new"), [&] {
        // A null list becomes an empty one.
        TfmCategory::GetCategory(record, all ? *all : QList<TCategory *>(), s.dm.CategoryGroups(), true, &s.fmMain);
    });
});

const TShotRegistration replace("category-replace", [](TShotSession &s) {
    const qint32 id = busiestExpense(s.dm);
    qint32 chosen = 0;
    return s.saveModal(QStringLiteral("category-replace"), [&] {
        TfmReplaceDeletingCategory::ReplaceDeletingCategory(s.dm, {}, id, chosen, &s.fmMain);
    });
});
} // namespace
