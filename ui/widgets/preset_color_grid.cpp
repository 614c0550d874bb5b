/*
 * Draws the preset colours as squares in a fixed-size grid, Columns to a row, each Square pixels
 * wide with Gap around it, and tracks one selected index. squareRect gives each square's place,
 * and painting and hit testing both use it, so a click falls on the square drawn under it. A left
 * click on a square selects it and emits presetChosen, while setCurrentIndex selects without
 * emitting.
 */
#include "preset_color_grid.h"
#include "paint_color.h"

#include <QMouseEvent>
#include <QPainter>

TPresetColorGrid::TPresetColorGrid(QWidget *parent) : QWidget(parent), m_colors(presetColors())
{
    setObjectName(QStringLiteral("ColorGroup"));
    // The widget keeps its hint size, so the squares never move when the window resizes.
    setFixedSize(sizeHint());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

QSize TPresetColorGrid::sizeHint() const
{
    // Rows round up: 20 colours over 9 columns give 3 rows, a width of 3 + 9 × 15 = 138 and a
    // height of 3 + 3 × 15 = 48.
    const int rows = (int(m_colors.size()) + Columns - 1) / Columns;
    return {Gap + Columns * (Square + Gap), Gap + rows * (Square + Gap)};
}

QRect TPresetColorGrid::squareRect(int index) const
{
    // Index 10 falls in column 1 and row 1, so its square starts at (18, 18).
    return {Gap + (index % Columns) * (Square + Gap), Gap + (index / Columns) * (Square + Gap), Square, Square};
}

int TPresetColorGrid::indexAt(const QPoint &pos) const
{
    for (int i = 0; i < m_colors.size(); ++i)
        if (squareRect(i).contains(pos))
            return i;
    return -1;
}

void TPresetColorGrid::setCurrentIndex(int index)
{
    // Out-of-range indexes become -1, so currentColor never reads past the list.
    index = index >= 0 && index < m_colors.size() ? index : -1;
    if (index == m_current)
        return;
    m_current = index;
    update();
}

void TPresetColorGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (int i = 0; i < m_colors.size(); ++i) {
        const QRect r = squareRect(i);
        p.fillRect(r, PaintColor(m_colors[i], palette()));
        if (i == m_current) {
            p.setPen(QPen(palette().color(QPalette::WindowText), 2));
            // A two-pixel frame in the window text colour marks the selected square over its edge.
            p.drawRect(r.adjusted(-1, -1, 0, 0));
        }
    }
}

void TPresetColorGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release over a square selects; a release between squares or with another
    // button does nothing.
    const int i = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    if (i < 0)
        return;
    setCurrentIndex(i);
    Q_EMIT presetChosen(i);
}
