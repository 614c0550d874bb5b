/*
 * Exercises CSV statement import from raw text up to the whole-file entry points: record
 * splitting, header detection, dataset opening, column and separator guessing, and transaction
 * reading. Most reading tests go through readCsv, which calls ReadCSVTransactions with three
 * callbacks: one counts restarts and empties the collected items, one appends each delivered item,
 * and one logs every progress report and answers whether to go on. readGuessed first guesses a
 * configuration for a fixture, and writeFile builds ad hoc inputs in a fresh test directory. Tests
 * that change the default QLocale set it back to the system locale when they finish.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

#include "import/parsed_transaction.h"
#include "import/csv_config.h"
#include "import/csv_reader.h"
#include "import/import_parser.h"
#include "import/utils_csv.h"
#include "support/test_env.h"

namespace {

// Amounts are compared in parsed units. A text value such as 23.45 is written 2345 * kUnit / 100,
// so the expectations hold whatever the scale is.
constexpr TParsedAmount kUnit = kParsedAmountScale;

// Resolves a file name under the import fixtures through fixturePath.
QString fixture(const char *name)
{
    return fixturePath(QStringLiteral("import/") + QString::fromLatin1(name));
}

// Everything one readCsv call observed, returned by value to the test.
struct TCsvRun
{
    // The count ReadCSVTransactions returns. DayFirstDatesRestartOnce expects 3 here, the same as
    // the number of items kept after the restart.
    int Delivered = 0;
    // How many times the reader asked to start over. Each request empties Items.
    int Resets = 0;
    // Held by shared pointer so the registry, passed by reference into ReadCSVTransactions, keeps
    // its address when the run is moved out of readCsv.
    std::shared_ptr<TParsedAccountRegistry> Accounts = std::make_shared<TParsedAccountRegistry>();
    // Pointers to the delivered transactions. A reset drops the ones from the abandoned pass.
    QList<TParsedTransaction *> Items;
    // Every (mode, count) pair passed to the progress callback, in call order.
    QList<QPair<int, int>> Progress;
};

// Reads one file with the given configuration and first date format, recording every callback. The
// lambdas capture run by reference, which holds only because ReadCSVTransactions calls them before
// it returns. answer decides whether to go on after each progress report; without it the callback
// always answers true.
TCsvRun readCsv(const TCSVConfig &config, const QString &fileName,
                const QString &firstFormat = QStringLiteral("m/d/y"),
                std::function<bool(int, int)> answer = {})
{
    TCsvRun run;
    run.Delivered = ReadCSVTransactions(
        config, fileName, *run.Accounts, firstFormat,
        [&] {
            ++run.Resets;
            run.Items.clear();
        },
        [&](TParsedTransaction *t) { run.Items.append(t); },
        [&](int mode, int n) {
            run.Progress.append({mode, n});
            // Returning false stops the read, which CancelStopsReading relies on.
            return answer ? answer(mode, n) : true;
        });
    return run;
}

// Guesses a configuration for a fixture, with an empty separator unless the test passes one, then
// reads the fixture with it.
TCsvRun readGuessed(const char *name, const QString &separator = QString(),
                    const QString &firstFormat = QStringLiteral("m/d/y"))
{
    const QString file = fixture(name);
    const TCSVConfig config = GuessCSVConfig(file, separator);
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
    // value. An incomplete guess is reported, but the read still runs.
    EXPECT_TRUE(config.complete) << name;
    return readCsv(config, file, firstFormat);
}

// Writes the bytes to a new file in a fresh csv test directory and returns its path. The QFile
// closes when it leaves scope, so the data is on disk before the caller reads it.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = freshTestDir(QStringLiteral("csv")) + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace

// ---------------------------------------------------------------- splitting

TEST(CsvSplit, FieldsQuotesAndLineBreaks)
{
    // Each case pairs input text with the records SplitCSVRecords should return. A lone CR also
    // ends a record, and a CRLF inside quotes becomes LF. A trailing newline adds no record.
    // Blanks outside quotes are kept, except before an opening quote. A quote inside an unquoted
    // field stays literal, and an unclosed quote runs to the end. A blank line yields one empty
    // field, and empty text yields no records.
    struct Case { const char *text; QList<QStringList> records; };
    const Case cases[] = {
        {"a,b,c", {{"a", "b", "c"}}},
        {"a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        {"a,b\r1,2", {{"a", "b"}, {"1", "2"}}},
        {"\"x,y\",z", {{"x,y", "z"}}},
        {"\"say \"\"hi\"\"\",2", {{"say \"hi\"", "2"}}},
        {"\"two\nlines\",2\n3,4", {{"two\nlines", "2"}, {"3", "4"}}},
        {"\"two\r\nlines\",2", {{"two\nlines", "2"}}},
        {"a,,c,", {{"a", "", "c", ""}}},
        {"a , \"b,c\" ,d", {{"a ", "b,c ", "d"}}},
        {"un\"quoted\",x", {{"un\"quoted\"", "x"}}},
        {"\"never closed,x\ny", {{"never closed,x\ny"}}},
        {"a\n\nb", {{"a"}, {""}, {"b"}}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitCSVRecords(QString::fromUtf8(c.text), u','), c.records) << c.text;
    // The separator is a parameter. Quoting works the same with ';'. With a tab, a blank is
    // ordinary text, and a trailing tab adds an empty last field.
    EXPECT_EQ(SplitCSVRecords(u"a;\"b;c\";d", u';'), (QList<QStringList>{{"a", "b;c", "d"}}));
    EXPECT_EQ(SplitCSVRecords(u"a\tb c\t", u'\t'), (QList<QStringList>{{"a", "b c", ""}}));
}

TEST(CsvHeader, FirstLineDataOrHeader)
{
    // data tells whether CSVFirstLineIsData should take the line for a row of values rather than a
    // header. As the cases show, some item must look like a number or date, such as -12.50,
    // (45.00) or 12. Digits joined to letters, as in x12, or a lone sign do not count, and an
    // empty line is treated as a header.
    struct Case { const char *line; bool data; };
    const Case cases[] = {
        {"2020-01-31,-12.50,Shop", true},
        {"Date,Amount,Payee,Category", false},
        {"Date,Amount (USD),Payee", false},  // "(USD)" holds no digit
        {"Date,Description,Debit (-),Credit (+)", false},
        {"Date,-,Payee", false},
        {"Shop,(45.00),x", true},
        {"\"Date\",\"Amount\"", false},
        {"\"01/02/2024\",\"Shop\"", true},
        {"Shop 12,x", true},   // blanks separate items too
        {"Shop,x12", false},
        {"", false},
        {"Total 5.", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CSVFirstLineIsData(QString::fromUtf8(c.line), u','), c.data) << c.line;
}

// ---------------------------------------------------------------- opening

TEST(CsvOpen, HeaderNamesTheColumns)
{
    QString error;
    // The header is not counted: RecordCount and the row index of Cell start at the first line
    // after it, and columns are zero-based.
    const auto data = OpenCSVDataset(fixture("csv_basic.csv"), QStringLiteral(","), &error);
    ASSERT_TRUE(data) << error.toStdString();
    EXPECT_TRUE(data->HasHeader());
    EXPECT_EQ(data->FieldNames(), (QStringList{"Date", "Amount", "Payee", "Category"}));
    EXPECT_EQ(data->RecordCount(), 7); // blank and empty rows are still rows of the data
    EXPECT_EQ(data->Cell(1, 2), QStringLiteral("Shop, Main St."));
    EXPECT_EQ(data->Cell(2, 2), QStringLiteral("The \"Corner\" Cafe"));
    EXPECT_TRUE(data->HasCell(5, 1));
    EXPECT_FALSE(data->HasCell(6, 1)); // the blank line has one empty cell only
}

TEST(CsvOpen, HeaderlessFileGetsFieldNames)
{
    const auto data = OpenCSVDataset(fixture("csv_headerless.csv"), QStringLiteral(","));
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->HasHeader());
    // Without a header, names are generated as Field followed by the one-based column number.
    EXPECT_EQ(data->FieldNames(), (QStringList{"Field1", "Field2", "Field3"}));
    EXPECT_EQ(data->RecordCount(), 2);
    EXPECT_EQ(data->Cell(0, 0), QStringLiteral("2020-01-31"));
    // Generated names carry no meaning, so guessing from them maps nothing and every role stays
    // -1.
    const TCSVGuess g = GuessCSVMapping(data->FieldNames());
    EXPECT_EQ(g.DateField, -1);
    EXPECT_EQ(g.AmountInField, -1);
    EXPECT_EQ(g.Description1Field, -1);
}

TEST(CsvOpen, SeparatorChoices)
{
    // The choice string [Tab] stands for the tab character.
    const auto tab = OpenCSVDataset(fixture("csv_tab.csv"), QStringLiteral("[Tab]"));
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->FieldNames(), (QStringList{"Date", "Amount (USD)", "Memo"}));
    const auto semi = OpenCSVDataset(fixture("csv_semicolon.csv"), QStringLiteral(";"));
    ASSERT_TRUE(semi);
    EXPECT_EQ(semi->FieldCount(), 4);
    // The same file with the wrong separator is one column per line.
    const auto wrong = OpenCSVDataset(fixture("csv_semicolon.csv"), QStringLiteral(","));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->FieldNames().first(), QStringLiteral("Date;Description;Amount (EUR);Reference"));
    // No choice: the locale's list separator ("," with a decimal point).
    EXPECT_EQ(CSVSeparatorFromChoice(QString()), QChar(u','));
    // Any other single character is taken as the separator itself.
    EXPECT_EQ(CSVSeparatorFromChoice(QStringLiteral("@")), QChar(u'@'));
}

TEST(CsvOpen, MissingFileIsAnErrorWithText)
{
    QString error;
    // Opening fails with a null result and fills the error text.
    EXPECT_FALSE(OpenCSVDataset(freshTestDir() + QStringLiteral("/none.csv"), QString(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CsvOpen, ShortAndLongRows)
{
    // A row longer than the header adds a generated name for the extra column, numbered by
    // position (Field3). A short row has no cell past its end, and Cell returns an empty string
    // there instead of failing.
    const auto data = TCSVDataset::FromText(u"A,B\n1,2,3\n4\n", u',');
    EXPECT_EQ(data->FieldNames(), (QStringList{"A", "B", "Field3"}));
    EXPECT_TRUE(data->HasCell(0, 2));
    EXPECT_FALSE(data->HasCell(1, 1));
    EXPECT_EQ(data->Cell(1, 1), QString());
    // Empty text gives a dataset with no fields and no records rather than a null one.
    const auto empty = TCSVDataset::FromText(u"", u',');
    EXPECT_EQ(empty->FieldCount(), 0);
    EXPECT_EQ(empty->RecordCount(), 0);
}

// ---------------------------------------------------------------- guesses

TEST(CsvGuess, FromColumnNames)
{
    // Each case lists the column index expected for each role, with -1 meaning not found. in and
    // out are AmountInField and AmountOutField, two is TwoAmountFields, d1 and d2 are the
    // description fields, ref is the reference and cat is the category.
    struct Case {
        QStringList names;
        int date, account, check, in, out; bool two; int d1, d2, ref, cat;
    };
    // Debit maps to the out column and Credit to the in column, with two set. In the fourth case,
    // Payee at index 1 serves as both first description and category, so one column may fill two
    // roles.
    const Case cases[] = {
        {{"Date", "Description", "Debit", "Credit"}, 0, -1, -1, 3, 2, true, 1, -1, -1, -1},
        {{"Date", "Amount", "Payee", "Category"}, 0, -1, -1, 1, -1, false, 2, -1, -1, 3},
        {{"Posting Date", "Account No", "Cheque", "Amount (GBP)", "Notes"}, 0, 1, 2, 3, -1, false, 4, -1, -1, -1},
        {{"Date", "Payee", "Description 2", "Amount", "Check Number", "Reference"}, 0, -1, 4, 3, -1, false, 1, 2, 5, 1},
        {{"Total", "Debit amount"}, -1, -1, -1, -1, 1, true, -1, -1, -1, -1}, // no Credit column
        {{"amount", "USD value"}, -1, -1, -1, 1, -1, false, -1, -1, -1, -1},  // currency words first
        {{"Memo", "Description"}, -1, -1, -1, -1, -1, false, 1, -1, -1, -1},
        {{}, -1, -1, -1, -1, -1, false, -1, -1, -1, -1},
    };
    for (const Case &c : cases) {
        const TCSVGuess g = GuessCSVMapping(c.names);
        // The joined names label each failure message.
        const std::string n = c.names.join(u',').toStdString();
        EXPECT_EQ(g.DateField, c.date) << n;
        EXPECT_EQ(g.AccountField, c.account) << n;
        EXPECT_EQ(g.CheckNumField, c.check) << n;
        EXPECT_EQ(g.AmountInField, c.in) << n;
        EXPECT_EQ(g.AmountOutField, c.out) << n;
        EXPECT_EQ(g.TwoAmountFields, c.two) << n;
        EXPECT_EQ(g.Description1Field, c.d1) << n;
        EXPECT_EQ(g.Description2Field, c.d2) << n;
        EXPECT_EQ(g.ReferenceField, c.ref) << n;
        EXPECT_EQ(g.CategoryField, c.cat) << n;
    }
}

// ---------------------------------------------------------------- reading

TEST(CsvRead, TolerantAmountsAndEmptyRows)
{
    const TCsvRun run = readGuessed("csv_basic.csv");
    ASSERT_EQ(run.Delivered, 5); // ",,," and the blank line are no transactions
    ASSERT_EQ(run.Items.size(), 5);
    // In these rows each amount lands in exactly one of in and out as a positive value, with type
    // 2 going with money in and type 1 with money out.
    struct Expect { QDate date; TParsedAmount in, out; int type; const char *payee, *category; };
    const Expect expect[] = {
        {QDate(2024, 1, 15), 123456 * kUnit / 100, 0, 2, "ACME PAYROLL", "Salary"},
        {QDate(2024, 1, 16), 0, 2345 * kUnit / 100, 1, "Shop, Main St.", "Groceries"},
        {QDate(2024, 1, 17), 0, 11070 * kUnit / 100, 1, "The \"Corner\" Cafe", "Dining"},
        {QDate(2024, 1, 18), 0, 5 * kUnit, 1, "Bus", ""},
        {QDate(2024, 1, 19), 12 * kUnit, 0, 2, "Refund", ""},
    };
    for (int i = 0; i < 5; ++i) {
        const TParsedTransaction *t = run.Items[i];
        EXPECT_EQ(t->Date(), expect[i].date) << i;
        EXPECT_EQ(t->AmountIn(), expect[i].in) << i;
        EXPECT_EQ(t->AmountOut(), expect[i].out) << i;
        EXPECT_EQ(t->TransactionType(), expect[i].type) << i;
        EXPECT_EQ(t->Payee(), QString::fromUtf8(expect[i].payee)) << i;
        EXPECT_EQ(t->RawCategory(), QString::fromUtf8(expect[i].category)) << i;
        // The guessed mapping has no account column, so the name stays empty and the account type
        // is 0.
        EXPECT_EQ(t->AccountName(), QString());
        EXPECT_EQ(t->GetAccountType(), 0);
        // Each item's account records the file it came from.
        EXPECT_EQ(t->Account()->FileName(), fixture("csv_basic.csv"));
    }
    // The file reads in the first date order tried, so there is no restart.
    EXPECT_EQ(run.Resets, 0);
    EXPECT_EQ(run.Progress.first().first, 0);
    EXPECT_EQ(run.Progress.last().first, 2);
}

TEST(CsvRead, CreditAndDebitColumns)
{
    // The guessed config uses separate Debit and Credit columns. Each item carries the net of
    // credit minus debit, placed in in or out by its sign.
    const TCsvRun run = readGuessed("csv_debit_credit.csv");
    ASSERT_EQ(run.Items.size(), 4);
    struct Expect { TParsedAmount in, out; int type; };
    const Expect expect[] = {
        {0, 950 * kUnit, 1},
        {50 * kUnit, 0, 2}, // a negative debit is money in
        {2500 * kUnit, 0, 2},
        {0, 6 * kUnit, 1},  // credit 4 - debit 10
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(run.Items[i]->AmountIn(), expect[i].in) << i;
        EXPECT_EQ(run.Items[i]->AmountOut(), expect[i].out) << i;
        EXPECT_EQ(run.Items[i]->TransactionType(), expect[i].type) << i;
    }
    EXPECT_EQ(run.Items[0]->Payee(), QStringLiteral("Rent"));
    EXPECT_EQ(run.Items[0]->Date(), QDate(2024, 2, 1));
}

TEST(CsvRead, QuotedLineBreaksChecksAndReferences)
{
    // Quoted fields keep their line break and doubled quotes, and the check and reference columns
    // are found from the header names.
    const TCsvRun run = readGuessed("csv_multiline.csv");
    ASSERT_EQ(run.Items.size(), 2);
    const TParsedTransaction *t = run.Items[0];
    EXPECT_EQ(t->Payee(), QStringLiteral("Multi\nLine Payee"));
    EXPECT_EQ(t->Memo(), QStringLiteral("He said \"hi\", twice"));
    EXPECT_EQ(t->CheckNum(), QStringLiteral("1001"));
    EXPECT_EQ(t->Reference(), QStringLiteral("REF-9"));
    EXPECT_EQ(t->AmountOut(), 725 * kUnit / 100);
    EXPECT_EQ(t->Date(), QDate(2024, 3, 1));
    EXPECT_EQ(run.Items[1]->AmountIn(), 8 * kUnit);
}

TEST(CsvRead, SemicolonFileWithDecimalCommas)
{
    // The explicit ';' reaches GuessCSVConfig. Amounts that use decimal commas still come out in
    // parsed units, such as 320 * kUnit / 100.
    const TCsvRun run = readGuessed("csv_semicolon.csv", QStringLiteral(";"));
    ASSERT_EQ(run.Items.size(), 2);
    EXPECT_EQ(run.Items[0]->AmountOut(), 320 * kUnit / 100);
    EXPECT_EQ(run.Items[1]->AmountIn(), 2500 * kUnit);
    EXPECT_EQ(run.Items[0]->Reference(), QStringLiteral("R-1"));
    EXPECT_EQ(run.Items[0]->Date(), QDate(2024, 1, 31));
    EXPECT_EQ(run.Resets, 1); // 31.01. is day first
}

TEST(CsvRead, DayFirstDatesRestartOnce)
{
    // Reading starts month first. At a date only day first can read, the reader calls reset once
    // and reads again day first. The reset cleared Items, so the three kept come from the second
    // pass, and Delivered reports the same three.
    const TCsvRun run = readGuessed("csv_dayfirst.csv");
    EXPECT_EQ(run.Resets, 1);
    EXPECT_EQ(run.Delivered, 3);
    ASSERT_EQ(run.Items.size(), 3);
    EXPECT_EQ(run.Items[0]->Date(), QDate(2024, 2, 1));
    EXPECT_EQ(run.Items[1]->Date(), QDate(2024, 2, 13));
    EXPECT_EQ(run.Items[2]->Date(), QDate(2024, 2, 28));

    // Asking for d/m/y first avoids the restart.
    const TCsvRun dayFirst = readGuessed("csv_dayfirst.csv", QString(), QStringLiteral("d/m/y"));
    EXPECT_EQ(dayFirst.Resets, 0);
    EXPECT_EQ(dayFirst.Items.size(), 3);
}

TEST(CsvRead, ADateOnlyTheOtherOrderReadsIsNotGuessed)
{
    // Rows in both orders: the file is read day first (one restart), and the row only
    // month first reads is marked unreadable rather than read another way.
    const QString file = writeFile(QStringLiteral("flip.csv"),
                                   "Date,Amount\n13/01/2024,1\n01/13/2024,2\n14/01/2024,3\n");
    // Trace: the first row fails m/d/y (month 13), so reading restarts day first. The second row
    // then fails d/m/y for the same reason and stays in the output flagged, which gives three
    // items.
    const TCsvRun run = readCsv(GuessCSVConfig(file), file);
    EXPECT_EQ(run.Resets, 1);
    ASSERT_EQ(run.Items.size(), 3);
    EXPECT_EQ(run.Items[0]->Date(), QDate(2024, 1, 13));
    EXPECT_TRUE(run.Items[1]->DateUnreadable());
    EXPECT_EQ(run.Items[2]->Date(), QDate(2024, 1, 14));
}

TEST(CsvRead, DatesWithoutColumnOrUnreadable)
{
    const QString file = writeFile(QStringLiteral("nodate.csv"), "Payee,Amount\nA,-1\nB,2\n");
    // With no column mapped, each row still yields an item, with an invalid date and zero amounts.
    const TCsvRun run = readGuessed("csv_headerless.csv"); // nothing mapped at all
    ASSERT_EQ(run.Items.size(), 2);
    EXPECT_FALSE(run.Items[0]->Date().isValid());
    EXPECT_EQ(run.Items[0]->AmountOut(), 0);

    // Without a date column, dates stay invalid but are not flagged, and amounts still go by sign:
    // -1 goes out and 2 goes in.
    const TCsvRun noDate = readCsv(GuessCSVConfig(file), file);
    ASSERT_EQ(noDate.Items.size(), 2);
    EXPECT_FALSE(noDate.Items[0]->Date().isValid());
    EXPECT_FALSE(noDate.Items[0]->DateUnreadable()); // no date is not a bad date
    EXPECT_EQ(noDate.Items[0]->AmountOut(), kUnit);
    EXPECT_EQ(noDate.Items[1]->AmountIn(), 2 * kUnit);

    const QString bad = writeFile(QStringLiteral("baddate.csv"), "Date,Amount\nsoon,-1\n01/02/2020,-2\n");
    // "soon" is not a date, so that item gets today's date and the flag, while the next row reads
    // normally.
    const TCsvRun unreadable = readCsv(GuessCSVConfig(bad), bad);
    ASSERT_EQ(unreadable.Items.size(), 2);
    EXPECT_EQ(unreadable.Items[0]->Date(), QDate::currentDate());
    EXPECT_TRUE(unreadable.Items[0]->DateUnreadable());
    EXPECT_FALSE(unreadable.Items[1]->DateUnreadable());
}

TEST(CsvRead, IncompleteMappingReadsNothing)
{
    TCSVConfig config = GuessCSVConfig(fixture("csv_basic.csv"));
    // An unconfirmed config reads nothing and never reports progress.
    config.complete = false;
    TCsvRun run = readCsv(config, fixture("csv_basic.csv"));
    EXPECT_EQ(run.Delivered, 0);
    EXPECT_TRUE(run.Progress.isEmpty());

    TCSVConfig noData = GuessCSVConfig(fixture("csv_basic.csv"));
    noData.CSVDataset.reset(); // confirmed while the data could not be opened
    // A config without a dataset behaves the same way.
    run = readCsv(noData, fixture("csv_basic.csv"));
    EXPECT_EQ(run.Delivered, 0);
    EXPECT_TRUE(run.Progress.isEmpty());
}

TEST(CsvRead, CancelStopsReading)
{
    // The answer turns false at the progress report with mode 1 and count 2, so only two items are
    // delivered. A final mode 2 report still follows.
    const TCsvRun run = readCsv(GuessCSVConfig(fixture("csv_debit_credit.csv")),
                                fixture("csv_debit_credit.csv"), QStringLiteral("m/d/y"),
                                [](int mode, int n) { return !(mode == 1 && n == 2); });
    EXPECT_EQ(run.Delivered, 2);
    EXPECT_EQ(run.Progress.last().first, 2);
}

TEST(CsvImport, ExtensionFileAndProvider)
{
    int asked = 0;
    // Counts how often the import asks for a configuration.
    const TCSVConfigProvider provider = [&](const QString &file) {
        ++asked;
        return GuessCSVConfig(file);
    };
    int items = 0;
    auto onItem = [&](TParsedTransaction *) { ++items; };
    TParsedAccountRegistry accounts;
    // The arguments after the file are the extension, the date choice index, the registry, the
    // reset, item and progress callbacks, and the provider. A TXT extension returns 0 before the
    // provider is asked.
    EXPECT_EQ(ImportCSVFile(fixture("csv_basic.csv"), QStringLiteral("TXT"), 0, accounts, {}, onItem, {}, provider), 0);
    // A missing file also returns 0 without asking.
    EXPECT_EQ(ImportCSVFile(freshTestDir() + QStringLiteral("/gone.csv"), QStringLiteral("CSV"), 0, accounts, {},
                            onItem, {}, provider), 0);
    EXPECT_EQ(asked, 0);
    // Only a readable CSV file asks the provider, once, and every row is delivered.
    EXPECT_EQ(ImportCSVFile(fixture("csv_basic.csv"), QStringLiteral("CSV"), 0, accounts, {}, onItem, {}, provider), 5);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(items, 5);

    // Date choice 1 tries day first: a day-first file needs no restart.
    int resets = 0;
    EXPECT_EQ(ImportCSVFile(fixture("csv_dayfirst.csv"), QStringLiteral("CSV"), 1, accounts, [&] { ++resets; },
                            onItem, {}, provider), 3);
    EXPECT_EQ(resets, 0);

    // No provider, or a cancelled dialog, reads nothing.
    EXPECT_EQ(ImportCSVFile(fixture("csv_basic.csv"), QStringLiteral("CSV"), 0, accounts, {}, onItem, {}, {}), 0);
    // A provider returning a default-constructed TCSVConfig also reads nothing.
    EXPECT_EQ(ImportCSVFile(fixture("csv_basic.csv"), QStringLiteral("CSV"), 0, accounts, {}, onItem, {},
                            [](const QString &) { return TCSVConfig(); }),
              0);
}

TEST(CsvRead, LargeFileIsQuick)
{
    // Twenty thousand rows, each with a quoted comma and a negative amount, must be read within
    // five seconds.
    QByteArray text = "Date,Description,Amount\n";
    for (int i = 0; i < 20'000; ++i)
        text += "01/15/2024,\"Shop, number " + QByteArray::number(i) + "\",-" + QByteArray::number(i % 500) + ".25\n";
    const QString file = writeFile(QStringLiteral("big.csv"), text);
    QElapsedTimer timer;
    timer.start();
    const TCsvRun run = readCsv(GuessCSVConfig(file), file);
    EXPECT_EQ(run.Delivered, 20'000);
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(CsvGuess, BanksThatDoNotWriteEnglish)
{
    // Each case gives the separator GuessCSVSeparator should find and the index for each role,
    // with -1 meaning none. A debit index means two amount fields, with credit in AmountInField;
    // otherwise the single amount column goes there.
    struct Case {
        const char *header;
        QChar separator;
        int date, amount, debit, credit, payee, memo, reference;
    };
    const Case cases[] = {
        // German: booking date before value date, the amount column itself rather than a column that holds the word.
        {"Buchungstag;Valutadatum;Buchungstext;Verwendungszweck;Betrag;Waehrung", u';', 0, 4, -1, -1, 3, 2, -1},
        {"Auftragskonto;Buchungstag;Valutadatum;Buchungstext;Verwendungszweck;Glaeubiger ID;Mandatsreferenz;"
         "Kundenreferenz (End-to-End);Sammlerreferenz;Lastschrift Ursprungsbetrag;Auslagenersatz Ruecklastschrift;"
         "Beguenstigter/Zahlungspflichtiger;Kontonummer/IBAN;BIC (SWIFT-Code);Betrag;Waehrung;Info",
         u';', 1, 14, -1, -1, 11, 4, -1},
        {"Datum;Empfänger;Soll;Haben;Saldo", u';', 0, -1, 2, 3, 1, -1, -1},
        // French: accents do not matter; a balance is never the amount.
        {"Date opération;Date de valeur;Libellé;Débit;Crédit;Solde", u';', 0, -1, 3, 4, 2, -1, -1},
        {"Date;Libellé;Montant;Référence", u';', 0, 2, -1, -1, 1, -1, 3},
        // Spanish, Italian, Dutch.
        {"Fecha operación;Fecha valor;Concepto;Importe;Saldo", u';', 0, 3, -1, -1, 2, -1, -1},
        {"Data contabile;Data valuta;Importo;Divisa;Causale", u';', 0, 2, -1, -1, 4, -1, -1},
        {"Datum\tNaam / Omschrijving\tRekening\tBedrag (EUR)\tMededelingen", u'\t', 0, 3, -1, -1, 1, 4, -1},
        // English stays as it was.
        {"Date,Description,Amount,Reference", u',', 0, 2, -1, -1, 1, -1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        const QString header = QString::fromUtf8(c.header);
        EXPECT_EQ(GuessCSVSeparator(header), c.separator);
        // The header is split by the expected separator, so a wrong separator guess does not also
        // spoil the mapping checks.
        const TCSVGuess g = GuessCSVMapping(header.split(c.separator));
        EXPECT_EQ(g.DateField, c.date);
        EXPECT_EQ(g.TwoAmountFields, c.debit >= 0);
        EXPECT_EQ(g.AmountInField, c.debit >= 0 ? c.credit : c.amount);
        EXPECT_EQ(g.AmountOutField, c.debit);
        EXPECT_EQ(g.Description1Field, c.payee);
        EXPECT_EQ(g.Description2Field, c.memo);
        EXPECT_EQ(g.ReferenceField, c.reference);
    }
}

TEST(CsvGuess, TheSeparatorComesFromTheHeaderLine)
{
    // Each header line is guessed under a given default locale. The more frequent separator wins,
    // so two ';' beat one ','.
    const struct { const char *line; const char *locale; QChar separator; } cases[] = {
        {"Buchungstag;Betrag;Text", "en_US", u';'},
        {"Date,Amount,Payee", "de_DE", u','},
        {"\"Date;x\",Amount,Payee", "de_DE", u','}, // a quoted separator does not count
        {"Date\tAmount\tPayee", "en_US", u'\t'},
        {"Date|Amount|Payee", "en_US", u'|'},
        {"Date;Amount,EUR;Payee", "en_US", u';'},
        {"Date;Amount,Payee", "en_US", u','}, // a tie goes to the locale's
        {"Date;Amount,Payee", "de_DE", u';'},
        {"Date", "de_DE", u';'},                // one column: the locale's
        {"Date", "en_US", u','},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // The results depend on the default locale, so it is switched for each case.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(GuessCSVSeparator(QString::fromUtf8(c.line)), c.separator);
    }
    // Restores the default so later tests do not run under the last case's locale.
    QLocale::setDefault(QLocale::system());
}

TEST(CsvRead, AGermanStatementReadsItselfInEveryLocale)
{
    // The same German file is imported under four default locales. Each run must give the same
    // dates, amounts and texts, with the date order marked proven.
    const QString file = fixturePath(QStringLiteral("import/giro_de.csv"));
    for (const char *name : {"C", "en_US", "en_GB", "de_DE"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        TParsedAccountRegistry accounts;
        QList<TParsedTransaction *> rows;
        // Automatic leaves the date order to ImportStatementFile. The reset callback empties rows,
        // so only the final pass is counted.
        const TStatementRead read = ImportStatementFile(
            file, TDateOrderRequest::Automatic(), accounts, [&] { rows.clear(); }, [&](TParsedTransaction *t) { rows << t; },
            {}, [](const QString &f) { return GuessCSVConfig(f); });
        ASSERT_TRUE(read.Error.isEmpty()) << read.Error.toStdString();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0]->Date(), QDate(2026, 12, 1));
        EXPECT_EQ(rows[0]->AmountOut(), 12345600);
        EXPECT_EQ(rows[0]->Payee(), QStringLiteral("REWE SAGT DANKE 1234"));
        EXPECT_EQ(rows[0]->Memo(), QStringLiteral("Lastschrift"));
        EXPECT_EQ(rows[1]->Date(), QDate(2026, 12, 15));
        EXPECT_EQ(rows[1]->AmountIn(), 25000000);
        EXPECT_EQ(rows[2]->AmountOut(), 125000);
        EXPECT_TRUE(read.Dates.Proven);
    }
    QLocale::setDefault(QLocale::system());
}
