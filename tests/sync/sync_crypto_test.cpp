// The sync folder's cryptography: PBKDF2-HMAC-SHA1 as the budget file's key is
// derived, AES-256-GCM that refuses any changed byte, and the frames of a log.
#include "sync/sync_crypto.h"
#include "sync/sync_folder.h"

#include <gtest/gtest.h>

TEST(SyncCryptoTest, KeyIsPbkdf2HmacSha1)
{
    // RFC 6070: "password", "salt", 2 rounds: the first 20 bytes of the key.
    const TSyncKey key = SyncDeriveKey(QStringLiteral("password"), QByteArray("salt"), 2);
    EXPECT_EQ(key.bytes().left(20).toHex(), QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"));
    EXPECT_EQ(key.bytes().size(), SyncKeySize);
}

TEST(SyncCryptoTest, SealedOpensOnlyWithItsKeyAndData)
{
    const TSyncKey key = SyncDeriveKey(QStringLiteral("one"), QByteArray(16, 'a'), 10);
    const TSyncKey other = SyncDeriveKey(QStringLiteral("two"), QByteArray(16, 'a'), 10);
    const QByteArray sealed = SyncSeal(key, "header", "amounts and notes");
    EXPECT_FALSE(sealed.contains("amounts"));
    EXPECT_EQ(*SyncOpen(key, "header", sealed), QByteArray("amounts and notes"));
    EXPECT_FALSE(SyncOpen(other, "header", sealed));
    EXPECT_FALSE(SyncOpen(key, "another header", sealed));
    for (qsizetype i = 0; i < sealed.size(); ++i) {
        QByteArray changed = sealed;
        changed[i] = char(changed[i] ^ 0x01);
        EXPECT_FALSE(SyncOpen(key, "header", changed)) << "byte " << i;
    }
    // A fresh nonce each time: the same text never looks the same twice.
    EXPECT_NE(SyncSeal(key, "header", "x"), SyncSeal(key, "header", "x"));
}

TEST(SyncCryptoTest, LedgerHeaderTellsAWrongSecret)
{
    TSyncKey key;
    const TSyncLedgerHeader header = TSyncLedgerHeader::create(QStringLiteral("correct horse"), &key);
    const std::optional<TSyncLedgerHeader> read = TSyncLedgerHeader::parse(header.bytes());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Ledger, header.Ledger);
    EXPECT_TRUE(read->accepts(read->deriveKey(QStringLiteral("correct horse"))));
    EXPECT_FALSE(read->accepts(read->deriveKey(QStringLiteral("wrong horse"))));
    // The header's fields are bound by its tag: another salt is not accepted.
    TSyncLedgerHeader changed = *read;
    changed.Salt[0] = char(changed.Salt[0] ^ 1);
    EXPECT_FALSE(changed.accepts(key));
}

TEST(SyncCryptoTest, Crc32OfTheCheckString)
{
    EXPECT_EQ(SyncCrc32("123456789", 9), 0xCBF43926u);
}
