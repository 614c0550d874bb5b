/*
 * Builds report documents by filling a template with rows built from a dataset, or with budget
 * figures, plus the period's variables and the current time, then setting the title and the paper
 * remembered in settings. ShowReportPreview runs the modal preview and stores a paper picked there
 * under the same key, so the next report starts on that paper. Each builder returns nullptr when
 * the connection check fails.
 */
#include "print_report.h"

#include "base/clock.h"
#include "base/settings_store.h"
#include "import/data_module.h"
#include "ledger/report_budget.h"
#include "ledger/report_html.h"
#include "report_preview.h"

std::unique_ptr<TReportDocument> MakeReport(Tdm &dm, const QString &title, const QString &resourceName,
                                            const TMemoryTable *dataset, const TReportPeriod &period)
{
    const std::optional<TReportTemplate> kind = ReportTemplateByName(resourceName);
    // An unknown template name, a null dataset or a failed connection check gives nullptr before
    // anything is filled.
    if (!kind || !dataset || !dm.CheckConnection())
        return nullptr;
    const TReportVariables variables(period);
    TReportHtml html =
        FillReportTemplate(ReportTemplateText(*kind), BuildReportDataSet(*kind, *dataset), variables, TClock::now());
    html.title = title;
    // Without storage an empty name is passed, leaving the choice to ChosenPaper with the default
    // locale.
    html.paper = ChosenPaper(dm.Storage() ? dm.Storage()->readString(kReportPaperKey) : QString(), QLocale());
    return std::make_unique<TReportDocument>(std::move(html));
}

std::unique_ptr<TReportDocument> MakeBudgetReport(Tdm &dm, const QDate &day, bool wholeYear)
{
    if (!dm.CheckConnection())
        return nullptr;
    const TReportTemplate kind = wholeYear ? TReportTemplate::BudgetYear : TReportTemplate::Budget;
    // The year's figures or one month's, matching the template chosen above.
    const TBudgetFigures figures = wholeYear ? BudgetYearFigures(dm, day.year()) : ComputeBudgetMonth(dm, day);
    TReportPeriod period;
    period.calendarDate = day;
    // Only the yearly report gets a caption, the year as a number.
    if (wholeYear)
        period.reportCaption = QString::number(day.year());
    const TReportVariables variables(period);
    TReportHtml html = FillReportTemplate(ReportTemplateText(kind), BuildBudgetReportDataSet(kind, figures), variables,
                                          TClock::now());
    // Here the title comes from the variables for the template, while MakeReport takes the
    // caller's title.
    html.title = variables.title(kind);
    html.paper = ChosenPaper(dm.Storage() ? dm.Storage()->readString(kReportPaperKey) : QString(), QLocale());
    return std::make_unique<TReportDocument>(std::move(html));
}

void ShowReportPreview(Tdm &dm, const TReportDocument &report, QWidget *parent)
{
    TReportPreview preview(report, dm.Ui(), parent);
    // The paper of the page set-up is the one of the next report too.
    preview.PaperChosen = [&dm](TPaper paper) {
        if (dm.Storage())
            dm.Storage()->writeString(kReportPaperKey, PaperName(paper));
    };
    preview.exec();
}
