/*
 * Drives the update windows through their widgets: the check dialog's Load and Store of
 * TUpdateSettings, the self-update window run by a real TSelfUpdater against a local TTestServer,
 * and RunUpdateCheck with its modal windows answered by a timer. TWindowSite serves a signed
 * version file and an archive, and writes an old program file, so each test can read back whether
 * the program was replaced. updateNow passes Load a closure that calls Proceed on an offer fetched
 * first, then clicks Update Now. The window's result is read right after the click, so the whole
 * install runs inside that click.
 */
#include "base/ini_constants.h"
#include "base/clock.h"
#include "base/settings_store.h"
#include "support/test_env.h"
#include "ui/fm_self_update.h"
#include "ui/fm_update_check.h"
#include "ui/update_check_run.h"
#include "update/update_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(UpdateWindows, CheckDialogKeepsTheChoicesOnlyForItsButtons)
{
    // Each case gives the result passed to Store, whether Store should report that a check is
    // wanted, and whether the toggled boxes should reach the settings.
    struct Case { int result; bool check; bool stored; };
    // Only resCheck asks for a check. resCheck and resClose both keep the user's choices, while a
    // plain rejection leaves the settings as they were.
    for (const Case &c : {Case{TfmUpdateCheck::resCheck, true, true}, Case{TfmUpdateCheck::resClose, false, true},
                          Case{QDialog::Rejected, false, false}}) {
        TfmUpdateCheck dialog;
        dialog.Load(TUpdateSettings{true, false});
        EXPECT_TRUE(dialog.ckDoChecks->isChecked());
        EXPECT_FALSE(dialog.ckDoQuietly->isChecked());
        dialog.ckDoChecks->setChecked(false);
        dialog.ckDoQuietly->setChecked(true);
        // The settings start as the values given to Load, so stored choices show up as the
        // reverse: DoChecks false and DoQuietly true.
        TUpdateSettings settings{true, false};
        EXPECT_EQ(dialog.Store(c.result, settings), c.check) << c.result;
        EXPECT_EQ(settings.DoQuietly, c.stored) << c.result;
        EXPECT_EQ(settings.DoChecks, !c.stored) << c.result;
    }
    TfmUpdateCheck dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Check for updates"));
    EXPECT_EQ(dialog.ckDoQuietly->text(), QStringLiteral("Quietly check once a month"));
    EXPECT_EQ(dialog.btClose->accessibleName(), QStringLiteral("Close"));
    dialog.show();
    // Escape ends the dialog with resClose, not QDialog::Rejected, so closing by key still keeps
    // the choices, as in the cases above.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), TfmUpdateCheck::resClose);
}

struct TWindowSite
{
    TTestKey key;
    TTestServer server;
    // Members are initialised in declaration order, so folder exists before program is built from
    // it.
    QString folder = freshTestDir(QStringLiteral("ui-update"));
    QString program = folder + QStringLiteral("/tallowby");
    TWindowSite()
    {
        // The version file is signed over this very archive, so the archive that is served must
        // match it byte for byte for an install to pass.
        const QByteArray archive = zipWith(QStringLiteral("tallowby"), "new program");
        server.files[QStringLiteral("/tlw.ver")].body = signedVersionFile(key, QStringLiteral("1.10"), archive);
        server.files[QStringLiteral("/downloads/tallowby.zip")].body = archive;
        QFile f(program);
        f.open(QIODevice::WriteOnly);
        f.write("old program");
    }
    QByteArray installed() const
    {
        QFile f(program);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    TUpdateSource source() const { return {server.base(), program, key.publicKey(), true}; }
};

// Runs the window's Update Now as the user would; returns its close result.
int updateNow(TWindowSite &site, const std::function<void(TfmSelfUpdate &)> &meanwhile = {})
{
    // The offer is fetched before the window exists. Load then gets a closure that runs Proceed on
    // that offer with whatever hooks the window hands it.
    TSelfUpdater updater(site.server.base(), site.program, site.key.publicKey(), true);
    const TUpdateOffer offer = updater.FetchOffer(QStringLiteral("1.9.3.2"));
    EXPECT_EQ(offer.status, TUpdateOffer::Newer);
    TfmSelfUpdate window;
    window.Load(offer.file.version, offer.file.description, updater.DownloadPage(), true,
                [&](const TFetchHooks &h, QString *error) { return updater.Proceed(offer, h, error); });
    EXPECT_EQ(window.laVersion->text(), QStringLiteral("New version 1.10 is available!"));
    EXPECT_EQ(window.meDescription->toPlainText(), QStringLiteral("Faster reports"));
    EXPECT_TRUE(window.www->text().contains(site.server.base().toString() + QStringLiteral("/download")));
    // The progress bar stays hidden until a download starts; LaterDuringTheDownloadCancelsIt sees
    // it shown while the download runs.
    EXPECT_FALSE(window.pbDownload->isVisible());
    window.show();
    // The 300 ms timer fires during the event processing started by click(). This is how a test
    // can look at the bar or press Later while the download is still running.
    if (meanwhile)
        QTimer::singleShot(300, &window, [&] { meanwhile(window); });
    window.btUpdate->click();
    // Update Now stays disabled once it has been used, whatever the outcome.
    EXPECT_FALSE(window.btUpdate->isEnabled());
    return window.result();
}

TEST(UpdateWindows, UpdateNowInstallsWithProgress)
{
    TWindowSite site;
    EXPECT_EQ(updateNow(site), QDialog::Accepted);
    EXPECT_EQ(site.installed(), QByteArray("new program"));
}

TEST(UpdateWindows, LaterDuringTheDownloadCancelsIt)
{
    TWindowSite site;
    // The archive stalls partway, so the download is still pending when Later is pressed 300 ms
    // in. The program must stay old.
    site.server.files[QStringLiteral("/downloads/tallowby.zip")].stallAfter = 5;
    bool barShown = false;
    EXPECT_EQ(updateNow(site, [&](TfmSelfUpdate &w) { barShown = w.pbDownload->isVisible(); w.btLater->click(); }),
              QDialog::Rejected);
    EXPECT_TRUE(barShown);
    EXPECT_EQ(site.installed(), QByteArray("old program"));
}

TEST(UpdateWindows, FailedDownloadClosesAsFailed)
{
    TWindowSite site;
    // The archive is cut short after a few bytes, so the install fails and the window ends with
    // resFailed rather than Rejected.
    site.server.files[QStringLiteral("/downloads/tallowby.zip")].sendOnly = 10;
    EXPECT_EQ(updateNow(site), int(TfmSelfUpdate::resFailed));
    EXPECT_EQ(site.installed(), QByteArray("old program"));
}

TEST(UpdateWindows, ProgressBarIsBusyWithoutALength)
{
    TfmSelfUpdate window;
    // -1 stands for an unknown length; a maximum of 0 puts QProgressBar into its busy mode.
    window.ShowProgress(-1);
    EXPECT_EQ(window.pbDownload->maximum(), 0);
    // A value above 100 is clamped, giving both maximum and value 100, the same ceiling
    // DownloadPercent keeps.
    window.ShowProgress(250);
    EXPECT_EQ(window.pbDownload->maximum(), 100);
    EXPECT_EQ(window.pbDownload->value(), 100);
}

// Answers the modal windows of a check in turn and records what they showed.
struct TModalScript
{
    // Holds one entry of objectName#address for each window answered, in order.
    QStringList seen;
    QTimer timer;
    explicit TModalScript(std::function<void(QWidget *)> answer)
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, answer] {
            // Every 20 ms the active modal widget is checked. The window answered last is skipped,
            // so each window gets one answer. A new window with the same name still counts,
            // because its address differs.
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || (!seen.isEmpty() && seen.last() == w->objectName() + QStringLiteral("#") + QString::number(quintptr(w))))
                return;
            seen << w->objectName() + QStringLiteral("#") + QString::number(quintptr(w));
            answer(w);
        });
        timer.start();
    }
};

