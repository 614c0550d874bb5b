// Reports print on the paper of the user's locale, and the page set-up's choice is kept.
#include "base/settings_store.h"
#include "ledger/report_paper.h"
#include "support/main_window_fixture.h"
#include "ui/reports/render/report_document.h"
#include "ui/reports/report_preview.h"

#include <QPrinter>
#include <QProcess>
#include <QToolButton>

namespace {

// Each test changes the default locale; the fixture puts it back after the base teardown.
struct ReportPaperTest : MainWindowFixture
{
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // Without this, the next test would build its window and choose its paper under the locale
        // a case here left behind.
        QLocale::setDefault(QLocale::system());
    }
    // Prints the transactions; the report's paper and its PDF's page size as pdfinfo says it.
    std::pair<TPaper, QString> print(const std::function<void(const TReportDocument &)> &more = {})
    {
        // These defaults stay as they are if the report is never shown, so the size check then
        // fails on an empty string.
        TPaper paper = TPaper::Letter;
        QString size;
        // The window hands its report to ask.ShowReport. The handler records the paper, writes the
        // PDF and runs pdfinfo on it. It keeps the text after the colon of the "Page size:" line,
        // which ends in a name in brackets such as "(A4)", the part the tests compare.
        ask.ShowReport = [&](const TReportDocument &report) {
            paper = report.html().paper;
            const QString pdf = QDir(dir).filePath(QStringLiteral("paper.pdf"));
            // An ASSERT in this lambda returns only from the lambda, so a failed write still lets
            // print() return the defaults.
            ASSERT_TRUE(report.write(TReportDocument::fmPdf, pdf));
            QProcess p;
            p.start(QStringLiteral("pdfinfo"), {pdf});
            ASSERT_TRUE(p.waitForFinished(60000));
            for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
                if (line.startsWith(QLatin1String("Page size:")))
                    size = line.section(QLatin1Char(':'), 1).trimmed();
            // The callback runs inside the handler, so it can use the same report object before
            // the handler returns.
            if (more)
                more(report);
        };
        // print() returns right after the click and reads paper and size, so it relies on the
        // handler having run by then.
        child<QToolButton>("sbPrintTransactions")->click();
        return {paper, size};
    }
};

} // namespace

TEST_F(ReportPaperTest, LocalePaperInTheWindow)
{
    // French in Canada expects Letter, as English in the United States does: the case shows that
    // the language alone does not pick A4.
    const struct
    {
        QLocale locale;
        TPaper paper;
        const char *size;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), TPaper::Letter, "(letter)"},
        {QLocale(QLocale::German, QLocale::Germany), TPaper::A4, "(A4)"},
        {QLocale(QLocale::French, QLocale::Canada), TPaper::Letter, "(letter)"},
    };
    for (const auto &c : cases) {
        // The locale is set before each print, so one window is checked under all three locales in
        // turn.
        QLocale::setDefault(c.locale);
        const auto [paper, size] = print();
        EXPECT_EQ(paper, c.paper) << c.locale.name().toStdString();
        EXPECT_TRUE(size.endsWith(QLatin1String(c.size))) << c.locale.name().toStdString() << ": " << size.toStdString();
    }
}

TEST_F(ReportPaperTest, PageSetupChoiceLaysOutAgainAndIsRemembered)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // 150 one-unit rows, with days wrapping as 1 + i % 28 over 1 to 28 May, make a list long
    // enough for at least three Letter pages.
    for (int i = 0; i < 150; ++i)
        addTransaction(QDate(2024, 5, 1 + i % 28), 1, "1.00", food, QStringLiteral("row %1").arg(i));
    window->ReloadDatabaseViews();
    int letterPages = 0, a4Pages = 0;
    const auto [paper, size] = print([&](const TReportDocument &report) {
        letterPages = report.pageCount();
        TReportPreview preview(report, dm->Ui(), window.get());
        // Here the preview's choice is stored under kReportPaperKey as PaperName(chosen). The last
        // print reads that setting back.
        preview.PaperChosen = [&](TPaper chosen) { settings->writeString(kReportPaperKey, PaperName(chosen)); };
        // The page set-up leaves the printer on A4.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(dir).filePath(QStringLiteral("setup.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        // Painting on the A4 printer makes the preview lay the report out again on A4, which the
        // next two lines check through preview.report().
        preview.paintOn(&printer);
        EXPECT_EQ(preview.report().html().paper, TPaper::A4);
        a4Pages = preview.report().pageCount();
    });
    // The first print still came out on the locale's Letter; only the set-up afterwards chose A4.
    EXPECT_EQ(paper, TPaper::Letter);
    // A4 is the taller page for the width: never more pages than Letter.
    EXPECT_GE(letterPages, 3);
    EXPECT_LE(a4Pages, letterPages);
    // The stored choice is the paper's name, "a4" for A4.
    EXPECT_EQ(settings->readString(kReportPaperKey), QStringLiteral("a4"));
    // The next report, still in the United States, comes on the chosen A4.
    const auto [next, nextSize] = print();
    EXPECT_EQ(next, TPaper::A4);
    EXPECT_TRUE(nextSize.endsWith(QLatin1String("(A4)"))) << nextSize.toStdString();
}
