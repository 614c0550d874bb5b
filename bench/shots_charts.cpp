// The overview charts: the totals of twelve months and the expenses pie.
#include "shots.h"
#include "ui/main/fm_main.h"
#include "ui/main/charts_page.h"

#include <QApplication>
#include <QTabWidget>

namespace {
const TShotRegistration charts("charts", [](TShotSession &s) {
    s.fmMain.ShowPage(3);
    auto *tabs = s.fmMain.findChild<QTabWidget *>(QStringLiteral("pcCharts"));
    bool ok = tabs != nullptr;
    if (ok) {
        tabs->setCurrentIndex(0);
        ok = s.save(s.fmMain, QStringLiteral("charts-totals-overview")) && ok;
        // Twelve month labels in the narrower first window must stay whole and apart.
        s.fmMain.resize(1024, 700);
        QApplication::processEvents();
        ok = s.save(s.fmMain, QStringLiteral("charts-totals-overview-1024x700")) && ok;
        s.fmMain.resize(1280, 800);
        QApplication::processEvents();
        // Drawn while its tab was hidden: the pie fits as the tab is first shown.
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
        ok = s.save(s.fmMain, QStringLiteral("charts-expenses-pie")) && ok;
        // The window's first size too: the pie and its labels follow the plot.
        s.fmMain.resize(1024, 700);
        QApplication::processEvents();
        ok = s.save(s.fmMain, QStringLiteral("charts-expenses-pie-1024x700")) && ok;
        s.fmMain.resize(1280, 800);
        QApplication::processEvents();
        tabs->setCurrentIndex(0);
    }
    s.fmMain.ShowPage(0);
    return ok;
});
} // namespace
