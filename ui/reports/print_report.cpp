#include "print_report.h"

#include "base/clock.h"
#include "import/data_module.h"
#include "report_preview.h"

std::unique_ptr<TReportDocument> MakeReport(Tdm &dm, const QString &title, const QString &resourceName,
                                            const TMemoryTable *dataset, const TReportPeriod &period)
{
    const std::optional<TReportTemplate> kind = ReportTemplateByName(resourceName);
    if (!kind || !dataset || !dm.CheckConnection())
        return nullptr;
    const TReportVariables variables(period, [&dm](const TDmText &t) { return dm.DmText(t); });
    TReportHtml html =
        FillReportTemplate(ReportTemplateText(*kind), BuildReportDataSet(*kind, *dataset), variables, TClock::now());
    html.title = title;
    return std::make_unique<TReportDocument>(std::move(html));
}

void ShowReportPreview(Tdm &dm, const TReportDocument &report, QWidget *parent)
{
    TReportPreview preview(report, dm.Ui(), parent);
    preview.exec();
}
