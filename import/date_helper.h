#pragma once
// Reads the date texts of statement files: day/month/year order, separators,
// month names, compact forms, trailing times and weekdays.

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

class TDateHelper
{
public:
    // Converts s into aDate. aDateFormat names the format to try first and
    // receives the one that worked; formats is the list to cycle through
    // (empty: the default list). On failure aDate and aDateFormat are left
    // unchanged and the result is false; a failed text never yields a date.
    static bool ConvertDate(const QString &s, QDate &aDate, QString &aDateFormat,
                            const QStringList &formats = QStringList(), const QLocale &locale = QLocale());

    // "m/d/y", "d/m/y", "y/m/d".
    static const QStringList &GetDefaultDateFormats();
    // Format at index i (negative counts as 0; past the end: empty text).
    static QString GetDateFormatByIndex(int i, const QStringList &formats = QStringList());
    // The locale's date separator, then "/", "-", "." and "'", without repeats.
    static QStringList GetDateSeparators(const QLocale &locale = QLocale());
    // Month 1-12 whose short or long locale name contains text (any case), else 0.
    static int LocateMonth(const QString &text, const QLocale &locale = QLocale());

    // The date separator of a locale's short date format ("/" if it has none).
    static QString LocaleDateSeparator(const QLocale &locale = QLocale());
};

// Statements repeat the same few date texts on many entries: ConvertDate with
// the default formats and locale, remembered per text while the format to try
// first stays the same.
class TDateConversionCache
{
public:
    struct TResult {
        bool Ok = false;
        QDate Date;
        QString Format; // the format that worked; the one given when not Ok
    };
    TResult Convert(const QString &text, const QString &format);
    // The same; a text equal to the one before costs no copy. The result stays
    // valid until the next call.
    const TResult &Convert(QStringView text, const QString &format);

private:
    QString m_format;
    QString m_lastText;
    TResult m_last;
    QHash<QString, TResult> m_results;
};
