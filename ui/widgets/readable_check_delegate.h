#pragma once
// A list's check boxes drawn so that they read on every row colour: the style's own
// box can vanish under a dark desktop theme (a dark outline on a dark row).
#include <QStyledItemDelegate>

class TReadableCheckDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // What the box's outline is drawn in on a row of that colour: at least 3:1 against it.
    static QColor OutlineOn(const QColor &row, const QPalette &palette);
};
