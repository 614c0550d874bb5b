// The readers take quicker roads for the common cases (plain amounts, all-digit
// OFX dates, line views, CSV cells kept in one string, remembered dates); each
// must give exactly what the general rules give.
#include "import/date_helper.h"
#include "import/ofx_parser.h"
#include "import/parser_helper.h"
#include "import/statement_file.h"
#include "import/utils_csv.h"

#include <gtest/gtest.h>

TEST(QuickPaths, PlainAmountsMatchTheFullRules)
{
    // Each case says whether TryParsePlainAmount must accept the text and, if it does, the value
    // both readers must give. Amounts are held in ten-thousandths: "12.5" gives 125000,
    // "-1,234,567.891" gives -12345678910, and "0.00005" rounds up to 1 while "0.00004" becomes 0.
    struct Case { const char *text; bool plain; TParsedAmount value; };
    const Case cases[] = {
        {"12.5", true, 125000},
        {"-75.62", true, -756200},
        {"+3", true, 30000},
        {"1,234.56", true, 12345600},
        {"-1,234,567.891", true, -12345678910},
        {"0.00005", true, 1},   // the fifth decimal rounds
        {"0.00004", true, 0},
        {"1.2.3", false, 0},    // the full rules decide
        {"1,234", false, 0},    // a comma alone may be decimals
        {"12,50", false, 0},
        {"12.", false, 0},
        {"-", false, 0},
        {"", false, 0},
        {" 12.5", false, 0},
        {"(12.50)", false, 0},
        {"12.50-", false, 0},
        {"$12", false, 0},
        {"99999999999999999999", false, 0},
    };
    // The same table runs under an English and a German locale. An accepted text such as
    // "1,234.56" must therefore give 12345600 from the full rules even where the locale's decimal
    // separator is a comma.
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        for (const Case &c : cases) {
            const QString text = QString::fromLatin1(c.text);
            // Both results start at -1, which no case expects. A reader that reports success
            // without writing its result fails the comparison.
            TParsedAmount quick = -1;
            EXPECT_EQ(TryParsePlainAmount(text, quick), c.plain) << c.text;
            TParsedAmount full = -1;
            const bool ok = TryParseAmount(text, full, locale);
            // Only accepted texts are compared. For refused texts the test checks only the
            // refusal, because the full rules may accept or reject them depending on the locale.
            if (c.plain) {
                EXPECT_EQ(quick, c.value) << c.text;
                EXPECT_TRUE(ok) << c.text;
                EXPECT_EQ(full, c.value) << c.text;
            }
        }
    }
}

TEST(QuickPaths, OfxLedgerDateMatchesTheSplitDate)
{
    // The list mixes real dates, impossible days and months (20230229, 20241301), too-short texts,
    // out-of-range times, dashes, padding, signs and time-zone brackets. For each one,
    // OFXStrToLedgerDate must give the same QDate as OFXSplitDate, whether that date is valid or
    // null.
    const char *texts[] = {
        "20240105", "20240105120000", "20240105120000.123[-5:EST]", "20240229", "20230229",
        "20241301", "2024010", "202401", "", "20240105256000", "20240105126100",
        "2024-01-05", " 20240105", "20240105 ", "+20240105", "20240105120000.5", "20240105[+1]",
        "00000101", "99991231235959", "20240105120060",
    };
    for (const char *t : texts) {
        const QString text = QString::fromLatin1(t);
        EXPECT_EQ(TOFXParser::OFXStrToLedgerDate(text), OFXSplitDate(text).Date) << t;
    }
    // A text with fractional seconds and a zone bracket still yields just the calendar day.
    EXPECT_EQ(TOFXParser::OFXStrToLedgerDate(QStringLiteral("20240105120000.000[-5:EST]")), QDate(2024, 1, 5));
}

TEST(QuickPaths, LineViewsAreTheSplitLines)
{
    // The texts cover the null string, a single line, mixed CRLF, LF and CR endings, runs of empty
    // lines, and a lone CR directly before a CRLF.
    const QString texts[] = {
        QString(), QStringLiteral("a"), QStringLiteral("a\r\nb\nc\rd"), QStringLiteral("a\n\n\r\n\rb\r"),
        QStringLiteral("\n"), QStringLiteral("x\r\r\ny"),
    };
    for (const QString &text : texts) {
        QStringList fromViews;
        // Each view is copied to a QString so the two splitters can be compared as plain string
        // lists.
        for (QStringView v : StatementLineViews(text))
            fromViews.append(v.toString());
        EXPECT_EQ(fromViews, SplitStatementLines(text)) << text.toStdString();
    }
}

TEST(QuickPaths, CsvCellsAreTheSplitRecords)
{
    // The texts cover a quoted comma, an empty line, ragged rows, a doubled quote, a quoted line
    // break, a quote that is never closed, and a header ending in an empty cell.
    const char *texts[] = {
        "Date,Amount\n01/02/2020,\"1,234.50\"\n\n03/04/2020,-5,extra\n",
        "1,2,3\r\n4\r\n\"a\"\"b\",\"multi\r\nline\"\n,,\n",
        "\"never closed,x\ny",
        "Name,Value,\n",
    };
    for (const char *t : texts) {
        const QString text = QString::fromUtf8(t);
        QList<QStringList> records = SplitCSVRecords(text, u',');
        const auto data = TCSVDataset::FromText(text, u',');
        // TCSVDataset may take the first record as a header, while SplitCSVRecords keeps it. The
        // header is dropped from the split records before the counts and cells are compared.
        if (data->HasHeader())
            records.removeFirst();
        ASSERT_EQ(data->RecordCount(), records.size()) << t;
        for (int r = 0; r < records.size(); ++r) {
            EXPECT_EQ(data->Record(r), records[r]) << t;
            EXPECT_EQ(data->CellCount(r), records[r].size()) << t;
            for (int c = 0; c < records[r].size(); ++c)
                EXPECT_EQ(data->CellView(r, c), records[r][c]) << t;
            // The cell one past the last must be absent, so the dataset reports no cells beyond
            // those the split record has.
            EXPECT_FALSE(data->HasCell(r, int(records[r].size()))) << t;
        }
    }
}

TEST(QuickPaths, RememberedDatesMatchConvertDate)
{
    // One cache serves both starting formats and repeated texts. Later lookups can therefore come
    // from remembered results, and these must still equal a fresh ConvertDate.
    TDateConversionCache cache;
    const char *texts[] = {"01/02/2020", "01/02/2020", "13/02/2020", "13/02/2020", "garbage", "2020-12-31", "01/02/2020"};
    for (const QString &first : {QStringLiteral("m/d/y"), QStringLiteral("d/m/y")}) {
        for (const char *t : texts) {
            const QString text = QString::fromLatin1(t);
            QDate date;
            // ConvertDate receives the format by reference and may leave it changed. The cache
            // must report that same resulting format.
            QString format = first;
            const bool ok = TDateHelper::ConvertDate(text, date, format);
            const TDateConversionCache::TResult &r = cache.Convert(QStringView(text), first);
            EXPECT_EQ(r.Ok, ok) << t;
            // When conversion fails, the cached date must be a null QDate, whatever ConvertDate
            // left in its own date.
            EXPECT_EQ(r.Date, ok ? date : QDate()) << t;
            EXPECT_EQ(r.Format, format) << t;
        }
    }
}
