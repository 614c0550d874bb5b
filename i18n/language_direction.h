#pragma once
// Which way a language's text runs, for the windows' layout direction.
#include <QString>
#include <Qt>

// Qt::RightToLeft for a language written right to left (ar-sy, he-il, ...);
// Qt::LeftToRight for every other code, "default" and codes no locale knows.
Qt::LayoutDirection LanguageLayoutDirection(const QString &code);
