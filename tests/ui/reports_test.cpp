// Printed reports from the main window and the transaction list window: what the
// pages say, the PDF as a reader sees it, and the question before an export
// replaces a file.
#include "support/main_window_fixture.h"
#include "ui/fm_transaction_view.h"
#include "ui/reports/render/report_document.h"
#include "ui/reports/report_preview.h"

#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QToolButton>

namespace {

// The locale is set before the base SetUp builds the window. The expected texts such as "May,
// 2024" and "1,000.00" depend on United States formatting.
struct ReportsTest : MainWindowFixture
{
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        MainWindowFixture::SetUp();
        // If the base SetUp failed fatally, the handler is not installed and the test body stops
        // at its first check of shown.
        if (HasFatalFailure())
            return;
        // The handler counts the reports it is given and keeps the page count, the first and last
        // pages' text and the title. It writes a PDF only when a test has set pdfFile.
        ask.ShowReport = [this](const TReportDocument &report) {
            ++shown;
            pages = report.pageCount();
            firstPage = report.pageText(0);
            lastPage = report.pageText(pages - 1);
            title = report.html().title;
            if (!pdfFile.isEmpty())
                EXPECT_TRUE(report.write(TReportDocument::fmPdf, pdfFile));
        };
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        QLocale::setDefault(QLocale::system());
    }
    void printTransactions() { child<QToolButton>("sbPrintTransactions")->click(); }

    int shown = 0, pages = 0;
    QString firstPage, lastPage, title, pdfFile;
};

