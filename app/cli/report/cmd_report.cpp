// report: a printed report of one month written as PDF, HTML or ODT, without a window.
#include "app/cli/cli_ledger.h"
#include "app/cli/cli_temp_dir.h"

#include "base/clock.h"
#include "ledger/main_views.h"
#include "ledger/report_budget.h"
#include "ledger/report_html.h"
#include "ledger/report_paper.h"
#include "ledger/report_source.h"
#include "ui/reports/render/report_document.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// The names people type, beside the resource names the program uses.
const QList<QPair<QString, TReportTemplate>> kFriendlyNames = {
    {QStringLiteral("transactions"), TReportTemplate::Transactions},
    {QStringLiteral("categories"), TReportTemplate::Categories},
    {QStringLiteral("categories-simple"), TReportTemplate::CategoriesSimple},
    {QStringLiteral("categories-12months"), TReportTemplate::Categories12Months},
    {QStringLiteral("categories-group"), TReportTemplate::CategoriesGroup},
    {QStringLiteral("budget"), TReportTemplate::Budget},
    {QStringLiteral("budget-year"), TReportTemplate::BudgetYear},
};

// Friendly names are matched first, ignoring case; "Budget-Year" gives BudgetYear. Any other name
// is upper-cased and looked up by resource name.
std::optional<TReportTemplate> templateNamed(const QString &name)
{
    for (const auto &[friendly, kind] : kFriendlyNames)
        if (name.compare(friendly, Qt::CaseInsensitive) == 0)
            return kind;
    return ReportTemplateByName(name.toUpper());
}

