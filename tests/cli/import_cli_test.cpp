/*
 * Runs the command-line program's parse, import, add-transaction, export, presets and help
 * commands through runCli, then checks exit codes, stdout and stderr against fixtures and files
 * written on the fly. Exit code 1 marks a command that ran and failed, while code 2 marks a
 * malformed argument. Parse prints one tab-separated line per transaction, or a compact JSON
 * document with --json. Import stores into a budget file made by init and reports how many records
 * were read, stored and skipped. Several tests pass LC_ALL as runCli's second argument to show how
 * the locale, --dates and a saved preset choose between day-first and month-first dates.
 */
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

TEST(ImportCli, ParseEveryStatementKind)
{
    // A count of -1 only requires the fixture to give at least one transaction.
    struct Case { const char *file; int count; };
    const Case cases[] = {{"import/ofx_bank_sgml.ofx", 4}, {"import/ofx_bank_xml.qfx", -1}, {"import/ofx_oneline.qbo", -1},
                          {"import/ofx_creditcard.ofc", 2}, {"pipeline/categories.qif", 4}, {"import/csv_basic.csv", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const CliResult r = runCli({QStringLiteral("parse"), fixturePath(QLatin1String(c.file)), QStringLiteral("--json")});
        // SCOPED_TRACE names the fixture in any failure inside this iteration.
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
    // For this fixture date_order_switched is true, and the output must still be the compact
    // document.
    EXPECT_TRUE(QJsonDocument::fromJson(dayFirst.out.toUtf8()).object().value(QStringLiteral("date_order_switched")).toBool());
    EXPECT_EQ(dayFirst.out,
              QString::fromUtf8(QJsonDocument::fromJson(dayFirst.out.toUtf8()).toJson(QJsonDocument::Compact)) + '\n');
}

TEST(ImportCli, CsvColumnsMustBeMapped)
{
    const QString noDate = fixturePath(QStringLiteral("pipeline/nodatecolumn.csv"));
    // Without a mapping, this CSV is refused with a message naming the missing date column.
    const CliResult refused = runCli({QStringLiteral("parse"), noDate});
    EXPECT_NE(refused.code, 0);
    EXPECT_TRUE(refused.err.contains(QLatin1String("no date column")));
    // Mapping the date to a column the file does not have is refused too.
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
    // The first import reads the fixture's four OFX transactions and stores all four.
    EXPECT_EQ(a.value(QStringLiteral("stored")).toInt(), 4);
    const QJsonObject b = QJsonDocument::fromJson(runCli({QStringLiteral("import"), file, ofx, QStringLiteral("--json")}).out.toUtf8()).object();
    // Importing the same file again finds all four already present and stores none.
    EXPECT_EQ(b.value(QStringLiteral("already_present")).toInt(), 4);
    EXPECT_EQ(b.value(QStringLiteral("stored")).toInt(), 0);
    // An unknown option makes import fail.
    EXPECT_NE(runCli({QStringLiteral("import"), file, ofx, QStringLiteral("--bogus")}).code, 0);
}

TEST(ImportCli, FilesThatGiveNothingFailWithTheReason)
{
    const QString dir = freshTestDir();
    const QString ledger = QDir(dir).filePath(QStringLiteral("l.tlwf"));
    ASSERT_EQ(runCli({QStringLiteral("init"), ledger}).code, 0);
    const QString huge = writeTestFile(dir, QStringLiteral("huge.qif"), {});
    // Grows the empty file to 300 << 20 bytes, 300 MiB, without writing data, and the CLI must
    // refuse it as too large.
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
    // Each bad file is tried with both parse and import. Both must fail with code 1, name the
    // reason on stderr and print no "read:" summary.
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
    // In text output the unreadable record ends with "\tdate unreadable". The JSON form sets
    // date_unreadable on that record only.
    EXPECT_TRUE(lines.at(0).endsWith(QLatin1String("\tdate unreadable"))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(QLatin1String("2020-01-02\t"))) << lines.at(1).toStdString();
    EXPECT_FALSE(lines.at(1).contains(QLatin1String("unreadable")));
    const QJsonArray list = QJsonDocument::fromJson(runCli({QStringLiteral("parse"), qif, QStringLiteral("--json")}).out.toUtf8())
                                .object().value(QStringLiteral("transactions")).toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(list[0].toObject().value(QStringLiteral("date_unreadable")).toBool());
    EXPECT_FALSE(list[1].toObject().value(QStringLiteral("date_unreadable")).toBool());

    // Import reads both records, counts one as unreadable and stores only the other.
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
    // Every date in this fixture reads both ways, so the locale breaks the tie: en_US gives
    // 2021-02-01 and en_GB gives 2021-01-02. An explicit --dates mdy overrides en_GB and is
    // reported "as chosen".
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
    // A second import of the same file under the same locale skips all three records as possible
    // duplicates.
    const CliResult again = runCli({QStringLiteral("import"), file, both}, us);
    EXPECT_TRUE(again.out.contains(QLatin1String("possible duplicates: 3 (skipped)\nstored: 0"))) << again.out.toStdString();
    // With --keep-duplicates the same three are still counted as possible duplicates but are
    // stored, and the JSON reports date_order "mdy".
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
            // A refused amount is an argument error, code 2, and the message quotes back what was
            // typed.
            EXPECT_EQ(r.code, 2) << c.typed;
            EXPECT_TRUE(r.err.contains(QLatin1String(c.typed))) << r.err.toStdString();
        }
    }
    // Exports the whole month to check that exactly the accepted amounts were stored.
    const CliResult month = runCli({QStringLiteral("export"), file, QStringLiteral("--from"), QStringLiteral("2024-05-01"),
                                    QStringLiteral("--to"), QStringLiteral("2024-05-31")});
    EXPECT_EQ(month.out.count(QLatin1Char('\n')), 4) << month.out.toStdString(); // a header and the three stored
    for (const Case &c : cases)
        if (c.stored)
            EXPECT_TRUE(month.out.contains(QLatin1String(c.stored))) << c.stored << month.out.toStdString();
}

