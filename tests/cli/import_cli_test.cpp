#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

TEST(ImportCli, ParseEveryStatementKind)
{
    struct Case { const char *file; int count; };
    const Case cases[] = {{"import/ofx_bank_sgml.ofx", 4}, {"import/ofx_bank_xml.qfx", -1}, {"import/ofx_oneline.qbo", -1},
                          {"import/ofx_creditcard.ofc", 2}, {"pipeline/categories.qif", 4}, {"import/csv_basic.csv", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const CliResult r = runCli({QStringLiteral("parse"), fixturePath(QLatin1String(c.file)), QStringLiteral("--json")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // Written piece by piece, the text is still exactly the compact document.
        EXPECT_EQ(r.out, QString::fromUtf8(QJsonDocument::fromJson(r.out.toUtf8()).toJson(QJsonDocument::Compact)) + '\n');
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonArray list = o.value(QStringLiteral("transactions")).toArray();
        EXPECT_GT(list.size(), 0);
        if (c.count >= 0)
            EXPECT_EQ(list.size(), c.count);
        EXPECT_TRUE(o.contains(QStringLiteral("date_order_switched")));
        for (const auto &t : list)
            EXPECT_TRUE(t.toObject().value(QStringLiteral("in")).toString().contains(QLatin1Char('.')));
    }
    const CliResult dayFirst = runCli({QStringLiteral("parse"), fixturePath(QStringLiteral("import/dayfirst.qif")), QStringLiteral("--json")});
    EXPECT_TRUE(QJsonDocument::fromJson(dayFirst.out.toUtf8()).object().value(QStringLiteral("date_order_switched")).toBool());
    EXPECT_EQ(dayFirst.out,
              QString::fromUtf8(QJsonDocument::fromJson(dayFirst.out.toUtf8()).toJson(QJsonDocument::Compact)) + '\n');
}

TEST(ImportCli, CsvColumnsMustBeMapped)
{
    const QString noDate = fixturePath(QStringLiteral("pipeline/nodatecolumn.csv"));
    const CliResult refused = runCli({QStringLiteral("parse"), noDate});
    EXPECT_NE(refused.code, 0);
    EXPECT_TRUE(refused.err.contains(QLatin1String("no date column")));
    const CliResult bad = runCli({QStringLiteral("parse"), noDate, QStringLiteral("--csv-map"), QStringLiteral("date=nosuch")});
    EXPECT_NE(bad.code, 0);
    const CliResult mapped = runCli({QStringLiteral("parse"), fixturePath(QStringLiteral("import/csv_basic.csv")),
                                     QStringLiteral("--csv-map"), QStringLiteral("date=1,amount=Amount,description1=3")});
    EXPECT_EQ(mapped.code, 0) << mapped.err.toStdString();
    EXPECT_TRUE(mapped.out.startsWith(QLatin1String("2024-01-15\t1234.56\t0.00")));
}

TEST(ImportCli, ImportingTwiceStoresNothingTheSecondTime)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    const QString ofx = fixturePath(QStringLiteral("import/ofx_bank_sgml.ofx"));
    const CliResult first = runCli({QStringLiteral("import"), file, ofx, QStringLiteral("--json")});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    const QJsonObject a = QJsonDocument::fromJson(first.out.toUtf8()).object();
    EXPECT_EQ(a.value(QStringLiteral("read")).toInt(), 4);
    EXPECT_EQ(a.value(QStringLiteral("stored")).toInt(), 4);
    const QJsonObject b = QJsonDocument::fromJson(runCli({QStringLiteral("import"), file, ofx, QStringLiteral("--json")}).out.toUtf8()).object();
    EXPECT_EQ(b.value(QStringLiteral("already_present")).toInt(), 4);
    EXPECT_EQ(b.value(QStringLiteral("stored")).toInt(), 0);
    EXPECT_NE(runCli({QStringLiteral("import"), file, ofx, QStringLiteral("--bogus")}).code, 0);
}

TEST(ImportCli, FilesThatGiveNothingFailWithTheReason)
{
    const QString dir = freshTestDir();
    const QString ledger = QDir(dir).filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), ledger}).code, 0);
    const QString huge = writeTestFile(dir, QStringLiteral("huge.qif"), {});
    ASSERT_TRUE(QFile(huge).resize(qint64(300) << 20)); // sparse
    struct Case { QString file; const char *reason; };
    const Case cases[] = {
        {QDir(dir).filePath(QStringLiteral("gone.csv")), "no such file"},
        {QDir(dir).filePath(QStringLiteral("gone.ofx")), "no such file"},
        {huge, "file too large"},
        {writeTestFile(dir, QStringLiteral("README"), "Tallowby\nA ledger.\n"),
         "no transactions found in this file: not an OFX, QIF or CSV statement"},
        {writeTestFile(dir, QStringLiteral("notes.txt"), "just text\n"),
         "no transactions found in this file: not an OFX, QIF or CSV statement"},
    };
    for (const Case &c : cases) {
        for (const QStringList &command : {QStringList{QStringLiteral("parse"), c.file},
                                           QStringList{QStringLiteral("import"), ledger, c.file}}) {
            SCOPED_TRACE((command.first() + QLatin1Char(' ') + c.file).toStdString());
            const CliResult r = runCli(command);
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.err.contains(QLatin1String(c.reason))) << r.err.toStdString();
            EXPECT_FALSE(r.out.contains(QLatin1String("read:")));
        }
    }
}

