// tallowby-cli report: the printed reports of a month as files, without a window.
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "import/data_module.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

namespace {

// Each test gets a new ledger, home.tlwf, with one category and three transactions: two in March
// 2024 and one in February. A March report must therefore show only two rows.
struct ReportCli : ::testing::Test
{
    void SetUp() override
    {
        dir = QDir(freshTestDir());
        file = dir.filePath(QStringLiteral("home.tlwf"));
        ASSERT_EQ(runCli({QStringLiteral("init"), file}).code, 0);
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        // The category name carries &, < and >, so the tests can see it escaped in HTML and
        // printed literally in the PDF.
        db.execute(QStringLiteral("INSERT INTO categories(name,typeid,groupname) VALUES('Groceries & <Co>',1,'Home')"));
        const qint64 cat = db.lastInsertId();
        // Amounts are multiplied by 100 before they are stored; the tests expect 1234 to print as
        // 12.34 and 500 as 5.00. Row values are passed positionally to the ? placeholders, each
        // with an empty name.
        auto tx = [&](const char *date, qint64 in, qint64 out, const QString &notes) {
            db.execute(QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,typeid,notes) VALUES(?,?,?,?,?,?)"),
                       {{{}, QDate::fromString(QLatin1String(date), Qt::ISODate)}, {{}, in * 100}, {{}, out * 100},
                        {{}, cat}, {{}, in ? 3 : 1}, {{}, notes}});
        };
        tx("2024-03-04", 0, 1234, QStringLiteral("<b>bulk</b> buy"));
        tx("2024-03-09", 500, 0, QStringLiteral("refund"));
        tx("2024-02-01", 0, 1000, QStringLiteral("february"));
    }
    // Returns an empty string when the file cannot be opened, so a missing output fails the
    // content checks instead of stopping the test.
    QString read(const QString &name)
    {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Builds the arguments for a March 2024 report with the given template; outputs appends the
    // format options such as --pdf, --html or --odt, each with its path.
    QStringList report(const char *templ, const QStringList &outputs)
    {
        return QStringList{QStringLiteral("report"), file, QStringLiteral("--template"), QLatin1String(templ),
                           QStringLiteral("--month"), QStringLiteral("2024-03")}
               + outputs;
    }
    QDir dir;
    QString file;
};

} // namespace

