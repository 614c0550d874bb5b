#pragma once
// Turns the rows of a mapped CSV statement into parsed transactions.
#include <QString>

#include <functional>

#include "import/ParserCommons.h"
#include "import/csv_config.h"

// Asks for the column mapping of a file (the mapping dialog in the program;
// tests and the command line give their own answer).
using TCSVConfigProvider = std::function<TCSVConfig(const QString &fileName)>;

// The provider ImportCSVFile uses when none is given; the user interface installs
// the mapping dialog here at start-up. Without one, ImportCSVFile reads nothing.
void SetCSVConfigProvider(TCSVConfigProvider provider);
const TCSVConfigProvider &CSVConfigProvider();

// The mapping the dialog proposes before the user changes anything: the file
// opened with the separator (empty: the locale's list separator) and every
// column guessed from its name. Not complete when the file cannot be opened.
TCSVConfig GuessCSVConfig(const QString &fileName, const QString &separator = QString());

// Reads every data row of config's data into one account (file name = fileName)
// and hands each transaction to onItem as it goes. firstDateFormat is the date
// order tried first; when the file's dates turn out to follow another order, the
// reader calls onReset and starts again (twice at most). Rows whose cells are all
// empty are no transactions. Returns the number delivered.
int ReadCSVTransactions(TCSVConfig config, const QString &fileName, const QString &firstDateFormat,
                        const TImportResetCallback &onReset, const TImportItemCallback &onItem,
                        const TLoadCallback &onLoad);

// Imports a .CSV file: 0 without doing anything when the file is missing or the
// extension (upper-cased, no dot) is not "CSV". dateChoice 0 tries month first,
// 1 day first. The mapping comes from provider (none: CSVConfigProvider()).
int ImportCSVFile(const QString &fileName, const QString &extension, int dateChoice,
                  const TImportResetCallback &onReset, const TImportItemCallback &onItem,
                  const TLoadCallback &onLoad,
                  const TCSVConfigProvider &provider = TCSVConfigProvider());
