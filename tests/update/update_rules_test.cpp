/*
 * Checks the update rules one by one: IsNewerVersion's comparison, the day numbers kept in
 * settings, DecideUpdateCheck's choice of mode, and the settings CheckForUpdate writes. TCheckRun
 * gives CheckForUpdate counting callbacks for its dialog and update steps and fixes the clock at
 * noon on 15 June 2024, day 45458. The version file tests keep form apart from trust: Parse
 * accepts or rejects the text, and Verify checks the signature against a public key. The last test
 * runs the release script with a new key and reads its output back with Parse and Verify.
 */
#include <gtest/gtest.h>

#include "base/ini_constants.h"
#include "base/clock.h"
#include "base/settings_store.h"
#include "support/test_env.h"
#include "update/update_check.h"
#include "update/version_file.h"
#include "update_fixture.h"

namespace {

TEST(UpdateRules, VersionsCompareAsVersions)
{
    struct Case { const char *offered; bool newer; };
    // Each case is compared with 1.9.3.2. Parts compare as numbers, so 1.10 is newer than 1.9.
    // Trailing zero parts add nothing, so 1.9.3.2.0 is not newer. Text that is not dotted numbers,
    // including an empty string, is not newer.
    for (const Case &c : {Case{"1.10", true}, Case{"1.10.0.0", true}, Case{"1.9.4.0", true}, Case{"2", true},
                          Case{"1.9.3.2", false}, Case{"1.9.3.2.0", false}, Case{"1.9.3.1", false}, Case{"1.9", false},
                          Case{"", false}, Case{"1.9.4beta", false}, Case{"newest", false}}) {
        EXPECT_EQ(IsNewerVersion(QString::fromLatin1(c.offered), QStringLiteral("1.9.3.2")), c.newer) << c.offered;
    }
}

TEST(UpdateRules, DayNumbersCountFrom30December1899)
{
    EXPECT_EQ(DayNumber(QDate(1899, 12, 30)), 0);
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2; DateOfDayNumber reverses DayNumber.
    EXPECT_EQ(DayNumber(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(DayNumber(QDate(2024, 6, 15)), 45458);
    EXPECT_EQ(DateOfDayNumber(45458), QDate(2024, 6, 15));
}

TEST(UpdateRules, WhenToCheck)
{
    const QDateTime now(QDate(2024, 6, 15), QTime(12, 0));
    const int thirtyDaysAgo = DayNumber(QDate(2024, 5, 16)); // midnight: 30 days and 12 hours
    // This is the same day number as thirtyDaysAgo, 45458 minus 30 = 45428; the cases that use
    // them differ only in their time.
    const int exactly30 = DayNumber(QDate(2024, 5, 16));
    // Midnight on 15 June is exactly 30 days after day 45428, which is not yet due; one minute
    // later gives Quiet.
    const QDateTime at30(QDate(2024, 6, 15), QTime(0, 0));
    struct Case
    {
        const char *name;
        bool silent, atStart;
        int launches, lastDay;
        bool quietly;
        QDateTime when;
        TCheckMode mode;
    };
    // A request (silent false) gives a dialog even at launch 1 and on a day already checked. For
    // silent cases, ten launches or a check today give None, and -1 counts as never checked. A
    // start then checks only when quiet, and the end of a run reminds only when not quiet.
    const Case cases[] = {
        {"on request", false, false, 1, DayNumber(now.date()), false, now, TCheckMode::WithDialog},
        {"ten launches", true, true, 10, -1, true, now, TCheckMode::None},
        {"at start, quietly", true, true, 11, thirtyDaysAgo, true, now, TCheckMode::Quiet},
        {"at start, not quietly", true, true, 11, thirtyDaysAgo, false, now, TCheckMode::None},
        {"at end, reminder", true, false, 11, thirtyDaysAgo, false, now, TCheckMode::WithDialog},
        {"at end, quietly", true, false, 11, thirtyDaysAgo, true, now, TCheckMode::None},
        {"exactly 30 days", true, true, 11, exactly30, true, at30, TCheckMode::None},
        {"30 days and a minute", true, true, 11, exactly30, true, at30.addSecs(60), TCheckMode::Quiet},
        {"never checked", true, true, 11, -1, true, now, TCheckMode::Quiet},
        {"checked today", true, false, 50, DayNumber(now.date()), false, now, TCheckMode::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecideUpdateCheck(c.silent, c.atStart, c.launches, c.lastDay, c.quietly, c.when), c.mode) << c.name;
}

struct TCheckRun
{
    // Each run gets its own new ini file, so no stored choice carries over.
    TSettingsStore store{freshTestDir(QStringLiteral("ini")) + QStringLiteral("/tallowby.ini")};
    int dialogs = 0, updates = 0;
    bool answerCheck = true;
    // The choices the dialog callback returns: the first field is stored as CheckUpdates, the
    // second as CheckUpdatesQuietly.
    TUpdateSettings dialogSets{true, true};
    int updateResult = 0;
    TCheckRun() { TClock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(12, 0))); }
    ~TCheckRun() { TClock::setFixed({}); }
    int run(bool silent, bool atStart, int launches = 20)
    {
        // The first callback counts a dialog, overwrites the settings it receives with dialogSets
        // and returns answerCheck. The second counts an update and returns updateResult. The
        // default of 20 launches passes the ten-launch rule.
        return CheckForUpdate(store, silent, atStart, launches,
                              {[this](TUpdateSettings &s) { ++dialogs; s = dialogSets; return answerCheck; },
                               [this] { ++updates; return updateResult; }});
    }
};

TEST(UpdateRules, CheckOnRequestShowsTheOutcome)
{
    struct Case { int result; int message; };
    // Result 0 gives 31006, 2 gives 31007, and 1 and 3 give 0. In each case there is one dialog
    // and one update, and today and the quiet choice are stored.
    for (const Case &c : {Case{0, 31006}, Case{1, 0}, Case{2, 31007}, Case{3, 0}}) {
        TCheckRun r;
        r.updateResult = c.result;
        EXPECT_EQ(r.run(false, false, 1), c.message) << c.result;
        EXPECT_EQ(r.dialogs, 1);
        EXPECT_EQ(r.updates, 1);
        EXPECT_EQ(r.store.readInteger(IniConstants::LastUpdate, -1), 45458);
        EXPECT_TRUE(r.store.readBool(IniConstants::CheckUpdatesQuietly, false));
    }
}

TEST(UpdateRules, CloseStoresTheChoicesWithoutChecking)
{
    TCheckRun r;
    // Answering no skips the update but still stores the dialog's choices and today's day.
    r.answerCheck = false;
    r.dialogSets = {false, true};
    EXPECT_EQ(r.run(false, false), 0);
    EXPECT_EQ(r.updates, 0);
    EXPECT_FALSE(r.store.readBool(IniConstants::CheckUpdates, true));
    EXPECT_TRUE(r.store.readBool(IniConstants::CheckUpdatesQuietly, false));
    EXPECT_EQ(r.store.readInteger(IniConstants::LastUpdate, -1), 45458);
}

TEST(UpdateRules, SilentChecks)
{
    {
        TCheckRun r; // DoQuietly false: nothing at start, not even lastupdate
        EXPECT_EQ(r.run(true, true), 0);
        EXPECT_EQ(r.dialogs + r.updates, 0);
        EXPECT_FALSE(r.store.valueExists(IniConstants::LastUpdate));
    }
    {
        TCheckRun r; // quietly at start: no dialog, no message even when up to date
        r.store.writeBool(IniConstants::CheckUpdatesQuietly, true);
        EXPECT_EQ(r.run(true, true), 0);
        EXPECT_EQ(r.dialogs, 0);
        EXPECT_EQ(r.updates, 1);
        EXPECT_EQ(r.store.readInteger(IniConstants::LastUpdate, -1), 45458);
        // LastUpdate now holds today, so a second start on the same day calls neither callback.
        EXPECT_EQ(r.run(true, true), 0); // the next start the same day does nothing
        EXPECT_EQ(r.updates, 1);
    }
    {
        TCheckRun r; // the reminder at the end of a run shows what it found
        // Not quiet, at the end of a run: the dialog opens, and result 0 returns 31006 as it does
        // on request.
        r.updateResult = 0;
        EXPECT_EQ(r.run(true, false), 31006);
        EXPECT_EQ(r.dialogs, 1);
    }
    {
        TCheckRun r; // the first ten launches never check by themselves
        r.store.writeBool(IniConstants::CheckUpdatesQuietly, true);
        // Even with quiet set, a start and an end at launch 10 both stay silent.
        EXPECT_EQ(r.run(true, true, 10), 0);
        EXPECT_EQ(r.run(true, false, 10), 0);
        EXPECT_EQ(r.dialogs + r.updates, 0);
    }
}

TEST(UpdateRules, VersionFileForm)
{
    TTestKey key;
    const QByteArray good = signedVersionFile(key, QStringLiteral("1.9.4.0"), "zip");
    QString error;
    const auto parsed = TVersionFile::Parse(good, &error);
    ASSERT_TRUE(parsed) << error.toStdString();
    // size is the length of the download "zip": 3 bytes.
    EXPECT_EQ(parsed->size, 3);
    EXPECT_TRUE(parsed->Verify(key.publicKey()));
    TTestKey other;
    EXPECT_FALSE(parsed->Verify(other.publicKey()));

    // Names in any case, CRLF line ends; no version line is never newer.
    const auto crlf = TVersionFile::Parse(
        signVersionText(key, "VERSION=1.9.4.0\r\nSize=3\r\nSHA256=" + QByteArray(64, 'a') + "\r\n"), &error);
    // No description line is needed; version, size and sha256 alone parse.
    ASSERT_TRUE(crlf) << error.toStdString();
    EXPECT_EQ(crlf->version, QStringLiteral("1.9.4.0"));
    EXPECT_TRUE(crlf->Verify(key.publicKey()));

    // Changing the version keeps the form valid, so Parse succeeds, but the signed bytes change
    // and Verify fails.
    QByteArray changed = good;
    changed.replace("1.9.4.0", "1.9.9.0");
    ASSERT_TRUE(TVersionFile::Parse(changed, &error));
    EXPECT_FALSE(TVersionFile::Parse(changed, &error)->Verify(key.publicKey()));

    const QByteArray hash = "sha256=" + QByteArray(64, 'a') + "\n";
    // Each case breaks one rule of form, and Parse rejects it before any key is involved.
    const QByteArray bad[] = {
        "version=1.9.4.0\nsize=3\n" + hash,                                          // unsigned
        good + "description=added after the signature\n",                             // signature not last
        signVersionText(key, "version=1.9.4.0\nversion=1.9.5.0\nsize=3\n" + hash),   // twice
        signVersionText(key, "version=1.9.4.0\nsize=3\n"),                            // no hash
        signVersionText(key, "version=1.9.4.0\nsize=three\n" + hash),                 // size
        signVersionText(key, "version=1.9.4.0\nsize=3\nsha256=12ab\n"),               // short hash
    };
    for (const QByteArray &text : bad)
        EXPECT_FALSE(TVersionFile::Parse(text, &error)) << text.constData();
}

} // namespace

#include <QProcess>

namespace {

TEST(UpdateRules, ReleaseScriptSignsWhatTheProgramAccepts)
{
    TTestKey key;
    const QString dir = freshTestDir(QStringLiteral("release"));
    QFile pem(dir + QStringLiteral("/release.pem"));
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    pem.write(key.privatePem());
    pem.close();
    QFile download(dir + QStringLiteral("/tallowby.zip"));
    ASSERT_TRUE(download.open(QIODevice::WriteOnly));
    // The download is a real one-member archive, so the script measures and hashes an actual ZIP.
    download.write(zipWith(QStringLiteral("tallowby"), "program"));
    download.close();

    QProcess script;
    // The script takes the key file, version, download and description as arguments and prints the
    // version file on standard output.
    script.start(QStringLiteral("bash"), {QStringLiteral(TALLOWBY_FIXTURES "/../../scripts/sign-version.sh"), pem.fileName(),
                                          QStringLiteral("1.9.4.0"), download.fileName(), QStringLiteral("Faster reports")});
    // The 30-second limit stops a hung script from blocking the run; standard error is shown if
    // the exit code is not 0.
    ASSERT_TRUE(script.waitForFinished(30000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().constData();
    QString error;
    const auto file = TVersionFile::Parse(script.readAllStandardOutput(), &error);
    ASSERT_TRUE(file) << error.toStdString();
    EXPECT_TRUE(file->Verify(key.publicKey()));
    EXPECT_EQ(file->version, QStringLiteral("1.9.4.0"));
    EXPECT_EQ(file->description, QStringLiteral("Faster reports"));
    // The size the script wrote matches the archive on disk.
    EXPECT_EQ(file->size, download.size());
}

} // namespace
