#include "theme_colors.h"

#include "paint_color.h"

#include <algorithm>
#include <cmath>

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

QColor mix(const QColor &a, const QColor &b, double share)
{
    const QColor x = a.toRgb(), y = b.toRgb();
    auto part = [share](int p, int q) { return int(std::lround(p + (q - p) * share)); };
    return QColor(part(x.red(), y.red()), part(x.green(), y.green()), part(x.blue(), y.blue()));
}

// Moves c towards target in small steps until it reads against against; target itself at worst.
QColor towards(const QColor &c, const QColor &target, const QColor &against, double ratio)
{
    for (int step = 0; step <= 20; ++step) {
        const QColor candidate = mix(c, target, step / 20.0);
        if (ContrastRatio(candidate, against) >= ratio)
            return candidate;
    }
    return target;
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDarkPalette(const QPalette &palette)
{
    return luminance(palette.color(QPalette::Base)) < luminance(palette.color(QPalette::Text));
}

QColor ReadableOn(const QColor &foreground, const QColor &background, double ratio)
{
    if (ContrastRatio(foreground, background) >= ratio)
        return foreground;
    // Away from the background: darker on a light one, lighter on a dark one.
    const QColor away = luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    return towards(foreground, away, background, ratio);
}

QColor MeaningBackground(const QColor &meaning, const QPalette &palette)
{
    const QColor text = palette.color(QPalette::Text);
    if (!IsDarkPalette(palette))
        return ContrastRatio(meaning, text) >= kReadableContrast ? meaning : towards(meaning, Qt::white, text, kReadableContrast);
    // A third of the hue over the base keeps it recognisable; then as dark as light text needs.
    const QColor shade = mix(palette.color(QPalette::Base), meaning, 0.35);
    return towards(shade, Qt::black, text, kReadableContrast);
}

QColor AlternateRowPaint(TColor stored, TColor defaultColor, const QPalette &palette)
{
    const QColor chosen = PaintColor(stored, palette);
    return stored == defaultColor ? MeaningBackground(chosen, palette) : chosen;
}
