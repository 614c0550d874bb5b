#pragma once
// Which result set each printed report reads.
#include "ledger/report_data.h"

class TdmTotals;
class TMemoryTable;

// The result set of a report as the main window prints it: the transactions of
// the shown period, the categories page's summary, or a report summary opened
// (or re-run) now with the parameters of the shown months. Nullptr without a connection.
TMemoryTable *ReportDataset(TdmTotals &dm, TReportTemplate kind);
