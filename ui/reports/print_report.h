#pragma once
// One way to make a printed report from a result set, shared by the main window
// and the transaction list window.
#include "ledger/report_variables.h"
#include "ui/reports/render/report_document.h"

#include <memory>

class Tdm;
class TMemoryTable;
class QWidget;

// The report of that template over the dataset's view rows; nullptr for an unknown
// template or without a connection or dataset.
std::unique_ptr<TReportDocument> MakeReport(Tdm &dm, const QString &title, const QString &resourceName,
                                            const TMemoryTable *dataset, const TReportPeriod &period);

// "Budget vs. actual" of the month of day, or with wholeYear of its year; nullptr without a connection.
std::unique_ptr<TReportDocument> MakeBudgetReport(Tdm &dm, const QDate &day, bool wholeYear);

// Shows the report in the modal preview window.
void ShowReportPreview(Tdm &dm, const TReportDocument &report, QWidget *parent);
