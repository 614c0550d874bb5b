#pragma once
// Reading a statement file as text: the byte-order mark chooses UTF-8 or
// UTF-16; without one, valid UTF-8 is UTF-8 and anything else Windows-1252.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringDecoder>
#include <QStringView>

// Larger files are refused: no bank statement comes near this.
inline constexpr qint64 kMaxStatementFileSize = qint64(256) * 1024 * 1024;

// A longer line is no statement's: even an OFX file written as one line stays
// far below it. A file without line breaks (a run of zero bytes, a disk image)
// is refused at once instead of being read as one line.
inline constexpr qint64 kMaxStatementLineChars = qint64(4) * 1024 * 1024;

// The message for a line longer than kMaxStatementLineChars.
QString StatementLineTooLong();
// Whether every line of the file's bytes is at most kMaxStatementLineChars long
// (counted in bytes, which is never less than in characters); reads from the
// start of the open file and goes back to it. False also when it cannot be read.
bool StatementLinesAreShort(QFile &file);
// The same for decoded text.
bool StatementTextLinesAreShort(QStringView text);

// Decodes the bytes of a statement file (a byte-order mark is dropped).
QString DecodeStatementBytes(const QByteArray &bytes);
// Windows-1252 decoding of bytes (the five unassigned bytes map to the C1
// control characters of the same code, as Windows does).
QString DecodeWindows1252(const QByteArray &bytes);
// Lines ended by CR LF, LF or CR; a final line end adds no empty line.
QStringList SplitStatementLines(const QString &text);
// The same lines as views into text (no copies); text must outlive them.
QList<QStringView> StatementLineViews(QStringView text);

// The first CR or LF from p on; end when there is none.
const char16_t *FindStatementLineEnd(const char16_t *p, const char16_t *end);

// Calls line(view) for every line of text as SplitStatementLines splits it,
// without a list in between; stops, returning false, when line returns false.
template <typename F>
bool ForEachStatementLine(QStringView text, F &&line)
{
    const char16_t *const end = text.utf16() + text.size();
    const char16_t *start = text.utf16();
    while (start < end) {
        const char16_t *p = FindStatementLineEnd(start, end);
        if (p == end)
            break;
        if (!line(QStringView(start, p - start)))
            return false;
        if (*p == u'\r' && p + 1 < end && p[1] == u'\n')
            ++p;
        start = p + 1;
    }
    if (start < end)
        return line(QStringView(start, end - start));
    return true;
}

// The message for a file above kMaxStatementFileSize.
QString StatementFileTooLarge();

// The file's whole text. False, with a message in error ("cannot read: ..." or
// StatementFileTooLarge()), when the file cannot be read or is too large.
bool ReadStatementText(const QString &fileName, QString &text, QString *error = nullptr);
// The file's lines; on failure lines is empty.
bool LoadStatementLines(const QString &fileName, QStringList &lines, QString *error = nullptr);

// A statement file's lines piece by piece, decoded as ReadStatementText decodes
// the whole file and split as SplitStatementLines splits it: a reader's memory
// stays that of one piece (about pieceBytes of the file), whatever the file's size.
class TStatementLineReader
{
public:
    explicit TStatementLineReader(qsizetype pieceBytes = qsizetype(256) << 10);
    // Reads the file once to choose its encoding (and to check its size). False,
    // with the message of ReadStatementText in error, when it cannot be read.
    bool Open(const QString &fileName, QString *error = nullptr);
    // The next lines; they view a buffer that the next call reuses. False when
    // no line is left (or the file could not be read any more: see Error).
    bool NextLines(QList<QStringView> &lines);
    // The next text, line ends included, up to the end of a complete line (the
    // whole rest at the end of the file); it views a buffer that the next call
    // reuses. False when no text is left.
    bool NextText(QStringView &text);
    // Keeps the first maxChars characters of the text as it is decoded (once,
    // however often the reader starts over), for showing the file.
    void KeepText(qsizetype maxChars) { m_keepChars = maxChars; }
    QString KeptText() const { return m_kept; }
    // The whole file's text was kept (false while it is not read to the end).
    bool KeptWhole() const { return m_keptWhole; }
    // Back to the first line.
    bool Rewind();
    QString Error() const { return m_error; }

private:
    enum class TEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };
    bool readPiece(QByteArray &piece);
    bool decodeNextPiece();
    bool failRead(QString *error);
    bool nextChunk(qsizetype &end);
    void keep(QStringView decoded);

    qsizetype m_pieceBytes;
    QFile m_file;
    TEncoding m_encoding = TEncoding::Utf8;
    qint64 m_dataStart = 0; // after the byte-order mark
    qint64 m_read = 0;      // bytes read, for the size limit
    bool m_sequential = false;
    bool m_atEnd = false;
    QByteArray m_bytes;     // read but not yet decoded
    QString m_text;         // decoded; lines from m_consumed on are not handed out yet
    qsizetype m_consumed = 0;
    qsizetype m_searched = 0; // m_text before this holds no line end (searched already)
    QByteArray m_piece;       // the piece being decoded
    QStringDecoder m_utf8;
    QStringDecoder m_decoder; // UTF-16 only: it carries a split character over
    QString m_whole;          // a pipe's whole text
    QString m_error;
    qsizetype m_keepChars = 0;
    qint64 m_decoded = 0;     // characters decoded since the start of the file
    qint64 m_keptUpTo = 0;    // characters of the file seen by keep()
    QString m_kept;
    bool m_keptWhole = false;
};
