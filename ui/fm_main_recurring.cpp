// The recurring page: the recurring transactions of the shown month.
#include "fm_main.h"

#include "import/data_module.h"
#include "widgets/data_grid.h"

#include <QLayout>
#include <QLineEdit>

void TfmMain::buildRecurringPage()
{
    edSearchSchedule = addSearchBox("edSearchSchedule", tsSchedule);
    grSchedule = new TDataGrid(QStringLiteral("grSchedule"), tsSchedule);
    grSchedule->setTable(&FDm.tmSchedule());
    grSchedule->setSortHandler([this](const QString &field, bool descending) {
        FDm.SortMemoryDatasetRecurring(field, descending);
    });
    tsSchedule->layout()->addWidget(grSchedule);
    connect(edSearchSchedule, &QLineEdit::textChanged, this,
            [this](const QString &t) { FDm.SetViewFilter(veSchedule, t); });
}
