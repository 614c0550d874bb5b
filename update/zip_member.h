#pragma once
// Takes one member out of a ZIP archive.
#include <QString>

// Writes the member named member of archive into outFile. Any archive error
// (missing member, larger than maxSize, damaged data, CRC mismatch) is false
// with error set, and outFile does not exist afterwards.
bool ExtractZipMember(const QString &archive, const QString &member, const QString &outFile, qint64 maxSize,
                      QString *error);
