/*
 * Reads a bank statement file into parsed transactions and explains why a file gave none.
 * CheckStatementFileProblem first refuses a path that is missing, is not a regular file, cannot be
 * opened or is too large. readStatementFile then streams the file through one TStatementLineReader
 * into the CSV reader, the OFX reader or the QIF parser, chosen by extension. It turns the text
 * reader's error, the bank's error or an empty count into a TStatementProblem. Each problem has a
 * numbered text, which StatementProblemEnglish or StatementProblemText fills with the system's
 * reason, the bank's message or a size limit. ImportStatementFile owns the date order chooser, and
 * ParseStatementLines serves lines already in memory.
 */
#include "import/import_parser.h"

#include "import/date_helper.h"
#include "import/ofx_parser.h"
#include "import/qif_parser.h"
#include "import/parse_utils.h"
#include "import/statement_file.h"
#include "i18n/message_format.h"
#include "ledger/dm_categories.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// None means there is no line reader: ParseStatementLines then reads nothing, and
// readStatementFile only keeps the text unless the extension is CSV.
enum class TReader { None, OFX, QIF };

// Takes the upper-case extension. For "report.qfx" the test looks for "QFX," in the list, finds
// it, and the file goes to the OFX reader.
TReader readerFor(const QString &fileName)
{
    const QString extension = UpperFileExtension(fileName);
    // A substring test, so that a file without extension is taken as OFX too.
    if (QStringLiteral("OFX,QFX,OFC,QBO,ASO,").contains(extension + QLatin1Char(',')))
        return TReader::OFX;
    if (extension == QLatin1String("QIF"))
        return TReader::QIF;
    return TReader::None;
}

// Hands the lines to the chosen reader. The OFX reader takes neither the date chooser nor reset,
// while the QIF parser gets both, plus two null arguments. None gives 0.
int readLines(TReader reader, const QList<QStringView> &lines, const QString &fileName,
              TParsedAccountRegistry &accounts, TDateOrderChooser &dates, const TImportResetCallback &reset,
              const TImportItemCallback &receiver, const TLoadCallback &progress)
{
    switch (reader) {
    case TReader::OFX:
        return TOFXParser::ParseLines(lines, fileName, accounts, receiver, progress);
    case TReader::QIF:
        return TQIFParser::ParseLines(lines, fileName, accounts, dates, reset, nullptr, nullptr, receiver,
                                      progress);
    case TReader::None:
        break;
    }
    return 0;
}

// Declared ahead because ImportStatementFile, defined above it, calls it; it stays in the
// anonymous namespace.
TStatementRead readStatementFile(const QString &fileName, TDateOrderChooser &dates, TParsedAccountRegistry &accounts,
                                 const TImportResetCallback &reset, const TImportItemCallback &receiver,
                                 const TLoadCallback &progress, const TCSVConfigProvider &csvProvider,
                                 const TStatementReadOptions &options);

// Each text pairs a message number with its English. The %s and %d are filled only by fillProblem,
// and only for the problems it names.
constexpr TDmText kNoSuchFile{30190, "no such file"};
constexpr TDmText kIsDirectory{30191, "is a directory"};
constexpr TDmText kNotRegularFile{30192, "not a regular file (a pipe, socket or device is no statement)"};
constexpr TDmText kCannotRead{30193, "cannot read: %s"};
constexpr TDmText kTooLarge{30194, "file too large: a statement file has at most %d MB"};
constexpr TDmText kNoTransactions{30195, "no transactions found in this file"};
constexpr TDmText kNotAStatement{30196, "no transactions found in this file: not an OFX, QIF or CSV statement"};
constexpr TDmText kBankRefused{30206, "no transactions found in this file: the bank answered with an error: %s"};
constexpr TDmText kLineTooLong{30207, "not a statement: it has a line of more than %d MB"};

// Error always gets the English text; the translated one is made on demand from Problem and
// ProblemDetail by TStatementRead::ErrorText.
void setProblem(TStatementRead &result, TStatementProblem problem, const QString &detail = QString())
{
    result.Problem = problem;
    result.ProblemDetail = detail;
    result.Error = StatementProblemEnglish(problem, detail);
}

// The reader's message is "cannot read: reason" or the size limit's.
void setReaderProblem(TStatementRead &result, const QString &error)
{
    // The two limits are told apart by comparing with their exact texts. Any other message has its
    // 13-character prefix cut, so "cannot read: Permission denied" leaves "Permission denied" as
    // the detail.
    if (error == StatementFileTooLarge())
        setProblem(result, TStatementProblem::TooLarge);
    else if (error == StatementLineTooLong())
        setProblem(result, TStatementProblem::LineTooLong);
    else
        setProblem(result, TStatementProblem::CannotRead,
                   error.startsWith(QLatin1String("cannot read: ")) ? error.mid(13) : error);
}

} // namespace

