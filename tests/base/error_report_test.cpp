/*
 * Checks that reportError passes both its message and its details to the installed handler, and
 * then removes the handler.
 */
#include <gtest/gtest.h>

#include "base/error_report.h"

TEST(ErrorReport, ReachesInstalledHandler)
{
    QString got, gotDetails;
    setErrorReportHandler([&](const QString &m, const QString &d) { got = m; gotDetails = d; });
    reportError(QStringLiteral("disk full"), QStringLiteral("while saving"));
    setErrorReportHandler({});
    EXPECT_EQ(got, QStringLiteral("disk full"));
    EXPECT_EQ(gotDetails, QStringLiteral("while saving"));
}
