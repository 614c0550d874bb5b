#include "import/import_parser.h"

#include "import/DateHelper.h"
#include "import/OFXParser.h"
#include "import/QIFParser.h"
#include "import/parse_utils.h"
#include "import/statement_file.h"
#include "i18n/message_text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

enum class TReader { None, OFX, QIF };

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

TStatementRead readStatementFile(const QString &fileName, TDateOrderChooser &dates, TParsedAccountRegistry &accounts,
                                 const TImportResetCallback &reset, const TImportItemCallback &receiver,
                                 const TLoadCallback &progress, const TCSVConfigProvider &csvProvider,
                                 const TStatementReadOptions &options);

TMessageText msgNoSuchFile(u"TDM", 30190);
TMessageText msgIsDirectory(u"TDM", 30191);
TMessageText msgNotRegularFile(u"TDM", 30192);
TMessageText msgCannotRead(u"TDM", 30193);
TMessageText msgTooLarge(u"TDM", 30194);
TMessageText msgNoTransactions(u"TDM", 30195);
TMessageText msgNotAStatement(u"TDM", 30196);

void setProblem(TStatementRead &result, TStatementProblem problem, const QString &detail = QString())
{
    result.Problem = problem;
    result.ProblemDetail = detail;
    result.Error = StatementProblemEnglish(problem, detail);
}

// The reader's message is "cannot read: reason" or the size limit's.
void setReaderProblem(TStatementRead &result, const QString &error)
{
    if (error == StatementFileTooLarge())
        setProblem(result, TStatementProblem::TooLarge);
    else
        setProblem(result, TStatementProblem::CannotRead,
                   error.startsWith(QLatin1String("cannot read: ")) ? error.mid(13) : error);
}

} // namespace

int ParseStatementLines(const QStringList &lines, const QString &fileName, TParsedAccountRegistry &accounts,
                        const QString &firstDateFormat, const TImportResetCallback &reset,
                        const TImportItemCallback &receiver, const TLoadCallback &progress)
{
    QList<QStringView> views;
    views.reserve(lines.size());
    for (const QString &line : lines)
        views.append(line);
    TDateOrderChooser dates(TDateOrderRequest::FirstTried(firstDateFormat));
    return readLines(readerFor(fileName), views, fileName, accounts, dates, reset, receiver, progress);
}

QString StatementProblemEnglish(TStatementProblem problem, const QString &detail)
{
    switch (problem) {
    case TStatementProblem::None: break;
    case TStatementProblem::NoSuchFile: return QStringLiteral("no such file");
    case TStatementProblem::IsDirectory: return QStringLiteral("is a directory");
    case TStatementProblem::NotRegularFile:
        return QStringLiteral("not a regular file (a pipe, socket or device is no statement)");
    case TStatementProblem::CannotRead: return QStringLiteral("cannot read: %1").arg(detail);
    case TStatementProblem::TooLarge: return StatementFileTooLarge();
    case TStatementProblem::NoTransactions: return QStringLiteral("no transactions found in this file");
    case TStatementProblem::NotAStatement:
        return QStringLiteral("no transactions found in this file: not an OFX, QIF or CSV statement");
    }
    return QString();
}

QString StatementProblemText(TStatementProblem problem, const QString &detail)
{
    switch (problem) {
    case TStatementProblem::None: break;
    case TStatementProblem::NoSuchFile: return msgNoSuchFile.text();
    case TStatementProblem::IsDirectory: return msgIsDirectory.text();
    case TStatementProblem::NotRegularFile: return msgNotRegularFile.text();
    case TStatementProblem::CannotRead: return msgCannotRead.format({detail});
    case TStatementProblem::TooLarge: return msgTooLarge.format({int(kMaxStatementFileSize >> 20)});
    case TStatementProblem::NoTransactions: return msgNoTransactions.text();
    case TStatementProblem::NotAStatement: return msgNotAStatement.text();
    }
    return QString();
}

TStatementProblem CheckStatementFileProblem(const QString &fileName, QString *detail)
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
    if (!file.isSequential() && file.size() > kMaxStatementFileSize)
        return TStatementProblem::TooLarge;
    return TStatementProblem::None;
}

QString CheckStatementFile(const QString &fileName)
{
    QString detail;
    const TStatementProblem problem = CheckStatementFileProblem(fileName, &detail);
    return StatementProblemEnglish(problem, detail);
}

TStatementRead ImportStatementFile(const QString &fileName, TDateOrderRequest dateOrder, TParsedAccountRegistry &accounts,
                                   const TImportResetCallback &reset, const TImportItemCallback &receiver,
                                   const TLoadCallback &progress, const TCSVConfigProvider &csvProvider,
                                   const TStatementReadOptions &options)
{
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
        QString detail;
        const TStatementProblem problem = CheckStatementFileProblem(fileName, &detail);
        if (problem != TStatementProblem::None) {
            setProblem(result, problem, detail);
            return result;
        }
    }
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
    if (!text.Open(fileName, &openError)) {
        setReaderProblem(result, openError);
        return result;
    }
    const QString extension = UpperFileExtension(fileName);
    const TReader reader = readerFor(fileName);
    bool bodyFound = true;
    if (extension == QLatin1String("CSV")) {
        const TCSVConfig config = csvProvider ? csvProvider(fileName) : TCSVConfig();
        const bool confirmed = config.complete;
        result.Count = ReadCSVTransactions(config, text, fileName, accounts, dates, reset, receiver, watched);
        result.Cancelled = result.Cancelled || !confirmed;
    } else if (reader == TReader::OFX) {
        TOFXStatementReader ofx(fileName, accounts, watched);
        QList<QStringView> lines;
        while (text.NextLines(lines) && ofx.AddLines(lines)) {
        }
        result.Count = ofx.Finish(receiver);
        bodyFound = ofx.BodyFound();
    } else if (reader == TReader::QIF) {
        result.Count =
            TQIFParser::ReadStatement(text, fileName, accounts, dates, reset, nullptr, nullptr, receiver, watched);
    } else {
        // No reader for the extension: only the text, for showing it.
        QList<QStringView> lines;
        while (text.NextLines(lines)) {
        }
        bodyFound = false;
    }
    keepSource(text);
    if (result.Cancelled)
        return result;
    if (!text.Error().isEmpty())
        setReaderProblem(result, text.Error());
    else if (result.Count == 0)
        setProblem(result, bodyFound ? TStatementProblem::NoTransactions : TStatementProblem::NotAStatement);
    return result;
}

} // namespace