int ParseStatementLines(const QStringList &lines, const QString &fileName, TParsedAccountRegistry &accounts,
                        const QString &firstDateFormat, const TImportResetCallback &reset,
                        const TImportItemCallback &receiver, const TLoadCallback &progress)
{
    // The views point into lines, which the caller keeps alive for the whole call.
    QList<QStringView> views;
    views.reserve(lines.size());
    for (const QString &line : lines)
        views.append(line);
    // The QIF reader tries firstDateFormat first; this chooser's decision is not returned to the
    // caller.
    TDateOrderChooser dates(TDateOrderRequest::FirstTried(firstDateFormat));
    return readLines(readerFor(fileName), views, fileName, accounts, dates, reset, receiver, progress);
}

namespace {

// None falls through to a default-constructed text held in a static, because a reference to it is
// returned.
const TDmText &problemText(TStatementProblem problem)
{
    static const TDmText none;
    switch (problem) {
    case TStatementProblem::None: break;
    case TStatementProblem::NoSuchFile: return kNoSuchFile;
    case TStatementProblem::IsDirectory: return kIsDirectory;
    case TStatementProblem::NotRegularFile: return kNotRegularFile;
    case TStatementProblem::CannotRead: return kCannotRead;
    case TStatementProblem::TooLarge: return kTooLarge;
    case TStatementProblem::NoTransactions: return kNoTransactions;
    case TStatementProblem::NotAStatement: return kNotAStatement;
    case TStatementProblem::BankRefused: return kBankRefused;
    case TStatementProblem::LineTooLong: return kLineTooLong;
    }
    return none;
}

// Only four problems carry an argument. The size limits are shifted right by 20 bits into whole
// mebibytes: a limit of 67108864 would show as 64, and any remainder below one mebibyte is
// dropped.
QString fillProblem(const QString &text, TStatementProblem problem, const QString &detail)
{
    if (problem == TStatementProblem::CannotRead || problem == TStatementProblem::BankRefused)
        return formatMessage(text, {detail});
    if (problem == TStatementProblem::TooLarge)
        return formatMessage(text, {int(kMaxStatementFileSize >> 20)});
    if (problem == TStatementProblem::LineTooLong)
        return formatMessage(text, {int(kMaxStatementLineChars >> 20)});
    return text;
}

} // namespace

QString StatementProblemEnglish(TStatementProblem problem, const QString &detail)
{
    return fillProblem(QString::fromUtf8(problemText(problem).English), problem, detail);
}

QString StatementProblemText(TStatementProblem problem, const QString &detail)
{
    return fillProblem(DmTextOf(problemText(problem)), problem, detail);
}

// The checks run cheapest first and stop at the first that fails. detail is written only for
// CannotRead, where it gets the system's reason, and is cleared for LineTooLong.
TStatementProblem CheckStatementFileProblem(const QString &fileName, QString *detail, bool lines)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return TStatementProblem::NoSuchFile;
    if (info.isDir())
        return TStatementProblem::IsDirectory;
    // Opening a pipe waits for a writer, a device may never end: only a file on disk
    // is a statement (a link to one is followed).
    if (!info.isFile())
        return TStatementProblem::NotRegularFile;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (detail)
            *detail = file.errorString();
        return TStatementProblem::CannotRead;
    }
    // Both the size test and the line test are skipped for a sequential device, whose size is not
    // known ahead.
    if (!file.isSequential() && file.size() > kMaxStatementFileSize)
        return TStatementProblem::TooLarge;
    // A file without line breaks (a disk image, a run of zero bytes) is refused
    // before anything reads it line by line.
    if (lines && !file.isSequential() && !StatementLinesAreShort(file)) {
        if (detail)
            detail->clear();
        return TStatementProblem::LineTooLong;
    }
    return TStatementProblem::None;
}

QString CheckStatementFile(const QString &fileName, bool lines)
{
    QString detail;
    const TStatementProblem problem = CheckStatementFileProblem(fileName, &detail, lines);
    return StatementProblemEnglish(problem, detail);
}

TStatementRead ImportStatementFile(const QString &fileName, TDateOrderRequest dateOrder, TParsedAccountRegistry &accounts,
                                   const TImportResetCallback &reset, const TImportItemCallback &receiver,
                                   const TLoadCallback &progress, const TCSVConfigProvider &csvProvider,
                                   const TStatementReadOptions &options)
{
    // The chooser lives here so that its decision is copied into the result even when the read
    // failed or was cancelled.
    TDateOrderChooser dates(dateOrder);
    TStatementRead result = readStatementFile(fileName, dates, accounts, reset, receiver, progress, csvProvider, options);
    result.Dates = dates.Decision();
    return result;
}

