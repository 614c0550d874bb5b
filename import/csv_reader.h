#pragma once
// Turns the rows of a mapped CSV statement into parsed transactions.
#include <QString>

#include <functional>

#include "import/parser_commons.h"
#include "import/csv_config.h"

class TParsedAccountRegistry;
class TDateOrderChooser;
class TStatementLineReader;

// Asks for the column mapping of a file (the mapping dialog in the program;
// tests and the command line give their own answer).
using TCSVConfigProvider = std::function<TCSVConfig(const QString &fileName)>;

// How much of a file GuessCSVConfig reads to name its columns.
inline constexpr qsizetype kCSVGuessChars = qsizetype(256) << 10;

// The mapping the dialog proposes before the user changes anything: the file
// opened with the separator (empty: the locale's list separator) and every
// column guessed from its name (from its first kCSVGuessChars characters).
// Not complete when the file cannot be opened.
TCSVConfig GuessCSVConfig(const QString &fileName, const QString &separator = QString());

// Reads every data row of config's data into one account (file name = fileName)
// made in accounts, and hands each transaction to onItem as it goes. firstDateFormat is the date
// order tried first; when the file's dates turn out to follow the other order, the
// reader calls onReset and starts again (once). Rows whose cells are all
// empty are no transactions. A date that cannot be read is today's, marked
// unreadable. Returns the number delivered.
int ReadCSVTransactions(TCSVConfig config, const QString &fileName, TParsedAccountRegistry &accounts,
                        const QString &firstDateFormat,
                        const TImportResetCallback &onReset, const TImportItemCallback &onItem,
                        const TLoadCallback &onLoad);
// The same with the date order decided by dates.
int ReadCSVTransactions(TCSVConfig config, const QString &fileName, TParsedAccountRegistry &accounts,
                        TDateOrderChooser &dates, const TImportResetCallback &onReset,
                        const TImportItemCallback &onItem, const TLoadCallback &onLoad);
// The same from an opened file, read piece by piece (the mapping's data set
// gives only the separator and whether the first row is a header).
int ReadCSVTransactions(TCSVConfig config, TStatementLineReader &text, const QString &fileName,
                        TParsedAccountRegistry &accounts, TDateOrderChooser &dates,
                        const TImportResetCallback &onReset, const TImportItemCallback &onItem,
                        const TLoadCallback &onLoad);

// Imports a .CSV file: 0 without doing anything when the file is missing or the
// extension (upper-cased, no dot) is not "CSV". dateChoice 0 tries month first,
// 1 day first. The mapping comes from provider; without one nothing is read.
int ImportCSVFile(const QString &fileName, const QString &extension, int dateChoice,
                  TParsedAccountRegistry &accounts, const TImportResetCallback &onReset,
                  const TImportItemCallback &onItem, const TLoadCallback &onLoad,
                  const TCSVConfigProvider &provider);
int ImportCSVFile(const QString &fileName, const QString &extension, TDateOrderChooser &dates,
                  TParsedAccountRegistry &accounts, const TImportResetCallback &onReset,
                  const TImportItemCallback &onItem, const TLoadCallback &onLoad,
                  const TCSVConfigProvider &provider);
