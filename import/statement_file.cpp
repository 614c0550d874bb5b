#include "import/statement_file.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

QString DecodeWindows1252(const QByteArray &bytes)
{
    // 0x80-0x9F; the rest of the code page equals Latin-1.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

QString DecodeStatementBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::Default);
        return decoder.decode(QByteArrayView(bytes.constData() + 2, bytes.size() - 2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringConverter::Utf16BE, QStringConverter::Flag::Default);
        return decoder.decode(QByteArrayView(bytes.constData() + 2, bytes.size() - 2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeWindows1252(bytes);
}

const char16_t *FindStatementLineEnd(const char16_t *p, const char16_t *end)
{
#if defined(__SSE2__)
    // Eight characters a step: statement lines are short, but most are longer than a few.
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    for (; end - p >= 8; p += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chars, lf), _mm_cmpeq_epi16(chars, cr)));
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; p < end; ++p) {
        if (*p == u'\n' || *p == u'\r')
            return p;
    }
    return end;
}

namespace {

// Rough line count for reserving: one line per 24 characters.
qsizetype expectedLines(qsizetype size)
{
    return size / 24 + 1;
}

} // namespace

QStringList SplitStatementLines(const QString &text)
{
    QStringList lines;
    lines.reserve(expectedLines(text.size()));
    ForEachStatementLine(text, [&](QStringView line) {
        lines.append(line.toString());
        return true;
    });
    return lines;
}

QList<QStringView> StatementLineViews(QStringView text)
{
    QList<QStringView> lines;
    lines.reserve(expectedLines(text.size()));
    ForEachStatementLine(text, [&](QStringView line) {
        lines.append(line);
        return true;
    });
    return lines;
}

QString StatementFileTooLarge()
{
    return QStringLiteral("file too large: a statement file has at most %1 MB").arg(kMaxStatementFileSize >> 20);
}

QString StatementLineTooLong()
{
    return QStringLiteral("not a statement: it has a line of more than %1 MB").arg(kMaxStatementLineChars >> 20);
}

namespace {

// Counts the characters since the last line end over consecutive pieces.
class TLineRun
{
public:
    // False once a run without CR or LF passes the limit.
    template <typename Char>
    bool Add(const Char *p, const Char *end)
    {
        while (p < end) {
            const Char *lf = findLineFeed(p, end);
            // Nearly every statement ends its lines with LF: what lies between two LFs
            // is looked at for CRs only where it would otherwise be too long.
            if (m_run + (lf - p) > kMaxStatementLineChars) {
                for (const Char *q = p; q < lf; ++q) {
                    if (*q == Char('\r'))
                        m_run = 0;
                    else if (++m_run > kMaxStatementLineChars)
                        return false;
                }
            } else if (lf == end) {
                // The run goes on in the next piece: from the last CR, if there is one.
                const Char *cr = end;
                while (cr > p && cr[-1] != Char('\r'))
                    --cr;
                m_run = cr > p ? end - cr : m_run + (end - p);
            }
            if (lf == end)
                break;
            m_run = 0;
            p = lf + 1;
        }
        return true;
    }

private:
    static const char *findLineFeed(const char *p, const char *end)
    {
        const void *lf = std::memchr(p, '\n', size_t(end - p));
        return lf ? static_cast<const char *>(lf) : end;
    }
    static const char16_t *findLineFeed(const char16_t *p, const char16_t *end) { return std::find(p, end, u'\n'); }

    qint64 m_run = 0;
};

} // namespace

bool StatementLinesAreShort(QFile &file)
{
    if (!file.seek(0))
        return false;
    TLineRun run;
    QByteArray piece(qsizetype(1) << 20, Qt::Uninitialized);
    bool shortLines = true;
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            shortLines = false;
        if (got <= 0)
            break;
        if (!run.Add(piece.constData(), piece.constData() + got)) {
            shortLines = false;
            break;
        }
    }
    return file.seek(0) && shortLines;
}

bool StatementTextLinesAreShort(QStringView text)
{
    TLineRun run;
    return run.Add(text.utf16(), text.utf16() + text.size());
}

