/*
 * Random and derived identifiers for sync: OpenSSL random bytes, time-ordered row ids,
 * SHA-256-based ids built from parts, and nonzero computer ids with fixed 16-digit hex names.
 */
#include "sync_ids.h"

#include <QDateTime>
#include <QList>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

QByteArray SyncRandomBytes(int size)
{
    QByteArray bytes(size, '\0');
    // A failure of the random generator throws instead of returning the zero-filled buffer.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), size) != 1)
        throw std::runtime_error("the system's random generator failed");
    return bytes;
}

QByteArray SyncNewGid()
{
    // The time first, so that new rows go to the end of the sync table's key;
    // 80 random bits make two computers' ids of one millisecond differ.
    const quint64 ms = quint64(QDateTime::currentMSecsSinceEpoch());
    QByteArray gid;
    // Takes the six low bytes of the millisecond count, most significant first, so ids sort by
    // time byte for byte.
    for (int shift = 40; shift >= 0; shift -= 8)
        gid.append(char((ms >> shift) & 0xFF));
    return gid + SyncRandomBytes(SyncGidSize - 6);
}

QByteArray SyncGidPrefix()
{
    const QByteArray gid = SyncNewGid();
    return gid.left(SyncGidSize - 8);
}

QByteArray SyncDerivedGid(const QList<QByteArray> &parts)
{
    QByteArray material;
    // Each part is preceded by its 4-byte big-endian length, so the parts ab,c and a,bc give
    // different digests.
    for (const QByteArray &p : parts) {
        const quint32 n = quint32(p.size());
        material.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        material.append(p);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(material.constData(), size_t(material.size()), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return QByteArray(reinterpret_cast<const char *>(digest), SyncGidSize);
}

quint64 SyncNewComputerId()
{
    quint64 id = 0;
    // A 0 is drawn again, because 0 marks a missing computer when names are parsed.
    while (id == 0) {
        const QByteArray b = SyncRandomBytes(8);
        for (char c : b)
            id = (id << 8) | quint8(c);
    }
    return id;
}

QString SyncComputerName(quint64 computer) { return QStringLiteral("%1").arg(computer, 16, 16, QLatin1Char('0')); }

bool SyncParseComputer(const QString &text, quint64 *computer)
{
    // Exactly 16 hex digits are needed, and *computer is set only on success.
    if (text.size() != 16)
        return false;
    bool ok = false;
    const quint64 v = text.toULongLong(&ok, 16);
    if (ok && v != 0)
        *computer = v;
    return ok && v != 0;
}
