#include <gtest/gtest.h>

#include "private_home.h"

#ifdef TALLOWBY_TEST_WIDGETS
#include <QApplication>
using TTestApplication = QApplication;
#else
#include <QCoreApplication>
using TTestApplication = QCoreApplication;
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
    UsePrivateHome(home.path());
    setTestHome(home.path());
    QStandardPaths::setTestModeEnabled(false);

#ifdef TALLOWBY_TEST_WIDGETS
    // Windows are drawn off screen, also when ctest lists the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
