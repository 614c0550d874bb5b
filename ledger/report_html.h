#pragma once
// Fills a report template with a data set: the page header, the body and the page
// footer as HTML for the page layout. Every text taken from the data or from a
// variable is escaped, so names and notes never become markup.
//
// A template is HTML cut into bands by comments "<!--band NAME-->" (page_header,
// begin, type_header, group_header, data, break, group_footer, type_footer, summary,
// end, page_footer; "break" goes between every 50 data rows) after a comment "<!--page left=.. top=.. right=.. bottom=..-->"
// giving the margins in millimetres. In a band, "[Name]" is a report variable and
// "{field}" or "{field:format}" a value: a field of the row (data band), "sum.field"
// the sums of the band's group, type or report (footers and summary), "group" the
// group's name, "group_color" the group's colour, "row_bg" the row's background.
// Formats: money (thousands, two decimals), money_blank (empty when zero), count,
// date. "[PAGE#]" and "[TOTALPAGES#]" are left for the page layout.
#include "ledger/report_data.h"
#include "ledger/report_paper.h"
#include "ledger/report_variables.h"

#include <QDateTime>
#include <QMarginsF>
#include <QString>

struct TReportHtml
{
    QString title;
    QString pageHeader, body, pageFooter;
    QMarginsF marginsMm{10, 10, 10, 10};
    // The templates place their columns on Letter's width; other paper is laid out at
    // that width and scaled to fit.
    static constexpr double PageWidthMm = 215.9, PageHeightMm = 279.4;
    TPaper paper = TPaper::Letter;
};

// The template text of a resource name ("REP_TRANSACTIONS"); empty when there is none.
QString ReportTemplateText(TReportTemplate kind);

TReportHtml FillReportTemplate(const QString &templateText, const TReportDataSet &data,
                               const TReportVariables &variables, const QDateTime &now);
