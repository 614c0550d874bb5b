// The first page of every printed report, as the PDF export draws it (pdftoppm),
// and the preview window.
#include "shots.h"
#include "support/scripted_questions.h"
#include "ui/main/fm_main.h"
#include "ui/reports/print_report.h"
#include "ui/reports/render/report_document.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QToolButton>

namespace {

// Writes folder/name.pdf and its first page as folder/name.png.
bool firstPagePicture(const TReportDocument &report, const QString &folder, const QString &name)
{
    // The PDF is written as folder/name.pdf and removed again once the picture is made.
    const QString pdf = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    if (!report.write(TReportDocument::fmPdf, pdf))
        return false;
    QProcess p;
    // pdftoppm renders only page 1 (-f 1 -l 1) as PNG at 96 dpi. With -singlefile the output is
    // named folder/name.png, with no page number added.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"),
                                          QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                          QDir(folder).filePath(name)});
    // Gives false if the run takes longer than 60 seconds or exits with a nonzero code; the PDF is
    // removed in both cases.
    const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
    QFile::remove(pdf);
    return ok;
}

const TShotRegistration reports("reports", [](TShotSession &s) {
    bool ok = true;
    // Each report a print call hands over becomes a picture named from the shotName property, e.g.
    // shoot("categories") gives report-categories.
    s.ask.ShowReport = [&](const TReportDocument &report) {
        ok = firstPagePicture(report, s.folder, QStringLiteral("report-%1").arg(s.fmMain.property("shotName").toString()))
             && ok;
    };
    auto shoot = [&](const char *name, const std::function<void()> &print) {
        s.fmMain.setProperty("shotName", QLatin1String(name));
        print();
    };
    // The transactions report is printed from page 0, and the category reports from page 2.
    s.fmMain.ShowPage(0);
    shoot("transactions", [&] { s.fmMain.Reports().PrintTransactions(); });
    s.fmMain.ShowPage(2);
    shoot("categories-simple", [&] { s.fmMain.Reports().PrintCategorySummary(); });
    shoot("categories", [&] { s.fmMain.Reports().PrintCategoriesByGroupYearToDate(); });
    shoot("categories-12months", [&] { s.fmMain.Reports().PrintCategoriesByGroupTwelveMonths(); });
    shoot("categories-group", [&] { s.fmMain.Reports().PrintCategoriesByColor(); });

    // The preview window of the transactions list.
    s.fmMain.ShowPage(0);
    // This time the hook opens the preview window modally and saves it, instead of writing a PDF.
    s.ask.ShowReport = [&](const TReportDocument &report) {
        ok = s.saveModal(QStringLiteral("report-preview"), [&] { ShowReportPreview(s.dm, report, &s.fmMain); }) && ok;
    };
    s.fmMain.Reports().PrintTransactions();
    // The hook is cleared, so later printing is no longer captured.
    s.ask.ShowReport = {};
    return ok;
});

} // namespace
