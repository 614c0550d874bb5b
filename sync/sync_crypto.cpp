/*
 * Wraps OpenSSL for the sync folder: a password-derived key, AES-256-GCM sealing and opening of
 * byte strings with associated data, and a table-driven CRC-32. SyncSeal lays out nonce,
 * ciphertext and tag in one buffer, and SyncOpen takes that same layout apart. A failed derivation
 * or seal throws, while a failed open yields nothing.
 */
#include "sync_crypto.h"

#include "sync_ids.h"

#include <array>
#include <cstring>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <stdexcept>

namespace {

struct TCipherFree
{
    // Frees the cipher context on every return and throw path.
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using TCipher = std::unique_ptr<EVP_CIPHER_CTX, TCipherFree>;

const unsigned char *bytes(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }

} // namespace

TSyncKey::~TSyncKey()
{
    if (!m_bytes.isEmpty())
        OPENSSL_cleanse(m_bytes.data(), size_t(m_bytes.size()));
}

TSyncKey SyncDeriveKey(const QString &secret, const QByteArray &salt, int iterations)
{
    QByteArray password = secret.toUtf8();
    QByteArray key(SyncKeySize, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), bytes(salt), int(salt.size()),
                                     iterations, EVP_sha1(), SyncKeySize, reinterpret_cast<unsigned char *>(key.data()));
    // The UTF-8 copy of the secret is wiped before the result is checked, so it is gone even when
    // the derivation throws.
    OPENSSL_cleanse(password.data(), size_t(password.size()));
    if (ok != 1)
        throw std::runtime_error("the key derivation failed");
    TSyncKey result(key);
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    return result;
}

QByteArray SyncSeal(const TSyncKey &key, const QByteArray &aad, const QByteArray &plain)
{
    if (!key.isValid())
        throw std::runtime_error("no key");
    const QByteArray nonce = SyncRandomBytes(SyncNonceSize);
    // The output is sized for nonce, ciphertext and tag; GCM's ciphertext is as long as the
    // plaintext, so 5 plaintext bytes give 12 + 5 + 16 = 33.
    QByteArray out(SyncNonceSize + plain.size() + SyncTagSize, '\0');
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    memcpy(o, nonce.constData(), SyncNonceSize);
    TCipher c(EVP_CIPHER_CTX_new());
    int n = 0;
    // The nonce length is set before the key and nonce are given; the update with a null output
    // feeds aad, which is authenticated but not encrypted.
    bool ok = c && EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, SyncNonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(c.get(), nullptr, nullptr, bytes(key.bytes()), bytes(nonce)) == 1
        && EVP_EncryptUpdate(c.get(), nullptr, &n, bytes(aad), int(aad.size())) == 1;
    // Empty plaintext skips this update, and the tag then covers aad alone, as in the ledger
    // header's check.
    if (ok && !plain.isEmpty())
        ok = EVP_EncryptUpdate(c.get(), o + SyncNonceSize, &n, bytes(plain), int(plain.size())) == 1;
    int tail = 0;
    // GCM's final step writes no bytes here; the tag goes right after the ciphertext.
    ok = ok && EVP_EncryptFinal_ex(c.get(), o + SyncNonceSize + plain.size(), &tail) == 1
        && EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, SyncTagSize, o + SyncNonceSize + plain.size()) == 1;
    if (!ok)
        throw std::runtime_error("AES-256-GCM encryption failed");
    return out;
}

std::optional<QByteArray> SyncOpen(const TSyncKey &key, const QByteArray &aad, const QByteArray &sealed)
{
    // Anything shorter than nonce plus tag cannot be a sealed frame: 27 bytes fail, while 28 bytes
    // open to an empty plaintext.
    if (!key.isValid() || sealed.size() < SyncNonceSize + SyncTagSize)
        return std::nullopt;
    const qsizetype length = sealed.size() - SyncNonceSize - SyncTagSize;
    QByteArray plain(length, '\0');
    const unsigned char *s = bytes(sealed);
    QByteArray tag = sealed.right(SyncTagSize);
    TCipher c(EVP_CIPHER_CTX_new());
    int n = 0;
    bool ok = c && EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, SyncNonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(c.get(), nullptr, nullptr, bytes(key.bytes()), s) == 1
        && EVP_DecryptUpdate(c.get(), nullptr, &n, bytes(aad), int(aad.size())) == 1;
    if (ok && length > 0)
        ok = EVP_DecryptUpdate(c.get(), reinterpret_cast<unsigned char *>(plain.data()), &n, s + SyncNonceSize,
                               int(length)) == 1;
    // The expected tag must be set before the final call compares it.
    ok = ok && EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, SyncTagSize, tag.data()) == 1;
    int tail = 0;
    // The tag is checked here; nothing of plain counts before it passed.
    ok = ok && EVP_DecryptFinal_ex(c.get(), reinterpret_cast<unsigned char *>(plain.data()) + length, &tail) == 1;
    if (!ok) {
        // A failed check wipes whatever was decrypted into plain.
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return std::nullopt;
    }
    return plain;
}

// Byte-at-a-time CRC-32 with a 256-entry table built on first use; all bits are inverted at the
// start and at the end, so an empty input gives 0.
quint32 SyncCrc32(const char *data, qsizetype size)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ quint8(data[i])) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}
