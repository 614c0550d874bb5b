#pragma once
// How the text of a learned category rule is kept: the write layer stores it
// and the import matches it, so both read it through this one function.
#include <QString>

inline constexpr int MaxPatternLength = 200;

// Trimmed, upper case, the first 200 characters.
inline QString NormalisePatternText(const QString &text) { return text.trimmed().toUpper().left(MaxPatternLength); }