TEST_F(ReportCli, WritesPdfAndHtmlWithTotalsAndEscapedTexts)
{
    const QString pdf = dir.filePath(QStringLiteral("list.pdf")), html = dir.filePath(QStringLiteral("list.html"));
    // The environment pins the locale and TALLOWBY_NOW, so the English words and the page layout
    // do not depend on the machine running the test.
    const CliResult r = runCli(report("REP_TRANSACTIONS", {QStringLiteral("--pdf"), pdf, QStringLiteral("--html"), html}),
                               {QStringLiteral("LC_ALL=en_US.UTF-8"), QStringLiteral("TALLOWBY_NOW=2024-06-15 12:00:00")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // stdout ends with a tab and the page count; the two March rows fit on one page.
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("\t1 page\n"))) << r.out.toStdString();

    QProcess p;
    // pdftotext with "-" writes the extracted text to stdout; this check needs that tool to be
    // installed.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // In the PDF the texts appear as stored, unescaped; the month name shows that March was
    // chosen.
    for (const char *expected : {"Groceries & <Co>", "<b>bulk</b> buy", "12.34", "5.00", "March"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    // The February note must not appear, because --month limits the report to March.
    EXPECT_FALSE(text.contains(QStringLiteral("february")));

    const QString page = read(QStringLiteral("list.html"));
    // In HTML the stored markup is escaped, so text from the ledger never becomes tags.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;bulk&lt;/b&gt; buy"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("<b>bulk")));
}

TEST_F(ReportCli, EveryTemplateRendersAndWrongCallsAreRefused)
{
    // rep_categories in lower case must render too, so template names are accepted regardless of
    // case.
    for (const char *templ : {"REP_CATEGORIES_SIMPLE", "rep_categories", "REP_CATEGORIES_12MONTHS", "REP_CATEGORIES_GROUP"}) {
        const QString odt = dir.filePath(QStringLiteral("%1.odt").arg(QLatin1String(templ)));
        const CliResult r = runCli(report(templ, {QStringLiteral("--odt"), odt}));
        EXPECT_EQ(r.code, 0) << templ << r.err.toStdString();
        QFile f(odt);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << templ;
        EXPECT_EQ(f.read(2), QByteArray("PK")) << templ; // an ODF package is a ZIP file
    }
    // An unknown template, a missing output option and month 13 are usage errors with code 2; a
    // ledger that does not exist gives code 1.
    struct Case
    {
        QStringList args;
        int code;
    } cases[] = {
        {report("REP_NOPE", {QStringLiteral("--pdf"), dir.filePath(QStringLiteral("x.pdf"))}), 2},
        {report("REP_CATEGORIES", {}), 2},
        {{QStringLiteral("report"), file, QStringLiteral("--template"), QStringLiteral("REP_CATEGORIES"),
          QStringLiteral("--month"), QStringLiteral("2024-13"), QStringLiteral("--pdf"), dir.filePath(QStringLiteral("y.pdf"))},
         2},
        {{QStringLiteral("report"), dir.filePath(QStringLiteral("missing.tlwf")), QStringLiteral("--template"),
          QStringLiteral("REP_CATEGORIES"), QStringLiteral("--month"), QStringLiteral("2024-03"), QStringLiteral("--pdf"),
          dir.filePath(QStringLiteral("z.pdf"))},
         1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runCli(c.args).code, c.code) << c.args.join(QLatin1Char(' ')).toStdString();
    // A refused call must not leave its output file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
}

// Under a German locale every word the report prints is German, as in the window's
// preview: the column titles and the totals too; an Austrian gets the same German.
TEST_F(ReportCli, EveryWordFollowsTheLanguageOfTheLocale)
{
    for (const char *locale : {"de_DE.UTF-8", "de_AT.UTF-8"}) {
        const QString out = dir.filePath(QStringLiteral("list.html"));
        // LANGUAGE is set empty so that only LC_ALL chooses the language; de_AT must give the same
        // German words as de_DE.
        CliResult r = runCli(report("transactions", {QStringLiteral("--html"), out}),
                             {QStringLiteral("LC_ALL=") + QLatin1String(locale), QStringLiteral("LANGUAGE=")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QString page = read(QStringLiteral("list.html"));
        for (const char *german : {"Buchungen", "Datum", "Kategorie", "Notizen", "Einnahme", "Ausgabe", "Summe", "März"})
            EXPECT_TRUE(page.contains(QString::fromUtf8(german))) << locale << " " << german;
        // The English column titles are framed by > and < so that they match only as whole cell
        // text; without this, a bare "In" could also match inside other words.
        for (const char *english : {">Date<", ">Category<", ">Notes<", ">In<", ">Out<", "Total", "Transactions"})
            EXPECT_FALSE(page.contains(QLatin1String(english))) << locale << " " << english;

        r = runCli(report("categories-12months", {QStringLiteral("--html"), out}),
                   {QStringLiteral("LC_ALL=") + QLatin1String(locale), QStringLiteral("LANGUAGE=")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QString summary = read(QStringLiteral("list.html"));
        for (const char *german : {"Summe nach Gruppe", "Summe nach Art", "Gesamtsumme", "Anzahl"})
            EXPECT_TRUE(summary.contains(QString::fromUtf8(german))) << locale << " " << german;
        // Total is checked anywhere on the summary page, not just as a cell.
        EXPECT_FALSE(summary.contains(QLatin1String("Total"))) << locale;
    }
}

// The paper follows LC_PAPER before the language: an English desktop with German paper prints on A4.
TEST_F(ReportCli, PaperFollowsThePaperLocale)
{
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    const struct
    {
        QStringList env;
        const char *size;
    } cases[] = {
        {{QStringLiteral("LANG=en_US.UTF-8"), QStringLiteral("LC_PAPER=de_DE.UTF-8")}, "A4"},
        {{QStringLiteral("LANG=en_US.UTF-8"), QStringLiteral("LC_PAPER=")}, "letter"},
        {{QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LC_PAPER=en_US.UTF-8")}, "letter"},
    };
    for (const auto &c : cases) {
        QStringList env = c.env;
        // LC_ALL is emptied because it would otherwise override both LANG and LC_PAPER. An empty
        // LC_PAPER falls back to LANG, so the second case prints on letter. German language with
        // US paper also gives letter, so the paper follows LC_PAPER.
        env << QStringLiteral("LC_ALL=");
        const CliResult r = runCli(report("transactions", {QStringLiteral("--pdf"), pdf}), env);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        QProcess info;
        // pdfinfo reports the page size, whose text includes A4 or letter.
        info.start(QStringLiteral("pdfinfo"), {pdf});
        ASSERT_TRUE(info.waitForFinished(60000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QLatin1String(c.size))) << c.env.join(u' ').toStdString() << "\n" << text.toStdString();
    }
}
