/*
 * Builds the budget-file dialog filter from one translatable text made on first use.
 */
#include "budget_file_filter.h"

#include "i18n/message_text.h"

TMessageText &BudgetFilesText()
{
    static TMessageText text(u"TfmMain", 29127);
    return text;
}

QString BudgetFileFilter()
{
    return BudgetFilesText().text() + QStringLiteral(" (*.tlwf *.mdb)");
}
