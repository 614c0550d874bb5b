// The help window: a page of the manual with the contents beside it.
#include "shots.h"
#include "ui/fm_help.h"
#include "ui/main/fm_main.h"

#include <QTextBrowser>

namespace {
const TShotRegistration help("help", [](TShotSession &s) {
    TfmHelp window(&s.fmMain);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.ShowPage(QStringLiteral("getting-started.html"));
    window.ShowPage(QStringLiteral("import.html#csv")); // so Back is offered
    window.show();
    return s.save(window, QStringLiteral("help"));
});
} // namespace
