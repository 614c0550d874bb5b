#pragma once
// Stored colour values (0x00BBGGRR, system colours) to and from what Qt paints.
#include "ledger/colors.h"

#include <QColor>
#include <QPalette>

// The colour to paint; system colours come from the palette.
QColor PaintColor(TColor value, const QPalette &palette = QPalette());
// The stored value of an RGB colour (alpha is dropped).
TColor ToTColor(const QColor &color);
// At least six upper-case hexadecimal digits of the value ("CCFFCC").
QString ColorHex(TColor value);
