#include <gtest/gtest.h>

#include "cli_support.h"
#include "support/test_env.h"
#include "update/update_fixture.h"

#include <QEventLoop>
#include <QTimer>

namespace {

// tallowby-cli while this process keeps serving the test site.
CliResult runServed(const QStringList &args)
{
    // A local event loop, not a blocking wait, so the in-process test server can keep handling
    // requests; the loop ends when the child finishes, fails to start, or after 60 seconds.
    QProcess p;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    p.start(QStringLiteral(TALLOWBY_CLI), args);
    loop.exec();
    // A crashed child reports -1 instead of an exit code.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Opening with WriteOnly replaces any earlier content; the path is returned so a call can both
// create the file and name it.
QString writeFile(const QString &name, const QByteArray &content)
{
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return name;
}

TEST(UpdateCli, ChecksAndInstallsOnlyWhatTheKeySigned)
{
    TTestKey key;
    TTestServer server;
    const QByteArray program = "#!/bin/sh\necho new\n";
    const QByteArray archive = zipWith(QStringLiteral("tallowby"), program);
    server.files[QStringLiteral("/downloads/tallowby.zip")].body = archive;
    const QString dir = freshTestDir(QStringLiteral("cli-update"));
    const QString keyFile = writeFile(dir + QStringLiteral("/key"), key.publicKey().toBase64());
    const QString installed = writeFile(dir + QStringLiteral("/tallowby"), "old");
    const QString url = server.base().toString();

    // Offers the very version the output reports as current, so the check must report it up to
    // date and install nothing.
    server.files[QStringLiteral("/tlw.ver")].body = signedVersionFile(key, QStringLiteral("1.9.3.2"), archive);
    CliResult r = runServed({QStringLiteral("update-check"), url, QStringLiteral("--test-key"), keyFile});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("up to date: 1.9.3.2 (offered: 1.9.3.2)\n"));

    // Plain http needs the test switch, and this build has no key of its own.
    r = runServed({QStringLiteral("update-check"), url});
    // Without --test-key the same http address is refused with exit code 1.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("refused"))) << r.err.toStdString();

    server.files[QStringLiteral("/tlw.ver")].body = signedVersionFile(key, QStringLiteral("1.10"), archive, QStringLiteral("New charts"));
    // --install-dir makes the check also install, replacing the "old" file written above.
    r = runServed({QStringLiteral("update-check"), url, QStringLiteral("--test-key"), keyFile, QStringLiteral("--install-dir"), dir});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("newer version 1.10: New charts\ninstalled 1.10 as %1\n").arg(installed));
    QFile f(installed);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The installed file must now hold the program packed in the served archive.
    EXPECT_EQ(f.readAll(), program);
}

} // namespace
