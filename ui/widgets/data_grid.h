#pragma once
// The grid of the main window's pages: a read-only table over one of the data
// module's in-memory tables, sorted by a click on a column title, every second
// row in its alternate colour, one row per wheel notch, layout and sort kept
// between runs.
#include "ledger/colors.h"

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

Q_SIGNALS:
    void sorted(const QString &field, bool descending);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void titleClicked(int column);

    TMemoryTable *m_table = nullptr;
    TColor m_alternateColor = DefaultAlternateRowColor;
    TSortHandler m_sortHandler;
    QList<TGridSortField> m_sort;
    int m_wheelRest = 0;
};
