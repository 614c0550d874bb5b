#pragma once
// The text of a grid cell, laid out once and drawn again on every repaint.
// The style lays an item's text out three times each time it draws it (for the
// text's size, for eliding, for drawing); a grid repainted after a click or a
// keystroke draws the same few hundred texts again. A single line that fits its
// cell is drawn from a kept layout exactly as the style draws it; anything else
// (eliding, several lines, icons, tick boxes) is left to the style.
// TCellTextDelegate draws the cells of any view so.
#include <QCache>
#include <QFont>
#include <QString>
#include <QStyledItemDelegate>
#include <QTextLayout>

class QPainter;
class QStyleOptionViewItem;

class TCellTextCache
{
public:
    // Draws the cell as the widget's style draws it (background, selection, focus),
    // with its text from a kept layout. False, with nothing drawn, when the cell
    // needs the style's own text drawing.
    bool paint(QPainter &painter, const QStyleOptionViewItem &option);

private:
    struct TKey
    {
        QString text;
        QFont font;
        int width;
        int alignment;
        int direction;
        bool wrap;
        bool operator==(const TKey &) const = default;
        friend size_t qHash(const TKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.text, k.font, k.width, k.alignment, k.direction, k.wrap);
        }
    };
    // A layout with one line, or none when the text does not fit on one line.
    struct TEntry
    {
        TEntry(const QString &text, const QFont &font) : layout(text, font) {}
        QTextLayout layout;
        bool fits = false;
    };
    // A few screenfuls of cells (a layout with its glyphs is about two kilobytes);
    // the least recently drawn go first.
    QCache<TKey, TEntry> m_layouts{1000};
};

// QStyledItemDelegate with the cell texts drawn through a TCellTextCache.
class TCellTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    mutable TCellTextCache m_texts;
};