namespace {

// Creates "l.tlwf" in dir with init and returns its path. EXPECT_EQ records a failed init without
// stopping the caller.
QString ledgerIn(const QString &dir)
{
    const QString file = QDir(dir).filePath(QStringLiteral("l.tlwf"));
    EXPECT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
    return file;
}

// Exports every transaction dated from 2000-01-01 to 2100-12-31. The first line is a header, so
// the newline count is one more than the number of rows.
QString exported(const QString &ledger)
{
    return runCli({QStringLiteral("export"), ledger, QStringLiteral("--from"), QStringLiteral("2000-01-01"),
                   QStringLiteral("--to"), QStringLiteral("2100-12-31")})
        .out;
}

// Builds the LC_ALL=<name> environment entry that runCli takes as its second argument.
QString locale(const char *name) { return QStringLiteral("LC_ALL=") + QLatin1String(name); }

} // namespace

TEST(ImportCli, TwoDigitYearsAreNeverReadAsTheDay)
{
    // Each fixture is parsed under three locales, and the dates and the message must be the same
    // in all of them.
    for (const char *file : {"import/twodigit_years.qif", "import/twodigit_years.csv"}) {
        for (const char *name : {"C", "en_US.UTF-8", "en_GB.UTF-8"}) {
            SCOPED_TRACE(std::string(file) + " " + name);
            const CliResult r = runCli({QStringLiteral("parse"), fixturePath(QLatin1String(file))}, {locale(name)});
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
            const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines[0].startsWith(QLatin1String("2010-01-06\t"))) << lines[0].toStdString();
            EXPECT_TRUE(lines[1].startsWith(QLatin1String("2010-12-29\t"))) << lines[1].toStdString();
            // The second date's day is 29, which cannot be a month, so day first is the only order
            // that reads every date.
            EXPECT_TRUE(r.err.startsWith(QLatin1String("dates: day first (DD/MM/YYYY), the only order that reads every date")))
                << r.err.toStdString();
        }
    }
}