// run() starts the tool and allows it 60 s. Its failures are EXPECTs, so the caller goes on with
// whatever stdout came back, and stderr goes into the failure message.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(ReportsTest, PdfOfTheTransactionsReadsBackWithTotalsCategoryAndNoteAsText)
{
    // The note holds markup and an ampersand, and the PDF must show them as typed, not as
    // formatting.
    addTransaction(QDate(2024, 5, 20), 1, "2.50", food, QStringLiteral("<b>not bold</b> & co"));
    window->ReloadDatabaseViews();
    pdfFile = QDir(dir).filePath(QStringLiteral("list.pdf"));
    printTransactions();
    ASSERT_EQ(shown, 1);

    // -layout keeps the columns on their lines, and "-" sends the text to stdout.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfFile, QStringLiteral("-")});
    // The expected strings also include categories and amounts from the fixture's own data, not
    // only the transaction added here.
    for (const char *expected : {"Transactions", "May, 2024", "Food", "Salary", "<b>not bold</b> & co", "Total:",
                                 "1,000.00", "52.50", "Page 1 of 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The page renders as a picture too.
    const QString png = QDir(dir).filePath(QStringLiteral("page"));
    // -singlefile writes page.png with no page number in the name, and 40 dpi keeps it small. More
    // than 1000 bytes shows that something was drawn.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                      QStringLiteral("-singlefile"), pdfFile, png});
    EXPECT_GT(QFileInfo(png + QStringLiteral(".png")).size(), 1000);
}

TEST_F(ReportsTest, PeriodLineFollowsTheSearchAndTheTransactionListWindowUsesItsCaption)
{
    // A search narrows the list, and the period line names it after the month.
    child<QLineEdit>("edSearchTransactions")->setText(QStringLiteral("alpha"));
    printTransactions();
    EXPECT_TRUE(firstPage.contains(QStringLiteral("May, 2024, search for \"alpha\""))) << firstPage.toStdString();
    EXPECT_TRUE(firstPage.contains(QStringLiteral("alpha")));
    EXPECT_FALSE(firstPage.contains(QStringLiteral("bravo")));
    child<QLineEdit>("edSearchTransactions")->clear();

    // The list window prints through its own ShowReport, not through the fixture's ask handler.
    TfmTransactionView list(*dm, window.get());
    ASSERT_TRUE(list.OpenView(TfmTransactionView::vrYear, food, QDate(2024, 5, 15)));
    QString listPage;
    list.ShowReport = [&](const TReportDocument &report) { listPage = report.pageText(0); };
    ASSERT_TRUE(list.btPrint->isEnabled());
    list.btPrint->click();
    // In the list window its caption takes the place of the month on the line under the title.
    EXPECT_TRUE(listPage.startsWith(QStringLiteral("Transactions\n%1\n").arg(list.windowTitle()))) << listPage.toStdString();
    EXPECT_TRUE(listPage.contains(QStringLiteral("april")));

    // A later print from the main window shows the month again.
    printTransactions();
    EXPECT_TRUE(firstPage.startsWith(QStringLiteral("Transactions\nMay, 2024\n"))) << firstPage.toStdString();
    EXPECT_FALSE(firstPage.contains(list.windowTitle()));
}

TEST_F(ReportsTest, LongListsFlowOverPagesWithPageNumbersAndTotalsAtTheEnd)
{
    // The days wrap as 1 + i % 28, and 150 rows run to at least three pages.
    for (int i = 0; i < 150; ++i)
        addTransaction(QDate(2024, 5, 1 + i % 28), 1, "1.00", food, QStringLiteral("row %1").arg(i));
    window->ReloadDatabaseViews();
    printTransactions();
    ASSERT_GE(pages, 3);
    EXPECT_TRUE(firstPage.contains(QStringLiteral("Page 1 of %1").arg(pages))) << firstPage.toStdString();
    EXPECT_TRUE(lastPage.contains(QStringLiteral("Page %1 of %1").arg(pages))) << lastPage.toStdString();
    EXPECT_TRUE(lastPage.contains(QStringLiteral("Total:")));
    // The totals appear once, after the last row, and not on the first page.
    EXPECT_FALSE(firstPage.contains(QStringLiteral("Total:")));
    // Every page repeats the title and the column titles.
    EXPECT_TRUE(lastPage.startsWith(QStringLiteral("Transactions")));
    EXPECT_TRUE(lastPage.contains(QStringLiteral("Category")));
}

TEST_F(ReportsTest, EveryCategoryReportIsReachableFromThePrintButtonOfTheCategoriesPage)
{
    // The print button is on the categories page, so that page is shown first.
    window->ShowPage(TMainViews::pgCategories);
    auto *print = child<QToolButton>("sbPrintCategories");
    ASSERT_TRUE(print->isEnabled());
    print->click();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(title, QStringLiteral("Monthly Summary - Categories"));
    // The grid's "Summary" prints the same report.
    window->findChild<QAction *>(QStringLiteral("MonthlySummary1"))->trigger();
    EXPECT_EQ(shown, 2);

    struct Case
    {
        const char *item, *title, *heading;
        bool since; // the twelve months say where they start
    } cases[] = {
        {"Summary1", "Monthly Summary - Categories", "Monthly Summary", false},
        {"CategoriesSummary1", "Monthly Summary", "Monthly Summary - Categories ( Year To Date)", false},
        {"SummarybyGrouplast12months1", "Last 12 Months", "Monthly Summary - Categories ( Last 12 Months)", true},
        {"ColorGroupSummary1", "Monthly Summary - Categories grouped by Color", "Monthly Summary - Categories grouped by Color", false},
    };
    QMenu *menu = print->menu();
    // The print button's drop-down is the window's pmCategoryReports menu, so each menu item below
    // is a report that this button reaches.
    ASSERT_EQ(menu, window->findChild<QMenu *>(QStringLiteral("pmCategoryReports")));
    for (const Case &c : cases) {
        QAction *a = menu->findChild<QAction *>(QLatin1String(c.item));
        ASSERT_TRUE(a) << c.item;
        EXPECT_FALSE(a->text().isEmpty()) << c.item;
        // The count is reset for each case, so each menu item must open exactly one report.
        shown = 0;
        a->trigger();
        ASSERT_EQ(shown, 1) << c.item;
        EXPECT_EQ(title, QLatin1String(c.title)) << c.item;
        EXPECT_TRUE(firstPage.startsWith(QLatin1String(c.heading))) << c.item << "\n" << firstPage.toStdString();
        EXPECT_TRUE(firstPage.contains(QStringLiteral("Food"))) << c.item;
        EXPECT_TRUE(firstPage.contains(QStringLiteral("1,000.00"))) << c.item;
        // Only the last-12-months report carries the "totals from" line, as its since field says.
        EXPECT_EQ(firstPage.contains(QStringLiteral("totals from")), c.since) << c.item;
    }
}

TEST_F(ReportsTest, ExportAsksBeforeReplacingAnExistingFile)
{
    // This replaces the fixture's handler. Every export check runs inside it while the report
    // exists, and the count only goes up once all of them are done.
    ask.ShowReport = [this](const TReportDocument &report) {
        TReportPreview preview(report, dm->Ui(), window.get());
        struct Case
        {
            bool exists, answer, written;
        } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
        int n = 0;
        for (const Case &c : cases) {
            // Each case gets its own numbered file, so one case's result cannot satisfy another's
            // check.
            const QString file = QDir(dir).filePath(QStringLiteral("export%1.pdf").arg(++n));
            if (c.exists) {
                // The QFile closes at the end of this block, so "old" is on disk before the export
                // looks for the file.
                QFile old(file);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("old");
            }
            int asked = 0;
            // ChooseFile returns the case's path directly, so no file dialog opens.
            preview.ChooseFile = [&](TReportDocument::TFormat) { return file; };
            preview.ConfirmOverwrite = [&](const QString &name) {
                ++asked;
                EXPECT_EQ(name, file);
                return c.answer;
            };
            EXPECT_EQ(preview.exportReport(TReportDocument::fmPdf), c.written) << n;
            EXPECT_EQ(asked, c.exists ? 1 : 0) << n;
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << n;
            // The first four bytes tell the cases apart: "%PDF" from a new export, "old" where
            // nothing was written.
            EXPECT_EQ(f.read(4), c.written ? QByteArray("%PDF") : QByteArray("old")) << n;
        }
        // The preview's own export commands are there.
        for (const char *name : {"actExportPdf", "actExportHtml", "actExportOdt"})
            EXPECT_TRUE(preview.dialog()->findChild<QAction *>(QLatin1String(name))) << name;
        // An ASSERT above returns from the handler before this line, so a count of one means the
        // handler ran to its end.
        ++shown;
    };
    printTransactions();
    EXPECT_EQ(shown, 1);
}
