#include "cell_text_cache.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextOption>
#include <QWidget>

bool TCellTextCache::paint(QPainter &painter, const QStyleOptionViewItem &option)
{
    // The cells the style draws with one line of text and nothing else; a style sheet
    // may lay cells out its own way.
    constexpr auto others = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator;
    const QWidget *widget = option.widget;
    if (option.text.isEmpty() || (option.features & others) || !option.showDecorationSelected
        || (option.state & (QStyle::State_Editing | QStyle::State_HasFocus)) || !qApp->styleSheet().isEmpty()
        || (widget && !widget->styleSheet().isEmpty()))
        return false;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Without a text the style draws everything but the text; with the selection drawn
    // over the whole cell the text's place does not depend on the text.
    QStyleOptionViewItem bare(option);
    bare.text.clear();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect =
        style->subElementRect(QStyle::SE_ItemViewItemText, &bare, widget).adjusted(margin, 0, -margin, 0);
    const Qt::Alignment alignment = QStyle::visualAlignment(option.direction, option.displayAlignment);

    const bool wrap = option.features & QStyleOptionViewItem::WrapText;
    const TKey key{option.text, option.font, textRect.width(), int(alignment), int(option.direction), wrap};
    TEntry *entry = m_layouts.object(key);
    if (!entry) {
        // Laid out as the style lays out an item's text, in lines as wide as the cell.
        entry = new TEntry(option.text, option.font);
        QTextOption textOption;
        textOption.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
        textOption.setTextDirection(option.direction);
        textOption.setAlignment(alignment);
        entry->layout.setTextOption(textOption);
        // Keeps the shaped glyphs after endLayout, else every draw shapes the text again.
        entry->layout.setCacheEnabled(true);
        entry->layout.beginLayout();
        qreal height = 0, natural = 0;
        int lines = 0;
        for (QTextLine line = entry->layout.createLine(); line.isValid(); line = entry->layout.createLine()) {
            line.setLineWidth(textRect.width());
            line.setPosition(QPointF(0, height));
            height += line.height();
            natural = qMax(natural, line.naturalTextWidth());
            ++lines;
        }
        entry->layout.endLayout();
        entry->fits = lines == 1 && natural <= textRect.width();
        m_layouts.insert(key, entry);
    }
    if (!entry->fits)
        return false;
    // The line's place, as the style finds it: aligned in the cell by its bounding box.
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                             entry->layout.boundingRect().size().toSize(), textRect);
    if (placed.top() + entry->layout.lineAt(0).height() <= textRect.top())
        return false;

    style->drawControl(QStyle::CE_ItemViewItem, &bare, &painter, widget);
    painter.save();
    if (painter.hasClipping())
        painter.setClipRegion(painter.clipRegion() & option.rect);
    else
        painter.setClipRect(option.rect);
    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter.setPen(option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                        : QPalette::Text));
    entry->layout.draw(&painter, QPointF(textRect.x(), placed.top()));
    painter.restore();
    return true;
}

void TCellTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (m_texts.paint(*painter, cell))
        return;
    const QWidget *widget = cell.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}