namespace {

QString cannotReadMessage(const QFile &file)
{
    return QStringLiteral("cannot read: %1").arg(file.errorString());
}

// The rest of an open file's bytes; false with the message in error when it
// cannot be read or passes the size limit.
bool readAllBytes(QFile &file, QByteArray &bytes, QString *error)
{
    const QString tooLarge = StatementFileTooLarge();
    if (!file.isSequential() && file.size() > kMaxStatementFileSize) {
        if (error)
            *error = tooLarge;
        return false;
    }
    // Read in chunks so that devices without a size (or growing files) stop at the limit too.
    if (!file.isSequential())
        bytes.reserve(qsizetype(file.size()));
    for (;;) {
        const QByteArray chunk = file.read(qint64(1) << 20);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        if (bytes.size() > kMaxStatementFileSize) {
            if (error)
                *error = tooLarge;
            return false;
        }
    }
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = cannotReadMessage(file);
        return false;
    }
    return true;
}

bool isAscii(QByteArrayView bytes)
{
    // One OR over all bytes: the compiler turns it into wide steps.
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// Where the lines of text that are surely complete end: after the last LF, or
// after the last CR that is not the final character (an LF may follow it).
qsizetype completeLinesEnd(QStringView text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n' || (c == u'\r' && i + 1 < text.size()))
            return i + 1;
    }
    return 0;
}

} // namespace

bool ReadStatementText(const QString &fileName, QString &text, QString *error)
{
    text.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = cannotReadMessage(file);
        return false;
    }
    QByteArray bytes;
    if (!readAllBytes(file, bytes, error))
        return false;
    text = DecodeStatementBytes(bytes);
    if (!StatementTextLinesAreShort(text)) {
        text.clear();
        if (error)
            *error = StatementLineTooLong();
        return false;
    }
    return true;
}

bool LoadStatementLines(const QString &fileName, QStringList &lines, QString *error)
{
    lines.clear();
    QString text;
    if (!ReadStatementText(fileName, text, error))
        return false;
    lines = SplitStatementLines(text);
    return true;
}

TStatementLineReader::TStatementLineReader(qsizetype pieceBytes)
    : m_pieceBytes(std::max<qsizetype>(pieceBytes, 1))
{
}

bool TStatementLineReader::failRead(QString *error)
{
    if (error)
        *error = m_error;
    m_file.close();
    return false;
}

bool TStatementLineReader::Open(const QString &fileName, QString *error)
{
    m_file.close();
    m_file.setFileName(fileName);
    m_error.clear();
    m_whole.clear();
    m_bytes.clear();
    m_text.clear();
    m_kept.clear();
    m_keptWhole = false;
    m_keptUpTo = 0;
    m_consumed = 0;
    m_searched = 0;
    m_atEnd = true; // nothing to hand out until the file is open
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = cannotReadMessage(m_file);
        return failRead(error);
    }
    m_sequential = m_file.isSequential();
    if (m_sequential) {
        // A pipe cannot be read twice: its whole text, as ReadStatementText reads it.
        QByteArray bytes;
        if (!readAllBytes(m_file, bytes, &m_error))
            return failRead(error);
        m_whole = DecodeStatementBytes(bytes);
        if (!StatementTextLinesAreShort(m_whole)) {
            m_whole.clear();
            m_error = StatementLineTooLong();
            return failRead(error);
        }
        return Rewind();
    }
    if (m_file.size() > kMaxStatementFileSize) {
        m_error = StatementFileTooLarge();
        return failRead(error);
    }
    const QByteArray head = m_file.peek(3);
    m_dataStart = 0;
    m_encoding = TEncoding::Utf8;
    if (head.startsWith("\xEF\xBB\xBF")) {
        m_encoding = TEncoding::Utf8Bom;
        m_dataStart = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        m_encoding = TEncoding::Utf16LE;
        m_dataStart = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        m_encoding = TEncoding::Utf16BE;
        m_dataStart = 2;
    }
    // Every line is looked at once before anything is read line by line: in the
    // pass that checks the encoding, or in one of its own.
    bool linesLookedAt = false;
    if (m_encoding == TEncoding::Utf8) {
        // Without a mark the whole file must be valid UTF-8, else it is Windows-1252.
        if (!Rewind())
            return failRead(error);
        QStringDecoder check(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QByteArray piece;
        TLineRun lines;
        linesLookedAt = true;
        while (readPiece(piece)) {
            if (!lines.Add(piece.constData(), piece.constData() + piece.size())) {
                m_error = StatementLineTooLong();
                return failRead(error);
            }
            if (!isAscii(piece)) {
                const QString decoded = check.decode(piece); // decode() is lazy: only the string decodes
                if (check.hasError()) {
                    m_encoding = TEncoding::Windows1252;
                    linesLookedAt = false;
                    break;
                }
            }
        }
        if (!m_error.isEmpty())
            return failRead(error);
    }
    if (!linesLookedAt && !StatementLinesAreShort(m_file)) {
        m_error = m_file.error() == QFileDevice::NoError ? StatementLineTooLong() : cannotReadMessage(m_file);
        return failRead(error);
    }
    if (!Rewind())
        return failRead(error);
    return true;
}

