/*
 * Makes a 16 by 16 menu icon: a rounded square filled with the category's background colour and
 * outlined in its text colour.
 */
#include "category_icon.h"
#include "paint_color.h"

#include "ledger/business_model.h"

#include <QPainter>
#include <QPixmap>

QIcon CategoryMenuIcon(const TCategory *category, const QPalette &palette)
{
    // A null category, or one in the default window colours, gets an empty icon.
    if (!category || (category->FColor == clWindowText && category->FBackColor == clWindow))
        return {};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(PaintColor(category->FColor, palette));
    p.setBrush(PaintColor(category->FBackColor, palette));
    // The half-pixel offset centres the 1-pixel pen on pixel rows, so the outline stays sharp
    // within 16 pixels.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 4, 4);
    return QIcon(pixmap);
}
