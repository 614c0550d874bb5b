#pragma once
// A believable household ledger for the pictures: two years of groceries, rent,
// salaries, bills and the odd evening out, with the notes and amounts a family
// would write, up to today.
#include <QDate>
#include <QString>

// Writes a new plain budget file (fails when it exists) whose last day is today:
// about twenty categories in groups with colours, the usual recurring
// transactions, then the month totals the program keeps. The same today always
// gives the same file. Returns an error text, empty on success.
QString MakeHouseholdLedger(const QString &fileName, const QDate &today);