TEST(ImportCli, UnreadableDatesAreMarkedAndNotImported)
{
    const QString dir = freshTestDir();
    const QString ledger = QDir(dir).filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), ledger}).code, 0);
    const QString qif = writeTestFile(dir, QStringLiteral("d.qif"),
                                       "!Type:Bank\nDsoon\nT-1\nPFIRST\n^\nD01/02/2020\nT-2\nPSECOND\n^\n");
    const CliResult parsed = runCli({QStringLiteral("parse"), qif});
    ASSERT_EQ(parsed.code, 0) << parsed.err.toStdString();
    const QStringList lines = parsed.out.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.at(0).endsWith(QLatin1String("\tdate unreadable"))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(QLatin1String("2020-01-02\t"))) << lines.at(1).toStdString();
    EXPECT_FALSE(lines.at(1).contains(QLatin1String("unreadable")));
    const QJsonArray list = QJsonDocument::fromJson(runCli({QStringLiteral("parse"), qif, QStringLiteral("--json")}).out.toUtf8())
                                .object().value(QStringLiteral("transactions")).toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[0].toObject().value(QStringLiteral("date_unreadable")).toBool());
    EXPECT_FALSE(list[1].toObject().value(QStringLiteral("date_unreadable")).toBool());

    const CliResult imported = runCli({QStringLiteral("import"), ledger, qif});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QLatin1String("read: 2\n")));
    EXPECT_TRUE(imported.out.contains(QLatin1String("date unreadable: 1\n")));
    EXPECT_TRUE(imported.out.contains(QLatin1String("stored: 1\n")));
}

TEST(ImportCli, DatesSayWhichOrderAndWhyAndDuplicatesAreSkippedUnlessKept)
{
    const QString dir = freshTestDir();
    const QString both = fixturePath(QStringLiteral("import/bothways.qif"));
    struct Case { const char *locale; QStringList extra; const char *first; const char *why; };
    const Case cases[] = {
        {"en_US.UTF-8", {}, "2021-02-01", "dates: month first (MM/DD/YYYY), every date also reads day first"},
        {"en_GB.UTF-8", {}, "2021-01-02", "dates: day first (DD/MM/YYYY), every date also reads month first"},
        {"en_GB.UTF-8", {QStringLiteral("--dates"), QStringLiteral("mdy")}, "2021-02-01",
         "dates: month first (MM/DD/YYYY), as chosen"},
    };
    for (const Case &c : cases) {
        const CliResult r = runCli(QStringList{QStringLiteral("parse"), both} + c.extra,
                                   {QStringLiteral("LC_ALL=") + QLatin1String(c.locale)});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QLatin1String(c.first))) << c.locale << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith(QLatin1String(c.why))) << r.err.toStdString();
    }

    const QString file = QDir(dir).filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    const QStringList us{QStringLiteral("LC_ALL=en_US.UTF-8")};
    ASSERT_EQ(runCli({QStringLiteral("import"), file, both}, us).code, 0);
    const CliResult again = runCli({QStringLiteral("import"), file, both}, us);
    EXPECT_TRUE(again.out.contains(QLatin1String("possible duplicates: 3 (skipped)\nstored: 0"))) << again.out.toStdString();
    const CliResult kept = runCli({QStringLiteral("import"), file, both, QStringLiteral("--keep-duplicates"),
                                   QStringLiteral("--json")}, us);
    const QJsonObject o = QJsonDocument::fromJson(kept.out.toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("possible_duplicates")).toInt(), 3);
    EXPECT_EQ(o.value(QStringLiteral("stored")).toInt(), 3);
    EXPECT_EQ(o.value(QStringLiteral("date_order")).toString(), QStringLiteral("mdy"));
}

TEST(AddCli, AmountsAreStoredAsTypedInTheLocaleOrRefused)
{
    const QString file = QDir(freshTestDir()).filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    struct Case { const char *locale, *typed, *stored; };
    const Case cases[] = {
        {"en_US.UTF-8", "12,50", "12.50"}, {"de_DE.UTF-8", "1.234,56", "1234.56"}, {"en_US.UTF-8", "1,234.57", "1234.57"},
        {"en_US.UTF-8", "1.234", nullptr}, {"de_DE.UTF-8", "0,125", nullptr},     {"en_US.UTF-8", "12 EUR", nullptr},
    };
    for (const Case &c : cases) {
        const CliResult r = runCli({QStringLiteral("add-transaction"), file, QStringLiteral("2024-05-02"), QLatin1String(c.typed)},
                                   {QStringLiteral("LC_ALL=") + QLatin1String(c.locale)});
        if (c.stored) {
            EXPECT_EQ(r.code, 0) << c.typed << r.err.toStdString();
        } else {
            EXPECT_EQ(r.code, 2) << c.typed;
            EXPECT_TRUE(r.err.contains(QLatin1String(c.typed))) << r.err.toStdString();
        }
    }
    const CliResult month = runCli({QStringLiteral("export"), file, QStringLiteral("--from"), QStringLiteral("2024-05-01"),
                                    QStringLiteral("--to"), QStringLiteral("2024-05-31")});
    EXPECT_EQ(month.out.count(QLatin1Char('\n')), 4) << month.out.toStdString(); // a header and the three stored
    for (const Case &c : cases)
        if (c.stored)
            EXPECT_TRUE(month.out.contains(QLatin1String(c.stored))) << c.stored << month.out.toStdString();
}
