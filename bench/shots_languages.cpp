// The main window in a few of the built-in languages, one of them right to left.
#include "shots.h"
#include "ui/main/fm_main.h"

namespace {
const TShotRegistration languages("zz-languages", [](TShotSession &s) {
    bool ok = true;
    for (const char *code : {"de-de", "ru", "zh-cn", "he-il"}) {
        s.fmMain.SwitchLanguage(QLatin1String(code));
        ok = s.save(s.fmMain, QStringLiteral("main-") + QLatin1String(code)) && ok;
    }
    s.fmMain.SwitchLanguage(QStringLiteral("en"));
    return ok;
});
} // namespace
