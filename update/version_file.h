#pragma once
// The version file the web site publishes for each release. Plain text, one
// "name=value" per line (LF or CRLF), names without regard to letter case:
//
//   version=1.9.4.0
//   description=One line about the new version, shown to the user
//   size=1234567
//   sha256=<64 hex digits>
//   signature=<base64>
//
// size and sha256 describe the download (the ZIP archive holding the program).
// signature is the Ed25519 signature of every byte before the "signature=" line
// and must be the last line, so nothing above it can be changed, added or
// removed. Other names are allowed (and signed) but not read; a name given twice
// is refused. scripts/sign-version.sh writes such a file.
#include <QByteArray>
#include <QString>

#include <optional>

struct TVersionFile
{
    QString version;       // empty when the file names none: then it is never newer
    QString description;
    qint64 size = -1;
    QByteArray sha256;     // 32 raw bytes
    QByteArray signedPart; // the bytes the signature covers
    QByteArray signature;  // 64 raw bytes

    // Checks the form only; the signature is checked by Verify.
    static std::optional<TVersionFile> Parse(const QByteArray &text, QString *error);
    bool Verify(const QByteArray &publicKey) const;
};