namespace {

TStatementRead readStatementFile(const QString &fileName, TDateOrderChooser &dates, TParsedAccountRegistry &accounts,
                                 const TImportResetCallback &reset, const TImportItemCallback &receiver,
                                 const TLoadCallback &progress, const TCSVConfigProvider &csvProvider,
                                 const TStatementReadOptions &options)
{
    TStatementRead result;
    {
        // Opening the text looks at every line once (a long one is refused there).
        QString detail;
        // lines is false here because the line reader refuses a long line itself, so the file is
        // not scanned twice.
        const TStatementProblem problem = CheckStatementFileProblem(fileName, &detail, false);
        if (problem != TStatementProblem::None) {
            setProblem(result, problem, detail);
            return result;
        }
    }
    // Wraps progress: a refusal at a progress step marks the result as cancelled. That flag later
    // stops a cancelled read from being reported as a file without transactions.
    const TLoadCallback watched = [&](int loadmode, int number) {
        const bool goOn = CallLoad(progress, loadmode, number);
        if (loadmode == lmProgress && !goOn)
            result.Cancelled = true;
        return goOn;
    };
    const auto keepSource = [&](const TStatementLineReader &text) {
        result.Source = text.KeptText();
        result.SourceWhole = text.KeptWhole();
    };
    // Every reader takes the file piece by piece: the memory is that of the
    // parsed entries, not of the file.
    TStatementLineReader text(options.PieceBytes);
    text.KeepText(options.KeepSourceChars);
    QString openError;
    // An open failure is reported through the same message comparison as a read failure.
    if (!text.Open(fileName, &openError)) {
        setReaderProblem(result, openError);
        return result;
    }
    const QString extension = UpperFileExtension(fileName);
    const TReader reader = readerFor(fileName);
    bool bodyFound = true;
    QString bankError;
    // CSV is picked by extension before readerFor is consulted. A preset's date order is passed on
    // only when it is 0 or 1; -1, which keepCSVPreset stores when the dates decided nothing,
    // leaves the chooser free. An incomplete mapping marks the read cancelled, so no problem is
    // set for it.
    if (extension == QLatin1String("CSV")) {
        const TCSVConfig config = csvProvider ? csvProvider(fileName) : TCSVConfig();
        const bool confirmed = config.complete;
        // The order a preset of this layout was confirmed with decides where the dates do not.
        if (confirmed && (config.DateOrder == 0 || config.DateOrder == 1))
            dates.PreferPresetOrder(TDateOrder(config.DateOrder), config.PresetName);
        result.Count = ReadCSVTransactions(config, text, fileName, accounts, dates, reset, receiver, watched);
        result.Cancelled = result.Cancelled || !confirmed;
    } else if (reader == TReader::OFX) {
        TOFXStatementReader ofx(fileName, accounts, watched);
        QList<QStringView> lines;
        // Feeds the OFX reader piece by piece until the text ends or the reader stops taking
        // lines; Finish then delivers the entries and returns their count.
        while (text.NextLines(lines) && ofx.AddLines(lines)) {
        }
        result.Count = ofx.Finish(receiver);
        bodyFound = ofx.BodyFound();
        bankError = ofx.BankError();
    } else if (reader == TReader::QIF) {
        result.Count =
            TQIFParser::ReadStatement(text, fileName, accounts, dates, reset, nullptr, nullptr, receiver, watched);
    } else {
        // No reader for the extension: only the text, for showing it.
        QList<QStringView> lines;
        // Drains the file only so that keepSource can keep its text.
        while (text.NextLines(lines)) {
        }
        bodyFound = false;
    }
    // Taken before the cancel test, so a cancelled read still returns the text read so far.
    keepSource(text);
    if (result.Cancelled)
        return result;
    // The order decides the reason. A reader error wins, then the bank's error, then an empty
    // count, which is NotAStatement when no OFX body or no reader was found. A count above 0 with
    // no reader error leaves Error empty.
    if (!text.Error().isEmpty())
        setReaderProblem(result, text.Error());
    else if (result.Count == 0 && !bankError.isEmpty())
        setProblem(result, TStatementProblem::BankRefused, bankError);
    else if (result.Count == 0)
        setProblem(result, bodyFound ? TStatementProblem::NoTransactions : TStatementProblem::NotAStatement);
    return result;
}

} // namespace
