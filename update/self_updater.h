#pragma once
// Looks for a newer version on the web site and installs it, verified.
//
// The web site holds, below its base address:
//   /tlw.ver                  the signed version file (version_file.h)
//   /downloads/tallowby.zip   a ZIP archive with the program file as member "tallowby"
//   /download                 the download page for people
// A download is used only when its size and SHA-256 match the signed version
// file; it lives in a fresh private temporary folder and is deleted otherwise.
// The new program replaces the running program file by an atomic rename, and
// only when that file belongs to the user; a system-wide install is left to the
// package manager and the user is offered the download page instead.
#include "downloader.h"
#include "version_file.h"

#include <QString>
#include <QUrl>

struct TUpdateOffer
{
    enum Status { Unavailable, Refused, UpToDate, Newer };
    Status status = Unavailable; // Unavailable: no answer; Refused: no key, bad file or signature
    TVersionFile file;
    QString error;
};

enum class TInstallResult { Installed, NotOwned, Failed, Cancelled };

// Results of DoUpdate.
enum TUpdateResult { urUpToDate = 0, urStarted = 1, urFailed = 2, urNothingDone = 3 };

class TSelfUpdater
{
public:
    // publicKey: 32 raw bytes (DecodeUpdateKey); empty refuses every offer.
    TSelfUpdater(const QUrl &site, const QString &programFile, const QByteArray &publicKey,
                 bool allowLoopbackHttp = false);

    QUrl VersionFileUrl() const;
    QUrl DownloadUrl() const;
    QUrl DownloadPage() const;
    QString ProgramFile() const { return m_programFile; }

    TUpdateOffer FetchOffer(const QString &ownVersion);

    // The check up to the update window; showUpdate runs the window for a newer
    // offer and returns its result (urStarted, urFailed or urNothingDone).
    int DoUpdate(const QString &ownVersion, const std::function<int(const TUpdateOffer &)> &showUpdate);

    // Downloads, verifies and installs the offer over the program file.
    TInstallResult Proceed(const TUpdateOffer &offer, const TFetchHooks &hooks, QString *error);

    // The program file may be replaced by this user (it and its folder are theirs).
    static bool OwnsProgramFile(const QString &programFile);
    // Starts the installed program as the same user.
    static bool StartMe(const QString &programFile);
    // The program to start once this one has ended (empty: none); taking clears it.
    static void RequestRestart(const QString &programFile);
    static QString TakeRestart();

    static inline const QString MemberName = QStringLiteral("tallowby");
    // Larger files are never taken: a program file is far smaller.
    static constexpr qint64 MaxDownload = 512LL * 1024 * 1024;

private:
    QUrl m_site;
    QString m_programFile;
    QByteArray m_publicKey;
    TDownloader m_downloader;
};
