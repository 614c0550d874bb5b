#include "import/import_parser.h"

#include "import/DateHelper.h"
#include "import/OFXParser.h"
#include "import/QIFParser.h"
#include "import/parse_utils.h"
#include "import/statement_file.h"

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

// Whether the lines are a statement of the reader's kind (an OFX file needs its
// <OFX> tag; a QIF file has no mark of its own).
bool isStatement(TReader reader, const QList<QStringView> &lines)
{
    switch (reader) {
    case TReader::OFX:
        return std::any_of(lines.begin(), lines.end(), [](QStringView l) { return OFXBodyStartInLine(l) >= 0; });
    case TReader::QIF:
        return true;
    case TReader::None:
        break;
    }
    return false;
}

const QString kNoTransactions = QStringLiteral("no transactions found in this file");

TStatementRead readStatementFile(const QString &fileName, TDateOrderChooser &dates, TParsedAccountRegistry &accounts,
                                 const TImportResetCallback &reset, const TImportItemCallback &receiver,
                                 const TLoadCallback &progress, const TCSVConfigProvider &csvProvider);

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

QString CheckStatementFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return QStringLiteral("no such file");
    if (info.isDir())
        return QStringLiteral("is a directory");
    // Opening a pipe waits for a writer, a device may never end: only a file on disk
    // is a statement (a link to one is followed).
    if (!info.isFile())
        return QStringLiteral("not a regular file (a pipe, socket or device is no statement)");
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read: %1").arg(file.errorString());
    if (!file.isSequential() && file.size() > kMaxStatementFileSize)
        return StatementFileTooLarge();
    return QString();
}

TStatementRead ImportStatementFile(const QString &fileName, TDateOrderRequest dateOrder, TParsedAccountRegistry &accounts,
                                   const TImportResetCallback &reset, const TImportItemCallback &receiver,
                                   const TLoadCallback &progress, const TCSVConfigProvider &csvProvider)
{
    TDateOrderChooser dates(dateOrder);
    TStatementRead result = readStatementFile(fileName, dates, accounts, reset, receiver, progress, csvProvider);
    result.Dates = dates.Decision();
    return result;
}

namespace {

TStatementRead readStatementFile(const QString &fileName, TDateOrderChooser &dates, TParsedAccountRegistry &accounts,
                                 const TImportResetCallback &reset, const TImportItemCallback &receiver,
                                 const TLoadCallback &progress, const TCSVConfigProvider &csvProvider)
{
    TStatementRead result;
    result.Error = CheckStatementFile(fileName);
    if (!result.Error.isEmpty())
        return result;
    const TLoadCallback watched = [&](int loadmode, int number) {
        const bool goOn = CallLoad(progress, loadmode, number);
        if (loadmode == lmProgress && !goOn)
            result.Cancelled = true;
        return goOn;
    };
    const QString extension = UpperFileExtension(fileName);
    if (extension == QLatin1String("CSV")) {
        bool confirmed = false;
        const TCSVConfigProvider ask = [&](const QString &file) {
            TCSVConfig config = csvProvider ? csvProvider(file) : TCSVConfig();
            confirmed = config.complete;
            return config;
        };
        result.Count = ImportCSVFile(fileName, extension, dates, accounts, reset, receiver, watched, ask);
        result.Cancelled = result.Cancelled || !confirmed;
        if (result.Count == 0 && !result.Cancelled)
            result.Error = kNoTransactions;
        return result;
    }
    if (readerFor(fileName) == TReader::OFX) {
        // Read piece by piece: the memory is that of the parsed entries, not of the file.
        TStatementLineReader text;
        if (!text.Open(fileName, &result.Error))
            return result;
        TOFXStatementReader ofx(fileName, accounts, watched);
        QList<QStringView> lines;
        while (text.NextLines(lines) && ofx.AddLines(lines)) {
        }
        result.Count = ofx.Finish(receiver);
        if (!text.Error().isEmpty() && !result.Cancelled) {
            result.Error = text.Error();
        } else if (result.Count == 0 && !result.Cancelled) {
            result.Error = ofx.BodyFound() ? kNoTransactions
                                           : kNoTransactions + QStringLiteral(": not an OFX, QIF or CSV statement");
        }
        return result;
    }
    // The lines view the text, which lives until the reader is done.
    QString text;
    if (!ReadStatementText(fileName, text, &result.Error))
        return result;
    const QList<QStringView> lines = StatementLineViews(text);
    const TReader reader = readerFor(fileName);
    result.Count = readLines(reader, lines, fileName, accounts, dates, reset, receiver, watched);
    if (result.Count == 0 && !result.Cancelled)
        result.Error = isStatement(reader, lines)
                           ? kNoTransactions
                           : kNoTransactions + QStringLiteral(": not an OFX, QIF or CSV statement");
    return result;
}

} // namespace
