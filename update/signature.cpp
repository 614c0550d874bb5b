/*
 * Turns the built-in Base64 key into 32 raw Ed25519 bytes and checks Ed25519 signatures with
 * OpenSSL.
 */
#include "signature.h"

#include <openssl/evp.h>

#include <memory>

namespace {
// DER prefix of an Ed25519 SubjectPublicKeyInfo; the raw key follows it.
const QByteArray kSpkiPrefix = QByteArray::fromHex("302a300506032b6570032100");
constexpr int kKeySize = 32;
constexpr int kSignatureSize = 64;
} // namespace

QByteArray DecodeUpdateKey(const QString &base64)
{
    // Any invalid Base64 character rejects the whole key instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QByteArray &key = *decoded;
    // Both a bare 32-byte key and one behind the DER prefix are accepted; any other length or
    // prefix gives an empty key.
    if (key.size() == kKeySize)
        return key;
    if (key.size() == kSpkiPrefix.size() + kKeySize && key.startsWith(kSpkiPrefix))
        return key.mid(kSpkiPrefix.size());
    return {};
}

bool VerifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    // Wrong sizes fail before OpenSSL is called.
    if (publicKey.size() != kKeySize || signature.size() != kSignatureSize)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()), kKeySize),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so no digest is given and a one-shot EVP_DigestVerify
    // checks the whole message.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only a result of exactly 1 counts as valid; 0 and error codes both fail.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size())) == 1;
}
