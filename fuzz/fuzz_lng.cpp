// libFuzzer target: the language file reader and the placeholder filling that
// every translated text goes through.
#include "i18n/lng_file.h"
#include "i18n/message_format.h"
#include "i18n/translatable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TLanguageFileContent content = ParseLanguageFile(bytes);

    const QVariantList args{QStringLiteral("Food"), 42, 2.5, QString()};
    qsizetype checked = 0;
    for (const TLanguageSection &section : content) {
        if (++checked <= 16) {
            const QStringList *found = FindSectionLines(content, section.name);
            if (!found || found->isEmpty())
                __builtin_trap(); // every entry holds at least one line and is findable
        }
        for (const QString &line : section.lines) {
            const TTranslationLine entry = ParseTranslationLine(line);
            const QString shown = TextForKey(entry.key, entry.value);
            (void)formatMessage(shown, args);
            (void)formatMessage(shown, {});
        }
    }
    (void)FindSectionLines(content, QStringLiteral("TfmMain"));
    (void)formatMessage(QString::fromUtf8(bytes), args);
    return 0;
}
