#pragma once
// The grid of the main window's pages: a read-only table over one of the data
// module's in-memory tables, sorted by a click on a column title, every second
// row in its alternate colour, one row per wheel notch, layout and sort kept
// between runs.
#include "ledger/colors.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTableView>
#include <functional>

class TMemoryTable;

// Default alternate row colour: red 204, green 255, blue 204.
constexpr TColor DefaultAlternateRowColor = 13434828;

struct TGridSortField
{
    QString field;
    bool descending = false;
    bool operator==(const TGridSortField &) const = default;
};

class TDataGrid : public QTableView
{
    Q_OBJECT
public:
    // name keys the saved layout and sort.
    explicit TDataGrid(const QString &name, QWidget *parent = nullptr);

    // Shows the table's visible fields, each as wide as its display width.
    void setTable(TMemoryTable *table);
    TMemoryTable *table() const { return m_table; }
    QString fieldOfColumn(int column) const;
    int columnOfField(const QString &field) const;

    TColor alternateRowColor() const { return m_alternateColor; }
    void setAlternateRowColor(TColor value);

    // How a sort reaches the rows; without one the grid's table sorts itself.
    using TSortHandler = std::function<void(const QString &field, bool descending)>;
    void setSortHandler(TSortHandler handler) { m_sortHandler = std::move(handler); }
    // Sorts by one field (single-column sort) and marks its title.
    void sortByField(const QString &field, bool descending);
    QList<TGridSortField> sortFields() const { return m_sort; }

    // Columns: order, widths, visibility.
    QByteArray saveLayout() const;
    bool restoreLayout(const QByteArray &state);
    // "A"/"D" followed by the field name, one item per sorted field.
    QStringList saveSort() const;
    // Empty items are skipped; an item not starting with "D" is ascending.
    static QList<TGridSortField> parseSortList(const QStringList &items);
    void restoreSort(const QStringList &items);

    // The column chooser: a menu of the table's visible fields with a tick per shown column.
    void showColumnChooser(const QPoint &globalPos);

    // ---- painting ---------------------------------------------------------------------
    // How one cell looks beyond the defaults: its font, and a background or text
    // colour (invalid: unchanged). Asked for every cell drawn and measured.
    struct TCellLook
    {
        QFont font;
        QColor background;
        QColor foreground;
    };
    using TCellParams = std::function<void(int row, const QString &field, bool selected, TCellLook &look)>;
    void setCellParams(TCellParams params) { m_cellParams = std::move(params); }
    // The colours of the category of a row, when it has colours of its own; the
    // "name" column draws them as a swatch at the right end of the cell.
    using TSwatchColors = std::function<bool(int row, TColor &background, TColor &text)>;
    void setSwatchColors(TSwatchColors colors) { m_swatchColors = std::move(colors); }
    TCellLook cellLook(const QModelIndex &index, bool selected) const;
    // Cell texts are drawn from layouts kept between repaints (see cell_text_cache.h);
    // off, every cell is drawn by the style alone, the same pixels more slowly.
    void setCachesCellTexts(bool on) { m_cachesCellTexts = on; }
    bool cachesCellTexts() const { return m_cachesCellTexts; }
    bool swatchOf(int row, TColor &background, TColor &text) const;

    // ---- column fit -------------------------------------------------------------------
    // The column a title double click at x (viewport coordinates) fits: just right
    // of a border it is the column left of the border.
    int columnToFit(int x) const;
    // Width of the column's title and of its rows now visible, plus the swatch, plus 4;
    // at least 10. The column takes that width; returns it.
    int fitColumn(int column);
    // The column of field takes the width the other columns leave, never less
    // than its width now or than the user dragged it to: long texts use a wide window.
    void setStretchField(const QString &field);
    // Widens the column of field, never narrows it, so that each of texts fits (in bold
    // too, with a category's swatch in the name column).
    void widenToTexts(const QString &field, const QStringList &texts);

Q_SIGNALS:
    void sorted(const QString &field, bool descending);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void titleClicked(int column);
    void fitStretchColumn();
    // The width a date column needs for the locale's widest date in the grid's font
    // (bold too), with the margins the style gives a cell.
    int dateWidth() const;
    // Date columns narrower than a date (a layout saved under a smaller font, a
    // larger desktop font now) are widened to it.
    void widenDateColumns();

    TMemoryTable *m_table = nullptr;
    TColor m_alternateColor = DefaultAlternateRowColor;
    TSortHandler m_sortHandler;
    QList<TGridSortField> m_sort;
    int m_wheelRest = 0;
    TCellParams m_cellParams;
    TSwatchColors m_swatchColors;
    QString m_stretchField;
    int m_stretchMin = 0;
    bool m_fitting = false;
    bool m_cachesCellTexts = true;
};
