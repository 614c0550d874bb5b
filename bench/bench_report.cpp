// A month report of 5,000 transactions written as PDF, on the offscreen platform:
//   bench_report [--rows N] [--runs N]
// One run: the data set read from the month's rows, the template filled, the
// pages laid out and the PDF written (what the user waits for after Export).
#include "bench_common.h"
#include "base/clock.h"
#include "import/data_module.h"
#include "ledger/main_views.h"
#include "ledger/report_source.h"
#include "support/private_home.h"
#include "ui/reports/render/report_document.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

// Times a one-month transaction report exported to PDF on the offscreen platform. It creates an
// empty budget file in a temporary home and fills it, in one database transaction, with 40
// categories and a seeded set of March 2024 rows. It then loads the categories and selects that
// month through the main views. Each run fills the transactions template from the month's table,
// builds the report document and writes the PDF. The sorted run times give the median, minimum and
// maximum.
int main(int argc, char **argv)
{
    // The platform is read when QGuiApplication is constructed, so it has to be set before the app
    // object exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // The temporary directory serves as home for the run and holds the budget file and the PDF, so
    // nothing outside it is written by these paths.
    UsePrivateHome(home.path());
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Returns the argument that follows the option's name, or the fallback when the name is absent
    // or is the last argument. For example, "--rows 200" gives 200, and a trailing "--rows" gives
    // 5000. A non-numeric value converts to 0.
    auto option = [&](const char *name, int fallback) {
        const int at = int(args.indexOf(QLatin1String(name)));
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const int rows = option("--rows", 5000), runs = option("--runs", 7);

    const QString file = home.filePath(QStringLiteral("report.tlwf"));
    if (!TDbConnection::createFile(file, {}))
        return 1;
    TBenchUi ui;
    Tdm dm(nullptr, &ui);
    dm.CurrentBudgetFile = dm.AddBudgetFile(file, QStringLiteral("bench"));
    dm.InitData();
    if (!dm.CheckConnection())
        return 1;
    {
        // The fixed seed gives every bench run the same rows, so timings from different runs
        // compare like for like.
        QRandomGenerator rng(7);
        TDbTransaction batch(dm.Connection());
        QList<qint64> cats;
        // There are 40 categories: the first five get typeid 2 and the rest typeid 1, spread over
        // six groups by i % 6.
        for (int i = 0; i < 40; ++i) {
            dm.Connection().execute(QStringLiteral("INSERT INTO categories(name,typeid,groupname) VALUES(?,?,?)"),
                            {{{}, QStringLiteral("Category %1").arg(i)}, {{}, i < 5 ? 2 : 1},
                             {{}, QStringLiteral("Group %1").arg(i % 6)}});
            cats << dm.Connection().lastInsertId();
        }
        for (int i = 0; i < rows; ++i) {
            // About one row in eight is an inflow. Its typeid of 2 matches that, and the other
            // column is 0.
            const bool in = rng.bounded(8) == 0;
            const qint64 amount = qint64(rng.bounded(5000000));
            // Each row falls on day 1 to 31 of March 2024 with a random raw amount below 5,000,000
            // and one of the 40 categories just created.
            dm.Connection().execute(
                QStringLiteral("INSERT INTO transactions(tdate,inflow,outflow,catid,typeid,notes) VALUES(?,?,?,?,?,?)"),
                {{{}, QDate(2024, 3, 1 + int(rng.bounded(31)))}, {{}, in ? amount : 0}, {{}, in ? 0 : amount},
                 {{}, cats.at(int(rng.bounded(40)))}, {{}, in ? 2 : 1},
                 {{}, QStringLiteral("notes of row %1, a little longer than a word").arg(i)}});
        }
        batch.commit();
    }
    dm.LoadCategories();
    TMainViews views(dm);
    // Any day of March selects the month that holds every generated row, so the printed record
    // count is the set the report is built from.
    views.CalendarClick(QDate(2024, 3, 15));
    std::printf("transactions in the month: %d\n", dm.tmTransactions().recordCount());

    const QString pdf = home.filePath(QStringLiteral("report.pdf"));
    QList<double> times;
    int pages = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const TReportVariables variables(TReportPeriod{{}, QDate(2024, 3, 15), std::nullopt, {}});
        TReportHtml html = FillReportTemplate(ReportTemplateText(TReportTemplate::Transactions),
                                              BuildReportDataSet(TReportTemplate::Transactions, dm.tmTransactions()),
                                              variables, TClock::now());
        // The timer is not restarted between phases, so "filled", "laid out" and "written" are
        // running totals since the start of the run, not per-phase times.
        const double filled = t.nsecsElapsed() / 1e6;
        const TReportDocument report(std::move(html));
        pages = report.pageCount();
        const double laidOut = t.nsecsElapsed() / 1e6;
        if (!report.write(TReportDocument::fmPdf, pdf))
            return 1;
        if (i == 0)
            std::printf("first run: filled %.0f ms, laid out %.0f ms, written %.0f ms\n", filled, laidOut,
                        t.nsecsElapsed() / 1e6);
        pages = report.pageCount();
        times << t.nsecsElapsed() / 1e6;
    }
    // After sorting, index size/2 is the median. With the default 7 runs that is the 4th of the 7
    // times.
    std::sort(times.begin(), times.end());
    std::printf("month report to PDF (%d pages): median %.0f ms, min %.0f ms, max %.0f ms over %d runs\n", pages,
                times[times.size() / 2], times.first(), times.last(), runs);
    return 0;
}
