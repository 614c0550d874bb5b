/*
 * Tests TSelfUpdater from fetching the signed version file through download, verification and
 * replacement of the program. It also covers TDownloader's URL rule and time limits,
 * DownloadPercent and ExtractZipMember. TSite serves a signed version file and archive from a
 * TTestServer. TInstall makes an install folder holding the old program and points TMPDIR at a
 * private folder, so tests can assert the program is unchanged or replaced and that nothing is
 * left behind. Tests call FetchOffer and pass the offer to Proceed; DoUpdate does both, with a
 * callback standing in for the update window.
 */
#include <gtest/gtest.h>

#include "support/test_env.h"
#include "update/self_updater.h"
#include "update/zip_member.h"
#include "update_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <unistd.h>

namespace {

// The tests' own version. Offers equal to it or older must never be installed.
const QString kOwn = QStringLiteral("1.9.3.2");
// The programs are shell scripts, so the executable bit that TInstall sets, and that an install
// must keep, matters.
const QByteArray kOldProgram = "#!/bin/sh\necho old\n";
const QByteArray kNewProgram = "#!/bin/sh\necho new 1.9.4.0\n";

QByteArray readAll(const QString &file)
{
    QFile f(file);
    // A missing file reads as empty, so a comparison with either program fails instead of
    // throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An install folder with the old program in it; the temporary folder of the
// process is private to the test, so left-over downloads show.
struct TInstall
{
    TInstall()
    {
        folder = freshTestDir(QStringLiteral("install"));
        program = folder + QStringLiteral("/tallowby");
        QFile f(program);
        f.open(QIODevice::WriteOnly);
        f.write(kOldProgram);
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        temp = freshTestDir(QStringLiteral("tmp"));
        // TMPDIR is set before any updater runs so that its downloads land in this folder; the
        // destructor unsets it again.
        qputenv("TMPDIR", QFile::encodeName(temp));
    }
    ~TInstall() { qunsetenv("TMPDIR"); }
    QStringList leftInTemp() const { return QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    // Hidden entries are included, so a hidden file left next to the program would make the list
    // differ from the program alone.
    QStringList inFolder() const { return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
    QString folder, program, temp;
};

struct TSite
{
    TTestKey key;
    TTestServer server;
    // Member initialisers run before the constructor body, so the version file is signed over this
    // archive.
    QByteArray archive = zipWith(QStringLiteral("tallowby"), kNewProgram);
    TSite(const QString &version = QStringLiteral("1.9.4.0"))
    {
        server.files[QStringLiteral("/tlw.ver")].body = signedVersionFile(key, version, archive);
        server.files[QStringLiteral("/downloads/tallowby.zip")].body = archive;
    }
    TSelfUpdater updater(const QString &program) { return TSelfUpdater(server.base(), program, key.publicKey(), true); }
};

TEST(SelfUpdate, UpToDateOrOlderOfferIsNeverInstalled)
{
    // Equal, older by the last part, and shorter-but-older all count as not newer: 1.9 ranks below
    // 1.9.3.2. None of them calls the callback or requests the archive.
    for (const QString &offered : {QStringLiteral("1.9.3.2"), QStringLiteral("1.9.3.1"), QStringLiteral("1.9")}) {
        SCOPED_TRACE(offered.toStdString());
        TSite site(offered);
        TInstall install;
        TSelfUpdater updater = site.updater(install.program);
        bool shown = false;
        EXPECT_EQ(updater.DoUpdate(kOwn, [&](const TUpdateOffer &) { shown = true; return int(urStarted); }),
                  urUpToDate);
        EXPECT_FALSE(shown);
        EXPECT_FALSE(site.server.requests.contains(QStringLiteral("/downloads/tallowby.zip")));
        EXPECT_EQ(readAll(install.program), kOldProgram);
    }
}

TEST(SelfUpdate, NewerOfferIsDownloadedVerifiedAndInstalled)
{
    TSite site(QStringLiteral("1.10"));
    TInstall install;
    TSelfUpdater updater = site.updater(install.program);
    const TUpdateOffer offer = updater.FetchOffer(kOwn);
    ASSERT_EQ(offer.status, TUpdateOffer::Newer) << offer.error.toStdString();
    EXPECT_EQ(offer.file.version, QStringLiteral("1.10"));
    EXPECT_EQ(offer.file.description, QStringLiteral("Faster reports"));

    QList<int> progress;
    QString error;
    // The hooks are a progress callback and a cancel query that never cancels.
    const TInstallResult result = updater.Proceed(offer, {[&](int p) { progress << p; }, [] { return false; }}, &error);
    ASSERT_EQ(result, TInstallResult::Installed) << error.toStdString();
    EXPECT_EQ(readAll(install.program), kNewProgram);
    EXPECT_TRUE(QFileInfo(install.program).isExecutable());
    EXPECT_EQ(install.inFolder(), QStringList{QStringLiteral("tallowby")});
    EXPECT_TRUE(install.leftInTemp().isEmpty()) << install.leftInTemp().join(u' ').toStdString();
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100);
    // Reports never go down and they end at 100.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GE(progress.first(), 0);
}

TEST(SelfUpdate, UnknownLengthShowsBusyAndStillInstalls)
{
    TSite site;
    // With no length announced, every progress report is -1, the busy value.
    site.server.files[QStringLiteral("/downloads/tallowby.zip")].announced = -1;
    TInstall install;
    TSelfUpdater updater = site.updater(install.program);
    QList<int> progress;
    QString error;
    EXPECT_EQ(updater.Proceed(updater.FetchOffer(kOwn), {[&](int p) { progress << p; }, {}}, &error),
              TInstallResult::Installed)
        << error.toStdString();
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.count(-1), progress.size());
}

// Everything that must leave the old program in place and nothing behind.
TEST(SelfUpdate, BadDownloadsReplaceNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(TSite &)> spoil;
        TInstallResult expected;
        // When true, the site is spoiled after FetchOffer, so the offer is valid and only the
        // download fails.
        bool afterOffer = false; // spoils the site between the offer and the download
    };
    const QList<Case> cases = {
        {"wrong hash",
         [](TSite &s) {
             QByteArray &body = s.server.files[QStringLiteral("/downloads/tallowby.zip")].body;
             // Flipping one bit in the middle keeps the size but changes the hash.
             body[body.size() / 2] = char(body[body.size() / 2] ^ 1); // same size, other content
         },
         TInstallResult::Failed},
        {"truncated",
         [](TSite &s) { s.server.files[QStringLiteral("/downloads/tallowby.zip")].sendOnly = s.archive.size() / 2; },
         TInstallResult::Failed},
        {"longer than signed",
         [](TSite &s) { s.server.files[QStringLiteral("/downloads/tallowby.zip")].body += QByteArray(100, 'x'); },
         TInstallResult::Failed},
        {"archive without the program",
         [](TSite &s) {
             // The archive is re-signed so that signature and hash both match, yet no member named
             // tallowby is in it.
             s.archive = zipWith(QStringLiteral("readme"), kNewProgram);
             s.server.files[QStringLiteral("/tlw.ver")].body = signedVersionFile(s.key, QStringLiteral("1.9.4.0"), s.archive);
             s.server.files[QStringLiteral("/downloads/tallowby.zip")].body = s.archive;
         },
         TInstallResult::Failed},
        {"server gone", [](TSite &s) { s.server.close(); }, TInstallResult::Failed, true},
        {"cancelled",
         [](TSite &s) { s.server.files[QStringLiteral("/downloads/tallowby.zip")].stallAfter = 10; },
         TInstallResult::Cancelled},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSite site;
        TInstall install;
        TSelfUpdater updater = site.updater(install.program);
        if (!c.afterOffer)
            c.spoil(site);
        const TUpdateOffer offer = updater.FetchOffer(kOwn);
        ASSERT_EQ(offer.status, TUpdateOffer::Newer);
        if (c.afterOffer)
            c.spoil(site);
        bool askedToCancel = false;
        QString error;
        const TInstallResult result = updater.Proceed(
            offer, {{}, [&] { askedToCancel = true; return site.server.files[QStringLiteral("/downloads/tallowby.zip")].stallAfter >= 0; }},
            &error);
        EXPECT_EQ(result, c.expected) << error.toStdString();
        // Every outcome here, cancellation included, must come with an error text.
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readAll(install.program), kOldProgram);
        EXPECT_EQ(install.inFolder(), QStringList{QStringLiteral("tallowby")});
        // Neither the install folder nor the temporary folder may keep partial downloads or
        // extracted files.
        EXPECT_TRUE(install.leftInTemp().isEmpty()) << install.leftInTemp().join(u' ').toStdString();
        if (c.expected == TInstallResult::Cancelled)
            EXPECT_TRUE(askedToCancel);
    }
}

