#pragma once
// The ids of the sync: a row's global id (16 bytes), a computer's id (64 bits)
// and a ledger's id (16 bytes), random from OpenSSL's generator, or derived
// from what two computers both know (docs/sync.md, "Rules for a ledger").
#include <QByteArray>
#include <QString>

constexpr int SyncGidSize = 16;

QByteArray SyncRandomBytes(int size);
QByteArray SyncNewGid();
// The first 8 bytes of global ids given to many rows at once, each completed
// by a running number (tlw_sync_gid in SQL): time and 16 random bits.
QByteArray SyncGidPrefix();
// A global id derived from parts: the first 16 bytes of SHA-256 over the
// parts, each preceded by its length, so that no two lists of parts meet.
QByteArray SyncDerivedGid(const QList<QByteArray> &parts);
// A computer id: random, never 0.
quint64 SyncNewComputerId();

QString SyncComputerName(quint64 computer); // 16 hex digits
bool SyncParseComputer(const QString &text, quint64 *computer);
