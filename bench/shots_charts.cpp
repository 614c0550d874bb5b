// The overview charts: the totals of twelve months and the expenses pie.
#include "shots.h"
#include "ui/fm_main.h"

#include <QTabWidget>

namespace {
const TShotRegistration charts("charts", [](TShotSession &s) {
    s.fmMain.ShowPage(3);
    auto *tabs = s.fmMain.findChild<QTabWidget *>(QStringLiteral("pcCharts"));
    bool ok = tabs != nullptr;
    if (ok) {
        tabs->setCurrentIndex(0);
        ok = s.save(s.fmMain, QStringLiteral("charts-totals-overview")) && ok;
        tabs->setCurrentIndex(1);
        s.fmMain.DrawExpensesPieChart(); // sized to its page, now shown
        ok = s.save(s.fmMain, QStringLiteral("charts-expenses-pie")) && ok;
        tabs->setCurrentIndex(0);
    }
    s.fmMain.ShowPage(0);
    return ok;
});
} // namespace