TEST(SelfUpdate, VersionFileThatIsNotOursIsRefused)
{
    TSite site;
    TTestKey other;
    // Signed with another key, the offer is Refused; DoUpdate reports urFailed and never calls the
    // callback.
    site.server.files[QStringLiteral("/tlw.ver")].body = signedVersionFile(other, QStringLiteral("1.9.4.0"), site.archive);
    TInstall install;
    TSelfUpdater updater = site.updater(install.program);
    EXPECT_EQ(updater.FetchOffer(kOwn).status, TUpdateOffer::Refused);
    bool shown = false;
    EXPECT_EQ(updater.DoUpdate(kOwn, [&](const TUpdateOffer &) { shown = true; return int(urStarted); }), urFailed);
    EXPECT_FALSE(shown);

    // A build without a key refuses before asking anyone.
    site.server.requests.clear();
    // With an empty key, the updater refuses without sending any request.
    TSelfUpdater keyless(site.server.base(), install.program, {}, true);
    EXPECT_EQ(keyless.FetchOffer(kOwn).status, TUpdateOffer::Refused);
    EXPECT_TRUE(site.server.requests.isEmpty());
    EXPECT_EQ(readAll(install.program), kOldProgram);
}

TEST(SelfUpdate, NoVersionFileMeansNothingDone)
{
    TSite site;
    site.server.files.remove(QStringLiteral("/tlw.ver"));
    TInstall install;
    EXPECT_EQ(site.updater(install.program).DoUpdate(kOwn, [](const TUpdateOffer &) { return int(urStarted); }),
              urNothingDone);
    site.server.close();
    // A missing version file and an unreachable server both give urNothingDone, not urFailed.
    EXPECT_EQ(site.updater(install.program).DoUpdate(kOwn, [](const TUpdateOffer &) { return int(urStarted); }),
              urNothingDone);
}

