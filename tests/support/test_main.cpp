#include <gtest/gtest.h>

#include <QCoreApplication>
#ifdef TALLOWBY_UI_TESTS
#include <QApplication>
#endif
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

void setTestHome(const QString &home);

// Points HOME and the XDG folders at a private temporary folder before Qt
// caches any of them, so no test ever touches the real user's files.
int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tallowby-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray h = home.path().toUtf8();
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_STATE_HOME", h + "/.local/state");
    qputenv("LC_ALL", "C.UTF-8");
    setTestHome(home.path());
    for (const char *sub : {"/.config", "/.local/share", "/.cache", "/.local/state"})
        QDir().mkpath(home.path() + QLatin1String(sub));
    QStandardPaths::setTestModeEnabled(false);

#ifdef TALLOWBY_UI_TESTS
    // Windows are tested without a display, also when ctest lists the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
