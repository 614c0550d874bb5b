#pragma once
// Colours that carry a meaning, fitted to the palette in use, so that a light and a dark desktop both read well.
#include "ledger/colors.h"

#include <QColor>
#include <QPalette>

// The contrast ratio of two colours as the accessibility guidelines define it: 1 (same) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);
// Text is to read at least this well against what it is drawn on.
constexpr double kReadableContrast = 4.5;

// Whether the palette draws light text on a dark base.
bool IsDarkPalette(const QPalette &palette);

// foreground, or the nearest shade of it (towards black or white) that reads on background.
QColor ReadableOn(const QColor &foreground, const QColor &background, double ratio = kReadableContrast);

// A background that says what meaning says (green for income, yellow for a match, ...) under the
// palette's text: the colour itself on a light palette, a deep shade of it on a dark one.
QColor MeaningBackground(const QColor &meaning, const QPalette &palette);

// The alternate rows of a grid: the colour the user chose, or the default fitted to the palette.
QColor AlternateRowPaint(TColor stored, TColor defaultColor, const QPalette &palette);
