#pragma once
// What parse and import share: the date order asked for, the statement checked,
// and the CSV columns from the command line.
#include "cli.h"

#include "import/csv_config.h"
#include "import/date_order.h"

#include <QString>
#include <QStringList>

// The options both commands take besides --json.
const QStringList &statementOptions();

// --dates as a request; without it the file's own dates decide, and where they
// read both ways the locale does. False (after refusing the call) for a wrong value.
bool statementDateOrder(const TCliArgs &args, TDateOrderRequest *order);

// Whether the statement's dates need an order at all (QIF and CSV).
bool statementHasDatedFormat(const QString &file);

// "mdy" or "dmy".
const char *dateOrderKey(TDateOrder order);

// Checks the statement file, then its CSV columns (only for a .csv file, and
// unless columns is false: they come later from a preset). shown names the
// statement in messages. Prints why not; the exit code.
int prepareStatement(const TCliArgs &args, const QString &file, const QString &shown, TCSVConfig *config,
                     bool columns = true);

// The CSV columns: the guessed ones with --csv-map on top. Prints why not; the exit code.
int statementCSVConfig(const TCliArgs &args, const QString &file, const QString &shown, TCSVConfig *config);
