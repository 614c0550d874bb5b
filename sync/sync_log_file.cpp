/*
 * Reads and writes the sync folder's framed files. Each file is the 37-byte header from
 * TSyncFileHeader::bytes followed by frames; a frame is a 4-byte body length and a CRC-32 of the
 * body, then the body: the frame's first record number (8 bytes), its count (4) and the sealed,
 * compressed CBOR. SyncSealFrame builds frames and SyncReadFile walks them from an offset,
 * checking length and CRC and, given a key, the seal, whose associated data is the header bytes
 * plus that frame's first and count, so a frame moved into another file or renumbered does not
 * open. SyncAppendFrames creates a new file whole through SyncWriteWholeFile's write-then-rename
 * and otherwise appends and fsyncs.
 */
#include "sync_log_file.h"

#include "store/file_ops.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const QByteArray kMagic("TLWSYNC1", 8);
// 20 bytes in all; the length field counts only what follows the first 8 (length and CRC), so a
// body's fixed part is the remaining 12 bytes before the sealed data.
constexpr int kFrameHead = 4 + 4 + 8 + 4; // length, crc, first, count
// A frame larger than this is not one we wrote: the length field is damaged.
constexpr quint32 kMaxFrame = 256u * 1024 * 1024;

// Every integer in headers and frames is little-endian, written and read by these four helpers
// whatever the host's byte order.
void putU32(QByteArray &b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}
void putU64(QByteArray &b, quint64 v)
{
    char x[8];
    qToLittleEndian(v, x);
    b.append(x, 8);
}
quint32 u32At(const char *p) { return qFromLittleEndian<quint32>(p); }
quint64 u64At(const char *p) { return qFromLittleEndian<quint64>(p); }

// The associated data of a frame's seal: the 37 header bytes, then first and count, 49 bytes in
// all. Opening with a header that differs in kind, ledger, computer or segment, or with other
// numbers, fails authentication.
QByteArray frameAad(const TSyncFileHeader &header, qint64 first, quint32 count)
{
    QByteArray aad = header.bytes();
    putU64(aad, quint64(first));
    putU32(aad, count);
    return aad;
}

// flush hands Qt's buffer to the system and fsync asks it to reach the disk; both must succeed for
// true.
bool syncToDisk(QFile &f)
{
    return f.flush() && ::fsync(f.handle()) == 0;
}

} // namespace

// Always 37 bytes: the magic at 0, the kind at 8, the ledger at 9 padded with zero bytes or cut to
// 16, the computer at 25 and the segment at 33, the offsets parse reads back.
QByteArray TSyncFileHeader::bytes() const
{
    QByteArray b = kMagic;
    b.append(char(Kind));
    b.append(Ledger.leftJustified(16, '\0', true));
    putU64(b, Computer);
    putU32(b, Segment);
    return b;
}

std::optional<TSyncFileHeader> TSyncFileHeader::parse(const QByteArray &b)
{
    // Bytes beyond the first 37 are ignored; a short or foreign start gives nothing.
    if (b.size() < SyncFileHeaderSize || !b.startsWith(kMagic))
        return std::nullopt;
    TSyncFileHeader h;
    const quint8 kind = quint8(b.at(8));
    // A kind byte other than Log or Snapshot makes the whole header unreadable.
    if (kind != quint8(TSyncFileKind::Log) && kind != quint8(TSyncFileKind::Snapshot))
        return std::nullopt;
    h.Kind = TSyncFileKind(kind);
    h.Ledger = b.mid(9, 16);
    h.Computer = u64At(b.constData() + 25);
    h.Segment = u32At(b.constData() + 33);
    return h;
}

