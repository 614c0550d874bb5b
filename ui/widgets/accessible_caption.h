#pragma once
// A caption as a screen reader is to say it.
#include <QString>

// Without its mnemonic mark ("&Save" and "保存(&S)" say "Save" and "保存"), a doubled
// "&&" as the one "&" it shows, and without a trailing colon.
QString AccessibleCaption(const QString &caption);
