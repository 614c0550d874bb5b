/*
 * Checks that web-links prints one name, tab and address line per page, all built under the
 * address given with --site or under the built-in site, and that a non-web address is refused.
 */
#include <gtest/gtest.h>

#include "cli/cli_support.h"

TEST(WebLinksCli, ListsThePagesBelowTheSite)
{
    const CliResult r = runCli({QStringLiteral("web-links"), QStringLiteral("--site"),
                                QStringLiteral("https://example.org/tallowby")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Only online-help and from-app carry the version query; home keeps a trailing slash after the
    // site path.
    EXPECT_EQ(r.out, QStringLiteral("online-help\thttps://example.org/tallowby/gettips?version=1.9.3.2\n"
                                    "feedback\thttps://example.org/tallowby/feedback\n"
                                    "download\thttps://example.org/tallowby/download\n"
                                    "home\thttps://example.org/tallowby/\n"
                                    "from-app\thttps://example.org/tallowby/fromapp?version=1.9.3.2\n"));

    // Without --site only the first line's start is checked, since the built-in site address is
    // not fixed by this test.
    const CliResult built = runCli({QStringLiteral("web-links")});
    ASSERT_EQ(built.code, 0) << built.err.toStdString();
    EXPECT_TRUE(built.out.startsWith(QLatin1String("online-help\thttp"))) << built.out.toStdString();

    const CliResult refused = runCli({QStringLiteral("web-links"), QStringLiteral("--site"),
                                      QStringLiteral("file:///tmp/")});
    // A refused address exits with 1, not the 2 used for a malformed call.
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_TRUE(refused.err.contains(QLatin1String("not an http or https address"))) << refused.err.toStdString();
}
