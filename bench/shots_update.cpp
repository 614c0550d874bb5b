// The update check dialog and the update window during a download.
#include "shots.h"
#include "ui/fm_self_update.h"
#include "ui/main/fm_main.h"
#include "ui/fm_update_check.h"

#include <QPushButton>

namespace {
const TShotRegistration updateCheck("update-check", [](TShotSession &s) {
    TfmUpdateCheck dialog(&s.fmMain);
    // The dialog is filled from settings given as two flags, then shown and saved.
    dialog.Load(TUpdateSettings{true, false});
    dialog.show();
    return s.save(dialog, QStringLiteral("update-check"));
});

const TShotRegistration updateWindow("update-window", [](TShotSession &s) {
    TfmSelfUpdate window(&s.fmMain);
    // Takes a version string, release notes and a download address.
    window.Load(QStringLiteral("1.10.0.0"),
                QStringLiteral("Reports print on A4 and Letter alike; the overview charts draw faster."),
                QUrl(QStringLiteral("https://www.tallowby.org/download")), true, {});
    // The disabled button and the progress of 40 give the look of a download that is under way.
    window.btUpdate->setEnabled(false); // as while downloading
    window.ShowProgress(40);
    window.show();
    return s.save(window, QStringLiteral("update-window"));
});
} // namespace
