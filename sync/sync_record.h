#pragma once
// A sync record (docs/sync.md, "The model"): what one computer changed in one
// row, or what it has applied, or which computer it forgot; and its encoding
// as CBOR, the plaintext inside a log's frames.
#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QMap>
#include <QString>
#include <compare>
#include <optional>

// When and where a register was written: the clock time, then the computer id
// to order two writes of one time.
struct TSyncStamp
{
    qint64 Time = 0;
    quint64 Computer = 0;
    auto operator<=>(const TSyncStamp &) const = default;
};

enum class TSyncOp : int {
    Upsert = 1, // the row is there with all these columns (new, restored)
    Update = 2, // these columns changed
    Delete = 3, // the row is gone
};

enum class TSyncKind : int {
    Row = 1,
    Ack = 2,    // the record numbers of every computer this one has applied
    Forget = 3, // a computer no longer takes part
};

struct TSyncRecord
{
    TSyncKind Kind = TSyncKind::Row;
    qint64 Time = 0;
    // Row
    QString Table;
    QByteArray Gid;
    TSyncOp Op = TSyncOp::Update;
    QMap<QString, QCborValue> Values; // references as the global ids of the rows they name
    // The replacement of a deleted category: undefined when none was chosen,
    // null for "no category", else its global id.
    QCborValue Replacement;
    // Ack: computer -> highest record number applied
    QMap<quint64, qint64> Applied;
    // Forget
    quint64 Computer = 0;
    // Not encoded: the writer and the record's number, known from where it was read.
    quint64 Origin = 0;
    qint64 Seq = 0;

    TSyncStamp stamp() const { return {Time, Origin}; }
};

QCborValue SyncEncodeRecord(const TSyncRecord &record);
// Nothing for a value that is not a record of a kind this version knows.
std::optional<TSyncRecord> SyncDecodeRecord(const QCborValue &value);
