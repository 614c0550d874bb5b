// languages: the built-in languages with the caption the language menu shows.
#include "cli.h"

#include "i18n/builtin_languages.h"
#include "i18n/language_direction.h"
#include "i18n/translator.h"

#include <QHash>

namespace {

// Captions come from the translator's menu items, keyed by code. Each built-in code is printed as
// a tab-separated line of code, "rtl" or "ltr", and caption. A code with no menu item gets an
// empty caption, because QHash::value returns a default string.
int listLanguages(const TCliArgs &)
{
    QHash<QString, QString> captions;
    for (const TLanguageMenuItem &item : ParlexTranslator().GetLanguageMenuItems())
        captions.insert(item.Code, item.Caption);
    for (const QString &code : BuiltinLanguageCodes()) {
        const char *direction = LanguageLayoutDirection(code) == Qt::RightToLeft ? "rtl" : "ltr";
        cliOut() << code << "\t" << direction << "\t" << captions.value(code) << "\n";
    }
    cliOut().flush();
    return cliOk;
}

const TCliRegistration languages(QStringLiteral("languages"),
    {QStringLiteral("languages   list the built-in languages: code, text direction, language menu caption"), {},
     listLanguages});

} // namespace