QByteArray SyncSealFrame(const TSyncKey &key, const TSyncFileHeader &header, qint64 first, quint32 count,
                         const QByteArray &plain)
{
    // The plaintext is compressed at level 1 before sealing; the sealed part carries the nonce and
    // tag that the minimum sizes in SyncOpenFrame and SyncReadFile allow for.
    const QByteArray sealed = SyncSeal(key, frameAad(header, first, count), qCompress(plain, 1));
    QByteArray body;
    putU64(body, quint64(first));
    putU32(body, count);
    body += sealed;
    QByteArray frame;
    // The length counts the body only and the CRC covers the same bytes: a seal of N bytes gives a
    // body of 12 + N bytes and a frame of 20 + N.
    putU32(frame, quint32(body.size()));
    putU32(frame, SyncCrc32(body.constData(), body.size()));
    frame += body;
    return frame;
}

std::optional<QByteArray> SyncOpenFrame(const TSyncKey &key, const TSyncFileHeader &header, const QByteArray &frame)
{
    // Only authentication is checked here, not the length field or the CRC; first and count come
    // from the frame's own body at offsets 8 and 16.
    if (frame.size() < kFrameHead + SyncNonceSize + SyncTagSize)
        return std::nullopt;
    const qint64 first = qint64(u64At(frame.constData() + 8));
    const quint32 count = u32At(frame.constData() + 16);
    const std::optional<QByteArray> plain = SyncOpen(key, frameAad(header, first, count), frame.mid(kFrameHead));
    if (!plain)
        return std::nullopt;
    // A plaintext that fails to uncompress comes back as an empty array rather than as nothing.
    return qUncompress(*plain);
}

// With no callback every frame is kept in Frames.
TSyncReadResult SyncReadFile(const QString &path, const QByteArray &ledger, const TSyncKey *key, qint64 offset)
{
    return SyncReadFile(path, ledger, key, offset, {});
}

TSyncReadResult SyncReadFile(const QString &path, const QByteArray &ledger, const TSyncKey *key, qint64 offset,
                             const std::function<void(const TSyncFrame &)> &each)
{
    TSyncReadResult r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.Stop = TSyncReadStop::Torn; // not there (yet): nothing to read
        return r;
    }
    // A file shorter than its header is taken as still being delivered.
    const QByteArray head = f.read(SyncFileHeaderSize);
    if (head.size() < SyncFileHeaderSize) {
        r.Stop = TSyncReadStop::Torn;
        return r;
    }
    r.Header = TSyncFileHeader::parse(head);
    // An unreadable header leaves Header empty in the result.
    if (!r.Header) {
        r.Stop = TSyncReadStop::Damaged;
        return r;
    }
    // The parsed header stays in the result even when the file names another ledger.
    if (r.Header->Ledger != ledger) {
        r.Stop = TSyncReadStop::Refused;
        return r;
    }
    // An offset of 0, or any offset inside the header, starts at the first frame; any other offset
    // is taken to be a frame boundary, such as an Offset returned before.
    r.Offset = std::max<qint64>(offset, SyncFileHeaderSize);
    const qint64 size = f.size();
    // Offset moves only past a frame that passed every check, so on each stop it points at the
    // first frame not accepted, where the next read resumes.
    while (r.Offset < size) {
        if (!f.seek(r.Offset)) {
            r.Stop = TSyncReadStop::Damaged;
            return r;
        }
        const QByteArray fh = f.read(8);
        if (fh.size() < 8) {
            r.Stop = TSyncReadStop::Torn;
            return r;
        }
        const quint32 length = u32At(fh.constData());
        const quint32 crc = u32At(fh.constData() + 4);
        if (length == 0) {
            // Zeros where a frame should start: a file still being delivered.
            r.Stop = TSyncReadStop::Torn;
            return r;
        }
        // A length too small to hold first, count, nonce and tag, or above 256 MiB, is Damaged
        // even in the last frame, before the check for a frame running past the end.
        if (length < quint32(kFrameHead - 8 + SyncNonceSize + SyncTagSize) || length > kMaxFrame) {
            r.Stop = TSyncReadStop::Damaged;
            return r;
        }
        // A frame that runs past the file's current size waits for the rest.
        if (r.Offset + 8 + qint64(length) > size) {
            r.Stop = TSyncReadStop::Torn;
            return r;
        }
        const QByteArray body = f.read(length);
        if (body.size() < qsizetype(length)) {
            r.Stop = TSyncReadStop::Torn;
            return r;
        }
        if (SyncCrc32(body.constData(), body.size()) != crc) {
            // The last frame of a file still being delivered may hold zeros or old bytes.
            r.Stop = r.Offset + 8 + qint64(length) >= size ? TSyncReadStop::Torn : TSyncReadStop::Damaged;
            return r;
        }
        TSyncFrame frame;
        frame.First = qint64(u64At(body.constData()));
        frame.Count = u32At(body.constData() + 8);
        frame.End = r.Offset + 8 + length;
        // Without a key the frame is numbered and CRC-checked only, and Plain stays empty.
        if (key) {
            const std::optional<QByteArray> plain
                = SyncOpen(*key, frameAad(*r.Header, frame.First, frame.Count), body.mid(12));
            if (!plain) {
                // A wrong key, or a frame sealed for another header or other numbers, gives
                // Refused.
                r.Stop = TSyncReadStop::Refused;
                return r;
            }
            frame.Plain = qUncompress(*plain);
            // A sealed plaintext that opens but uncompresses to nothing is Damaged.
            if (frame.Plain.isEmpty() && !plain->isEmpty()) {
                r.Stop = TSyncReadStop::Damaged;
                return r;
            }
        }
        // Frames given to each before a later stop have already been handed out; with each, Frames
        // stays empty.
        if (each)
            each(frame);
        else
            r.Frames << frame;
        r.Offset = frame.End;
    }
    // End is reached only when the loop has read exactly up to the file's size.
    r.Stop = TSyncReadStop::End;
    return r;
}

