#pragma once
// The totals of the shown month as one value: what the window's totals show.
#include "ledger/money.h"

struct TMonthTotals
{
    Money In, Out, Net, Running;
    // Of the recurring transactions still to come in the month.
    Money ExpectedIn, ExpectedOut;
    // The net income once the expected amounts have come too.
    Money Expected() const { return Net + ExpectedIn - ExpectedOut; }
};
