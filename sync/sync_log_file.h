#pragma once
// The files of the sync folder (docs/sync.md, "Files and frames"): a header
// naming the ledger, the writing computer and the segment, then frames, each
// CRC-checked and sealed with AES-256-GCM. Appending writes whole frames and
// fsyncs; reading stops at a torn tail (a frame not complete yet) and tells a
// damaged frame from one that fails authentication.
#include "sync_crypto.h"

#include <QList>
#include <functional>
#include <optional>

enum class TSyncFileKind : quint8 { Log = 1, Snapshot = 2 };

struct TSyncFileHeader
{
    TSyncFileKind Kind = TSyncFileKind::Log;
    QByteArray Ledger; // 16 bytes
    quint64 Computer = 0;
    quint32 Segment = 0;

    QByteArray bytes() const;
    static std::optional<TSyncFileHeader> parse(const QByteArray &bytes);
};
constexpr int SyncFileHeaderSize = 8 + 1 + 16 + 8 + 4;

struct TSyncFrame
{
    qint64 First = 0;   // number of its first record (snapshots: the frame's index)
    quint32 Count = 0;  // records in it
    QByteArray Plain;   // the CBOR it carries, uncompressed
    qint64 End = 0;     // offset just after it
};

// A frame ready to append: sealed with key, bound to header and its numbers.
QByteArray SyncSealFrame(const TSyncKey &key, const TSyncFileHeader &header, qint64 first, quint32 count,
                         const QByteArray &plain);

// The plaintext of one frame made by SyncSealFrame for header; nothing when it
// does not open.
std::optional<QByteArray> SyncOpenFrame(const TSyncKey &key, const TSyncFileHeader &header, const QByteArray &frame);

enum class TSyncReadStop {
    End,      // every byte read
    Torn,     // the last frame is not complete yet: it waits for the rest
    Damaged,  // a frame's checksum fails before the end, or the header is unreadable
    Refused,  // a frame fails authentication, or the file names another ledger
};

struct TSyncReadResult
{
    std::optional<TSyncFileHeader> Header;
    QList<TSyncFrame> Frames;
    qint64 Offset = 0; // where the next read starts: after the last good frame
    TSyncReadStop Stop = TSyncReadStop::End;
};

// Reads the frames of path from offset (0: from the header on). Without a key
// the frames are only checked and numbered, not opened (Plain stays empty).
TSyncReadResult SyncReadFile(const QString &path, const QByteArray &ledger, const TSyncKey *key, qint64 offset = 0);
// The same, handing each frame to each as it is read instead of keeping them all.
TSyncReadResult SyncReadFile(const QString &path, const QByteArray &ledger, const TSyncKey *key, qint64 offset,
                             const std::function<void(const TSyncFrame &)> &each);

// Appends frames to path, writing header first when the file does not exist
// (under a partial name, renamed when complete); fsyncs. The reason on failure.
bool SyncAppendFrames(const QString &path, const TSyncFileHeader &header, const QList<QByteArray> &frames,
                      QString *error);
// Cuts path to size (one's own log's torn tail); fsyncs.
bool SyncTruncateFile(const QString &path, qint64 size, QString *error);
// Writes a whole file under a partial name and renames it over path.
bool SyncWriteWholeFile(const QString &path, const QByteArray &content, QString *error);
