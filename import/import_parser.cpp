#include "import/import_parser.h"

#include "import/DateHelper.h"
#include "import/OFXParser.h"
#include "import/QIFParser.h"
#include "import/parse_utils.h"
#include "import/statement_file.h"

int ParseStatementLines(const QStringList &lines, const QString &fileName, const QString &firstDateFormat,
                        const TImportResetCallback &reset, const TImportItemCallback &receiver,
                        const TLoadCallback &progress)
{
    const QString extension = UpperFileExtension(fileName);
    // A substring test, so that a file without extension is taken as OFX too.
    if (QStringLiteral("OFX,QFX,OFC,QBO,ASO,").contains(extension + QLatin1Char(',')))
        return TOFXParser::ParseStrings(lines, fileName, receiver, progress);
    if (extension == QLatin1String("QIF"))
        return TQIFParser::ParseStrings(lines, fileName, firstDateFormat, reset, nullptr, nullptr, receiver,
                                        progress);
    return 0;
}

namespace {

// ParseStatementLines for lines viewing the file's text.
int parseLineViews(const QList<QStringView> &lines, const QString &fileName, const QString &firstDateFormat,
                   const TImportResetCallback &reset, const TImportItemCallback &receiver,
                   const TLoadCallback &progress)
{
    const QString extension = UpperFileExtension(fileName);
    if (QStringLiteral("OFX,QFX,OFC,QBO,ASO,").contains(extension + QLatin1Char(',')))
        return TOFXParser::ParseLines(lines, fileName, receiver, progress);
    if (extension == QLatin1String("QIF"))
        return TQIFParser::ParseLines(lines, fileName, firstDateFormat, reset, nullptr, nullptr, receiver,
                                      progress);
    return 0;
}

} // namespace

int ImportStatementFile(const QString &fileName, int dateChoice, const TImportResetCallback &reset,
                        const TImportItemCallback &receiver, const TLoadCallback &progress,
                        const TCSVConfigProvider &csvProvider)
{
    const QString extension = UpperFileExtension(fileName);
    if (extension == QLatin1String("CSV"))
        return ImportCSVFile(fileName, extension, dateChoice, reset, receiver, progress, csvProvider);
    // The lines view the text, which lives until the reader is done.
    QString text;
    if (!ReadStatementText(fileName, text))
        return 0;
    return parseLineViews(StatementLineViews(text), fileName, TDateHelper::GetDateFormatByIndex(dateChoice), reset,
                          receiver, progress);
}
