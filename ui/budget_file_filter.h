#pragma once
// The file dialogs' filter for budget files, from the main window's text "%s Files".
#include <QString>

class TMessageText;

// The translatable "Tallowby Files" (the main window's table applies it).
TMessageText &BudgetFilesText();
// "Tallowby Files (*.tlwf *.mdb)" in the current language.
QString BudgetFileFilter();
// The extension a budget file gets when the user types none.
inline constexpr const char *BudgetFileSuffix = "tlwf";
