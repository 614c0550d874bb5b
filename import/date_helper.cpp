/*
 * Reads the date texts of statements into QDate values. ConvertDate reshapes a text (cuts a
 * trailing time or weekday, turns the locale's and the common separators into "/", splits compact
 * forms), breaks it into three parts and tries the formats of its list in turn, starting at the
 * one the caller names, until one gives a valid date. localeTexts keeps, per thread, the
 * separators and upper-cased month names of the last locale asked for, and GetDateSeparators,
 * LocateMonth and ConvertDate all read them from there. TDateConversionCache puts ConvertDate
 * behind a per-text memory that is dropped whenever the first-tried format changes.
 */
#include "import/date_helper.h"
#include "base/clock.h"

#include "import/parse_utils.h"

namespace {

bool isBlankOrControl(QChar ch)
{
    // Only space and the C0 control characters count; a non-breaking or other Unicode space is no
    // blank here and stays inside a part.
    return ch.unicode() <= 0x20;
}

// Splits at "/" and at runs of blanks or control characters; a part that
// starts with a double quote runs to its closing quote ("" is a quote inside).
// Empty parts between two "/" and after a final "/" are kept.
QStringList splitDateParts(const QString &s)
{
    // For example "12 / 3/ 2020" gives "12", "3", "2020", and "1//2020" gives "1", "", "2020".
    QStringList parts;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && isBlankOrControl(s.at(i)))
        ++i;
    while (i < n) {
        QString part;
        if (s.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (s.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && s.at(i + 1) == QLatin1Char('"')) {
                        part += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += s.at(i++);
            }
        } else {
            const qsizetype from = i;
            while (i < n && !isBlankOrControl(s.at(i)) && s.at(i) != QLatin1Char('/'))
                ++i;
            part = s.mid(from, i - from);
        }
        parts.append(part);
        while (i < n && isBlankOrControl(s.at(i)))
            ++i;
        if (i < n && s.at(i) == QLatin1Char('/')) {
            // A final "/" adds an empty part, so "1/2/" keeps three parts and ConvertDate does not
            // take it for a two-part date in the current year.
            if (i + 1 == n)
                parts.append(QString());
            ++i;
            while (i < n && isBlankOrControl(s.at(i)))
                ++i;
        }
    }
    return parts;
}

// Positions of day, month and year in a "m/d/y" style format: three parts,
// each known by its first letter (any case).
bool formatOrder(const QString &format, int &dayAt, int &monthAt, int &yearAt)
{
    // Only the first letter of each part counts: "mm/dd/yyyy" gives month 0, day 1, year 2. A
    // format with other than three parts, or with a letter missing (as "d/d/y", whose month stays
    // -1), is refused.
    dayAt = monthAt = yearAt = -1;
    const qsizetype n = format.size();
    int part = 0;
    bool partStart = true;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = format.at(i);
        if (ch == QLatin1Char('/')) {
            if (++part > 2)
                return false;
            partStart = true;
            continue;
        }
        if (partStart) {
            const QChar letter = ch.toLower();
            if (letter == QLatin1Char('d'))
                dayAt = part;
            else if (letter == QLatin1Char('m'))
                monthAt = part;
            else if (letter == QLatin1Char('y'))
                yearAt = part;
            partStart = false;
        }
    }
    return part == 2 && dayAt >= 0 && monthAt >= 0 && yearAt >= 0;
}

