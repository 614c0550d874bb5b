#pragma once
// The paper reports are printed on: the size the user's paper locale uses (Letter in
// the United States and Canada, A4 elsewhere) unless the user chose one in the page set-up.
#include <QLocale>
#include <QSizeF>
#include <QString>
#include <optional>

enum class TPaper { Letter, A4 };

// The settings key of the chosen paper ("a4" or "letter"); absent or empty means the locale's.
inline const QString kReportPaperKey = QStringLiteral("Reports\\Paper");

TPaper PaperOfLocale(const QLocale &locale);
// The paper of the environment's paper locale, read as the C library reads it: LC_ALL,
// else LC_PAPER, else LANG ("de_DE.UTF-8"); an English desktop with German paper
// prints on A4. The locale's paper where the first one set names no country ("C").
TPaper PaperOfEnvironment(const QLocale &locale);
// Width and height in millimetres, portrait.
QSizeF PaperSizeMm(TPaper paper);
// "a4", "letter".
QString PaperName(TPaper paper);
// "a4" or "letter", letter case ignored; nothing for other names.
std::optional<TPaper> PaperByName(const QString &name);
// The stored choice when it names a paper, else the environment's (PaperOfEnvironment).
TPaper ChosenPaper(const QString &stored, const QLocale &locale);
