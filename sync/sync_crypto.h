#pragma once
// The cryptography of the sync folder, all through OpenSSL: the key derived
// from a password as SQLCipher derives the budget file's (PBKDF2-HMAC-SHA1
// with the file's work factor), AES-256-GCM for every frame, CRC-32 to tell a
// torn or damaged frame from one that fails authentication.
#include <QByteArray>
#include <QString>
#include <optional>

constexpr int SyncKeySize = 32;
constexpr int SyncSaltSize = 16;
constexpr int SyncNonceSize = 12;
constexpr int SyncTagSize = 16;

// A key in memory, wiped when it goes.
class TSyncKey
{
public:
    TSyncKey() = default;
    explicit TSyncKey(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    TSyncKey(const TSyncKey &) = default;
    TSyncKey &operator=(const TSyncKey &) = default;
    ~TSyncKey();
    bool isValid() const { return m_bytes.size() == SyncKeySize; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

TSyncKey SyncDeriveKey(const QString &secret, const QByteArray &salt, int iterations);

// nonce | ciphertext | tag; a fresh random nonce each time.
QByteArray SyncSeal(const TSyncKey &key, const QByteArray &aad, const QByteArray &plain);
// The plaintext, or nothing when the tag does not match key and aad.
std::optional<QByteArray> SyncOpen(const TSyncKey &key, const QByteArray &aad, const QByteArray &sealed);

quint32 SyncCrc32(const char *data, qsizetype size);
