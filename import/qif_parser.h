#pragma once
// Reader of QIF files (Quicken Interchange Format).

#include "import/parser_commons.h"

class TParsedAccountRegistry;
class TDateOrderChooser;
class TStatementLineReader;

#include <QString>
#include <QStringList>
#include <QStringView>

class TQIFParser
{
public:
    // One QIF line, split into its code and value.
    struct TagValue {
        QString Tag;       // letter code; two characters for "K" lines
        QString SubTag;    // headers and memo lines: trimmed text before the first ":"
        QString Value;     // text after the code (after the ":" for headers and memos)
        QString FullValue; // the whole text after the code
    };

    static TagValue ParseQIFLine(const QString &line);

    // Reads the file's lines and delivers its transactions as it goes; the
    // accounts it makes are owned by accounts.
    // dateFormat is the first date order to try ("m/d/y" or "d/m/y"); when
    // the dates turn out to follow the other order, reset is called and the
    // reading starts over (once). Returns the delivered count.
    static int ParseStrings(const QStringList &lines, const QString &fileName, TParsedAccountRegistry &accounts,
                            const QString &dateFormat,
                            const TImportResetCallback &reset, const TImportMemorizedItemCallback &memorized,
                            const TImportCategoryItemCallback &category, const TImportItemCallback &receiver,
                            const TLoadCallback &progress);
    // The same for lines given as views (see StatementLineViews), the date
    // order decided by dates.
    static int ParseLines(const QList<QStringView> &lines, const QString &fileName, TParsedAccountRegistry &accounts,
                          TDateOrderChooser &dates,
                          const TImportResetCallback &reset, const TImportMemorizedItemCallback &memorized,
                          const TImportCategoryItemCallback &category, const TImportItemCallback &receiver,
                          const TLoadCallback &progress);
    // The same for an opened file, read in pieces: a change of date order
    // rewinds the file rather than keeping its lines.
    static int ReadStatement(TStatementLineReader &text, const QString &fileName, TParsedAccountRegistry &accounts,
                             TDateOrderChooser &dates, const TImportResetCallback &reset,
                             const TImportMemorizedItemCallback &memorized, const TImportCategoryItemCallback &category,
                             const TImportItemCallback &receiver, const TLoadCallback &progress);
};
