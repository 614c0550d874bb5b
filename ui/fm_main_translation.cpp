// The main window's command for the translation editor.
#include "fm_main.h"

#include "i18n/translator.h"

void TfmMain::AddEditTranslationClick()
{
    const QString code = RunSelfTranslate(ParlexTranslator().GetLanguage());
    // A file saved outside the language folders gives nothing to switch to.
    if (ParlexTranslator().IsTranslationAvailable(code))
        SwitchLanguage(code);
}
