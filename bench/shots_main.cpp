// The main window on each of its pages.
#include "shots.h"
#include "ui/main/fm_main.h"

namespace {
const TShotRegistration mainPages("main", [](TShotSession &s) {
    const char *pages[] = {"main-transactions", "main-recurring", "main-categories", "main-overview"};
    bool ok = true;
    for (int page = 0; page < 4; ++page) {
        s.fmMain.ShowPage(page);
        ok = s.save(s.fmMain, QLatin1String(pages[page])) && ok;
    }
    s.fmMain.ShowPage(0);
    return ok;
});
} // namespace
