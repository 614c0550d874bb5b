// report: a printed report of one month written as PDF, HTML or ODT, without a window.
#include "app/cli/cli_ledger.h"

#include "base/clock.h"
#include "ledger/main_views.h"
#include "ledger/report_source.h"
#include "ui/reports/render/report_document.h"

#include <QGuiApplication>

namespace {

int runReport(const TCliArgs &args)
{
    if (args.positional.size() != 1)
        return cliUsage;
    const std::optional<TReportTemplate> kind = ReportTemplateByName(args.value(QStringLiteral("--template")).toUpper());
    if (!kind) {
        QStringList names;
        for (TReportTemplate t : AllReportTemplates())
            names << ReportResourceName(t);
        return cliRefuse(QStringLiteral("--template wants one of %1").arg(names.join(QStringLiteral(", "))));
    }
    const QDate month = cliMonth(args);
    if (!month.isValid())
        return cliRefuse(QStringLiteral("--month wants YYYY-MM"));
    const QList<QPair<QString, TReportDocument::TFormat>> outputs = {
        {QStringLiteral("--pdf"), TReportDocument::fmPdf},
        {QStringLiteral("--html"), TReportDocument::fmHtml},
        {QStringLiteral("--odt"), TReportDocument::fmOdt},
    };
    bool anyOutput = false;
    for (const auto &[option, format] : outputs)
        anyOutput = anyOutput || !args.value(option).isEmpty();
    if (!anyOutput)
        return cliRefuse(QStringLiteral("give at least one of --pdf OUT, --html OUT, --odt OUT"));

    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), false))
        return cliFailed;
    TMemoryTable *table = nullptr;
    try {
        dm.LoadCategories();
        // The month as the window shows it on the page that prints the report.
        TMainViews views(dm);
        views.setShownPage(*kind == TReportTemplate::Transactions ? TMainViews::pgTransactions
                                                                  : TMainViews::pgCategories);
        views.CalendarClick(month);
        table = ReportDataset(dm, *kind);
    } catch (const TDbError &e) {
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
    if (!table)
        return cliFailed;
    const TReportVariables variables(TReportPeriod{{}, month, std::nullopt, {}},
                                     [&dm](const TDmText &t) { return dm.DmText(t); });
    TReportHtml html = FillReportTemplate(ReportTemplateText(*kind), BuildReportDataSet(*kind, *table), variables,
                                          TClock::now());
    html.title = variables.title(*kind);
    const TReportDocument report(std::move(html));
    int rc = cliOk;
    for (const auto &[option, format] : outputs) {
        const QString out = args.value(option);
        if (out.isEmpty())
            continue;
        // Scripts name their output; an existing file is replaced.
        if (!ExportReport(report, format, out, [](const QString &) { return true; })) {
            cliErr() << "error: cannot write " << out << "\n";
            rc = cliFailed;
        } else {
            cliOut() << out << "\t" << report.pageCount() << " pages\n";
        }
    }
    return rc;
}

std::unique_ptr<QCoreApplication> guiApplication(int &argc, char **argv)
{
    // Pages are drawn with fonts, never shown: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

const TCliRegistration report(QStringLiteral("report"),
    {QStringLiteral("report FILE --template NAME --month YYYY-MM [--pdf OUT] [--html OUT] [--odt OUT] [--password-env VAR]"
                    "  a printed report of the month (REP_TRANSACTIONS, REP_CATEGORIES_SIMPLE, REP_CATEGORIES, "
                    "REP_CATEGORIES_12MONTHS, REP_CATEGORIES_GROUP) as PDF, HTML or ODT"),
     {QStringLiteral("--password-env"), QStringLiteral("--template"), QStringLiteral("--month"), QStringLiteral("--pdf"),
      QStringLiteral("--html"), QStringLiteral("--odt")},
     runReport, {}, guiApplication});

} // namespace
