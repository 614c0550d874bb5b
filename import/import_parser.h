#pragma once
// Chooses the statement reader for a file.

#include "import/ParserCommons.h"
#include "import/csv_reader.h"
#include "import/date_order.h"

#include <QString>
#include <QStringList>

class TParsedAccountRegistry;

// Reads already loaded lines with the reader the file's extension names:
// OFX for OFX, QFX, OFC, QBO and ASO (and for a file without extension), QIF
// for QIF with firstDateFormat; any other extension reads nothing. The accounts
// read are made in accounts. Returns the reader's count (0 when nothing was read).
int ParseStatementLines(const QStringList &lines, const QString &fileName, TParsedAccountRegistry &accounts,
                        const QString &firstDateFormat, const TImportResetCallback &reset,
                        const TImportItemCallback &receiver, const TLoadCallback &progress);

// How reading a statement file ended.
struct TStatementRead
{
    int Count = 0;          // transactions delivered
    bool Cancelled = false; // stopped by the progress operation, or the CSV mapping was not confirmed
    QString Error;          // why the file gave nothing; empty when it was read or cancelled
    TDateOrderDecision Dates; // how the dates of a QIF or CSV file were read
};

// Loads and reads a statement file as the import window does: CSV through
// ImportCSVFile (its mapping from csvProvider), every other file through its
// lines and ParseStatementLines, the date order of QIF and CSV decided as dateOrder asks.
// A file that is missing, too large or unreadable, or in which no transaction
// is found, gives the reason in Error.
TStatementRead ImportStatementFile(const QString &fileName, TDateOrderRequest dateOrder, TParsedAccountRegistry &accounts,
                                   const TImportResetCallback &reset, const TImportItemCallback &receiver,
                                   const TLoadCallback &progress, const TCSVConfigProvider &csvProvider);

// Whether fileName can be read as a statement at all: empty when it can, else
// "no such file", "file too large" or "cannot read: ..." (the system's reason).
QString CheckStatementFile(const QString &fileName);
