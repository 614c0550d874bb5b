// libFuzzer target: the update version file reader and its signature check.
#include "update/signature.h"
#include "update/update_check.h"
#include "update/version_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto file = TVersionFile::Parse(bytes, &error);
    if (file) {
        if (file->sha256.size() != 32 || file->signature.size() != 64 || file->size < 0)
            __builtin_trap(); // a parsed file always has what the download check needs
        // Any 32 bytes form a key; a forged file must never verify.
        if (file->Verify(QByteArray(32, '\x01')))
            __builtin_trap();
        (void)IsNewerVersion(file->version, QStringLiteral("1.9.3.2"));
    } else if (error.isEmpty()) {
        __builtin_trap(); // a refusal always says why
    }
    (void)DecodeUpdateKey(QString::fromLatin1(bytes));
    return 0;
}
