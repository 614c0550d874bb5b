#include <gtest/gtest.h>

#include "app/handover.h"

TEST(HandOver, OnlyExactlySetupAndAFile)
{
    EXPECT_TRUE(IsSelfUpdateHandOver({QStringLiteral("setup"), QStringLiteral("/opt/tallowby/tallowby")}));
    EXPECT_FALSE(IsSelfUpdateHandOver({QStringLiteral("setup")}));
    EXPECT_FALSE(IsSelfUpdateHandOver({QStringLiteral("Setup"), QStringLiteral("/opt/tallowby/tallowby")}));
    EXPECT_FALSE(IsSelfUpdateHandOver({QStringLiteral("setup"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(IsSelfUpdateHandOver({}));
}
