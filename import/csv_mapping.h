#pragma once
// Column mapping of a CSV statement given as text ("date=Booked,amount=3"), for
// imports without the mapping dialog.
#include "import/csv_config.h"

// Applies "KEY=COLUMN,..." to config. KEY: date, account, checknum, amount,
// credit, debit, description1 (payee), description2 (memo), reference,
// category; COLUMN: a column name (any letter case) or a 1-based number. False
// with a message when a key or column is unknown.
bool ApplyCSVMapping(TCSVConfig &config, const QString &mapping, QString *error);
// The keys, as a sentence's list for messages and help.
QString CSVMappingKeys();
// A headless import needs a date column and an amount column.
bool CheckCSVConfigForImport(const TCSVConfig &config, QString *error);
