/*
 * Converts stored colour values to QColor for painting and back, and formats them as hex. A stored
 * RGB value keeps red in its low byte and blue in its third byte.
 */
#include "paint_color.h"

QColor PaintColor(TColor value, const QPalette &palette)
{
    if (isSystemColor(value)) {
        // A system colour keeps its index in the low byte; the listed indexes map to palette roles
        // and any other index to the window background.
        switch (value & 0xFF) {
        case 5: return palette.color(QPalette::Base);           // window
        case 8: return palette.color(QPalette::Text);           // window text
        case 15: return palette.color(QPalette::Button);        // button face
        case 13: return palette.color(QPalette::Highlight);
        case 14: return palette.color(QPalette::HighlightedText);
        case 17: return palette.color(QPalette::PlaceholderText); // grey text
        default: return palette.color(QPalette::Window);
        }
    }
    const TColor rgb = colorRgbPart(value);
    // 0x00AAFFAA gives red 170, green 255 and blue 170.
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

TColor ToTColor(const QColor &color)
{
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

QString ColorHex(TColor value)
{
    // Padded to six digits, so 0xFF becomes "0000FF"; longer values keep all their digits.
    return QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
}
