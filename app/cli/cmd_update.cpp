// update-check: looks for a newer version on the web site and can install it.
#include "cli.h"

#include "update/build_settings.h"
#include "update/package_install.h"
#include "update/self_updater.h"
#include "update/signature.h"

#include <QDir>
#include <QFile>

namespace {

// Runs in this order: choose the key, refuse packaged installs, fetch the offer, then either print
// the download page or install over DIR.
int updateCheck(const TCliArgs &args)
{
    const QUrl site(args.positional.first());
    // --test-key replaces the built-in key with the file's bytes read as Latin-1. testSwitch is
    // also passed on to the updater.
    QString key = BuiltInUpdateKey();
    const bool testSwitch = args.has(QStringLiteral("--test-key"));
    if (testSwitch) {
        QFile f(args.value(QStringLiteral("--test-key")));
        if (!f.open(QIODevice::ReadOnly))
            return cliRefuse(QStringLiteral("cannot read %1").arg(f.fileName()));
        key = QString::fromLatin1(f.readAll());
    }
    const QByteArray publicKey = DecodeUpdateKey(key);
    // An empty decoded key refuses updates before any request is made to the site.
    if (publicKey.isEmpty()) {
        cliErr() << "updates refused: no key to check them with\n";
        return cliFailed;
    }
    const QString folder = args.value(QStringLiteral("--install-dir"));
    // Without --install-dir, program stays empty and the command only compares versions. With it,
    // program is DIR joined with TSelfUpdater::MemberName.
    const QString program = folder.isEmpty() ? QString() : QDir(folder).filePath(TSelfUpdater::MemberName);
    // A packaged program replaced behind dpkg's back would no longer be the package's.
    if (const QString package = program.isEmpty() ? QString() : InstallingPackage(program); !package.isEmpty()) {
        cliErr() << program << " belongs to the package " << package
                 << "; the package manager brings its updates, nothing was replaced\n";
        return cliFailed;
    }
    TSelfUpdater updater(site, program, publicKey, testSwitch);
    // The offer is compared against OwnVersion. Only a Newer offer goes on past the switch; the
    // other three statuses end the command here.
    const TUpdateOffer offer = updater.FetchOffer(OwnVersion());
    switch (offer.status) {
    case TUpdateOffer::Unavailable:
        cliErr() << "version file not available: " << offer.error << "\n";
        return cliFailed;
    case TUpdateOffer::Refused:
        cliErr() << "version file refused: " << offer.error << "\n";
        return cliFailed;
    case TUpdateOffer::UpToDate:
        cliOut() << "up to date: " << OwnVersion() << " (offered: " << offer.file.version << ")\n";
        return cliOk;
    case TUpdateOffer::Newer:
        break;
    }
    cliOut() << "newer version " << offer.file.version << ": " << offer.file.description << "\n";
    // With no install target, a newer version only leads to the download page, and the command
    // still succeeds.
    if (program.isEmpty()) {
        cliOut() << "download page: " << updater.DownloadPage().toString() << "\n";
        return cliOk;
    }
    QString error;
    // NotOwned prints the updater's error as it stands. Failed and Cancelled both fall through to
    // the common "nothing replaced" message.
    switch (updater.Proceed(offer, {}, &error)) {
    case TInstallResult::Installed:
        cliOut() << "installed " << offer.file.version << " as " << program << "\n";
        return cliOk;
    case TInstallResult::NotOwned:
        cliErr() << error << "\n";
        return cliFailed;
    case TInstallResult::Failed:
    case TInstallResult::Cancelled:
        break;
    }
    cliErr() << "update failed, nothing replaced: " << error << "\n";
    return cliFailed;
}

const TCliRegistration updateCheckCommand(QStringLiteral("update-check"),
    {QStringLiteral("update-check URL [--install-dir DIR] [--test-key FILE]  compare with the version the web site at URL "
                    "offers; with --install-dir install it over DIR/tallowby (--test-key: trust the base64 key in FILE "
                    "and allow http://127.0.0.1, for tests)"),
     {QStringLiteral("--install-dir"), QStringLiteral("--test-key")}, updateCheck});

} // namespace
