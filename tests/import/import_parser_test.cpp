/*
 * Runs whole statement files through ImportStatementFile and checks which reader each file
 * reaches, the error a file that yields nothing comes back with, that a cancel is no error, and
 * how the date order is decided per file. importPath collects what one import delivers into a
 * Collected: the payees from the item callback, the restarts from the reset callback, and the
 * count, error and cancel flag from the returned TStatementRead. The date tests write small QIF or
 * CSV files with statementOf. They run under a default locale set with QLocale::setDefault and
 * restore the system locale when they end.
 */
#include "import/parsed_transaction.h"
#include "import/import_parser.h"
#include "import/statement_file.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <optional>

namespace {

// What one import left behind: payees hold only the pass after the last restart, and resets counts
// how often the reader started over.
struct Collected {
    QStringList payees;
    int resets = 0;
    int count = 0;
    QString error;
    bool cancelled = false;
};

// Runs one import with a CSV guesser that sees only the file name. An empty progress callback
// means the import is never cancelled from here.
Collected importPath(const QString &path, int dateChoice = 0, const TLoadCallback &progress = {})
{
    Collected c;
    TParsedAccountRegistry accounts;
    const TCSVConfigProvider guess = [](const QString &file) { return GuessCSVConfig(file); };
    // dateChoice 1 asks for day first, and any other value, the default 0 included, asks for month
    // first.
    const TDateOrderRequest order{dateChoice == 1 ? TDateOrder::DayFirst : TDateOrder::MonthFirst, false};
    // The reset callback empties the payees because a restart reads the file again from its first
    // entry. Without the clear, choose_reader.qif would list FIRST and SECOND twice, since it
    // restarts once.
    const TStatementRead read = ImportStatementFile(
        path, order, accounts, [&c] { ++c.resets; c.payees.clear(); },
        [&c](TParsedTransaction *t) { c.payees.append(t->Payee()); }, progress, guess);
    c.count = read.Count;
    c.error = read.Error;
    c.cancelled = read.Cancelled;
    return c;
}

// Test fixtures live under the "import/" folder of the fixture path.
Collected importFile(const char *name, int dateChoice = 0)
{
    return importPath(fixturePath(QStringLiteral("import/") + QLatin1String(name)), dateChoice);
}

// The longer error, given when the content matched none of the three formats. A file of a known
// kind with no entries gets only the part before the colon.
const QString kNotAStatement =
    QStringLiteral("no transactions found in this file: not an OFX, QIF or CSV statement");

TEST(ChooseReader, ByExtension)
{
    struct Case {
        const char *file;
        QStringList payees;
        int resets;
        QString error;
    };
    // A file with no extension is still read as OFX, so the content decides there. The QIF file
    // restarts once under the default month-first order. A .txt file is rejected with
    // kNotAStatement, and a missing file reports "no such file".
    const Case cases[] = {
        {"choose_reader.ofx", {QStringLiteral("AT&T")}, 0, {}},
        {"choose_reader_noext", {QStringLiteral("AT&T")}, 0, {}},
        {"choose_reader.qif", {QStringLiteral("FIRST"), QStringLiteral("SECOND")}, 1, {}},
        {"choose_reader.csv", {QStringLiteral("SHOP")}, 0, {}},
        {"choose_reader.txt", {}, 0, kNotAStatement},
        {"missing.qif", {}, 0, QStringLiteral("no such file")},
    };
    for (const Case &c : cases) {
        const Collected got = importFile(c.file);
        EXPECT_EQ(got.payees, c.payees) << c.file;
        EXPECT_EQ(got.resets, c.resets) << c.file;
        // count equals the payee total only because the reset callback dropped the payees of the
        // abandoned pass.
        EXPECT_EQ(got.count, c.payees.size()) << c.file;
        EXPECT_EQ(got.error, c.error) << c.file;
    }
}

TEST(ChooseReader, FilesThatGiveNothingSayWhy)
{
    const QString dir = freshTestDir();
    auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile f(dir + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Sparse: the size is over the limit without taking the space.
    const QString huge = write(QStringLiteral("huge.ofx"), {});
    // One byte over kMaxStatementFileSize. The ASSERT stops the test here if the resize fails,
    // since no case below would mean anything without a file that large.
    ASSERT_TRUE(QFile(huge).resize(kMaxStatementFileSize + 1));
    // The same size under a .csv name shows that the limit is applied whatever reader the
    // extension would choose.
    QFile::copy(huge, dir + QStringLiteral("/huge.csv"));
    struct Case { QString path; QString error; };
    // Text with no statement in it gets the longer message. An empty QIF, a CSV with only a header
    // and an OFX statement with no transactions each get the short one. A directory path reports
    // "is a directory", and every case reads zero entries.
    const Case cases[] = {
        {huge, StatementFileTooLarge()},
        {dir + QStringLiteral("/huge.csv"), StatementFileTooLarge()},
        {write(QStringLiteral("README"), "Tallowby\n========\nA household ledger.\n"), kNotAStatement},
        {write(QStringLiteral("empty.qif"), ""), QStringLiteral("no transactions found in this file")},
        {write(QStringLiteral("header.csv"), "Date,Amount\n"), QStringLiteral("no transactions found in this file")},
        {write(QStringLiteral("nothing.ofx"), "<OFX><STMTRS><ACCTTYPE>CHECKING</STMTRS></OFX>"),
         QStringLiteral("no transactions found in this file")},
        {dir, QStringLiteral("is a directory")},
    };
    for (const Case &c : cases) {
        const Collected got = importPath(c.path);
        EXPECT_EQ(got.error, c.error) << c.path.toStdString();
        EXPECT_EQ(got.count, 0) << c.path.toStdString();
    }
    // Only the start of the too-large message is fixed here; the rest is whatever
    // StatementFileTooLarge builds.
    EXPECT_TRUE(StatementFileTooLarge().startsWith(QLatin1String("file too large")));
}

TEST(ChooseReader, CancellingIsNoError)
{
    // The callback answers false exactly on an lmProgress call, so the first such call stops the
    // import. A stop made this way sets cancelled, leaves the error empty and reports no entries.
    const Collected got = importPath(fixturePath(QStringLiteral("import/choose_reader.ofx")), 0,
                                     [](int mode, int) { return mode != lmProgress; });
    EXPECT_TRUE(got.cancelled);
    EXPECT_TRUE(got.error.isEmpty());
    EXPECT_EQ(got.count, 0);
}

TEST(ChooseReader, QifDateChoiceIsTheFirstFormat)
{
    // Day first chosen already: no restart.
    const Collected got = importFile("choose_reader.qif", 1);
    // No reset here, where the default choice 0 restarted once in ByExtension.
    EXPECT_EQ(got.resets, 0);
    EXPECT_EQ(got.count, 2);
}

// A statement of the given dates, as QIF or as a CSV with a header.
QString statementOf(const QStringList &dates, bool csv)
{
    // Every call writes s.csv or s.qif into a fresh "dates" folder, so each case reads only its
    // own dates.
    const QString path = QDir(freshTestDir(QStringLiteral("dates"))).filePath(csv ? QStringLiteral("s.csv") : QStringLiteral("s.qif"));
    QString text = csv ? QStringLiteral("Date,Description,Amount\n") : QStringLiteral("!Type:Bank\n");
    int n = 0;
    for (const QString &d : dates) {
        ++n;
        // The n-th date gets payee "SHOP n" and amount -n.00. For example, the second date d gives
        // the CSV line "d,SHOP 2,-2.00", or the QIF record D, T and P lines closed by "^".
        text += csv ? QStringLiteral("%1,SHOP %2,-%2.00\n").arg(d).arg(n)
                    : QStringLiteral("D%1\nT-%2.00\nPSHOP %2\n^\n").arg(d).arg(n);
    }
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
    return path;
}

TEST(DateOrder, EachFileIsReadInTheOrderThatReadsAllItsDates)
{
    // chosen empty means an automatic choice. order, eitherWay and unread are the expected
    // decision. first is the first delivered date, and an invalid QDate stands for an unread date.
    struct Case {
        const char *locale;
        const char *dates;
        bool csv;
        std::optional<TDateOrder> chosen;
        TDateOrder order;
        bool eitherWay;
        int unread;
        QDate first;
    };
    const auto M = TDateOrder::MonthFirst, D = TDateOrder::DayFirst;
    // For example, en_US with 02/01, 02/03 and 02/05 reads every date both ways, so the locale's
    // month-first order wins, EitherWay is set and the first date is 1 February.
    const Case cases[] = {
        // Both orders read every date: the locale's order, and the decision says it could be the other.
        {"en_US", "02/01/2021 02/03/2021 02/05/2021", false, {}, M, true, 0, QDate(2021, 2, 1)},
        {"en_GB", "02/01/2021 02/03/2021 02/05/2021", false, {}, D, true, 0, QDate(2021, 1, 2)},
        {"de_DE", "02/01/2021 02/03/2021", true, {}, D, true, 0, QDate(2021, 1, 2)},
        {"en_GB", "02/12/2026", true, {}, D, true, 0, QDate(2026, 12, 2)},
        {"en_US", "01/02/2021 01/03/2021", true, {}, M, true, 0, QDate(2021, 1, 2)},
        // Only one order reads them all, whatever the locale.
        {"en_US", "02/01/2021 25/01/2021", false, {}, D, false, 0, QDate(2021, 1, 2)},
        {"de_DE", "02/01/2021 01/25/2021", true, {}, M, false, 0, QDate(2021, 2, 1)},
        // A choice for the file holds even where the other locale reads otherwise.
        {"en_GB", "02/01/2021 02/03/2021", false, M, M, true, 0, QDate(2021, 2, 1)},
        // Neither order reads all: the dates that do not read are counted, never guessed.
        {"en_US", "13/01/2021 01/13/2021", false, {}, D, false, 1, QDate(2021, 1, 13)},
        // Year first reads the same either way: nothing to ask.
        {"en_US", "2021-01-02 2021-02-03", true, {}, M, false, 0, QDate(2021, 1, 2)},
        // Two-digit years: a leading pair is no year, so 29/12/10 reads only day first
        // and decides the whole file, whatever the locale.
        {"C", "06/01/10 29/12/10", false, {}, D, false, 0, QDate(2010, 1, 6)},
        {"en_US", "06/01/10 29/12/10", false, {}, D, false, 0, QDate(2010, 1, 6)},
        {"en_GB", "06/01/10 29/12/10", false, {}, D, false, 0, QDate(2010, 1, 6)},
        {"C", "06/01/10 29/12/10", true, {}, D, false, 0, QDate(2010, 1, 6)},
        {"en_US", "06/01/10 29/12/10", true, {}, D, false, 0, QDate(2010, 1, 6)},
        {"en_GB", "06/01/10 29/12/10", true, {}, D, false, 0, QDate(2010, 1, 6)},
        {"en_US", "06.01.10 29.12.10", true, {}, D, false, 0, QDate(2010, 1, 6)},
        {"en_GB", "01/06/10 12/29/10", false, {}, M, false, 0, QDate(2010, 1, 6)},
        // Under a forced order such a date is left unread, never read as a year first.
        {"en_US", "06/01/10 29/12/10", false, M, M, false, 1, QDate(2010, 6, 1)},
    };
    for (const Case &c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        QLocale::setDefault(locale);
        const QString path = statementOf(QString::fromLatin1(c.dates).split(QLatin1Char(' ')), c.csv);
        TParsedAccountRegistry accounts;
        QList<QDate> dates;
        const TDateOrderRequest request = c.chosen ? TDateOrderRequest::Chosen(*c.chosen) : TDateOrderRequest::Automatic();
        const TStatementRead read = ImportStatementFile(
            path, request, accounts, [&] { dates.clear(); },
            [&](TParsedTransaction *t) { dates << (t->DateUnreadable() ? QDate() : t->Date()); }, {},
            [](const QString &file) { return GuessCSVConfig(file, QStringLiteral(",")); });
        SCOPED_TRACE(std::string(c.locale) + " " + c.dates + (c.csv ? " csv" : " qif"));
        ASSERT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
        EXPECT_EQ(read.Dates.Order, c.order);
        EXPECT_EQ(read.Dates.EitherWay, c.eitherWay);
        EXPECT_EQ(read.Dates.Unread, c.unread);
        // Forced is set exactly when the file had a chosen order.
        EXPECT_EQ(read.Dates.Forced, c.chosen.has_value());
        ASSERT_FALSE(dates.isEmpty());
        EXPECT_EQ(dates.first(), c.first);
        // For example, en_US "13/01/2021 01/13/2021": neither order reads both dates, so day first
        // is taken and the dates are [13 Jan 2021, invalid], and one date is unread.
        EXPECT_EQ(dates.count(QDate()), c.unread);
    }
    QLocale::setDefault(QLocale::system());
}

TEST(DateOrder, TheLocaleOrderAndTheExplanation)
{
    EXPECT_EQ(LocaleDateOrder(QLocale(QStringLiteral("en_US"))), TDateOrder::MonthFirst);
    EXPECT_EQ(LocaleDateOrder(QLocale::c()), TDateOrder::MonthFirst);
    for (const char *name : {"en_GB", "de_DE", "fr_FR", "ru_RU"})
        EXPECT_EQ(LocaleDateOrder(QLocale(QString::fromLatin1(name))), TDateOrder::DayFirst) << name;
    TDateOrderDecision d;
    d.Order = TDateOrder::MonthFirst;
    d.EitherWay = true;
    EXPECT_EQ(d.Explanation(), QStringLiteral("dates: month first (MM/DD/YYYY), every date also reads day first; this "
                                              "is the locale's order, --dates dmy reads them the other way"));
}

TEST(DateOrder, TheExplanationSaysWhatTheDatesShowed)
{
    const auto M = TDateOrder::MonthFirst, D = TDateOrder::DayFirst;
    struct Case {
        QStringList dates;
        std::optional<TDateOrder> chosen;
        const char *line;
    };
    const Case cases[] = {
        {{"2026-01-02", "2026-02-03"}, {}, "dates: month first (MM/DD/YYYY), every date reads the same in both orders"},
        {{"05/05/2026", "2026-02-03"}, {}, "dates: month first (MM/DD/YYYY), every date reads the same in both orders"},
        {{"01/02/2026", "01/25/2026"}, {}, "dates: month first (MM/DD/YYYY), the only order that reads every date"},
        {{"01/02/2026", "25/01/2026"}, {}, "dates: day first (DD/MM/YYYY), the only order that reads every date"},
        // Under a chosen order, a date that reads only the other way says so.
        {{"01/02/2026", "25/01/2026"}, M,
         "dates: month first (MM/DD/YYYY), as chosen; 1 date reads only day first and is left unchecked"},
        {{"01/02/2026", "25/01/2026", "26/01/2026", "40/40/2026"}, M,
         "dates: month first (MM/DD/YYYY), as chosen; 2 dates read only day first and are left unchecked; 1 date "
         "reads in neither order and is left unchecked"},
        {{"13/01/2026", "01/13/2026"}, {},
         "dates: day first (DD/MM/YYYY), neither order reads every date; 1 date reads only month first and is left "
         "unchecked"},
        {{"01/02/2026"}, D, "dates: day first (DD/MM/YYYY), as chosen"},
    };
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TDateOrderChooser chooser(c.chosen ? TDateOrderRequest::Chosen(*c.chosen) : TDateOrderRequest::Automatic());
        // A Restart answer means the chooser changed its order after seeing a date, so the dates
        // are fed again from the first. A pass that ends without a restart stops the loop, and at
        // most two passes are made.
        for (int pass = 0; pass < 2; ++pass) {
            bool restarted = false;
            for (const QString &date : c.dates)
                if (chooser.Read(date).Restart) {
                    restarted = true;
                    break;
                }
            if (!restarted)
                break;
        }
        EXPECT_EQ(chooser.Decision().Explanation(), QString::fromUtf8(c.line));
    }
    QLocale::setDefault(QLocale::system());
}

TEST(ChooseReader, LinesOfOtherKindsReadNothing)
{
    QStringList lines;
    // The OFX fixture's lines are given directly to ParseStatementLines, which picks a reader from
    // the name passed next rather than from the file.
    ASSERT_TRUE(LoadStatementLines(fixturePath(QStringLiteral("import/choose_reader.ofx")), lines));
    int received = 0;
    const TImportItemCallback count = [&received](TParsedTransaction *) { ++received; };
    TParsedAccountRegistry accounts;
    // ".QFX" in capitals still picks the OFX reader and gives one entry. ".doc" reads nothing,
    // which the received count of 1 after both calls confirms.
    EXPECT_EQ(ParseStatementLines(lines, QStringLiteral("s.QFX"), accounts, QStringLiteral("m/d/y"), nullptr, count,
                                  nullptr),
              1);
    EXPECT_EQ(ParseStatementLines(lines, QStringLiteral("s.doc"), accounts, QStringLiteral("m/d/y"), nullptr, count,
                                  nullptr),
              0);
    EXPECT_EQ(received, 1);
}

} // namespace
