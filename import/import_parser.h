#pragma once
// Chooses the statement reader for a file.

#include "import/ParserCommons.h"
#include "import/csv_reader.h"

#include <QString>
#include <QStringList>

// Reads already loaded lines with the reader the file's extension names:
// OFX for OFX, QFX, OFC, QBO and ASO (and for a file without extension), QIF
// for QIF with firstDateFormat; any other extension reads nothing. Returns the
// reader's count (0 when nothing was read).
int ParseStatementLines(const QStringList &lines, const QString &fileName, const QString &firstDateFormat,
                        const TImportResetCallback &reset, const TImportItemCallback &receiver,
                        const TLoadCallback &progress);

// Loads and reads a statement file as the import window does: CSV through
// ImportCSVFile (its mapping from csvProvider, none: the installed one), every
// other file through its lines and ParseStatementLines. dateChoice 0 tries
// month first, 1 day first. A file that cannot be read gives 0.
int ImportStatementFile(const QString &fileName, int dateChoice, const TImportResetCallback &reset,
                        const TImportItemCallback &receiver, const TLoadCallback &progress,
                        const TCSVConfigProvider &csvProvider = TCSVConfigProvider());