bool tryFormat(const QStringList &parts, const QString &format, const QLocale &locale, QDate &date)
{
    int dayAt = -1, monthAt = -1, yearAt = -1;
    if (!formatOrder(format, dayAt, monthAt, yearAt))
        return false;

    // ConvertDate always passes exactly three parts, so each index 0-2 from formatOrder is in
    // range.
    const int day = TextToIntDef(parts.at(dayAt), 0);
    if (day <= 0)
        return false;
    int year = TextToIntDef(parts.at(yearAt), 0);
    if (year < 0)
        return false;
    // Two-digit years pivot at 50: 49 becomes 2049, 50 becomes 1950.
    if (year < 100)
        year += year < 50 ? 2000 : 1900;
    int month = TextToIntDef(parts.at(monthAt), 0);
    // A month part that gives 0 is looked up by name instead, so a text such as "31 Jan 2020" can
    // read with "d/m/y".
    if (month == 0)
        month = TDateHelper::LocateMonth(parts.at(monthAt), locale);
    if (month <= 0)
        return false;
    // The ledger's date range ends with year 9999.
    if (year > 9999 || !QDate::isValid(year, month, day))
        return false;
    date = QDate(year, month, day);
    return true;
}

// The locale texts that date reading needs, computed once per locale: a
// statement converts thousands of dates with the same locale.
struct LocaleDateTexts {
    QLocale locale;
    QStringList separators;
    QStringList shortMonths; // upper-cased, index 0 = January
    QStringList longMonths;
};

const LocaleDateTexts &localeTexts(const QLocale &locale)
{
    thread_local LocaleDateTexts cache{QLocale::c(), {}, {}, {}};
    thread_local bool filled = false;
    // Only the last locale is kept: a call with another locale refills the entry, and a reference
    // returned earlier on this thread then shows the new texts.
    if (!filled || !(cache.locale == locale)) {
        cache.locale = locale;
        cache.separators.clear();
        // The locale's own separator comes first; a fixed one equal to it is not added again, so a
        // locale using "/" gives four entries, not five.
        for (const QString &sep : {TDateHelper::LocaleDateSeparator(locale), QStringLiteral("/"), QStringLiteral("-"),
                                   QStringLiteral("."), QStringLiteral("'")}) {
            if (!cache.separators.contains(sep))
                cache.separators.append(sep);
        }
        cache.shortMonths.clear();
        cache.longMonths.clear();
        for (int m = 1; m <= 12; ++m) {
            cache.shortMonths.append(locale.monthName(m, QLocale::ShortFormat).toUpper());
            cache.longMonths.append(locale.monthName(m, QLocale::LongFormat).toUpper());
        }
        filled = true;
    }
    return cache;
}

} // namespace

const QStringList &TDateHelper::GetDefaultDateFormats()
{
    static const QStringList formats = QStringLiteral("m/d/y,d/m/y,y/m/d").split(QLatin1Char(','));
    return formats;
}

QString TDateHelper::GetDateFormatByIndex(int i, const QStringList &formats)
{
    const QStringList &list = formats.isEmpty() ? GetDefaultDateFormats() : formats;
    if (i < 0)
        i = 0;
    return i < list.size() ? list.at(i) : QString();
}

QString TDateHelper::LocaleDateSeparator(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    // The first character that is not a letter, a blank or inside single quotes (Qt's quoted
    // literal text) is the separator: "dd.MM.yy" gives ".", "M/d/yy" gives "/"; the result is
    // never empty.
    for (QChar ch : format) {
        if (ch == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || ch.isLetter() || ch.isSpace())
            continue;
        return QString(ch);
    }
    return QStringLiteral("/");
}

QStringList TDateHelper::GetDateSeparators(const QLocale &locale)
{
    return localeTexts(locale).separators;
}

int TDateHelper::LocateMonth(const QString &text, const QLocale &locale)
{
    // Empty text is contained in every month name and would read as January, so it is refused
    // first.
    if (text.isEmpty())
        return 0;
    const QString upper = text.toUpper();
    const LocaleDateTexts &texts = localeTexts(locale);
    // The first month whose name contains the text wins, so a short text picks the earliest match:
    // in English "JU" gives 6, not 7, and "MA" gives 3.
    for (int m = 1; m <= 12; ++m) {
        if (texts.shortMonths.at(m - 1).contains(upper) || texts.longMonths.at(m - 1).contains(upper))
            return m;
    }
    return 0;
}

