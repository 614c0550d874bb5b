// translation: the language file the translation editor starts from.
#include "cli.h"

#include "i18n/self_translate.h"
#include "i18n/translator.h"

namespace {

// The own lines and the reference lines go through TranslationRows and TranslationLines before
// being written to FILE. REFERENCE must have a translation; LANGUAGE need not have one.
int writeTranslation(const TCliArgs &args)
{
    // Exactly three positionals are required; fewer or more are refused.
    if (args.positional.size() != 3)
        return cliRefuse(QStringLiteral("needs LANGUAGE, REFERENCE and FILE"));
    const QString &language = args.positional[0];
    const QString &reference = args.positional[1];
    TParlexTranslator &translator = ParlexTranslator();
    if (!translator.IsTranslationAvailable(reference)) {
        cliErr() << "error: no translation for " << reference << "\n";
        return cliFailed;
    }
    QStringList referenceLines, ownLines;
    translator.GetLanguageFile(reference, referenceLines);
    // If LANGUAGE has no translation, ownLines stays empty, so the rows rest on REFERENCE's texts
    // alone.
    if (translator.IsTranslationAvailable(language))
        translator.GetLanguageFile(language, ownLines);
    QString error;
    if (!WriteLanguageFile(args.positional[2], TranslationLines(TranslationRows(ownLines, referenceLines)), &error)) {
        cliErr() << "error: cannot write " << args.positional[2] << ": " << error << "\n";
        return cliFailed;
    }
    return cliOk;
}

const TCliRegistration translation(QStringLiteral("translation"),
    {QStringLiteral("translation LANGUAGE REFERENCE FILE  write LANGUAGE's texts (or, when it has none, "
                    "REFERENCE's) as a language file"),
     {}, writeTranslation});

} // namespace
