/*
 * Names and lists the files a ledger keeps in the sync folder, and builds, serializes, parses and
 * checks the ledger's header. The header holds the magic, a version byte, the 16-byte ledger id, a
 * little-endian work factor and the salt. These are followed by a check sealed over those bytes
 * with no plaintext, so only the right key opens it. Log and snapshot names join the ledger's hex
 * id with a computer id, and the listing functions recover them from a directory by exact name
 * patterns.
 */
#include "sync_folder.h"

#include "store/engine.h"
#include "sync_ids.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>

namespace {
const QByteArray kHeaderMagic("TLWSYNCH", 8);
// The header's bytes before the check come to 8 + 1 + 16 + 4 + 16 = 45; with the check's nonce and
// tag, a whole header is 73 bytes.
constexpr int kHeaderBody = 8 + 1 + 16 + 4 + SyncSaltSize;
} // namespace

TSyncLedgerHeader TSyncLedgerHeader::create(const QString &secret, TSyncKey *key)
{
    TSyncLedgerHeader h;
    h.Ledger = SyncRandomBytes(16);
    h.Salt = SyncRandomBytes(SyncSaltSize);
    h.Iterations = TDbConnection::keyDerivationIterations();
    *key = h.deriveKey(secret);
    // Check is still empty here, so bytes() yields just the 45 header bytes, which become the
    // associated data the check authenticates.
    h.Check = SyncSeal(*key, h.bytes().left(kHeaderBody), QByteArray());
    return h;
}

QByteArray TSyncLedgerHeader::bytes() const
{
    QByteArray b = kHeaderMagic;
    b.append(char(1));
    b.append(Ledger);
    char n[4];
    qToLittleEndian(quint32(Iterations), n);
    b.append(n, 4);
    b.append(Salt);
    b.append(Check);
    return b;
}

std::optional<TSyncLedgerHeader> TSyncLedgerHeader::parse(const QByteArray &b)
{
    // Only a header of exactly 73 bytes with the magic and version 1 is read; the fields start at
    // offsets 9, 25 and 29.
    if (b.size() != kHeaderBody + SyncNonceSize + SyncTagSize || !b.startsWith(kHeaderMagic) || b.at(8) != char(1))
        return std::nullopt;
    TSyncLedgerHeader h;
    h.Ledger = b.mid(9, 16);
    h.Iterations = int(qFromLittleEndian<quint32>(b.constData() + 25));
    h.Salt = b.mid(29, SyncSaltSize);
    h.Check = b.mid(kHeaderBody);
    // A work factor of 0 or below, or above 100000000, is refused before any derivation would run
    // with it.
    if (h.Iterations <= 0 || h.Iterations > 100000000)
        return std::nullopt;
    return h;
}

TSyncKey TSyncLedgerHeader::deriveKey(const QString &secret) const
{
    // The window syncs often: the key is derived once per process and kept in
    // memory only, found again by a digest of what it was derived from.
    static QMutex guard;
    static QHash<QByteArray, TSyncKey> derived;
    // The cache is keyed by a digest of the secret, salt and work factor rather than by the secret
    // itself; the derivation runs under the lock, so concurrent first calls wait instead of
    // deriving twice.
    const QByteArray id = SyncDerivedGid({"key", secret.toUtf8(), Salt, QByteArray::number(Iterations)});
    QMutexLocker lock(&guard);
    const auto it = derived.constFind(id);
    if (it != derived.cend())
        return *it;
    const TSyncKey key = SyncDeriveKey(secret, Salt, Iterations);
    derived.insert(id, key);
    return key;
}

bool TSyncLedgerHeader::accepts(const TSyncKey &key) const
{
    // The check opens only with the key it was made with and the same 45 header bytes, so a wrong
    // password or an altered field fails.
    return SyncOpen(key, bytes().left(kHeaderBody), Check).has_value();
}

QString SyncLedgerName(const QByteArray &ledger) { return QString::fromLatin1(ledger.toHex()); }

QString SyncHeaderPath(const QString &dir, const QByteArray &ledger)
{
    return QDir(dir).filePath(SyncLedgerName(ledger) + QStringLiteral(".tlwsync"));
}

QString SyncLogPath(const QString &dir, const QByteArray &ledger, quint64 computer, quint32 segment)
{
    return QDir(dir).filePath(
        QStringLiteral("%1-%2-%3.tlwlog").arg(SyncLedgerName(ledger), SyncComputerName(computer)).arg(segment));
}

QString SyncSnapshotPath(const QString &dir, const QByteArray &ledger, quint64 computer)
{
    return QDir(dir).filePath(QStringLiteral("%1-%2.tlwsnap").arg(SyncLedgerName(ledger), SyncComputerName(computer)));
}

QList<QByteArray> SyncFolderLedgers(const QString &dir)
{
    // Only names of exactly 32 lowercase hex digits count; QDir::Hidden includes hidden files.
    static const QRegularExpression name(QStringLiteral("^([0-9a-f]{32})\\.tlwsync$"));
    QList<QByteArray> ledgers;
    for (const QString &f : QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const auto m = name.match(f);
        if (m.hasMatch())
            ledgers << QByteArray::fromHex(m.captured(1).toLatin1());
    }
    return ledgers;
}

QList<TSyncFolderFile> SyncFolderFiles(const QString &dir, const QByteArray &ledger)
{
    // Matches ledger-computer-segment.tlwlog and ledger-computer.tlwsnap; the segment has 1 to 9
    // digits, so it fits quint32.
    static const QRegularExpression name(QStringLiteral("^([0-9a-f]{32})-([0-9a-f]{16})(?:-(\\d{1,9})\\.tlwlog|\\.tlwsnap)$"));
    const QString mine = SyncLedgerName(ledger);
    QList<TSyncFolderFile> files;
    for (const QString &f : QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const auto m = name.match(f);
        if (!m.hasMatch() || m.captured(1) != mine)
            continue;
        TSyncFolderFile file;
        file.Path = QDir(dir).filePath(f);
        SyncParseComputer(m.captured(2), &file.Computer);
        file.Snapshot = m.captured(3).isEmpty();
        file.Segment = file.Snapshot ? 0 : m.captured(3).toUInt();
        // Computer stays 0 when the id does not parse or is 0, and such files are skipped.
        if (file.Computer != 0)
            files << file;
    }
    // Logs come before snapshots, then files sort by computer, then by segment as a number, so
    // segment 10 follows 9, unlike in name order.
    std::sort(files.begin(), files.end(), [](const TSyncFolderFile &a, const TSyncFolderFile &b) {
        return std::tie(a.Snapshot, a.Computer, a.Segment) < std::tie(b.Snapshot, b.Computer, b.Segment);
    });
    return files;
}

std::optional<TSyncLedgerHeader> SyncReadLedgerHeader(const QString &dir, const QByteArray &ledger)
{
    QFile f(SyncHeaderPath(dir, ledger));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file longer than 4096 bytes is cut short and so fails parse's exact length; a header
    // naming another ledger is refused.
    std::optional<TSyncLedgerHeader> h = TSyncLedgerHeader::parse(f.read(4096));
    if (h && h->Ledger != ledger)
        return std::nullopt;
    return h;
}
