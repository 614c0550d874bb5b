// The translation editor creating Austrian German from the built-in German.
#include "shots.h"
#include "i18n/translator.h"
#include "ui/main/fm_main.h"
#include "ui/fm_self_translate.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>

namespace {
const TShotRegistration selfTranslate("translation-editor", [](TShotSession &s) {
    TfmSelfTranslate dialog(ParlexTranslator(), &s.fmMain);
    dialog.FillLists(QStringLiteral("de-de"));
    dialog.rbCreateNewTranslation->setChecked(true);
    for (auto [combo, code] : {std::pair{dialog.cbLanguageLocale, "de-at"}, std::pair{dialog.cbExistingLanguageLocale, "de-de"}}) {
        const int index = combo->findData(QLatin1String(code));
        if (index < 0)
            return false;
        combo->setCurrentIndex(index);
    }
    dialog.LoadClick();
    // Show a few rows of a window's section rather than the file's first lines.
    for (int r = 0; r < dialog.Rows().size(); ++r)
        if (dialog.Rows()[r].Value == QStringLiteral("[TfmSelfTranslate]")) {
            dialog.listTranslation->scrollToItem(dialog.listTranslation->item(r, 0), QAbstractItemView::PositionAtTop);
            dialog.listTranslation->setCurrentCell(r + 2, 1);
            break;
        }
    dialog.show();
    return s.save(dialog, QStringLiteral("translation-editor"));
});
} // namespace
