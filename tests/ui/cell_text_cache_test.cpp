// Cell texts drawn from kept layouts look exactly as the style draws them, on the
// first paint and on repaints, and the cells the cache cannot draw go to the style.
#include "ui/widgets/cell_text_cache.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextCharFormat>

namespace {

// Draws through the cache where it can, and counts how often it could.
class TCachedDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    mutable int cached = 0;
    mutable int byStyle = 0;

protected:
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (m_texts.paint(*painter, cell)) {
            ++cached;
            return;
        }
        ++byStyle;
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    mutable TCellTextCache m_texts;
};

struct TCell
{
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool italic = false;
};

QImage render(QTableView &view)
{
    view.viewport()->update();
    return view.grab().toImage();
}

} // namespace

TEST(CellTextCache, DrawsCellsAsTheStyleDoes)
{
    const QList<QList<TCell>> rows = {
        {{QStringLiteral("28/12/2024")}, {QStringLiteral("Groceries")}, {QStringLiteral("1,234.56"), Qt::AlignRight | Qt::AlignVCenter}},
        {{QStringLiteral("01/12/2024")}, {QStringLiteral("Rent"), Qt::AlignLeft | Qt::AlignVCenter, true},
         {QStringLiteral("950.00"), Qt::AlignRight | Qt::AlignVCenter}},
        // Too long for its column: elided by the style.
        {{QStringLiteral("02/12/2024")},
         {QStringLiteral("Electricity and gas for the whole winter quarter, paid in advance")},
         {QStringLiteral("-12.00"), Qt::AlignRight | Qt::AlignVCenter}},
        // Two lines: the style's.
        {{QStringLiteral("03/12/2024")}, {QStringLiteral("Salary\nDecember")}, {QStringLiteral("")}},
        // Right to left and mixed scripts.
        {{QStringLiteral("04/12/2024")}, {QString::fromUtf8("بقالة 12")}, {QString::fromUtf8("שכר דירה"), Qt::AlignHCenter | Qt::AlignVCenter}},
        {{QStringLiteral("05/12/2024")}, {QStringLiteral("Café & Bäckerei")}, {QStringLiteral("7.80"), Qt::AlignRight | Qt::AlignTop}},
    };
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QStandardItemModel model(int(rows.size()), 3);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 3; ++c) {
                auto *item = new QStandardItem(rows[r][c].text);
                item->setTextAlignment(rows[r][c].alignment);
                if (rows[r][c].italic) {
                    QFont italic = QApplication::font();
                    italic.setItalic(true);
                    item->setFont(italic);
                }
                model.setItem(r, c, item);
            }
        QTableView view;
        view.setLayoutDirection(direction);
        view.setModel(&model);
        view.setWordWrap(false);
        view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
        view.setColumnWidth(0, 110);
        view.setColumnWidth(1, 160);
        view.setColumnWidth(2, 90);
        view.resize(420, 260);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.selectRow(1);
        view.setCurrentIndex(model.index(1, 1));
        view.show();

        const QImage byStyle = render(view);
        auto *cached = new TCachedDelegate(&view);
        view.setItemDelegate(cached);
        const QImage first = render(view);
        const int firstCached = cached->cached;
        const QImage again = render(view);
        EXPECT_EQ(first, byStyle) << "first paint, direction " << int(direction);
        EXPECT_EQ(again, byStyle) << "repaint, direction " << int(direction);
        // Most cells are plain lines; the long, the two-line and the empty cell are the style's.
        EXPECT_GE(firstCached, 12) << int(direction);
        EXPECT_GE(cached->byStyle, 2 * 3) << int(direction);
        EXPECT_EQ(cached->cached, 2 * firstCached) << int(direction);
    }
}

// A layout kept for one font or width is not reused for another.
TEST(CellTextCache, KeepsLayoutsApartByFontAndWidth)
{
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Utilities")));
    QTableView view;
    view.setModel(&model);
    view.setWordWrap(false);
    view.resize(300, 120);
    view.show();
    auto *cached = new TCachedDelegate(&view);
    for (const int width : {120, 200, 120})
        for (const qreal points : {9.0, 14.0}) {
            view.setItemDelegate(new QStyledItemDelegate(&view));
            QFont f = QApplication::font();
            f.setPointSizeF(points);
            view.setFont(f);
            view.setColumnWidth(0, width);
            const QImage byStyle = render(view);
            view.setItemDelegate(cached);
            EXPECT_EQ(render(view), byStyle) << width << " " << points;
        }
    EXPECT_EQ(cached->cached, 6);
}

// Wrapped text on one line is drawn from the cache, over two lines by the style.
TEST(CellTextCache, WrappedTextOnOneLineOnly)
{
    QStandardItemModel model(1, 2);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Water")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("Water and electricity for the flat")));
    QTableView view;
    view.setModel(&model);
    view.setWordWrap(true);
    view.setColumnWidth(0, 120);
    view.setColumnWidth(1, 60);
    view.verticalHeader()->setDefaultSectionSize(4 * view.fontMetrics().height());
    view.show();
    const QImage byStyle = render(view);
    auto *cached = new TCachedDelegate(&view);
    view.setItemDelegate(cached);
    EXPECT_EQ(render(view), byStyle);
    EXPECT_EQ(render(view), byStyle);
    EXPECT_EQ(cached->cached, 2);
    EXPECT_EQ(cached->byStyle, 2);
}

// The calendar's days, drawn by the delegate, as its own delegate draws them.
TEST(CellTextCache, CalendarDaysAsTheCalendarDrawsThem)
{
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2024, 12, 28));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setBackground(QColor(204, 255, 204));
    calendar.setDateTextFormat(QDate(2024, 12, 3), bold);
    calendar.show();
    auto *days = calendar.findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    const QImage byCalendar = calendar.grab().toImage();
    days->setItemDelegate(new TCellTextDelegate(days));
    EXPECT_EQ(calendar.grab().toImage(), byCalendar);
    EXPECT_EQ(calendar.grab().toImage(), byCalendar);
    // The day numbers and day names are single lines that fit.
    auto *counting = new TCachedDelegate(days);
    days->setItemDelegate(counting);
    EXPECT_EQ(calendar.grab().toImage(), byCalendar);
    EXPECT_GE(counting->cached, 42);
}
