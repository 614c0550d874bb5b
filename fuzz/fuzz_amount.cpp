// libFuzzer target: tolerant amount reading in a point and a comma locale.
#include "import/parser_helper.h"

#include <QLocale>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::French, QLocale::France)};
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QLocale &locale : locales) {
        TParsedAmount value = 12345;
        const bool ok = TryParseAmount(text, value, locale);
        if (!ok && value != 0)
            abort();
        if (ParseAmount(text, locale) != value)
            abort();
        if (ok) {
            // The exact text of the value reads back to the same value.
            TParsedAmount back = 0;
            if (!TryParseLocaleNumber(ParsedAmountToString(value), QLatin1Char('.'), back) || back != value)
                abort();
        }
        TParsedAmount strict = 1;
        if (!TryParseLocaleNumber(text, LocaleDecimalSeparator(locale), strict) && strict != 0)
            abort();
    }
    return 0;
}
