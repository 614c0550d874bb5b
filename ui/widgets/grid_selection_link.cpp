/*
 * Keeps a table view's current row and a TMemoryTable's current row in step, in both directions. A
 * row change in the view goes through viewRowChanged to the table, and the table's row moves,
 * resets and layout changes go through followTable to the view. m_busy is set around each write so
 * that the signal the write raises does not echo back. Without a parent, the link is parented to
 * the view and goes away with it.
 */
#include "grid_selection_link.h"

#include "ledger/memory_table.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

TGridSelectionLink::TGridSelectionLink(QTableView *view, TMemoryTable *table, QObject *parent)
    : QObject(parent ? parent : view), m_view(view), m_table(table)
{
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { viewRowChanged(current.row()); });
    // The data module moves the table's row (locate, neighbour after a delete); a reload
    // or a sort leaves the view without a current row while the table still has one.
    connect(table, &TMemoryTable::currentRowChanged, this, &TGridSelectionLink::followTable);
    connect(table, &QAbstractItemModel::modelReset, this, &TGridSelectionLink::followTable);
    connect(table, &QAbstractItemModel::layoutChanged, this, &TGridSelectionLink::followTable);
    // Brings the view to the table's row at once, before any signal has arrived.
    followTable();
}

void TGridSelectionLink::viewRowChanged(int row)
{
    // A negative row, as when the view's selection is cleared, leaves the table's row where it is.
    if (m_busy || row < 0 || row == m_table->currentRow())
        return;
    m_busy = true;
    m_table->setCurrentRow(row);
    m_busy = false;
}

void TGridSelectionLink::followTable()
{
    // m_view is a QPointer, so it reads null once the view has been destroyed.
    if (m_busy || !m_view)
        return;
    const int row = m_table->currentRow();
    QItemSelectionModel *sel = m_view->selectionModel();
    // With no valid current row in the table, the view's selection is cleared to match.
    if (row < 0 || row >= m_table->rowCount()) {
        if (sel->currentIndex().isValid()) {
            m_busy = true;
            sel->clear();
            m_busy = false;
        }
        return;
    }
    if (sel->currentIndex().row() == row)
        return;
    int column = 0;
    const QHeaderView *header = m_view->horizontalHeader();
    // Walks the sections in visual order, so the current cell lands on the first column the user
    // actually sees, past moved or hidden sections.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical)) {
            column = logical;
            break;
        }
    }
    m_busy = true;
    sel->setCurrentIndex(m_table->index(row, column),
                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(m_table->index(row, column));
    m_busy = false;
}
