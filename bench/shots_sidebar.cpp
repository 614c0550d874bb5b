// The sidebar on a filled month: quick entry with a chosen category, the totals,
// the calendar's marked days; then the netbook layout with the totals strip.
#include "shots.h"
#include "ui/main/fm_main.h"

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
    w.SetNetbookMode(netbook);
    return ok;
});
} // namespace
