#pragma once
// The verdict colour of a totals panel: pale yellow when balanced, fading to full
// green when the surplus exceeds a third of the income and to full red when the
// shortfall exceeds a third of the expenses.
#include "ledger/colors.h"
#include "ledger/money.h"

TColor TotalsColor(Money income, Money expense);