// frames are whole frames as SyncSealFrame makes them; header is used only when the file does not
// exist yet, and an existing file's header is not compared with it.
bool SyncAppendFrames(const QString &path, const TSyncFileHeader &header, const QList<QByteArray> &frames,
                      QString *error)
{
    FileOps::step("sync-append");
    // A folder marked read-only is left alone, also by a user who could write anyway.
    if (const QString why = FileOps::readOnlyReason(path); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    // A new file is written as header plus every frame at once, so a reader finds either no file
    // or the complete content.
    if (!QFileInfo::exists(path)) {
        QByteArray content = header.bytes();
        for (const QByteArray &f : frames)
            content += f;
        return SyncWriteWholeFile(path, content, error);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // On a short write the frames already written stay in the file and false is returned with the
    // error.
    for (const QByteArray &frame : frames) {
        if (f.write(frame) != frame.size()) {
            if (error)
                *error = f.errorString();
            return false;
        }
    }
    // True only once the appended bytes were flushed and fsynced.
    if (!syncToDisk(f)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool SyncTruncateFile(const QString &path, qint64 size, QString *error)
{
    FileOps::step("sync-truncate");
    QFile f(path);
    // Any of opening, resizing or fsyncing failing gives the file's error string.
    if (!f.open(QIODevice::ReadWrite) || !f.resize(size) || !syncToDisk(f)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool SyncWriteWholeFile(const QString &path, const QByteArray &content, QString *error)
{
    FileOps::step("sync-write");
    if (const QString why = FileOps::readOnlyReason(path); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    // The content goes to path with .part appended, is fsynced, and only then renamed over path,
    // so path holds either its old content or the whole new one.
    const QString part = path + QStringLiteral(".part");
    QFile f(part);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size() || !syncToDisk(f)) {
        if (error)
            *error = f.errorString();
        f.close();
        QFile::remove(part);
        return false;
    }
    f.close();
    FileOps::step("sync-rename");
    // rename replaces an existing path; on failure the partial file is removed and path is left as
    // it was.
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(part);
        return false;
    }
    return true;
}
