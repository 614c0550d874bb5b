#pragma once
// The synced rows of one budget file (docs/sync.md, "The merge"): reads a
// row's merged state (its stamps from tlw_sync_row, its values from the ledger
// row and what the ledger row does not show), merges records into it and
// writes the result back: the sync table, and the ledger row as the merged
// state shows it (references turned into local ids, following a deleted
// category's replacement). Rows that point at a row that came, went or moved
// are shown again. Runs inside the caller's transaction.
#include "store/engine.h"
#include "sync_merge.h"

#include <QHash>
#include <memory>
#include <QSet>
#include <optional>

struct TSyncTable;

struct TSyncMapped
{
    QString Table;
    qint64 LocalId = 0; // 0: none
    bool Alive = false;
    QCborValue Replacement;
};

class TSyncRows
{
public:
    TSyncRows(TDbConnection &db, quint64 me);
    ~TSyncRows();

    std::optional<TSyncMapped> mapped(const QByteArray &gid);
    // The global id of row lid of table, also of a deleted row; empty when none.
    QByteArray gidOf(const QString &table, qint64 lid);
    // The merged state of gid; Table is empty when the row is unknown.
    TSyncRowState load(const QByteArray &gid);
    // Merges from into its row and shows the result. localId: the ledger row of
    // a row this computer made (0: none). True when anything changed.
    bool merge(const TSyncRowState &from, qint64 localId = 0);
    // The values of ledger row lid of table as records carry them; only the
    // columns named, or all when only is empty.
    QMap<QString, QCborValue> canonicalRow(const QString &table, qint64 lid, const QStringList &only = {});
    // The repairs of the rules for a ledger (docs/sync.md, rules 3 and 4) that
    // the rows need now, as records of this computer, merged already.
    QList<TSyncRecord> repair();
    // The global id that row lid's natural key names (docs/sync.md, rule 7),
    // its references as the global ids of the rows they show; empty when the
    // row is gone or points at a row without one.
    QByteArray naturalGid(const TSyncTable &t, qint64 lid);
    // A record of this computer with its stamp raised above every register it
    // overwrites ("a local edit beats what it replaced"); then merged.
    // knownNew: the caller knows the global id is not in the sync table yet.
    void mergeLocal(TSyncRecord &record, qint64 localId = 0, bool knownNew = false);
    // The ledger rows lo..hi of table as records carry them, by local id, in one read.
    QList<QPair<qint64, QMap<QString, QCborValue>>> canonicalRange(const QString &table, qint64 lo, qint64 hi);
    // The values a row of this computer had when it was deleted, for a deletion sent later.
    void setGoneValues(const QString &table, qint64 lid, const QMap<QString, QVariant> &values);
    // Rows whose references wait for a row that is not here.
    int waiting();
    // Shows again the rows of table that hold what the ledger row could not
    // show, or that were not shown at all: the table gained columns (a newer
    // version's schema check) since the sync last looked.
    void showTableAgain(const QString &table);
    // Between these the month tables are kept by sets of rows instead of a
    // trigger per row: a run that applies thousands of records.
    void beginMonthTotals();
    void endMonthTotals();
    // Ledger tables changed since this object was made.
    const QSet<QString> &changedTables() const { return m_changedTables; }

    static QCborValue toCbor(const QVariant &v);
    static QVariant fromCbor(const QCborValue &v);

private:
    struct TTableInfo
    {
        const TSyncTable *decl = nullptr;
        bool exists = false;
        QStringList columns;             // local columns but the id
        QHash<QString, QString> refs;    // column -> table it points into
        QList<QPair<QString, QString>> referencedBy; // (table, column)
        QString selectSql; // the ledger row by its id
    };
    struct TShadow
    {
        bool found = false;
        QString table;
        qint64 lid = 0;
        bool alive = false;
        TSyncStamp aliveStamp;
        QCborValue replacement;
        TSyncStamp base;
        QMap<QString, TSyncStamp> stamps;
        QMap<QString, QCborValue> values;
    };

    const TTableInfo &info(const QString &table);
    TShadow readShadow(const QByteArray &gid);
    TSyncRowState loadFrom(const QByteArray &gid, const TShadow &s);
    void writeShadow(const QByteArray &gid, const QString &table, qint64 lid, const TSyncRowState &state,
                     const QMap<QString, QCborValue> &hidden, const TSyncStamp &fallbackBase);
    // The ledger row's values; with orHistory, a row deleted here comes from the
    // history's image of it (found stays false).
    QMap<QString, QVariant> ledgerRow(const TTableInfo &t, qint64 lid, bool *found, bool orHistory);
    // The local id that gid shows as, following deleted rows' replacements;
    // chain gets every global id on the way. direct: gid itself is shown.
    qint64 resolve(const QByteArray &gid, bool *direct, QList<QByteArray> *chain);
    // A record a repair makes: stamped above what it overwrites and merged,
    // the ledger row shown from the merged state.
    void mergeMade(TSyncRecord &record);
    void write(const TSyncRowState &given, const TShadow &before, qint64 lid);
    void showAgain();
    // A transactions row is about to change: its old values leave the month tables once.
    void touchTransaction(qint64 lid, bool exists);

    TDbConnection &m_db;
    quint64 m_me;
    QHash<QString, TTableInfo> m_tables;
    QList<QByteArray> m_queue;
    QSet<QString> m_changedTables;
    QHash<QPair<QString, qint64>, QByteArray> m_gids; // gidOf, found ones only
    QHash<QByteArray, std::optional<TSyncMapped>> m_mapped; // mapped, until the row is written
    std::unique_ptr<class TMonthTotalsUndo> m_months;
    QSet<qint64> m_touched;
    QHash<QPair<QString, qint64>, QMap<QString, QVariant>> m_gone;
};
