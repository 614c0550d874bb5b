/*
 * Checks for and installs updates in two steps. FetchOffer downloads the small version file,
 * parses it, verifies its signature with the built-in key and compares versions. DoUpdate maps
 * that offer to a result and passes a newer offer to the caller's window. Proceed downloads the
 * archive into a temporary folder, checks its size and SHA-256 against the signed offer, extracts
 * the program member and writes it over the real program file through QSaveFile. A restart request
 * waits in a file-level string until it is taken.
 */
#include "self_updater.h"

#include "update_check.h"
#include "web_links.h"
#include "zip_member.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <utility>

#include <unistd.h>

namespace {
constexpr qint64 kMaxVersionFile = 64 * 1024;
// The program to start after exit, set by RequestRestart and cleared by TakeRestart.
QString g_restart;

// Strips trailing slashes before appending, so a site path of "/app/" with "/tlw.ver" gives
// "/app/tlw.ver" and no double slash.
QUrl below(const QUrl &site, const QString &path)
{
    QUrl url = site;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

// A file that cannot be opened gives an empty array instead of a digest.
QByteArray sha256Of(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}
} // namespace

TSelfUpdater::TSelfUpdater(const QUrl &site, const QString &programFile, const QByteArray &publicKey,
                           bool allowLoopbackHttp)
    : m_site(site), m_programFile(programFile), m_publicKey(publicKey), m_downloader(allowLoopbackHttp)
{
}

QUrl TSelfUpdater::VersionFileUrl() const { return below(m_site, QStringLiteral("/tlw.ver")); }
QUrl TSelfUpdater::DownloadUrl() const { return below(m_site, QStringLiteral("/downloads/tallowby.zip")); }
QUrl TSelfUpdater::DownloadPage() const { return WebPageUrl(TWebPage::Download, m_site); }

TUpdateOffer TSelfUpdater::FetchOffer(const QString &ownVersion)
{
    TUpdateOffer offer;
    // Without a key nothing is fetched at all.
    if (m_publicKey.isEmpty()) {
        offer.status = TUpdateOffer::Refused;
        offer.error = QStringLiteral("this build has no key to check updates with");
        return offer;
    }
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    const TFetchResult fetched = m_downloader.Get(VersionFileUrl(), text, kMaxVersionFile);
    if (!fetched.ok()) {
        // Only a refused address counts as Refused; time-outs, size limits and server errors
        // become Unavailable, which DoUpdate treats as nothing done.
        offer.status = fetched.status == TFetchStatus::Refused ? TUpdateOffer::Refused : TUpdateOffer::Unavailable;
        offer.error = fetched.error;
        return offer;
    }
    // Parse fills offer.error itself when it rejects the text.
    const auto file = TVersionFile::Parse(text.data(), &offer.error);
    if (!file) {
        offer.status = TUpdateOffer::Refused;
        return offer;
    }
    if (!file->Verify(m_publicKey)) {
        offer.status = TUpdateOffer::Refused;
        offer.error = QStringLiteral("the version file's signature does not match");
        return offer;
    }
    offer.file = *file;
    offer.status = IsNewerVersion(file->version, ownVersion) ? TUpdateOffer::Newer : TUpdateOffer::UpToDate;
    return offer;
}

int TSelfUpdater::DoUpdate(const QString &ownVersion, const std::function<int(const TUpdateOffer &)> &showUpdate)
{
    const TUpdateOffer offer = FetchOffer(ownVersion);
    switch (offer.status) {
    case TUpdateOffer::Unavailable: return urNothingDone;
    case TUpdateOffer::Refused: return urFailed;
    case TUpdateOffer::UpToDate: return urUpToDate;
    case TUpdateOffer::Newer: break;
    }
    return showUpdate(offer);
}

bool TSelfUpdater::OwnsProgramFile(const QString &programFile)
{
    const QFileInfo file(programFile);
    if (!file.exists() || !file.isFile())
        return false;
    const QFileInfo folder(file.absolutePath());
    return file.ownerId() == ::geteuid() && folder.ownerId() == ::geteuid() && folder.isWritable();
}

TInstallResult TSelfUpdater::Proceed(const TUpdateOffer &offer, const TFetchHooks &hooks, QString *error)
{
    auto fail = [error](TInstallResult result, const QString &why) {
        if (error)
            *error = why;
        return result;
    };
    // The offer's size also serves as the download cap below, so it is bounded by MaxDownload
    // first.
    if (offer.status != TUpdateOffer::Newer || offer.file.size > MaxDownload)
        return fail(TInstallResult::Failed, QStringLiteral("no verified offer to install"));
    // Replace the real file, not a link to it.
    const QString target = QFileInfo(m_programFile).canonicalFilePath();
    // canonicalFilePath is empty when the file does not exist, and that case also ends here as
    // NotOwned.
    if (target.isEmpty() || !OwnsProgramFile(target))
        return fail(TInstallResult::NotOwned,
                    QStringLiteral("%1 is not yours to replace; get the new version from %2")
                        .arg(m_programFile, DownloadPage().toString()));

    QTemporaryDir folder; // private to the user, removed with everything in it
    if (!folder.isValid())
        return fail(TInstallResult::Failed, QStringLiteral("no temporary folder: %1").arg(folder.errorString()));
    const QString archive = folder.filePath(QStringLiteral("download.zip"));
    {
        QFile out(archive);
        if (!out.open(QIODevice::WriteOnly))
            return fail(TInstallResult::Failed, out.errorString());
        const TFetchResult fetched = m_downloader.Get(DownloadUrl(), out, offer.file.size, hooks);
        if (!fetched.ok()) {
            out.remove();
            return fail(fetched.status == TFetchStatus::Cancelled ? TInstallResult::Cancelled : TInstallResult::Failed,
                        fetched.error);
        }
    }
    if (QFileInfo(archive).size() != offer.file.size || sha256Of(archive) != offer.file.sha256) {
        QFile::remove(archive);
        return fail(TInstallResult::Failed, QStringLiteral("the download does not match the signed version file"));
    }
    // The member is extracted into the same temporary folder, capped at MaxDownload.
    const QString program = folder.filePath(MemberName);
    QString why;
    if (!ExtractZipMember(archive, MemberName, program, MaxDownload, &why))
        return fail(TInstallResult::Failed, why);

    // Written beside the target and renamed over it in one step: the program
    // file is always either the old or the complete new one.
    QFile source(program);
    QSaveFile out(target);
    if (!source.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return fail(TInstallResult::Failed, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    while (!source.atEnd()) {
        const QByteArray block = source.read(64 * 1024);
        // An empty read before the end means a read error, so writing is cancelled and the target
        // stays as it was.
        if (block.isEmpty() || out.write(block) != block.size()) {
            out.cancelWriting();
            return fail(TInstallResult::Failed, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
        }
    }
    // The new file gets mode 0755, whatever mode the old one had.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                       | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                       | QFileDevice::ExeOther);
    // Only commit renames the file over the target; if it fails, the old program remains.
    if (!out.commit())
        return fail(TInstallResult::Failed, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    return TInstallResult::Installed;
}

bool TSelfUpdater::StartMe(const QString &programFile)
{
    // Started detached and with no arguments, so it outlives this process.
    return QFileInfo(programFile).isExecutable() && QProcess::startDetached(programFile, {});
}

void TSelfUpdater::RequestRestart(const QString &programFile) { g_restart = programFile; }

QString TSelfUpdater::TakeRestart() { return std::exchange(g_restart, QString()); }
