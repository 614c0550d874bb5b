// A program installed by the package manager is recognised by dpkg's list of its package's files.
#include "support/test_env.h"
#include "update/package_install.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
void write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

TEST(PackageInstall, TheProgramsOwnPackageListNamesIt)
{
    const QDir root(freshTestDir(QStringLiteral("dpkg")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("usr/bin")) && root.mkpath(QStringLiteral("info")) && root.mkpath(QStringLiteral("home")));
    const QString installed = root.filePath(QStringLiteral("usr/bin/tallowby"));
    const QString copy = root.filePath(QStringLiteral("home/tallowby"));
    write(installed, "program");
    write(copy, "program");
    const QString info = root.filePath(QStringLiteral("info"));

    EXPECT_EQ(InstallingPackage(installed, info), QString()) << "no list yet";
    // Another package listing the file is not ours to trust: only tallowby's lists are read.
    write(info + QStringLiteral("/other.list"), installed.toUtf8() + '\n');
    EXPECT_EQ(InstallingPackage(installed, info), QString());

    write(info + QStringLiteral("/tallowby:amd64.list"),
          "/.\n/usr\n/usr/bin\n" + installed.toUtf8() + "\n/usr/share/doc/tallowby/copyright\n");
    EXPECT_EQ(InstallingPackage(installed, info), QStringLiteral("tallowby:amd64"));
    EXPECT_EQ(InstallingPackage(copy, info), QString()) << "a copy elsewhere updates itself";
    EXPECT_EQ(InstallingPackage(root.filePath(QStringLiteral("usr/bin/missing")), info), QString());

    // Started through a link to the listed file (a merged /bin).
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("usr/bin")), root.filePath(QStringLiteral("bin"))));
    EXPECT_EQ(InstallingPackage(root.filePath(QStringLiteral("bin/tallowby")), info), QStringLiteral("tallowby:amd64"));
    EXPECT_EQ(InstallingPackage(installed, root.filePath(QStringLiteral("nowhere"))), QString());
}
