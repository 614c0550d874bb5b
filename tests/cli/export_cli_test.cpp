/*
 * Checks the CSV from the export command. Rows go straight into the database with integer amounts.
 * They are then exported over a date range, for one day and for one account, and the text is
 * compared exactly. An unknown account and an unpadded date are checked for their exit codes.
 */
#include <gtest/gtest.h>

#include "import/data_module.h"
#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QDir>

TEST(ExportCli, DaysAskedWithQuoting)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("e.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        db.execute(QStringLiteral("INSERT INTO categories(name,typeid) VALUES('Food, drink',1)"));
        // Amounts are integer units of one ten-thousandth: 5000 exports as 0.50, 1 as 0.0001 and
        // 123450 as 12.345, with at least two decimals.
        const char *rows[][5] = {
            {"2024-02-29", "0", "123450", "plain", ""},
            {"2024-03-01", "5000", "0", "say \"hi\"", "REF,1"},
            {"2024-03-31", "0", "1", "two\nlines", "r2"},
            {"2024-04-01", "0", "7", "after", ""},
        };
        for (const auto &r : rows)
            db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,notes,reference) VALUES(?,?,?,1,?,?)"),
                       {{{}, QLatin1String(r[0])}, {{}, QByteArray(r[1]).toLongLong()}, {{}, QByteArray(r[2]).toLongLong()},
                        {{}, QString::fromUtf8(r[3])}, {{}, QLatin1String(r[4])}});
        // A row with a NULL category exports with an empty category field.
        db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,notes) VALUES('2024-03-15',0,0,NULL,'x')"));
    }
    const CliResult r = runCli({QStringLiteral("export"), file, QStringLiteral("--from"), QStringLiteral("2024-03-01"),
                                QStringLiteral("--to"), QStringLiteral("2024-03-31")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Fields with commas, quotes or newlines are quoted, and inner quotes are doubled. Records end
    // in CRLF, but a newline inside a quoted field stays a bare LF. 2024-04-01 lies past --to and
    // is left out.
    EXPECT_EQ(r.out, QStringLiteral("date,category,notes,in,out,reference,account\r\n"
                                    "2024-03-01,\"Food, drink\",\"say \"\"hi\"\"\",0.50,0.00,\"REF,1\",Household\r\n"
                                    "2024-03-15,,x,0.00,0.00,,Household\r\n"
                                    "2024-03-31,\"Food, drink\",\"two\nlines\",0.00,0.0001,r2,Household\r\n"));

    const CliResult one = runCli({QStringLiteral("export"), file, QStringLiteral("--from"), QStringLiteral("2024-02-29"),
                                  QStringLiteral("--to"), QStringLiteral("2024-02-29")});
    // The header plus the one row give two CRLF line ends.
    EXPECT_EQ(one.out.count(QStringLiteral("\r\n")), 2);
    EXPECT_TRUE(one.out.contains(QStringLiteral("2024-02-29,\"Food, drink\",plain,0.00,12.345,,Household\r\n"))) << one.out.toStdString();

    // One account's rows.
    ASSERT_EQ(runCli({QStringLiteral("account"), file, QStringLiteral("--add"), QStringLiteral("Cash")}).code, 0);
    ASSERT_EQ(runCli({QStringLiteral("transfer"), file, QStringLiteral("2024-03-10"), QStringLiteral("20"), QStringLiteral("--from"),
                      QStringLiteral("Household"), QStringLiteral("--to"), QStringLiteral("Cash")}).code, 0);
    const CliResult cash = runCli({QStringLiteral("export"), file, QStringLiteral("--from"), QStringLiteral("2024-03-01"),
                                   QStringLiteral("--to"), QStringLiteral("2024-03-31"), QStringLiteral("--account"), QStringLiteral("cash")});
    EXPECT_EQ(cash.out, QStringLiteral("date,category,notes,in,out,reference,account\r\n2024-03-10,,,20.00,0.00,,Cash\r\n"));
    EXPECT_EQ(runCli({QStringLiteral("export"), file, QStringLiteral("--from"), QStringLiteral("2024-03-01"),
                      QStringLiteral("--to"), QStringLiteral("2024-03-31"), QStringLiteral("--account"), QStringLiteral("Nowhere")}).code, 1);
    // An unpadded date is a usage error (2), while an unknown account is a runtime error (1).
    EXPECT_EQ(runCli({QStringLiteral("export"), file, QStringLiteral("--from"), QStringLiteral("2024-3-1"),
                      QStringLiteral("--to"), QStringLiteral("2024-03-31")}).code, 2);
}