TEST(UpdateWindows, CheckOnRequestSaysUpToDate)
{
    // The clock is fixed so that the LastUpdate value written by the check is a known number.
    TClock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
    TWindowSite site;
    // The offer equals the tests' own version and is signed over the same archive, so the check
    // finds nothing newer.
    site.server.files[QStringLiteral("/tlw.ver")].body =
        signedVersionFile(site.key, QStringLiteral("1.9.3.2"), site.server.files[QStringLiteral("/downloads/tallowby.zip")].body);
    TSettingsStore store(site.folder + QStringLiteral("/tallowby.ini"));
    QString message;
    TModalScript script([&](QWidget *w) {
        // The check dialog comes first and is answered with Check; the message box that follows
        // carries the outcome.
        if (auto *check = qobject_cast<TfmUpdateCheck *>(w))
            check->btCheck->click();
        else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            message = box->text();
            box->accept();
        }
    });
    // The modal windows this opens are answered by the script's timer while the call runs.
    RunUpdateCheck(nullptr, store, 1, false, false, site.source());
    EXPECT_EQ(message, QStringLiteral("The application is up to date"));
    EXPECT_EQ(store.readInteger(IniConstants::LastUpdate, -1), 45458);
    EXPECT_EQ(site.installed(), QByteArray("old program"));
    TClock::setFixed({});
}

// A program the package manager installed never checks or offers itself: asked, it
// says where its updates come from; at start it does nothing.
TEST(UpdateWindows, AProgramFromAPackageLeavesUpdatesToThePackageManager)
{
    TClock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
    TWindowSite site;
    const QString database = site.folder + QStringLiteral("/dpkg-info");
    ASSERT_TRUE(QDir().mkpath(database));
    QFile list(database + QStringLiteral("/tallowby.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(site.program.toUtf8() + '\n');
    list.close();
    TUpdateSource source = site.source();
    // The source is pointed at this folder instead of the system's package database.
    source.packageDatabase = database;
    TSettingsStore store(site.folder + QStringLiteral("/tallowby.ini"));
    QStringList shown;
    TModalScript script([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            shown << box->text();
            box->accept();
        } else {
            // Any other window is recorded by class name and closed, so a check dialog or update
            // window appearing here would push the count past one.
            shown << w->metaObject()->className();
            w->close();
        }
    });
    RunUpdateCheck(nullptr, store, 1, false, false, source);
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.first().contains(QLatin1String("package manager"))) << shown.first().toStdString();
    // Quiet monthly checks on: still nothing is fetched at start.
    TUpdateSettings quietly;
    quietly.DoQuietly = true;
    quietly.Write(store);
    // With quiet monthly checks on, this second call shows nothing, fetches nothing and writes no
    // LastUpdate.
    RunUpdateCheck(nullptr, store, 100, true, true, source);
    EXPECT_EQ(shown.size(), 1) << "nothing at start";
    EXPECT_FALSE(store.valueExists(IniConstants::LastUpdate));
    EXPECT_EQ(site.installed(), QByteArray("old program"));
    TClock::setFixed({});
}

} // namespace
