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

int ImportStatementFile(const QString &fileName, int dateChoice, const TImportResetCallback &reset,
                        const TImportItemCallback &receiver, const TLoadCallback &progress,
                        const TCSVConfigProvider &csvProvider)
{
    const QString extension = UpperFileExtension(fileName);
    if (extension == QLatin1String("CSV"))
        return ImportCSVFile(fileName, extension, dateChoice, reset, receiver, progress, csvProvider);
    QStringList lines;
    if (!LoadStatementLines(fileName, lines))
        return 0;
    return ParseStatementLines(lines, fileName, TDateHelper::GetDateFormatByIndex(dateChoice), reset, receiver,
                               progress);
}
