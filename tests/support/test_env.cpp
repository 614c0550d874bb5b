/*
 * Keeps the test home path that main() sets and hands out folders and files below it.
 */
#include "test_env.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QDir>
#include <QFile>

static QString g_home;

void setTestHome(const QString &home) { g_home = home; }

QString testHome() { return g_home; }

QString freshTestDir(const QString &hint)
{
    // One counter is shared by all hints and is atomic, so threads get distinct numbers:
    // freshTestDir("ui") and then freshTestDir() give ui-0 and t-1 under the home.
    static QAtomicInt counter;
    const QString path = QDir(g_home).filePath(
        QStringLiteral("%1-%2").arg(hint).arg(counter.fetchAndAddOrdered(1)));
    QDir().mkpath(path);
    return path;
}

QString fixturePath(const QString &relative)
{
    // TALLOWBY_FIXTURES must be defined as a string literal when this file is compiled.
    return QDir(QStringLiteral(TALLOWBY_FIXTURES)).filePath(relative);
}

QString writeTestFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(QDir(dir).filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
    EXPECT_EQ(f.write(bytes), bytes.size()) << f.fileName().toStdString();
    // The path is returned even when opening or writing failed; those failures are recorded
    // without stopping the test.
    return f.fileName();
}
