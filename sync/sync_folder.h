#pragma once
// The sync folder's names and the ledger's header file (docs/sync.md): every
// name is made of random ids; the header holds the ledger id, the salt and
// work factor of the key derivation, and a GCM tag that tells a wrong key.
#include "sync_crypto.h"

#include <QList>
#include <optional>

struct TSyncLedgerHeader
{
    QByteArray Ledger; // 16 bytes
    QByteArray Salt;
    int Iterations = 0;
    QByteArray Check; // nonce | tag over the bytes before it

    // A new ledger's header, its check made with key derived from secret.
    static TSyncLedgerHeader create(const QString &secret, TSyncKey *key);
    QByteArray bytes() const;
    static std::optional<TSyncLedgerHeader> parse(const QByteArray &bytes);
    TSyncKey deriveKey(const QString &secret) const;
    bool accepts(const TSyncKey &key) const;
};

struct TSyncFolderFile
{
    QString Path;
    quint64 Computer = 0;
    quint32 Segment = 0;
    bool Snapshot = false;
};

QString SyncLedgerName(const QByteArray &ledger); // hex
QString SyncHeaderPath(const QString &dir, const QByteArray &ledger);
QString SyncLogPath(const QString &dir, const QByteArray &ledger, quint64 computer, quint32 segment);
QString SyncSnapshotPath(const QString &dir, const QByteArray &ledger, quint64 computer);
// The ledger ids whose header files are in dir.
QList<QByteArray> SyncFolderLedgers(const QString &dir);
// The logs and snapshots of ledger in dir, logs by computer and segment.
QList<TSyncFolderFile> SyncFolderFiles(const QString &dir, const QByteArray &ledger);
std::optional<TSyncLedgerHeader> SyncReadLedgerHeader(const QString &dir, const QByteArray &ledger);