TEST(SelfUpdate, ProgramFileOfAnotherOwnerIsLeftToTheDownloadPage)
{
    TSite site;
    TInstall install;
    // Root writes everywhere, so there the file goes to another user instead.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(QFile::encodeName(install.program).constData(), 65534, 65534), 0);
    else
        QFile::setPermissions(install.folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TSelfUpdater updater = site.updater(install.program);
    QString error;
    // NotOwned is returned before any download, and the error points to the download page.
    EXPECT_EQ(updater.Proceed(updater.FetchOffer(kOwn), {}, &error), TInstallResult::NotOwned);
    EXPECT_TRUE(error.contains(site.server.base().toString() + QStringLiteral("/download"))) << error.toStdString();
    EXPECT_FALSE(site.server.requests.contains(QStringLiteral("/downloads/tallowby.zip")));
    // Write permission is given back so that the folder can be cleaned up later.
    QFile::setPermissions(install.folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readAll(install.program), kOldProgram);
}

TEST(SelfUpdate, OnlyHttpsExceptLoopbackForTests)
{
    // https is always allowed; plain http only when the loopback flag is set and the host is the
    // loopback address; file URLs never.
    EXPECT_TRUE(TDownloader::IsAllowedUrl(QUrl(QStringLiteral("https://www.tallowby.org/tlw.ver")), false));
    EXPECT_FALSE(TDownloader::IsAllowedUrl(QUrl(QStringLiteral("http://www.tallowby.org/tlw.ver")), false));
    EXPECT_FALSE(TDownloader::IsAllowedUrl(QUrl(QStringLiteral("http://127.0.0.1:8080/tlw.ver")), false));
    EXPECT_TRUE(TDownloader::IsAllowedUrl(QUrl(QStringLiteral("http://127.0.0.1:8080/tlw.ver")), true));
    EXPECT_FALSE(TDownloader::IsAllowedUrl(QUrl(QStringLiteral("http://www.tallowby.org/tlw.ver")), true));
    EXPECT_FALSE(TDownloader::IsAllowedUrl(QUrl(QStringLiteral("file:///etc/passwd")), true));

    // A redirection elsewhere is not followed.
    TSite site;
    // The 302 points to localhost by name, not the loopback address, so the redirect is refused
    // and /x is never requested.
    site.server.files[QStringLiteral("/tlw.ver")] =
        TServedFile{"", 302, -2, -1, -1, "http://localhost:" + QByteArray::number(site.server.serverPort()) + "/x"};
    TInstall install;
    const TUpdateOffer offer = site.updater(install.program).FetchOffer(kOwn);
    EXPECT_EQ(offer.status, TUpdateOffer::Refused) << offer.error.toStdString();
    EXPECT_FALSE(site.server.requests.contains(QStringLiteral("/x")));
}

TEST(SelfUpdate, SilentServerTimesOut)
{
    TTestServer server;
    server.files[QStringLiteral("/tlw.ver")] = TServedFile{"version=", 200, 100, -1, 5};
    TDownloader downloader(true);
    downloader.TimeoutMs = 300;
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QElapsedTimer clock;
    clock.start();
    // The 300 ms read time-out ends the fetch well within the 5 s bound. The default read time-out
    // is 15 s.
    const TFetchResult result = downloader.Get(QUrl(server.base().toString() + QStringLiteral("/tlw.ver")), sink, 1000);
    EXPECT_EQ(result.status, TFetchStatus::Failed);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(TDownloader().TimeoutMs, 15000);
}

// One byte every 100 ms never trips the read time-out; the deadline ends it.
TEST(SelfUpdate, TricklingServerMeetsTheDeadline)
{
    TTestServer server;
    TServedFile trickle{QByteArray(200, 'x'), 200};
    // One byte every 100 ms keeps each wait under the read time-out, so only the 1000 ms deadline
    // can stop the fetch.
    trickle.trickleMs = 100;
    server.files[QStringLiteral("/tlw.ver")] = trickle;
    TDownloader downloader(true);
    downloader.DeadlineMs = 1000;
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QElapsedTimer clock;
    clock.start();
    const TFetchResult result = downloader.Get(QUrl(server.base().toString() + QStringLiteral("/tlw.ver")), sink, 1000);
    EXPECT_EQ(result.status, TFetchStatus::Failed);
    // The error gives the deadline in seconds: 1000 ms shows as "1 s".
    EXPECT_EQ(result.error, QStringLiteral("no complete answer within 1 s"));
    EXPECT_GT(result.received, 0);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(TDownloader().DeadlineMs, 60000);
}

TEST(SelfUpdate, ProgressNeverPassesAHundred)
{
    struct Case { qint64 received, announced; int percent; };
    // Percentages are rounded to the nearest whole number, so 1/3 gives 33 and 2/3 gives 67. 150
    // of 100 is clamped to 100, and an announced length of -1 or 0 gives -1.
    for (const Case &c : {Case{0, 100, 0}, Case{1, 3, 33}, Case{2, 3, 67}, Case{100, 100, 100}, Case{150, 100, 100},
                          Case{10, -1, -1}, Case{10, 0, -1}}) {
        EXPECT_EQ(DownloadPercent(c.received, c.announced), c.percent) << c.received << "/" << c.announced;
    }
}

TEST(SelfUpdate, DamagedArchiveExtractsNothing)
{
    const QString dir = freshTestDir(QStringLiteral("zip"));
    QByteArray archive = zipWith(QStringLiteral("tallowby"), QByteArray(4000, 'a') + kNewProgram);
    // One byte inside the compressed data is flipped, so extraction must fail, create no output
    // file and set an error.
    archive[40] = char(archive[40] ^ 0x55); // inside the compressed data
    QFile f(dir + QStringLiteral("/a.zip"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(archive);
    f.close();
    QString error;
    EXPECT_FALSE(ExtractZipMember(f.fileName(), QStringLiteral("tallowby"), dir + QStringLiteral("/out"), 1 << 20, &error));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/out")));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
