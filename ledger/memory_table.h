#pragma once
// An in-memory table shown by the grids: typed fields with display labels,
// rows kept in memory, a filter, a sort order and a current row. Rows are
// addressed by their position in the current view (filtered and sorted).
// Views hear of every change the narrow way: dataChanged for an edited cell,
// rowsRemoved/rowsInserted for rows leaving or entering the filter, layoutChanged
// for a new order, and a reset only when the rows are loaded again.
#include <QAbstractTableModel>
#include <QDate>
#include <QLocale>
#include <QVariantList>
#include <functional>

enum class TFieldKind { Integer, Date, Text, Money };

struct TMemField
{
    QString name;
    TFieldKind kind = TFieldKind::Text;
    QString label;         // display label (translated by the owner)
    int displayWidth = 0;  // characters
    bool visible = false;
    // Display text of a value; the default shows money with ",0.00;-,0.00; ".
    std::function<QString(const QVariant &)> display;
};

class TMemoryTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TMemoryTable(QList<TMemField> fields, QObject *parent = nullptr);

    const QList<TMemField> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const; // -1 when absent
    void setLabel(const QString &field, const QString &label);

    // ---- rows (values: Integer -> qlonglong, Date -> QDate, Text -> QString, Money -> qlonglong raw)
    // Loading replaces every row in one model reset: beginLoad empties the table,
    // appendRow adds rows, endLoad applies the filter and the sort once. A sort or
    // filter set meanwhile waits for endLoad. The current row becomes the first.
    void beginLoad();
    void endLoad();
    bool loading() const { return m_loading; }
    // Ends the load when the scope is left, also by an exception.
    class TLoad
    {
    public:
        explicit TLoad(TMemoryTable &table) : m_table(table) { m_table.beginLoad(); }
        ~TLoad() { m_table.endLoad(); }
        TLoad(const TLoad &) = delete;
        TLoad &operator=(const TLoad &) = delete;

    private:
        TMemoryTable &m_table;
    };
    void clear();
    // Shown after endLoad, or after refreshView outside a load.
    void appendRow(const QVariantList &values);
    int recordCount() const { return int(m_view.size()); } // rows in the view
    int totalCount() const { return int(m_rows.size()); }
    QVariant value(int viewRow, const QString &field) const;
    void setValue(int viewRow, const QString &field, const QVariant &value);
    // Removes the row from the table (not from the database).
    void removeRow(int viewRow);

    // ---- filter and sort; refreshView() re-applies both, keeping the current row
    using TFilter = std::function<bool(const TMemoryTable &, int rowIndex)>;
    void setFilter(TFilter filter) { m_filter = std::move(filter); }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    // Sorts on one field, text with regard to letter case; an empty name keeps load order.
    void setSort(const QString &field, bool descending);
    void refreshView();
    // Raw value of a stored row (for filters).
    QVariant rowValue(int rowIndex, int field) const { return m_rows[rowIndex][field]; }

    // ---- current row: -1 when there is none
    int currentRow() const { return m_current; }
    // An out-of-range position goes to the last row.
    void setCurrentRow(int viewRow);
    bool Eof() const { return m_current < 0 || m_current >= recordCount(); }
    QVariant fieldByName(const QString &field) const { return Eof() ? QVariant() : value(m_current, field); }
    // Moves to the first view row whose field equals value.
    bool Locate(const QString &field, const QVariant &value);

    // ---- Qt model
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString moneyText(const QVariant &raw, const QLocale &locale = QLocale());

Q_SIGNALS:
    // The current row moved (view position, -1 for none), also after a load.
    void currentRowChanged(int viewRow);

private:
    QList<int> buildView() const;
    void moveCurrent(int viewRow);

    QList<TMemField> m_fields;
    QList<QVariantList> m_rows;
    QList<int> m_view; // view position -> row index
    TFilter m_filter;
    bool m_filtered = false;
    int m_sortField = -1;
    bool m_sortDescending = false;
    int m_current = -1;
    bool m_loading = false;
};
