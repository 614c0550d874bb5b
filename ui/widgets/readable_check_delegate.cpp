/*
 * Paints item-view cells through the style but draws the check box itself. The style draws the
 * cell with its indicator turned off, then a rounded box with a tick or a dash goes into the
 * rectangle the style keeps for the indicator. The outline is fitted to the row's actual
 * background (selection, the item's brush, the alternate or the base colour) at 3:1, and the mark
 * is fitted to the box's fill at readable contrast. Cells without a check indicator go straight to
 * the base class.
 */
#include "readable_check_delegate.h"

#include "theme_colors.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {
// What the accessibility guidelines ask of a control's outline against what is around it.
constexpr double kOutlineContrast = 3.0;

QColor blend(const QColor &a, const QColor &b, double share)
{
    // A per-channel mix: with share 0.6, black text over a white base gives 0.4 in each channel.
    return QColor::fromRgbF(float(a.redF() * share + b.redF() * (1 - share)),
                            float(a.greenF() * share + b.greenF() * (1 - share)),
                            float(a.blueF() * share + b.blueF() * (1 - share)));
}
} // namespace

QColor TReadableCheckDelegate::OutlineOn(const QColor &row, const QPalette &palette)
{
    // Between the text and the base colour, as a box's frame usually is, darkened or
    // lightened until it stands out from the row.
    return ReadableOn(blend(palette.color(QPalette::Text), palette.color(QPalette::Base), 0.6), row, kOutlineContrast);
}

void TReadableCheckDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
        // Passes the untouched option so that the base delegate runs its own initStyleOption.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The same place the style gives the box, where a click toggles it.
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    const Qt::CheckState state = opt.checkState;
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    // With the flag cleared, the style draws the background, text and focus but no box, and the
    // box's space stays laid out.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QPalette &pal = opt.palette;
    // The colour group follows the cell's state, so disabled and inactive palettes apply as they
    // would in the style.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    // The row colour follows the same order of precedence: the selection first, then the item's
    // own brush, then the alternate rows.
    QColor row = pal.color(group, QPalette::Base);
    if (opt.state & QStyle::State_Selected)
        row = pal.color(group, QPalette::Highlight);
    else if (opt.backgroundBrush.style() != Qt::NoBrush)
        row = opt.backgroundBrush.color();
    else if (opt.features & QStyleOptionViewItem::Alternate)
        row = pal.color(group, QPalette::AlternateBase);
    // The box is always filled with the base colour, so the mark is checked against the fill, not
    // the row.
    const QColor fill = pal.color(group, QPalette::Base);
    const QColor outline = OutlineOn(row, pal);
    const QColor mark = ReadableOn(pal.color(group, QPalette::Text), fill);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A half-pixel inset keeps the 1-pixel pen inside the box.
    const QRectF frame = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(outline, 1));
    painter->setBrush(fill);
    painter->drawRoundedRect(frame, 2, 2);
    const qreal w = frame.width(), h = frame.height();
    // The stroke grows with the box: a frame 13 wide gives 13/7 ≈ 1.86, and it never drops below
    // 1.5.
    painter->setPen(QPen(mark, qMax<qreal>(1.5, w / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // An unchecked state draws only the empty box.
    if (state == Qt::Checked) {
        QPainterPath tick;
        // The tick's points are fractions of the frame, so the tick scales with the box.
        tick.moveTo(frame.left() + w * 0.22, frame.top() + h * 0.52);
        tick.lineTo(frame.left() + w * 0.42, frame.top() + h * 0.72);
        tick.lineTo(frame.left() + w * 0.78, frame.top() + h * 0.30);
        painter->drawPath(tick);
    } else if (state == Qt::PartiallyChecked) {
        painter->drawLine(QPointF(frame.left() + w * 0.25, frame.center().y()),
                          QPointF(frame.right() - w * 0.25, frame.center().y()));
    }
    painter->restore();
}
