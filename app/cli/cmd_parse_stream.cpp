/*
 * Buffers output bytes in one shared buffer and writes them to a stdio stream only when a write
 * would not fit, on flush and on destruction. Every writer asks room() for space and then advances
 * m_used, so m_used never passes m_capacity. UTF-16 goes through utf8, Latin-1 bytes are widened
 * to UTF-8 in place, and numbers are formatted by hand without a temporary string. The JSON
 * writers escape the quote, the backslash and control characters. jsonEscaped also escapes
 * unpaired surrogates and lets a valid pair through.
 */
#include "cmd_parse_stream.h"

#include "cli.h"

#include <QByteArray>

namespace {

// Size of the first buffer: 65536 bytes. A single write longer than the buffer replaces it with
// one of exactly that length, and the buffer stays that size from then on.
constexpr qsizetype kPiece = qsizetype(1) << 16;

// What JSON escapes: the quote, the backslash and control characters.
inline bool plainInJson(char16_t c)
{
    // 0x7F and every code unit from 0x80 up count as plain here; jsonEscaped tests the surrogate
    // range separately.
    return c >= 0x20 && c != u'"' && c != u'\\';
}

} // namespace

TParseOutput::TParseOutput(std::FILE *out)
    : m_out(out), m_buffer(new char[size_t(kPiece)]), m_capacity(kPiece)
{
    cliOut().flush();
}

TParseOutput::~TParseOutput()
{
    flush();
}

void TParseOutput::flush()
{
    if (m_used > 0)
        std::fwrite(m_buffer.get(), 1, size_t(m_used), m_out);
    m_used = 0;
    std::fflush(m_out);
}

void TParseOutput::grow(qsizetype length)
{
    // Written out first; a text longer than a piece gets a buffer of its own size.
    if (m_used > 0)
        std::fwrite(m_buffer.get(), 1, size_t(m_used), m_out);
    m_used = 0;
    if (length > m_capacity) {
        m_buffer.reset(new char[size_t(length)]);
        m_capacity = length;
    }
}

void TParseOutput::utf8(QStringView s)
{
    const char16_t *p = s.utf16();
    const char16_t *const end = p + s.size();
    while (p < end) {
        // Runs of ASCII byte by byte; the rest as QString::toUtf8 writes it.
        const char16_t *run = p;
        while (p < end && *p < 0x80)
            ++p;
        if (p > run) {
            char *out = room(p - run);
            for (const char16_t *q = run; q < p; ++q)
                *out++ = char(*q);
            m_used += p - run;
        }
        run = p;
        while (p < end && *p >= 0x80)
            ++p;
        if (p > run) {
            // Both halves of a surrogate pair are at least 0x80, so they always fall in the same
            // run, and toUtf8 turns the pair into one four-byte sequence.
            const QByteArray bytes = QStringView(run, p - run).toUtf8();
            ascii(bytes.constData(), bytes.size());
        }
    }
}

TParseOutput &TParseOutput::text(QStringView s)
{
    utf8(s);
    return *this;
}

TParseOutput &TParseOutput::latin1(const char *s, qsizetype length)
{
    // Room for the worst case of two bytes per input byte; for example 0xE9 becomes 0xC3 0xA9.
    // m_used is set from the write pointer afterwards, since the real count is known only then.
    char *out = room(2 * length);
    for (const char *p = s, *end = s + length; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            *out++ = char(c);
        } else {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    m_used = out - m_buffer.get();
    return *this;
}

TParseOutput &TParseOutput::number(qint64 n)
{
    char digits[24];
    char *const end = digits + sizeof digits;
    char *p = end;
    // Negating in unsigned arithmetic keeps the minimum qint64 from overflowing; 24 bytes hold its
    // 19 digits and the sign. Example: -305 is written backwards as 5, 0, 3 and then '-'.
    quint64 magnitude = n < 0 ? 0 - quint64(n) : quint64(n);
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (n < 0)
        *--p = '-';
    return ascii(p, end - p);
}

void TParseOutput::escaped(char16_t c)
{
    static const char hex[] = "0123456789abcdef";
    switch (c) {
    case u'"': ascii("\\\""); break;
    case u'\\': ascii("\\\\"); break;
    case u'\b': ascii("\\b"); break;
    case u'\f': ascii("\\f"); break;
    case u'\n': ascii("\\n"); break;
    case u'\r': ascii("\\r"); break;
    case u'\t': ascii("\\t"); break;
    default: {
        // Other control characters, and a surrogate without its pair, as JSON writes them.
        const char text[6] = {'\\', 'u', hex[(c >> 12) & 0xF], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF], hex[c & 0xF]};
        ascii(text, 6);
        break;
    }
    }
}

TParseOutput &TParseOutput::jsonEscaped(QStringView s)
{
    const char16_t *p = s.utf16();
    const char16_t *const end = p + s.size();
    const char16_t *plain = p;
    for (; p < end; ++p) {
        const char16_t c = *p;
        // A code unit that is plain and outside the surrogate range joins the pending plain run. A
        // valid high-low pair is also kept in the run; everything else is written out below.
        if (plainInJson(c) && (c < 0xD800 || c > 0xDFFF))
            continue;
        if (c >= 0xD800 && c <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            ++p; // a pair is one character
            continue;
        }
        // The plain run before this code unit goes out first to keep the order. For example, a"b
        // writes a, then the escaped quote, and then b after the loop.
        utf8(QStringView(plain, p - plain));
        escaped(c);
        plain = p + 1;
    }
    utf8(QStringView(plain, end - plain));
    return *this;
}

TParseOutput &TParseOutput::jsonEscapedLatin1(const char *s, qsizetype length)
{
    // One pass straight into the buffer: six bytes is the most a character becomes.
    static const char hex[] = "0123456789abcdef";
    char *out = room(6 * length);
    for (const char *p = s, *end = s + length; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            *out++ = char(c);
        } else if (c >= 0x80) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = '\\';
            switch (c) {
            case '"': *out++ = '"'; break;
            case '\\': *out++ = '\\'; break;
            case '\b': *out++ = 'b'; break;
            case '\f': *out++ = 'f'; break;
            case '\n': *out++ = 'n'; break;
            case '\r': *out++ = 'r'; break;
            case '\t': *out++ = 't'; break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hex[c >> 4];
                *out++ = hex[c & 0xF];
                break;
            }
        }
    }
    m_used = out - m_buffer.get();
    return *this;
}
