#include "data_grid.h"

#include "ledger/memory_table.h"
#include "paint_color.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QWheelEvent>

TDataGrid::TDataGrid(const QString &name, QWidget *parent) : QTableView(parent)
{
    setObjectName(name);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setAlternatingRowColors(true);
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDataGrid::titleClicked);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showColumnChooser(horizontalHeader()->mapToGlobal(pos)); });
    setAlternateRowColor(DefaultAlternateRowColor);
}

void TDataGrid::setTable(TMemoryTable *table)
{
    m_table = table;
    setModel(table);
    if (!table)
        return;
    const QFontMetrics fm = fontMetrics();
    const auto &fields = table->fields();
    for (int c = 0; c < fields.size(); ++c) {
        setColumnHidden(c, !fields[c].visible);
        // As wide as the field's display width, never narrower than its title.
        if (fields[c].visible)
            setColumnWidth(c, qMax(fields[c].displayWidth * fm.averageCharWidth() + 8,
                                   fm.horizontalAdvance(fields[c].label) + 16));
    }
    horizontalHeader()->setStretchLastSection(false);
}

QString TDataGrid::fieldOfColumn(int column) const
{
    if (!m_table || column < 0 || column >= m_table->fields().size())
        return {};
    return m_table->fields()[column].name;
}

int TDataGrid::columnOfField(const QString &field) const
{
    return m_table ? m_table->fieldIndex(field) : -1;
}

void TDataGrid::setAlternateRowColor(TColor value)
{
    m_alternateColor = value;
    QPalette pal = palette();
    const QColor c = PaintColor(value, pal);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::AlternateBase, c);
    setPalette(pal);
    viewport()->update();
}

void TDataGrid::titleClicked(int column)
{
    const QString field = fieldOfColumn(column);
    if (field.isEmpty())
        return;
    // A second click on the sorted field turns the order round.
    const bool descending = !m_sort.isEmpty() && m_sort.first().field == field && !m_sort.first().descending;
    sortByField(field, descending);
}

void TDataGrid::sortByField(const QString &field, bool descending)
{
    const int column = columnOfField(field);
    if (column < 0)
        return;
    if (m_sortHandler)
        m_sortHandler(field, descending);
    else if (m_table)
        m_table->setSort(field, descending);
    m_sort = {TGridSortField{field, descending}};
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    Q_EMIT sorted(field, descending);
}

QByteArray TDataGrid::saveLayout() const
{
    return horizontalHeader()->saveState();
}

bool TDataGrid::restoreLayout(const QByteArray &state)
{
    if (state.isEmpty() || !m_table)
        return false;
    if (!horizontalHeader()->restoreState(state))
        return false;
    // A layout of other fields than the table's own is no layout for this grid.
    if (horizontalHeader()->count() != m_table->columnCount())
        return false;
    // Hidden fields stay hidden whatever the stored state says.
    const auto &fields = m_table->fields();
    for (int c = 0; c < fields.size(); ++c)
        if (!fields[c].visible)
            setColumnHidden(c, true);
    return true;
}

QStringList TDataGrid::saveSort() const
{
    QStringList items;
    for (const TGridSortField &s : m_sort)
        items << (s.descending ? QStringLiteral("D") : QStringLiteral("A")) + s.field;
    return items;
}

QList<TGridSortField> TDataGrid::parseSortList(const QStringList &items)
{
    QList<TGridSortField> out;
    for (const QString &item : items) {
        if (item.isEmpty())
            continue;
        out.append({item.mid(1), item.startsWith(QLatin1Char('D'))});
    }
    return out;
}

void TDataGrid::restoreSort(const QStringList &items)
{
    // Single-column sort: the last field listed is the one that stays.
    for (const TGridSortField &s : parseSortList(items))
        sortByField(s.field, s.descending);
}

void TDataGrid::showColumnChooser(const QPoint &globalPos)
{
    if (!m_table)
        return;
    QMenu menu(this);
    const auto &fields = m_table->fields();
    for (int c = 0; c < fields.size(); ++c) {
        if (!fields[c].visible)
            continue;
        QAction *a = menu.addAction(fields[c].label.isEmpty() ? fields[c].name : fields[c].label);
        a->setCheckable(true);
        a->setChecked(!isColumnHidden(c));
        connect(a, &QAction::toggled, this, [this, c](bool on) { setColumnHidden(c, !on); });
    }
    menu.exec(globalPos);
}

void TDataGrid::wheelEvent(QWheelEvent *event)
{
    // One notch moves the current row by one; the grid never scrolls without moving it.
    m_wheelRest += event->angleDelta().y();
    event->accept();
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    while (qAbs(m_wheelRest) >= 120) {
        const bool down = m_wheelRest < 0;
        m_wheelRest += down ? 120 : -120;
        QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(this, &key);
    }
}