TEST(ImportCli, APresetKeepsTheDateOrderItWasConfirmedWith)
{
    const QString dir = freshTestDir();
    const QString ledger = ledgerIn(dir);
    // Every day and month in both files is 12 or less, so each date reads both ways. Only the
    // locale, --dates or a saved preset can decide the order.
    const QByteArray header = "Buchungstag;Valutadatum;Buchungstext;Verwendungszweck;Betrag;Waehrung\n";
    const QString march = writeTestFile(dir, QStringLiteral("giro-03.csv"),
                                        header + "04.03.2026;04.03.2026;Lastschrift;MIETE;-700,00;EUR\n"
                                                 "05.03.2026;05.03.2026;Gutschrift;GEHALT;2.500,00;EUR\n");
    const QString april = writeTestFile(dir, QStringLiteral("giro-04.csv"),
                                        header + "03.04.2026;03.04.2026;Lastschrift;MIETE;-700,00;EUR\n"
                                                 "07.04.2026;08.04.2026;Lastschrift;BAECKER;-4,20;EUR\n");
    // Nothing tells the order under the C locale: refused, nothing stored, --dates named.
    for (const char *name : {"C", "POSIX"}) {
        // C and POSIX give no order, so the import fails with code 1. The message shows both
        // readings of the first date and points to --dates.
        const CliResult refused = runCli({QStringLiteral("import"), ledger, march}, {locale(name)});
        EXPECT_EQ(refused.code, 1) << name;
        EXPECT_TRUE(refused.err.contains(QLatin1String("04.03.2026 is 2026-04-03 month first, 2026-03-04 day first")))
            << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QLatin1String("--dates"))) << refused.err.toStdString();
    }
    // The refused imports stored nothing.
    EXPECT_FALSE(exported(ledger).contains(QLatin1String("MIETE")));

    // With --dates dmy the March file is stored, and a preset named "giro" is saved with that
    // order.
    const CliResult chosen = runCli({QStringLiteral("import"), ledger, march, QStringLiteral("--dates"), QStringLiteral("dmy")},
                                    {locale("C")});
    ASSERT_EQ(chosen.code, 0) << chosen.err.toStdString();
    EXPECT_TRUE(chosen.out.contains(QLatin1String("preset saved: giro")));
    const QJsonArray presets =
        QJsonDocument::fromJson(runCli({QStringLiteral("presets"), ledger, QStringLiteral("--json")}).out.toUtf8()).array();
    ASSERT_EQ(presets.size(), 1);
    EXPECT_EQ(presets[0].toObject().value(QStringLiteral("date_order")).toString(), QStringLiteral("dmy"));

    // The next statement of the bank reads both ways too: the preset decides, in any locale.
    for (const char *name : {"C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(name);
        // The April file is matched to the saved preset, which supplies dmy under every locale,
        // including en_US, which chose month first in an earlier test.
        const CliResult next = runCli({QStringLiteral("import"), ledger, april, QStringLiteral("--json")}, {locale(name)});
        ASSERT_EQ(next.code, 0) << next.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(next.out.toUtf8()).object();
        EXPECT_EQ(o.value(QStringLiteral("date_order")).toString(), QStringLiteral("dmy"));
        EXPECT_EQ(o.value(QStringLiteral("preset")).toString(), QStringLiteral("giro"));
    }
    const QString all = exported(ledger);
    // With dmy, 04.03.2026 becomes 2026-03-04, 03.04.2026 becomes 2026-04-03 and 07.04.2026
    // becomes 2026-04-07.
    EXPECT_TRUE(all.contains(QLatin1String("2026-03-04,,MIETE")));
    EXPECT_TRUE(all.contains(QLatin1String("2026-04-03,,MIETE")));
    EXPECT_TRUE(all.contains(QLatin1String("2026-04-07,,BAECKER")));
    EXPECT_FALSE(all.contains(QLatin1String("2026-03-04,,BAECKER")));
    // A statement whose dates show the order needs nothing under C.
    const CliResult proven = runCli({QStringLiteral("import"), ledgerIn(freshTestDir()),
                                     fixturePath(QStringLiteral("import/twodigit_years.qif"))},
                                    {locale("C")});
    EXPECT_EQ(proven.code, 0) << proven.err.toStdString();
    EXPECT_TRUE(proven.out.contains(QLatin1String("stored: 2")));
}

