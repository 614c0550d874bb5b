// The set-up and file dialogs, and the language menu open.
#include "shots.h"
#include "import/data_module.h"
#include "ui/fm_backup_setup.h"
#include "ui/fm_budget_file_manager.h"
#include "ui/fm_db_password.h"
#include "ui/fm_initial_setup.h"
#include "ui/main/fm_main.h"
#include "ui/main/replaced_notice.h"
#include "ui/fm_set_db_password.h"
#include "ui/fm_welcome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>

namespace {
const TShotRegistration welcome("files-welcome", [](TShotSession &s) {
    const char *names[] = {"welcome-first-start", "welcome-add", "welcome-edit"};
    bool ok = true;
    // names[type - 1] ties this loop to dtFirstStart being 1 and dtEdit 3, with the three types
    // consecutive; any other numbering picks the wrong name or reads past the array.
    for (int type = TWelcomeRequest::dtFirstStart; type <= TWelcomeRequest::dtEdit; ++type) {
        TWelcomeRequest request;
        request.DialogType = type;
        request.FileName = s.dm.GetNewBudgetFileName(false);
        request.Alias = s.dm.GetNewBudgetAlias();
        ok = s.saveModal(QLatin1String(names[type - 1]), [&] { TfmWelcome::doWelcome(request, &s.fmMain); }) && ok;
    }
    return ok;
});

const TShotRegistration initialSetup("files-initial-setup", [](TShotSession &s) {
    return s.saveModal(QStringLiteral("initial-categories"), [&] {
        // Name checks go to the data module. The callback that receives a chosen category does
        // nothing, so nothing is added.
        TfmInitialSetup::GetInitialCategories([&](const QString &name) { return s.dm.CheckCategoryNameExists(name); },
                                              [](TCategory &) {}, QStringLiteral("Expense"), &s.fmMain);
    });
});

const TShotRegistration manager("files-manager", [](TShotSession &s) {
    return s.saveModal(QStringLiteral("budget-file-manager"),
                       [&] { TfmBudgetFileManager::GetBudgetFile(s.dm, s.dm.CurrentBudgetFile, &s.fmMain); });
});

const TShotRegistration backupSettings("files-backup-settings", [](TShotSession &s) {
    s.dm.ReadBackupSettings(false);
    // The dialog edits this separate local object read from the data module, not BackupSettings
    // itself.
    TBackupSettings settings = s.dm.BackupSettings;
    return s.saveModal(QStringLiteral("backup-settings"), [&] { TfmBackupSetup::GetSettings(settings, &s.fmMain); });
});

const TShotRegistration passwords("files-passwords", [](TShotSession &s) {
    QString password;
    // Both dialogs write into the same local password, which is dropped when the shot ends.
    bool ok = s.saveModal(QStringLiteral("password-prompt"), [&] { TfmDBPassword::GetPassword(&password, true, &s.fmMain); });
    ok = s.saveModal(QStringLiteral("set-password"), [&] { TfmSetDBPassword::GetPassword(&password, &s.fmMain); }) && ok;
    return ok;
});

const TShotRegistration languageMenu("files-language-menu", [](TShotSession &s) {
    auto *mnLanguage = s.fmMain.findChild<QMenu *>(QStringLiteral("mnLanguage"));
    // The menu is found by object name; a missing one fails the shot.
    if (!mnLanguage)
        return false;
    bool ok = false;
    // The same zero-timer approach as saveModal, with the menu's own exec as the event loop the
    // timer fires in.
    QTimer::singleShot(0, [&] {
        ok = s.save(*mnLanguage, QStringLiteral("language-menu"));
        mnLanguage->close();
    });
    mnLanguage->exec(s.fmMain.mapToGlobal(QPoint(40, 40)));
    return ok;
});

// The File menu, and its Open Recent with the manager's list.
const TShotRegistration fileMenu("files-file-menu", [](TShotSession &s) {
    auto *file1 = s.fmMain.findChild<QMenu *>(QStringLiteral("File1"));
    auto *recent = s.fmMain.findChild<QMenu *>(QStringLiteral("mnOpenRecent"));
    if (!file1 || !recent)
        return false;
    bool ok = false;
    // The first timer fires inside File1's exec and grabs it, then pops Open Recent at File1's top
    // right corner. The second timer, queued inside the first, fires once that popup has been
    // handled and grabs it. Closing both menus lets exec return.
    QTimer::singleShot(0, [&] {
        ok = s.save(*file1, QStringLiteral("file-menu"));
        QTimer::singleShot(0, [&] {
            ok = s.save(*recent, QStringLiteral("file-menu-recent")) && ok;
            recent->close();
            file1->close();
        });
        recent->popup(file1->mapToGlobal(QPoint(file1->width(), 0)));
    });
    file1->exec(s.fmMain.mapToGlobal(QPoint(0, 24)));
    return ok;
});

// A copy renamed over the open file, as a sync tool does: the strip with Reopen.
const TShotRegistration replaced("files-replaced", [](TShotSession &s) {
    const QString file = s.dm.Connection().fileName();
    const QString copy = file + QStringLiteral(".sync");
    // QFile::copy does not overwrite an existing file, so a copy left from an earlier run is
    // removed first.
    QFile::remove(copy);
    // rename puts the copy in the open file's place in one step, so the open file's path now names
    // a different file.
    if (!QFile::copy(file, copy) || ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) != 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    // Waits at most 5000 ms, handling events in 20 ms slices, for the window to notice the
    // replacement.
    while (!s.fmMain.ReplacedNotice().isVisible() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Nothing is saved when the notice never appeared.
    const bool ok = s.fmMain.ReplacedNotice().isVisible() && s.save(s.fmMain, QStringLiteral("main-file-replaced"));
    // Reopen runs even after a timeout.
    s.fmMain.ReplacedNotice().Reopen();
    return ok;
});
} // namespace
