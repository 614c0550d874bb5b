/*
 * Checks the two readings of the command line: IsSelfUpdateHandOver accepts only the exact pair
 * "setup" plus one path, and BudgetFileFromArguments returns an absolute path only for one
 * existing file.
 */
#include <gtest/gtest.h>

#include "app/handover.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(HandOver, OnlyExactlySetupAndAFile)
{
    EXPECT_TRUE(IsSelfUpdateHandOver({QStringLiteral("setup"), QStringLiteral("/opt/tallowby/tallowby")}));
    EXPECT_FALSE(IsSelfUpdateHandOver({QStringLiteral("setup")}));
    // The match is case-sensitive: "Setup" does not count.
    EXPECT_FALSE(IsSelfUpdateHandOver({QStringLiteral("Setup"), QStringLiteral("/opt/tallowby/tallowby")}));
    EXPECT_FALSE(IsSelfUpdateHandOver({QStringLiteral("setup"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(IsSelfUpdateHandOver({}));
}

TEST(HandOver, ABudgetFileArgumentBecomesAbsolute)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Home.tlwf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString saved = QDir::currentPath();
    // Switches the working folder so that the bare name "Home.tlwf" resolves inside the temporary
    // folder; it is switched back right after the call.
    QDir::setCurrent(dir.path());
    const QString relative = BudgetFileFromArguments({QStringLiteral("Home.tlwf")});
    QDir::setCurrent(saved);
    EXPECT_EQ(relative, file.fileName());

    EXPECT_EQ(BudgetFileFromArguments({file.fileName()}), file.fileName());
    EXPECT_TRUE(BudgetFileFromArguments({dir.path()}).isEmpty()); // a folder
    EXPECT_TRUE(BudgetFileFromArguments({dir.filePath(QStringLiteral("missing.tlwf"))}).isEmpty());
    // When the first argument is "setup", the second is not read as a budget file.
    EXPECT_TRUE(BudgetFileFromArguments({QStringLiteral("setup"), file.fileName()}).isEmpty());
    EXPECT_TRUE(BudgetFileFromArguments({}).isEmpty());
}
