/*
 * Encodes sync records as CBOR arrays and decodes them. Each array starts with kind and time; a
 * row record adds table, global id, operation, the values map and the replacement, an ack adds a
 * map from computer to record number, and a forget adds one computer id. Origin and Seq are not
 * encoded.
 */
#include "sync_record.h"

#include <QCborArray>

namespace {
// Computer ids are 64-bit unsigned; CBOR integers in Qt are signed 64-bit.
qint64 signedId(quint64 id) { return qint64(id); }
// Both casts keep the bits: an id of 2^63 is written as -2^63 and read back as 2^63.
quint64 unsignedId(qint64 id) { return quint64(id); }
} // namespace

QCborValue SyncEncodeRecord(const TSyncRecord &r)
{
    QCborArray a{int(r.Kind), r.Time};
    switch (r.Kind) {
    case TSyncKind::Row: {
        QCborMap values;
        for (auto it = r.Values.cbegin(); it != r.Values.cend(); ++it)
            values.insert(it.key(), it.value());
        // A row record's fields sit at positions 2 to 6, the positions the decoder reads.
        a << r.Table << r.Gid << int(r.Op) << values << r.Replacement;
        break;
    }
    case TSyncKind::Ack: {
        QCborMap applied;
        for (auto it = r.Applied.cbegin(); it != r.Applied.cend(); ++it)
            applied.insert(signedId(it.key()), it.value());
        a << applied;
        break;
    }
    case TSyncKind::Forget: a << signedId(r.Computer); break;
    }
    return a;
}

std::optional<TSyncRecord> SyncDecodeRecord(const QCborValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QCborArray a = value.toArray();
    // Kind and time must both be integers; the kind's value is checked only by the switch below.
    if (a.size() < 2 || !a.at(0).isInteger() || !a.at(1).isInteger())
        return std::nullopt;
    TSyncRecord r;
    // An unknown kind matches no case and ends with nothing at the end.
    r.Kind = TSyncKind(a.at(0).toInteger());
    r.Time = a.at(1).toInteger();
    switch (r.Kind) {
    case TSyncKind::Row: {
        // A row needs at least 7 elements with these types; elements after the seventh are
        // ignored.
        if (a.size() < 7 || !a.at(2).isString() || !a.at(3).isByteArray() || !a.at(4).isInteger() || !a.at(5).isMap())
            return std::nullopt;
        r.Table = a.at(2).toString();
        r.Gid = a.at(3).toByteArray();
        const qint64 op = a.at(4).toInteger();
        // An operation outside Upsert to Delete rejects the record.
        if (op < int(TSyncOp::Upsert) || op > int(TSyncOp::Delete))
            return std::nullopt;
        r.Op = TSyncOp(op);
        const QCborMap values = a.at(5).toMap();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            // One non-text column name rejects the whole record.
            if (!it.key().isString())
                return std::nullopt;
            r.Values.insert(it.key().toString(), it.value());
        }
        r.Replacement = a.at(6);
        return r;
    }
    case TSyncKind::Ack: {
        if (a.size() < 3 || !a.at(2).isMap())
            return std::nullopt;
        const QCborMap applied = a.at(2).toMap();
        // Entries are not type-checked: toInteger gives 0 for a key or value that is not an
        // integer.
        for (auto it = applied.constBegin(); it != applied.constEnd(); ++it)
            r.Applied.insert(unsignedId(it.key().toInteger()), it.value().toInteger());
        return r;
    }
    case TSyncKind::Forget:
        // A forget needs its computer as an integer at position 2.
        if (a.size() < 3 || !a.at(2).isInteger())
            return std::nullopt;
        r.Computer = unsignedId(a.at(2).toInteger());
        return r;
    }
    return std::nullopt;
}
