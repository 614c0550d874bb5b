/*
 * Checks the form of a signed version file and splits it into its fields, while Verify later
 * checks the signature over the kept signed bytes. Parse first finds the signature line and
 * requires it to be the last line and to hold 64 bytes of base64. It then reads the name=value
 * lines above it, refusing a repeated name and requiring size and sha256.
 */
#include "version_file.h"

#include "signature.h"

#include <QList>

namespace {
// Matched against lowercased text, so "Signature=" counts too.
const QByteArray kSignatureName = "signature=";

QByteArray withoutLineEnd(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Start of the signature line, or -1.
qsizetype signatureLine(const QByteArray &text)
{
    qsizetype from = 0;
    while (from < text.size()) {
        // Only a line start can match, and the first matching line wins.
        if (text.mid(from, kSignatureName.size()).toLower() == kSignatureName)
            return from;
        const qsizetype next = text.indexOf('\n', from);
        if (next < 0)
            break;
        from = next + 1;
    }
    return -1;
}
} // namespace

std::optional<TVersionFile> TVersionFile::Parse(const QByteArray &text, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const qsizetype at = signatureLine(text);
    if (at < 0)
        return fail(QStringLiteral("the version file is not signed"));
    const QByteArray tail = text.mid(at + kSignatureName.size()).trimmed();
    // The tail is trimmed, so a final line break is allowed, but any later line is refused.
    if (tail.contains('\n'))
        return fail(QStringLiteral("the signature is not the last line"));
    const auto signature = QByteArray::fromBase64Encoding(tail, QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || signature.decoded.size() != 64)
        return fail(QStringLiteral("the signature is not readable"));

    TVersionFile file;
    // Everything before the signature line, including the line break just before it, is what the
    // signature covers.
    file.signedPart = text.left(at);
    file.signature = signature.decoded;
    QList<QByteArray> seen;
    bool hasSize = false, hasHash = false;
    for (const QByteArray &raw : file.signedPart.split('\n')) {
        const QByteArray line = withoutLineEnd(raw);
        const qsizetype eq = line.indexOf('=');
        // Lines without '=' are ignored but remain signed.
        if (eq < 0)
            continue;
        // Names are trimmed and lowercased, so "Size" after "size" is a duplicate; unknown names
        // are checked for duplicates too.
        const QByteArray name = line.left(eq).trimmed().toLower();
        const QByteArray value = line.mid(eq + 1);
        if (seen.contains(name))
            return fail(QStringLiteral("%1 is given twice").arg(QString::fromUtf8(name)));
        seen << name;
        if (name == "version") {
            file.version = QString::fromUtf8(value).trimmed();
        } else if (name == "description") {
            file.description = QString::fromUtf8(value);
        } else if (name == "size") {
            bool ok = false;
            file.size = value.trimmed().toLongLong(&ok);
            if (!ok || file.size < 0)
                return fail(QStringLiteral("the size is not a number"));
            hasSize = true;
        } else if (name == "sha256") {
            const QByteArray hex = value.trimmed();
            file.sha256 = QByteArray::fromHex(hex);
            // fromHex skips invalid characters, so the round trip through toHex catches digits
            // that were not hex.
            if (hex.size() != 64 || file.sha256.size() != 32 || file.sha256.toHex() != hex.toLower())
                return fail(QStringLiteral("the SHA-256 is not 64 hex digits"));
            hasHash = true;
        }
    }
    if (!hasSize || !hasHash)
        return fail(QStringLiteral("the version file lacks the size or the SHA-256 of the download"));
    return file;
}

bool TVersionFile::Verify(const QByteArray &publicKey) const
{
    return VerifyEd25519(publicKey, signedPart, signature);
}
