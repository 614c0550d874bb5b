// The main window's command for the translation editor.
#include "fm_main.h"

#include "i18n/translator.h"
#include "import/data_module.h"

void TfmMain::AddEditTranslationClick()
{
    const QString before = ParlexTranslator().GetLanguage();
    const QString code = RunSelfTranslate(before);
    // A file saved outside the language folders gives nothing to switch to.
    if (!ParlexTranslator().IsTranslationAvailable(code))
        return;
    if (code != before) {
        SwitchLanguage(code);
        return;
    }
    // The editor re-applied the language in use; names built from its texts follow.
    FDm.LoadCategories();
    FDm.LoadScheduleTypes();
    RefreshAllCombos();
}
