// The overview page: the charts of totals and expenses.
#include "fm_main.h"

#include <QLayout>
#include <QTabWidget>

void TfmMain::buildChartsPage()
{
    pcCharts = new QTabWidget(tsTotal);
    pcCharts->setObjectName(QStringLiteral("pcCharts"));
    for (const char *name : {"tsRunningTotal", "tsExpenses"}) {
        auto *w = new QWidget(pcCharts);
        w->setObjectName(QLatin1String(name));
        pcCharts->addTab(w, QString());
    }
    tsTotal->layout()->addWidget(pcCharts);
}