TEST(ImportCli, AnOfxAfterACsvOfTheSameMovementsStoresNothingAgainAndTheReverse)
{
    const QString csv = fixturePath(QStringLiteral("import/movements.csv"));
    const QString ofx = fixturePath(QStringLiteral("import/movements.ofx"));
    // The pair runs in both orders, each time in a fresh budget file.
    for (const auto &[first, second] : {std::pair{csv, ofx}, std::pair{ofx, csv}}) {
        SCOPED_TRACE(first.toStdString());
        const QString ledger = ledgerIn(freshTestDir());
        const CliResult a = runCli({QStringLiteral("import"), ledger, first, QStringLiteral("--json")});
        ASSERT_EQ(a.code, 0) << a.err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(a.out.toUtf8()).object().value(QStringLiteral("stored")).toInt(), 3);
        const CliResult b = runCli({QStringLiteral("import"), ledger, second, QStringLiteral("--json")});
        ASSERT_EQ(b.code, 0) << b.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(b.out.toUtf8()).object();
        // All three movements of the second statement are matched as possible duplicates of the
        // first and none are stored. The export holds a header and three rows.
        EXPECT_EQ(o.value(QStringLiteral("possible_duplicates")).toInt(), 3);
        EXPECT_EQ(o.value(QStringLiteral("stored")).toInt(), 0);
        EXPECT_EQ(exported(ledger).count(QLatin1Char('\n')), 4);
    }
}

