/*
 * Runs the main window's update check: builds a self-updater from the given source, returns early
 * when the program file belongs to an installed package, and otherwise hands CheckForUpdate two
 * hooks, one asking the user and one running the updater. The update hook shows the hidden update
 * window for an offer and maps its dialog result to an update result. A successful install sets a
 * local flag that is read after the check returns, to show the message and then request a restart.
 */
#include "update_check_run.h"

#include "fm_self_update.h"
#include "fm_update_check.h"
#include "base/log.h"
#include "update/build_settings.h"
#include "update/package_install.h"
#include "update/signature.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

TUpdateSource TUpdateSource::Default()
{
    // The key is decoded from the built-in one on every call, and loopback HTTP is always off for
    // this default source.
    return {SiteBaseUrl(), QCoreApplication::applicationFilePath(), DecodeUpdateKey(BuiltInUpdateKey()), false};
}

void RunUpdateCheck(QWidget *parent, TSettingsStore &store, int launchCounter, bool silent, bool atStart,
                    const TUpdateSource &source)
{
    TSelfUpdater updater(source.site, source.programFile, source.publicKey, source.allowLoopbackHttp);
    TfmSelfUpdate window(parent); // hidden until an offer comes
    // A non-empty package name means a package manager owns the file, so no check runs and the
    // store is not touched; a silent run shows nothing.
    if (const QString package = InstallingPackage(source.programFile, source.packageDatabase); !package.isEmpty()) {
        qCInfo(lcUpdate, "installed from a package: the package manager brings updates");
        if (!silent) {
            QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(),
                            TfmSelfUpdate::msgFromPackageManager.text(), QMessageBox::Ok, parent);
            box.setTextFormat(Qt::PlainText);
            box.exec();
        }
        return;
    }
    bool installed = false;
    TUpdateCheckHooks hooks;
    hooks.askToCheck = [parent](TUpdateSettings &settings) { return TfmUpdateCheck::CheckForUpdate(settings, parent); };
    hooks.doUpdate = [&] {
        return updater.DoUpdate(OwnVersion(), [&](const TUpdateOffer &offer) {
            window.Load(offer.file.version, offer.file.description, updater.DownloadPage(),
                        TSelfUpdater::OwnsProgramFile(source.programFile),
                        [&updater, offer](const TFetchHooks &h, QString *error) { return updater.Proceed(offer, h, error); });
            // Accepted means the update started; the window's own failure code maps to urFailed,
            // and any other close, such as a cancel, maps to urNothingDone.
            const int result = window.exec();
            if (result == QDialog::Accepted) {
                installed = true;
                return int(urStarted);
            }
            return result == TfmSelfUpdate::resFailed ? int(urFailed) : int(urNothingDone);
        });
    };
    const int message = CheckForUpdate(store, silent, atStart, launchCounter, hooks);
    qCInfo(lcUpdate, "update check: %s", message == 31006   ? "up to date"
                                         : message == 31007 ? "the site could not be read"
                                         : installed        ? "a new version was installed"
                                                            : "no message");
    // Any nonzero message other than 31006 shows the not-available text.
    if (message) {
        QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(),
                        message == 31006 ? TfmSelfUpdate::msgUpToDate.text() : TfmSelfUpdate::msgNotAvailable.text(),
                        QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    if (installed) {
        TSelfUpdater::RequestRestart(source.programFile);
        // The zero-delay timer closes the main window only after this function has returned to the
        // event loop.
        if (parent)
            QTimer::singleShot(0, parent->window(), &QWidget::close);
    }
}
