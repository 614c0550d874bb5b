/*
 * Rows are kept as value lists in load order, and a view list maps each view position to a stored
 * row index; the filter and the sort build that list in buildView. A load replaces everything
 * under one model reset, while refreshView compares the old view with the new one and tells
 * attached views of removed runs, a reorder and inserted runs, or of one layout change when too
 * many runs differ. The current row is a view position, and currentRowChanged is raised whenever
 * it moves and after each completed load.
 */
#include "memory_table.h"

#include "money.h"

#include <algorithm>

TMemoryTable::TMemoryTable(QList<TMemField> fields, QObject *parent)
    : QAbstractTableModel(parent), m_fields(std::move(fields))
{
}

// Linear search, ignoring letter case; the first field with a matching name wins.
int TMemoryTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TMemoryTable::setLabel(const QString &field, const QString &label)
{
    const int f = fieldIndex(field);
    if (f < 0)
        return;
    m_fields[f].label = label;
    Q_EMIT headerDataChanged(Qt::Horizontal, f, f);
}

// A second beginLoad during a load is ignored, so the model reset is begun only once and endLoad
// closes it.
void TMemoryTable::beginLoad()
{
    if (m_loading)
        return;
    beginResetModel();
    m_loading = true;
    m_rows.clear();
    m_view.clear();
    m_current = -1;
}

void TMemoryTable::endLoad()
{
    if (!m_loading)
        return;
    // The filter and the sort run once here over all appended rows; the signal is emitted even
    // when the current row stays -1.
    m_view = buildView();
    m_current = m_view.isEmpty() ? -1 : 0;
    m_loading = false;
    endResetModel();
    Q_EMIT currentRowChanged(m_current);
}

void TMemoryTable::clear()
{
    beginLoad();
    endLoad();
}

// Short rows are padded with nulls so that every field index is valid for every row; the view does
// not change until endLoad or refreshView.
void TMemoryTable::appendRow(const QVariantList &values)
{
    QVariantList row = values;
    while (row.size() < m_fields.size())
        row << QVariant();
    m_rows << row;
}

QVariant TMemoryTable::value(int viewRow, const QString &field) const
{
    const int f = fieldIndex(field);
    if (f < 0 || viewRow < 0 || viewRow >= recordCount())
        return {};
    return m_rows[m_view[viewRow]][f];
}

void TMemoryTable::setValue(int viewRow, const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0 || viewRow < 0 || viewRow >= recordCount())
        return;
    m_rows[m_view[viewRow]][f] = value;
    Q_EMIT dataChanged(index(viewRow, f), index(viewRow, f));
}

// Ignored during a load, since the view is rebuilt at endLoad anyway.
void TMemoryTable::removeRow(int viewRow)
{
    if (m_loading || viewRow < 0 || viewRow >= recordCount())
        return;
    const int rowIndex = m_view[viewRow];
    const int before = m_current;
    beginRemoveRows({}, viewRow, viewRow);
    m_rows.removeAt(rowIndex);
    m_view.removeAt(viewRow);
    // Stored indices above the removed one move down by one: view [2,0,1] with view row 0 removed
    // leaves rows 0 and 1 and view [0,1].
    for (int &r : m_view)
        if (r > rowIndex)
            --r;
    // A current row after the removed one moves back one position; a removed current row that was
    // last moves to the new last row, otherwise its position now holds the following row, which is
    // why the signal is also raised when before equals viewRow.
    if (m_current > viewRow || m_current >= recordCount())
        --m_current;
    endRemoveRows();
    if (m_current != before || before == viewRow)
        Q_EMIT currentRowChanged(m_current);
}

void TMemoryTable::setFiltered(bool on)
{
    m_filtered = on;
    refreshView();
}

void TMemoryTable::setSort(const QString &field, bool descending)
{
    m_sortField = field.isEmpty() ? -1 : fieldIndex(field);
    m_sortDescending = descending;
    refreshView();
}