TEST(ImportCli, AGermanStatementMapsItselfInAnyLocale)
{
    const QString file = fixturePath(QStringLiteral("import/giro_de.csv"));
    for (const char *name : {"C", "en_US.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(name);
        const CliResult r = runCli({QStringLiteral("parse"), file}, {locale(name)});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // The German amounts land in the right columns: the debit 1234.56 as outflow and the
        // credit 2500.00 as inflow. The notes join two of the file's text fields with ": ".
        EXPECT_EQ(r.out, QStringLiteral("2026-12-01\t0.00\t1234.56\t\t\tREWE SAGT DANKE 1234: Lastschrift\t1\n"
                                        "2026-12-15\t2500.00\t0.00\t\t\tGEHALT DEZEMBER: Gutschrift\t2\n"
                                        "2026-12-30\t0.00\t12.50\t\t\tSTADTWERKE ABSCHLAG: Lastschrift\t1\n"));
    }
}

TEST(ImportCli, HelpNamesTheCsvMapKeys)
{
    for (const char *command : {"parse", "import"}) {
        const CliResult r = runCli({QStringLiteral("help"), QLatin1String(command)});
        ASSERT_EQ(r.code, 0);
        // Both help texts must list every --csv-map key and must not show "notes=".
        for (const char *key : {"date,", "amount,", "credit,", "debit,", "description1", "description2", "reference,",
                                "category,", "checknum", "account"})
            EXPECT_TRUE(r.out.contains(QLatin1String(key))) << command << " " << key;
        EXPECT_FALSE(r.out.contains(QLatin1String("notes=")));
    }
    const CliResult wrong = runCli({QStringLiteral("parse"), fixturePath(QStringLiteral("import/csv_basic.csv")),
                                    QStringLiteral("--csv-map"), QStringLiteral("notes=2")});
    // An unknown key is an argument error, code 2, and the message starts listing the valid keys.
    EXPECT_EQ(wrong.code, 2);
    EXPECT_TRUE(wrong.err.contains(QLatin1String("unknown key in \"notes=2\"; the keys are date, amount"))) << wrong.err.toStdString();
    const CliResult alias = runCli({QStringLiteral("parse"), fixturePath(QStringLiteral("import/csv_basic.csv")),
                                    QStringLiteral("--csv-map"), QStringLiteral("payee=Category")});
    // payee=Category is accepted although payee is not among the keys listed above.
    ASSERT_EQ(alias.code, 0) << alias.err.toStdString();
}

TEST(ImportCli, MessagesNameWhatTheUserGave)
{
    // The bank's own refusal, not just "no transactions".
    const CliResult refused = runCli({QStringLiteral("parse"), fixturePath(QStringLiteral("import/ofx_signon_refused.ofx"))});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(
        QLatin1String("the bank answered with an error: Signon invalid: check your user name and password (code 15500)")))
        << refused.err.toStdString();
    // Standard input is named so, not by the copy it is read from.
    QProcess p;
    // Runs the program directly through QProcess so the statement can be fed on standard input,
    // given as "-".
    p.start(QStringLiteral(TALLOWBY_CLI), {QStringLiteral("parse"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForStarted());
    p.write("garbage without any statement in it\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_NE(p.exitCode(), 0);
    // The error must say "standard input", not a temporary copy's file name or the temp directory.
    EXPECT_TRUE(err.contains(QLatin1String("standard input: "))) << err.toStdString();
    EXPECT_FALSE(err.contains(QLatin1String("stdin.csv"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QDir::tempPath())) << err.toStdString();
    // No closing line that means nothing to a reader; a bank record keeps its own section's name.
    const CliResult parsed = runCli({QStringLiteral("parse"), fixturePath(QStringLiteral("import/bank_then_invst.qif"))});
    ASSERT_EQ(parsed.code, 0) << parsed.err.toStdString();
    EXPECT_FALSE(parsed.out.contains(QLatin1String("switched")));
    const QStringList lines = parsed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Field 4 of each line holds the QIF section the record came from: Bank for the first record
    // and Invst for the second.
    EXPECT_EQ(lines[0].section(QLatin1Char('\t'), 4, 4), QStringLiteral("Bank"));
    EXPECT_EQ(lines[1].section(QLatin1Char('\t'), 4, 4), QStringLiteral("Invst"));
    // Dates that read the same either way are not called "the only order".
    const QString iso = writeTestFile(freshTestDir(), QStringLiteral("iso.csv"), "Date,Description,Amount\n2026-01-02,A,-1\n");
    // An ISO date reads the same in both orders, so the message says so, not "the only order", and
    // month first is reported.
    EXPECT_TRUE(runCli({QStringLiteral("parse"), iso}).err.startsWith(
        QLatin1String("dates: month first (MM/DD/YYYY), every date reads the same in both orders")));
}

TEST(ImportCli, AStatementWithoutLineBreaksIsRefusedAtOnce)
{
    const QString dir = freshTestDir();
    const QString ledger = ledgerIn(dir);
    const QString zeros = writeTestFile(dir, QStringLiteral("zeros.qif"), {});
    // The zero file and the 40 << 20 bytes of 'x' below both lack a newline.
    ASSERT_TRUE(QFile(zeros).resize(qint64(200) << 20)); // 200 MB of zero bytes, sparse
    const QString oneLine = writeTestFile(dir, QStringLiteral("oneline.csv"), QByteArray(40 << 20, 'x'));
    for (const QString &file : {zeros, oneLine}) {
        for (const QStringList &command : {QStringList{QStringLiteral("parse"), file},
                                           QStringList{QStringLiteral("import"), ledger, file}}) {
            SCOPED_TRACE((command.first() + QLatin1Char(' ') + file).toStdString());
            QElapsedTimer clock;
            clock.start();
            const CliResult r = runCli(command);
            // Each file must be refused within five seconds with the over-4 MB line message.
            EXPECT_LT(clock.elapsed(), 5000);
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.err.contains(QLatin1String("not a statement: it has a line of more than 4 MB"))) << r.err.toStdString();
        }
    }
    // The export has only its header line, so none of the refused imports stored anything.
    EXPECT_EQ(exported(ledger).count(QLatin1Char('\n')), 1);
}

TEST(ImportCli, SplitsAndInvestmentRecordsAreStoredAsTheyMoveMoney)
{
    const QString ledger = ledgerIn(freshTestDir());
    const CliResult inv = runCli({QStringLiteral("import"), ledger, fixturePath(QStringLiteral("import/investment_cash.qif"))});
    ASSERT_EQ(inv.code, 0) << inv.err.toStdString();
    // Two investment records that move no cash are skipped and counted, and the other three are
    // stored.
    EXPECT_TRUE(inv.out.contains(QLatin1String("investment records, no cash moved: 2 (skipped)\nstored: 3\n")))
        << inv.out.toStdString();
    const CliResult split = runCli({QStringLiteral("import"), ledger, fixturePath(QStringLiteral("import/split_parts.qif")),
                                    QStringLiteral("--json")});
    ASSERT_EQ(split.code, 0) << split.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(split.out.toUtf8()).object();
    // All seven split records are stored, one of them as a remainder, because its parts do not add
    // up to the total.
    EXPECT_EQ(o.value(QStringLiteral("stored")).toInt(), 7);
    EXPECT_EQ(o.value(QStringLiteral("split_remainders")).toInt(), 1);
    const QString all = exported(ledger);
    // The investment buy is stored with the account in brackets, then fund and action in the
    // notes, and 100.00 as outflow. The value 1000.00 must appear nowhere in the export.
    EXPECT_TRUE(all.contains(QLatin1String("2026-02-03,,[Current Account]: NORTHWIND FUND: BuyX,0.00,100.00,")))
        << all.toStdString();
    EXPECT_FALSE(all.contains(QLatin1String("1000.00")));
    const CliResult parsed = runCli({QStringLiteral("parse"), fixturePath(QStringLiteral("import/split_parts.qif")),
                                     QStringLiteral("--json")});
    const QJsonArray list = QJsonDocument::fromJson(parsed.out.toUtf8()).object().value(QStringLiteral("transactions")).toArray();
    ASSERT_EQ(list.size(), 7);
    // The remainder's note is on the fifth parsed record, and the fourth has no note key at all.
    EXPECT_EQ(list[4].toObject().value(QStringLiteral("note")).toString(),
              QStringLiteral("split remainder: the parts of the split do not add up to its total"));
    EXPECT_FALSE(list[3].toObject().contains(QStringLiteral("note")));
}

TEST(ImportCli, TheStreamedJsonIsTheCompactDocumentForAnyText)
{
    const QString dir = freshTestDir();
    // Quotes, backslashes, control characters, Latin-1, other scripts and a character beyond 16 bits.
    const QByteArray payee = "A \"quoted\" \\ back\x01slash \x1f caf\xC3\xA9 \xD0\x96 \xF0\x9F\x98\x80 </tag> \x7f end";
    const QString qif = writeTestFile(dir, QStringLiteral("odd.qif"),
                                      "!Type:Bank\nD01/02/2026\nT-1.00\nP" + payee + "\nMmemo\ttab\n^\n");
    const CliResult r = runCli({QStringLiteral("parse"), qif, QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8());
    ASSERT_FALSE(doc.isNull());
    // Escaping every character in the payee must still give exactly what QJsonDocument writes in
    // compact form.
    EXPECT_EQ(r.out, QString::fromUtf8(doc.toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
    const QJsonObject t = doc.object().value(QStringLiteral("transactions")).toArray().at(0).toObject();
    // Notes begin with the payee unchanged after the JSON round trip.
    EXPECT_TRUE(t.value(QStringLiteral("notes")).toString().startsWith(QString::fromUtf8(payee)));

    // Amounts as the ledger writes them: two decimals at least, four at most; a check number last in the notes.
    const QString amounts = writeTestFile(dir, QStringLiteral("amounts.qif"),
                                          "!Type:Bank\nD01/02/2026\nT-0.0001\nN12\n^\nD01/03/2026\nT1234.5\nPX\nN7\n^\n"
                                          "D01/04/2026\nT-1,000,000.125\nMM\n^\n");
    const CliResult text = runCli({QStringLiteral("parse"), amounts});
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    // -0.0001 keeps four decimals, 1234.5 gains a second, and -1,000,000.125 loses its grouping
    // commas to become 1000000.125. Negative amounts go to the outflow column. N12 becomes "Ch:
    // 12", and with payee X the notes read "X: Ch: 7".
    EXPECT_EQ(text.out, QStringLiteral("2026-01-02\t0.00\t0.0001\t\tBank\tCh: 12\t0\n"
                                       "2026-01-03\t1234.50\t0.00\t\tBank\tX: Ch: 7\t0\n"
                                       "2026-01-04\t0.00\t1000000.125\t\tBank\tM\t0\n"));
}
