#pragma once
// Chooses the statement reader for a file.

#include "import/parser_commons.h"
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

// Why a statement file gave nothing.
enum class TStatementProblem {
    None,
    NoSuchFile,
    IsDirectory,
    NotRegularFile,
    CannotRead,     // the system's reason in the detail
    TooLarge,
    NoTransactions,
    NotAStatement,  // no transaction, and the file is no OFX, QIF or CSV statement
    BankRefused,    // no transaction, and the bank's answer in the OFX file is an error (its message in the detail)
    LineTooLong,    // a line longer than any statement has (a file without line breaks)
};

// The problem's text in English (the command line's, and TStatementRead::Error).
QString StatementProblemEnglish(TStatementProblem problem, const QString &detail = QString());
// The same in the program's language, for a window.
QString StatementProblemText(TStatementProblem problem, const QString &detail = QString());

// How reading a statement file ended.
struct TStatementRead
{
    int Count = 0;          // transactions delivered
    bool Cancelled = false; // stopped by the progress operation, or the CSV mapping was not confirmed
    QString Error;          // why the file gave nothing, in English; empty when it was read or cancelled
    TStatementProblem Problem = TStatementProblem::None;
    QString ProblemDetail;  // the system's reason of CannotRead, the bank's message of BankRefused
    TDateOrderDecision Dates; // how the dates of a QIF or CSV file were read
    // The file's text as read, at most the characters asked for (see ImportStatementFile).
    QString Source;
    bool SourceWhole = false; // Source holds the whole file
    // The Error in the program's language.
    QString ErrorText() const { return StatementProblemText(Problem, ProblemDetail); }
};

// How ImportStatementFile reads.
struct TStatementReadOptions
{
    qsizetype PieceBytes = qsizetype(256) << 10; // bytes of the file read at a time
    qsizetype KeepSourceChars = 0;                // characters of the text kept in TStatementRead::Source
};

// Loads and reads a statement file as the import window does: CSV through
// ImportCSVFile (its mapping from csvProvider), every other file through its
// lines and ParseStatementLines, the date order of QIF and CSV decided as dateOrder asks.
// A file that is missing, too large or unreadable, or in which no transaction
// is found, gives the reason in Error.
TStatementRead ImportStatementFile(const QString &fileName, TDateOrderRequest dateOrder, TParsedAccountRegistry &accounts,
                                   const TImportResetCallback &reset, const TImportItemCallback &receiver,
                                   const TLoadCallback &progress, const TCSVConfigProvider &csvProvider,
                                   const TStatementReadOptions &options = {});

// Whether fileName can be read as a statement at all: empty when it can, else
// "no such file", "file too large", "not a statement: it has a line of more
// than ..." or "cannot read: ..." (the system's reason). Without lines, the
// length of the lines is left to the reading (which refuses a long one too).
QString CheckStatementFile(const QString &fileName, bool lines = true);
// The same as a problem (None when it can be read), the system's reason in detail.
TStatementProblem CheckStatementFileProblem(const QString &fileName, QString *detail = nullptr, bool lines = true);