// "-" is standard output: the report goes there through a file of our own, since the
// writers want a file name.
bool writeReport(const TReportDocument &report, TReportDocument::TFormat format, const QString &out)
{
    // A named file is exported directly. Only "-" takes the temporary-file route below.
    if (out != QLatin1String("-"))
        return ExportReport(report, format, out, [](const QString &) { return true; });
    const std::unique_ptr<QTemporaryDir> dir = cliTempDir();
    const QString file = dir->filePath(QStringLiteral("report.") + TReportDocument::Suffix(format));
    QFile written(file);
    // The directory's validity is checked before exporting, and written is opened only after
    // ExportReport, so it reads the finished file.
    if (!dir->isValid() || !ExportReport(report, format, file, [](const QString &) { return true; })
        || !written.open(QIODevice::ReadOnly))
        return false;
    // Text already written through cliOut is flushed first, so it cannot end up after or inside
    // the raw report bytes.
    cliOut().flush();
    QFile stdOut;
    if (!stdOut.open(stdout, QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = written.readAll();
    // Succeeds only if every byte was written and the flush also succeeded.
    return stdOut.write(bytes) == bytes.size() && stdOut.flush();
}

// All arguments are checked before the ledger is opened. The data set is built once and then
// written in each requested format.
int runReport(const TCliArgs &args)
{
    if (args.positional.size() != 1)
        return cliUsage;
    const std::optional<TReportTemplate> kind = templateNamed(args.value(QStringLiteral("--template")));
    if (!kind) {
        QStringList names;
        for (const auto &[friendly, t] : kFriendlyNames)
            names << friendly;
        // The refusal lists only the friendly names, although upper-cased resource names are
        // accepted too.
        return cliRefuse(QStringLiteral("--template wants one of %1").arg(names.join(QStringLiteral(", "))));
    }
    // The paper locale's paper unless the call names one.
    const std::optional<TPaper> paper = args.has(QStringLiteral("--paper"))
                                            ? PaperByName(args.value(QStringLiteral("--paper")))
                                            : std::optional(PaperOfEnvironment(QLocale()));
    if (!paper)
        return cliRefuse(QStringLiteral("--paper wants a4 or letter"));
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
    // Counts the outputs named "-". With --pdf - --html - the count is 2 and the call is refused,
    // since both would write to the same stream.
    int toStdout = 0;
    for (const auto &[option, format] : outputs)
        toStdout += args.value(option) == QLatin1String("-") ? 1 : 0;
    if (toStdout > 1)
        return cliRefuse(QStringLiteral("only one output can be - (standard output)"));

    TCliUi ui;
    Tdm dm(nullptr, &ui);
    if (!cliOpenLedger(dm, args, args.positional.first(), false))
        return cliFailed;
    // The budget templates take their figures from the budget computations; all other templates
    // take a table filled through the main views.
    const bool budget = *kind == TReportTemplate::Budget || *kind == TReportTemplate::BudgetYear;
    TReportDataSet data;
    try {
        dm.LoadCategories();
        if (budget) {
            // The budget figures the window shows, of the month or of its year.
            data = BuildBudgetReportDataSet(*kind, *kind == TReportTemplate::BudgetYear
                                                       ? BudgetYearFigures(dm, month.year())
                                                       : ComputeBudgetMonth(dm, month));
        } else {
            // The month as the window shows it on the page that prints the report.
            TMainViews views(dm);
            // Transactions prints from the transactions page; every other non-budget template
            // prints from the categories page.
            views.setShownPage(*kind == TReportTemplate::Transactions ? TMainViews::pgTransactions
                                                                      : TMainViews::pgCategories);
            // The month must be selected before ReportDataset reads the table; otherwise the table
            // would not hold that month.
            views.CalendarClick(month);
            const TMemoryTable *table = ReportDataset(dm, *kind);
            // A missing table ends the command with a failure code and no message.
            if (!table)
                return cliFailed;
            data = BuildReportDataSet(*kind, *table);
        }
    } catch (const TDbError &e) {
        // Only TDbError is caught here; other exceptions pass through.
        cliErr() << "error: " << e.message() << "\n";
        return cliFailed;
    }
    TReportPeriod period{{}, month, std::nullopt, {}};
    // For budget-year the caption is just the year, so --month 2024-03 gives "2024".
    if (*kind == TReportTemplate::BudgetYear)
        period.reportCaption = QString::number(month.year());
    const TReportVariables variables(period);
    TReportHtml html = FillReportTemplate(ReportTemplateText(*kind), data, variables, TClock::now());
    html.title = variables.title(*kind);
    html.paper = *paper;
    const TReportDocument report(std::move(html));
    // A failed output does not stop the later ones, but any failure makes the exit code cliFailed.
    int rc = cliOk;
    for (const auto &[option, format] : outputs) {
        const QString out = args.value(option);
        if (out.isEmpty())
            continue;
        // Scripts name their output; an existing file is replaced.
        if (!writeReport(report, format, out)) {
            cliErr() << "error: cannot write " << out << "\n";
            rc = cliFailed;
        } else if (toStdout == 0) {
            cliOut() << out << "\t" << report.pageCount() << (report.pageCount() == 1 ? " page\n" : " pages\n");
        }
    }
    return rc;
}

// The registration receives this as the factory for its application object; a QGuiApplication is
// needed because pages are drawn with fonts.
std::unique_ptr<QCoreApplication> guiApplication(int &argc, char **argv)
{
    // Pages are drawn with fonts, never shown: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

const TCliRegistration report(QStringLiteral("report"),
    {QStringLiteral("report FILE --template NAME --month YYYY-MM [--pdf OUT] [--html OUT] [--odt OUT] [--paper a4|letter] [--password-env VAR]"
                    "  a printed report of the month (transactions, categories, categories-simple, categories-12months, "
                    "categories-group, budget, budget-year, or the REP_ names) as PDF, HTML or ODT; OUT - is standard output"),
     {QStringLiteral("--password-env"), QStringLiteral("--template"), QStringLiteral("--month"), QStringLiteral("--pdf"),
      QStringLiteral("--html"), QStringLiteral("--odt"), QStringLiteral("--paper")},
     runReport, {}, guiApplication});

} // namespace
