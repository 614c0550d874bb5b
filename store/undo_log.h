#pragma once
// The history of changes kept inside the budget file: for every action the rows
// it replaced and the ids it added, written by the same database transaction as
// the action, so that it survives a restart or a crash and is encrypted with
// the file. Undo and redo put whole rows back, ids included.
//
// Per action and table the file keeps the rows as they were before (side 0,
// always), the rows as the action left them (side 1, only while the action is
// undone), the range of ids the action added, and a fingerprint of the touched
// rows as they are now. An undo or redo whose rows no longer match that
// fingerprint was overtaken by a change made outside the history and is refused.
#include "store/engine.h"
#include "store/sync_capture.h"

#include <QDateTime>
#include <QList>
#include <optional>

struct TUndoEntry
{
    qint64 Seq = 0;
    int Kind = 0;   // what the action was; its meaning belongs to the caller
    int Count = 0;  // how many items it changed, for its name
    int Mask = 0;   // views to refresh after it is undone or redone
    QDateTime Stamp;
    bool Undone = false;
};

class TUndoRecorder
{
public:
    // Starts an action inside the caller's open transaction. Actions that could
    // still be redone are dropped: a new change ends their line.
    TUndoRecorder(TDbConnection &db, int kind, int count, int mask, const QDateTime &now);
    TUndoRecorder(const TUndoRecorder &) = delete;
    TUndoRecorder &operator=(const TUndoRecorder &) = delete;

    // Keeps the rows of table with these ids as they are now; a row kept once
    // per action keeps its first image.
    void keep(const QString &table, const QList<qint64> &ids);
    // Keeps the rows of table matching where (SQL condition whose values are
    // bound by name, never positional).
    void keepWhere(const QString &table, const QString &where, const TDbParams &params = {});
    // The action is complete: notes the ids it added and the fingerprint of every
    // row it touched, sets the count shown in its name, and trims the history.
    void finish(int count);
    qint64 seq() const { return m_seq; }
    // The action turned out to be another kind than it was started as.
    void setKind(int kind);
    // For the sync (store/sync_capture.h): where the rows the action adds come
    // from, and the row that replaces a row it deletes (0: none).
    void setAddedOrigin(TSyncOrigin origin) { m_origin = origin; }
    void noteReplacement(const QString &table, qint64 id, qint64 replacement);

private:
    TDbConnection &m_db;
    qint64 m_seq = 0;
    QList<qint64> m_sequenceBefore; // per history table; -1 where the file lacks the table
    QDateTime m_now;
    TSyncOrigin m_origin = TSyncOrigin::Plain;
    QMap<QString, QMap<qint64, qint64>> m_replacements;
};

enum class TUndoOutcome { Applied, NothingToDo, Conflict };

struct TUndoApplied
{
    TUndoOutcome Outcome = TUndoOutcome::NothingToDo;
    TUndoEntry Entry;
    QString ConflictTable; // the table whose rows changed outside the history
};

// Keeps tables derived from the history's tables (sums per month, say) in
// step with whole sets of rows while an undo or redo replaces them, instead of
// row by row.
class TUndoDerived
{
public:
    virtual ~TUndoDerived() = default;
    virtual void begin(TDbConnection &db) = 0;
    // The rows of table matching where (values bound by position) are about to
    // go (sign -1) or have just come (sign +1).
    virtual void rows(TDbConnection &db, const QString &table, const QString &where, const TDbParams &params,
                      int sign) = 0;
    virtual void end(TDbConnection &db) = 0;
};

// Undoes the newest action not undone yet, or redoes the oldest undone one,
// inside the caller's open transaction. A conflict changes nothing.
TUndoApplied UndoLastAction(TDbConnection &db, TUndoDerived *derived = nullptr);
TUndoApplied RedoNextAction(TDbConnection &db, TUndoDerived *derived = nullptr);

// The action an undo or a redo would take, if any.
std::optional<TUndoEntry> NextUndoAction(TDbConnection &db);
std::optional<TUndoEntry> NextRedoAction(TDbConnection &db);
// Every kept action, newest first.
QList<TUndoEntry> UndoHistory(TDbConnection &db);

// How much history a budget file keeps.
constexpr int UndoMaxActions = 100;
constexpr int UndoMaxAgeDays = 30;
// Drops actions beyond the newest UndoMaxActions and those older than
// UndoMaxAgeDays. Runs in its own transaction when none is open.
void TrimUndoLog(TDbConnection &db, const QDateTime &now);
