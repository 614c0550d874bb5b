#pragma once
// Keeps a grid's current row and its table's current row in step, both ways.
#include <QObject>
#include <QPointer>

class QTableView;
class TMemoryTable;

class TGridSelectionLink : public QObject
{
    Q_OBJECT
public:
    TGridSelectionLink(QTableView *view, TMemoryTable *table, QObject *parent = nullptr);

    // Moves the grid to the table's current row (after the table was reloaded or moved).
    void followTable();

private:
    void viewRowChanged(int row);

    QPointer<QTableView> m_view;
    TMemoryTable *m_table;
    bool m_busy = false;
};