bool TStatementLineReader::Rewind()
{
    m_bytes.clear();
    m_text.clear();
    m_consumed = 0;
    m_searched = 0;
    m_decoded = 0;
    m_error.clear();
    if (m_sequential) {
        m_text = m_whole;
        keep(m_text);
        m_atEnd = true;
        return true;
    }
    m_atEnd = false;
    m_read = m_dataStart;
    // Stateless, with a mark kept as a character: as QString::fromUtf8 decodes (pieces end after an ASCII byte).
    m_utf8 = QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    if (m_encoding == TEncoding::Utf16LE || m_encoding == TEncoding::Utf16BE)
        m_decoder = QStringDecoder(m_encoding == TEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                                     : QStringConverter::Utf16BE,
                                   QStringConverter::Flag::Default);
    if (!m_file.isOpen() || !m_file.seek(m_dataStart)) {
        m_error = cannotReadMessage(m_file);
        m_atEnd = true;
        return false;
    }
    return true;
}

bool TStatementLineReader::readPiece(QByteArray &piece)
{
    // UTF-8 pieces end just after an ASCII byte: no character runs across that
    // point, and decoding the pieces one by one gives the text of the whole.
    const bool utf8 = m_encoding == TEncoding::Utf8 || m_encoding == TEncoding::Utf8Bom;
    for (;;) {
        if (!m_atEnd) {
            const qsizetype had = m_bytes.size();
            m_bytes.resize(had + m_pieceBytes);
            const qint64 got = m_file.read(m_bytes.data() + had, m_pieceBytes);
            m_bytes.resize(had + std::max<qint64>(got, 0));
            if (got < 0)
                m_error = cannotReadMessage(m_file);
            else if (got > 0 && (m_read += got) > kMaxStatementFileSize)
                m_error = StatementFileTooLarge();
            if (got <= 0 || !m_error.isEmpty())
                m_atEnd = true;
            if (!m_error.isEmpty()) {
                m_bytes.clear();
                return false;
            }
        }
        if (m_bytes.isEmpty())
            return false;
        qsizetype cut = m_bytes.size();
        if (utf8 && !m_atEnd) {
            while (cut > 0 && static_cast<unsigned char>(m_bytes[cut - 1]) >= 0x80)
                --cut;
            if (cut == 0)
                continue; // no ASCII byte yet: read on
        }
        // Copied and moved within buffers that keep their room: no allocation per piece.
        const qsizetype rest = m_bytes.size() - cut;
        piece.resize(cut);
        std::memcpy(piece.data(), m_bytes.constData(), size_t(cut));
        if (rest > 0)
            std::memmove(m_bytes.data(), m_bytes.constData() + cut, size_t(rest));
        m_bytes.resize(rest);
        return true;
    }
}

