/*
 * Copies one member of a ZIP archive into a file through the unz reading functions, deleting the
 * output on every failure. The member is found by its exact name, and its declared size is checked
 * against maxSize. It is then read in 64 KiB chunks while the byte count is checked again, and
 * closing the member reports checksum errors.
 */
#include "zip_member.h"

#include <QFile>

#include <unzip.h>

#include <memory>

namespace {
// Lets the unique_ptr close the archive on every return.
struct TUnzCloser
{
    void operator()(void *zip) const { unzClose(zip); }
};
} // namespace

bool ExtractZipMember(const QString &archive, const QString &member, const QString &outFile, qint64 maxSize,
                      QString *error)
{
    // Also removes any older outFile when the failure comes before it was opened.
    auto fail = [&](const QString &why) {
        QFile::remove(outFile);
        if (error)
            *error = why;
        return false;
    };
    std::unique_ptr<void, TUnzCloser> zip(unzOpen64(QFile::encodeName(archive).constData()));
    if (!zip)
        return fail(QStringLiteral("the download is not a ZIP archive"));
    // 1: names compare with letter case.
    if (unzLocateFile(zip.get(), member.toUtf8().constData(), 1) != UNZ_OK)
        return fail(QStringLiteral("the archive holds no %1").arg(member));
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return fail(QStringLiteral("the archive is damaged"));
    if (info.uncompressed_size > quint64(maxSize))
        return fail(QStringLiteral("%1 in the archive is too large").arg(member));
    if (unzOpenCurrentFile(zip.get()) != UNZ_OK)
        return fail(QStringLiteral("the archive is damaged"));
    QFile out(outFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        unzCloseCurrentFile(zip.get());
        return fail(QStringLiteral("cannot write %1: %2").arg(outFile, out.errorString()));
    }
    char buffer[64 * 1024];
    qint64 total = 0;
    for (;;) {
        const int n = unzReadCurrentFile(zip.get(), buffer, sizeof buffer);
        if (n < 0) {
            unzCloseCurrentFile(zip.get());
            out.close();
            return fail(QStringLiteral("the archive is damaged"));
        }
        if (n == 0)
            break;
        total += n;
        // The declared size may not match the data, so the limit is enforced on the bytes actually
        // read.
        if (total > maxSize || out.write(buffer, n) != n) {
            unzCloseCurrentFile(zip.get());
            out.close();
            return fail(QStringLiteral("cannot extract %1").arg(member));
        }
    }
    // Reports a CRC mismatch once the member was read to its end.
    const int closed = unzCloseCurrentFile(zip.get());
    out.close();
    // The count must match the declared size, and out.error() catches a write failure reported on
    // close.
    if (closed != UNZ_OK || quint64(total) != info.uncompressed_size || out.error() != QFileDevice::NoError)
        return fail(QStringLiteral("the archive is damaged"));
    return true;
}