static int compareValues(const QVariant &a, const QVariant &b, TFieldKind kind)
{
    // Nulls order before any value and two nulls compare equal; Integer and Money values compare
    // as qlonglong.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    switch (kind) {
    case TFieldKind::Date:
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    case TFieldKind::Text:
        return a.toString().compare(b.toString(), Qt::CaseSensitive);
    default: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

QList<int> TMemoryTable::buildView() const
{
    QList<int> view;
    view.reserve(m_rows.size());
    // The filter applies only while filtering is on and a filter is set.
    for (int r = 0; r < m_rows.size(); ++r)
        if (!m_filtered || !m_filter || m_filter(*this, r))
            view << r;
    if (m_sortField >= 0) {
        const int f = m_sortField;
        const TFieldKind kind = m_fields[f].kind;
        const bool desc = m_sortDescending;
        // Stable, so rows with equal keys keep their load order (date, then id).
        std::stable_sort(view.begin(), view.end(), [&](int x, int y) {
            const int c = compareValues(m_rows[x][f], m_rows[y][f], kind);
            // Descending flips the comparison, so null values then come last.
            return desc ? c > 0 : c < 0;
        });
    }
    return view;
}

void TMemoryTable::refreshView()
{
    if (m_loading)
        return;
    // The current row is remembered by its stored row index, so it can be found again at its new
    // position.
    const int currentRowIndex = (m_current >= 0 && m_current < m_view.size()) ? m_view[m_current] : -1;
    const QList<int> target = buildView();
    QList<char> inTarget(m_rows.size(), 0), inView(m_rows.size(), 0);
    for (int r : target)
        inTarget[r] = 1;
    for (int r : m_view)
        inView[r] = 1;

    // A search that hides or shows rows in many places tells the views once, as a
    // new layout: a view handles one layout change far faster than hundreds of runs.
    int runs = 0;
    // A run is a block of adjacent rows leaving the old view or entering the new one: old view
    // [0,1,2,3] with target [1,3] has two runs, rows 0 and 2.
    for (int v = 0; v < m_view.size(); ++v)
        runs += !inTarget[m_view[v]] && (v == 0 || inTarget[m_view[v - 1]]);
    for (int t = 0; t < target.size(); ++t)
        runs += !inView[target[t]] && (t == 0 || inView[target[t - 1]]);
    constexpr int ManyRuns = 32;
    // Persistent indices move to their rows' new positions; indices of rows the filter now hides
    // become invalid.
    if (runs > ManyRuns) {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
        QList<int> newPos(m_rows.size(), -1);
        for (int i = 0; i < target.size(); ++i)
            newPos[target[i]] = i;
        const QModelIndexList from = persistentIndexList();
        QList<int> rows;
        rows.reserve(from.size());
        for (const QModelIndex &i : from)
            rows << newPos[m_view[i.row()]];
        m_view = target;
        QModelIndexList to;
        to.reserve(from.size());
        for (int i = 0; i < from.size(); ++i)
            to << (rows[i] >= 0 ? index(rows[i], from[i].column()) : QModelIndex());
        changePersistentIndexList(from, to);
        Q_EMIT layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
        const int current = currentRowIndex >= 0 ? int(m_view.indexOf(currentRowIndex)) : -1;
        moveCurrent(current < 0 && !m_view.isEmpty() ? 0 : current);
        return;
    }

    // 1. Rows the filter now hides leave, in runs from the end so positions hold.
    for (int v = int(m_view.size()) - 1; v >= 0;) {
        if (inTarget[m_view[v]]) {
            --v;
            continue;
        }
        int first = v;
        while (first > 0 && !inTarget[m_view[first - 1]])
            --first;
        beginRemoveRows({}, first, v);
        m_view.remove(first, v - first + 1);
        endRemoveRows();
        v = first - 1;
    }

    // 2. The rows that stay take their new order.
    QList<int> kept;
    kept.reserve(m_view.size());
    for (int r : target)
        if (inView[r])
            kept << r;
    // After step 1 the view and kept hold the same rows, so only their order can differ.
    if (kept != m_view) {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QList<int> newPos(m_rows.size(), -1);
        for (int i = 0; i < kept.size(); ++i)
            newPos[kept[i]] = i;
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex &i : from)
            to << index(newPos[m_view[i.row()]], i.column());
        m_view = kept;
        changePersistentIndexList(from, to);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // 3. Rows the filter now lets through come in at their places.
    for (int t = 0; t < target.size();) {
        if (inView[target[t]]) {
            ++t;
            continue;
        }
        int last = t;
        while (last + 1 < target.size() && !inView[target[last + 1]])
            ++last;
        beginInsertRows({}, t, last);
        // Placeholders are inserted and then filled from the target; positions before t already
        // match it.
        m_view.insert(t, last - t + 1, 0);
        for (int i = t; i <= last; ++i)
            m_view[i] = target[i];
        endInsertRows();
        t = last + 1;
    }

    // When the current row was hidden, or there was none, the first row becomes current; an empty
    // view gives -1.
    const int current = currentRowIndex >= 0 ? int(m_view.indexOf(currentRowIndex)) : -1;
    moveCurrent(current < 0 && !m_view.isEmpty() ? 0 : current);
}

void TMemoryTable::moveCurrent(int viewRow)
{
    if (viewRow == m_current)
        return;
    m_current = viewRow;
    Q_EMIT currentRowChanged(m_current);
}

void TMemoryTable::setCurrentRow(int viewRow)
{
    // With three rows, setCurrentRow(7) moves to position 2; an empty view gives -1.
    moveCurrent((viewRow >= 0 && viewRow < recordCount()) ? viewRow : (recordCount() ? recordCount() - 1 : -1));
}

// Only the current view is searched, and the current row stays as it was when nothing matches.
bool TMemoryTable::Locate(const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        return false;
    for (int v = 0; v < m_view.size(); ++v) {
        // Two nulls compare equal, so the extra check keeps a null value from matching an empty
        // field.
        if (compareValues(m_rows[m_view[v]][f], value, m_fields[f].kind) == 0 && !m_rows[m_view[v]][f].isNull()) {
            moveCurrent(v);
            return true;
        }
    }
    return false;
}

int TMemoryTable::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : recordCount(); }

int TMemoryTable::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

QString TMemoryTable::moneyText(const QVariant &raw, const QLocale &locale)
{
    return Money::fromRaw(raw.toLongLong()).formatGrid(locale);
}

QVariant TMemoryTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= recordCount() || index.column() >= m_fields.size())
        return {};
    const TMemField &f = m_fields[index.column()];
    const QVariant v = m_rows[m_view[index.row()]][index.column()];
    // The edit role hands out the stored value unformatted, for example raw money as an integer.
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::TextAlignmentRole && f.kind == TFieldKind::Money)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // A field's own display function takes precedence over the formatting by kind, including the
    // empty text for null money.
    if (f.display)
        return f.display(v);
    switch (f.kind) {
    case TFieldKind::Money:
        return v.isNull() ? QString() : moneyText(v);
    case TFieldKind::Date:
        return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    default:
        return v.toString();
    }
}

QVariant TMemoryTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers have text, the field labels; rows have no header.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_fields.size())
        return m_fields[section].label;
    return {};
}
