// libFuzzer target: date texts of statement files.
#include "import/date_helper.h"

#include <QLocale>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One locale with English month names and one with German; every input is run through both,
    // converting and locating a month in each.
    static const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::German, QLocale::Germany)};
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QLocale &locale : locales) {
        for (int i = 0; i < 3; ++i) {
            // A fixed sentinel: a failed conversion must leave both date and format exactly as
            // they were, which the second check tests.
            const QDate before(1999, 9, 9);
            QDate date = before;
            const QString first = TDateHelper::GetDateFormatByIndex(i);
            QString format = first;
            const bool ok = TDateHelper::ConvertDate(text, date, format, {}, locale);
            // On success ConvertDate may replace the format, but only with one of
            // GetDefaultDateFormats().
            if (ok && (!date.isValid() || date.year() > 9999 || !TDateHelper::GetDefaultDateFormats().contains(format)))
                abort();
            if (!ok && (date != before || format != first))
                abort();
        }
        const int month = TDateHelper::LocateMonth(text, locale);
        // Zero passes as well as 1 to 12; any other value aborts.
        if (month < 0 || month > 12)
            abort();
    }
    return 0;
}
