// The sidebar on a filled month: quick entry with a chosen category, the totals,
// the calendar's marked days; then the netbook layout with the totals strip.
#include "shots.h"
#include "ui/main/fm_main.h"

#include <QApplication>
#include <QComboBox>

namespace {
const TShotRegistration sidebar("sidebar", [](TShotSession &s) {
    TfmMain &w = s.fmMain;
    w.ShowPage(0);
    if (auto *combo = w.findChild<QComboBox *>(QStringLiteral("cbCategory")); combo && combo->count() > 2)
        combo->setCurrentIndex(1);
    bool ok = s.save(w, QStringLiteral("sidebar-month"));
    const bool netbook = w.NetbookMode();
    w.SetNetbookMode(true);
    ok = s.save(w, QStringLiteral("sidebar-netbook")) && ok;
    // A 1024x576 screen less a panel and the window's frame, in a wide language.
    const QSize size = w.size();
    w.SwitchLanguage(QStringLiteral("de-de"));
    QApplication::processEvents(); // the netbook layout's smaller minimum
    w.resize(1020, 502);
    QApplication::processEvents();
    ok = s.save(w, QStringLiteral("sidebar-netbook-1024x576-de")) && ok;
    w.SwitchLanguage(QStringLiteral("en"));
    w.resize(size);
    QApplication::processEvents();
    w.SetNetbookMode(netbook);
    return ok;
});
} // namespace