bool TStatementLineReader::decodeNextPiece()
{
    QByteArray &piece = m_piece;
    if (!readPiece(piece))
        return false;
    const qsizetype had = m_text.size();
    // Decoded into the text's own room: a piece never needs more characters than bytes.
    m_text.resize(had + piece.size() + 1);
    QChar *const out = m_text.data() + had;
    QChar *end = out;
    switch (m_encoding) {
    case TEncoding::Utf8:
    case TEncoding::Utf8Bom:
        end = m_utf8.appendToBuffer(out, piece);
        break;
    case TEncoding::Utf16LE:
    case TEncoding::Utf16BE:
        end = m_decoder.appendToBuffer(out, piece);
        break;
    case TEncoding::Windows1252: {
        const QString decoded = DecodeWindows1252(piece);
        std::copy(decoded.constData(), decoded.constData() + decoded.size(), out);
        end = out + decoded.size();
        break;
    }
    }
    m_text.resize(end - m_text.constData());
    keep(QStringView(m_text).sliced(had));
    return true;
}

void TStatementLineReader::keep(QStringView decoded)
{
    const qint64 from = m_decoded;
    m_decoded += decoded.size();
    // A reader that starts over decodes the same text again: it is kept once.
    if (m_decoded <= m_keptUpTo || m_keptUpTo >= m_keepChars)
        return;
    const qsizetype skip = qsizetype(m_keptUpTo - from);
    const qsizetype take = qsizetype(std::min<qint64>(decoded.size() - skip, m_keepChars - m_keptUpTo));
    m_kept += decoded.sliced(skip, take);
    m_keptUpTo += take;
}

bool TStatementLineReader::nextChunk(qsizetype &end)
{
    if (m_consumed > 0) {
        // Moved down rather than removed: the text keeps its room for the next piece.
        const qsizetype rest = m_text.size() - m_consumed;
        if (rest > 0)
            std::memmove(m_text.data(), m_text.constData() + m_consumed, size_t(rest) * sizeof(QChar));
        m_text.resize(rest);
        m_consumed = 0;
        m_searched = 0;
    }
    for (;;) {
        const bool last = m_atEnd && m_bytes.isEmpty();
        if (last && m_error.isEmpty() && m_keptUpTo >= m_decoded)
            m_keptWhole = true;
        // Only what came since the last search can hold a line end (its last character is
        // looked at again: a CR there may be followed by an LF).
        if (last) {
            end = m_text.size();
        } else {
            const qsizetype from = std::min(m_searched, m_text.size());
            const qsizetype found = completeLinesEnd(QStringView(m_text).sliced(from));
            end = found > 0 ? from + found : 0;
            m_searched = found > 0 ? 0 : std::max<qsizetype>(0, m_text.size() - 1);
        }
        // Lines shorter than the limit fit in any text no longer than it; a longer text is looked at.
        if (end > kMaxStatementLineChars && !StatementTextLinesAreShort(QStringView(m_text).first(end))) {
            m_error = StatementLineTooLong();
            m_atEnd = true;
            m_bytes.clear();
            m_text.clear();
            return false;
        }
        if (end > 0) {
            m_consumed = end;
            return true;
        }
        if (last)
            return false;
        // No line end yet: a text that long is no statement, and reading on would hold all of it.
        if (m_text.size() > kMaxStatementLineChars) {
            m_error = StatementLineTooLong();
            m_atEnd = true;
            m_bytes.clear();
            m_text.clear();
            return false;
        }
        if (!decodeNextPiece() && !m_error.isEmpty())
            return false;
    }
}

bool TStatementLineReader::NextLines(QList<QStringView> &lines)
{
    lines.clear();
    qsizetype end = 0;
    if (!nextChunk(end))
        return false;
    ForEachStatementLine(QStringView(m_text).first(end), [&](QStringView line) {
        lines.append(line);
        return true;
    });
    return true;
}

bool TStatementLineReader::NextText(QStringView &text)
{
    text = QStringView();
    qsizetype end = 0;
    if (!nextChunk(end))
        return false;
    text = QStringView(m_text).first(end);
    return true;
}