bool TDateHelper::ConvertDate(const QString &s, QDate &aDate, QString &aDateFormat, const QStringList &formats,
                              const QLocale &locale)
{
    const QStringList &list = formats.isEmpty() ? GetDefaultDateFormats() : formats;
    if (list.isEmpty())
        return false;
    QString text = s;

    // A time after the date, or a weekday after it, is cut off.
    const qsizetype b = text.indexOf(QLatin1Char(' '));
    if (b >= 0) {
        const qsizetype k = text.indexOf(QLatin1Char(':'));
        if (k > b) {
            text.truncate(b);
        } else {
            const QString rest = text.mid(b + 1).trimmed().toUpper();
            if (QStringLiteral(",MON,TUE,WED,THU,FRI,SAT,SUN").contains(QLatin1Char(',') + rest))
                text.truncate(b);
        }
    }

    // Every other separator becomes "/", so "31.01.2020" and "2020-01-31" both reach
    // splitDateParts split by "/".
    for (const QString &sep : localeTexts(locale).separators) {
        if (sep == QLatin1String("/") || sep.isEmpty())
            continue;
        if (sep.size() == 1)
            text.replace(sep.at(0), QLatin1Char('/'));
        else
            text.replace(sep, QStringLiteral("/"));
    }

    // Compact year-month-day: 20200131.
    if (!text.contains(QLatin1Char('/')) && text.size() == 8 && TextToIntDef(text.left(4), 0) > 1900)
        text = text.left(4) + QLatin1Char('/') + text.mid(4, 2) + QLatin1Char('/') + text.mid(6, 2);

    QStringList parts = splitDateParts(text);
    // A day and month alone, such as "31/01", take the year of TClock::today().
    if (parts.size() == 2)
        parts.append(QString::number(TClock::today().year()));
    // Any other count falls back to six characters read as three two-digit pieces, "310120" giving
    // "31", "01", "20"; any other length fails.
    if (parts.size() != 3) {
        if (text.size() != 6)
            return false;
        parts = QStringList{text.mid(0, 2), text.mid(2, 2), text.mid(4, 2)};
    }

    qsizetype first = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).compare(aDateFormat, Qt::CaseInsensitive) == 0) {
            first = i;
            break;
        }
    }
    // The list wraps round: with three formats and first = 1 the order is 1, 2, 0. "13/01/2020"
    // with aDateFormat "m/d/y" fails on month 13, reads with "d/m/y", and aDateFormat becomes
    // "d/m/y" for the next call.
    for (qsizetype n = 0; n < list.size(); ++n) {
        const QString &format = list.at((first + n) % list.size());
        QDate date;
        if (tryFormat(parts, format, locale, date)) {
            aDate = date;
            aDateFormat = format;
            return true;
        }
    }
    return false;
}

const TDateConversionCache::TResult &TDateConversionCache::Convert(QStringView text, const QString &format)
{
    if (format == m_format && !m_lastText.isNull() && text == m_lastText)
        return m_last;
    const QString key = text.toString();
    m_last = Convert(key, format);
    m_lastText = key;
    return m_last;
}

TDateConversionCache::TResult TDateConversionCache::Convert(const QString &text, const QString &format)
{
    // A result depends on the format tried first (a text that reads both ways gets that format's
    // date), so a new format drops everything remembered.
    if (format != m_format) {
        m_results.clear();
        m_lastText = QString();
        m_format = format;
    }
    const auto it = m_results.constFind(text);
    if (it != m_results.cend())
        return *it;
    TResult r{false, QDate(), format};
    r.Ok = TDateHelper::ConvertDate(text, r.Date, r.Format);
    // At 4096 texts the whole memory is dropped at once, which keeps it bounded; failed texts are
    // remembered too.
    if (m_results.size() >= 4096)
        m_results.clear();
    m_results.insert(text, r);
    return r;
}
