#pragma once
// The lines of `parse` written straight to standard output in large pieces:
// a statement of a million entries is never one document or one string in memory.
// JSON comes out as QJsonDocument's compact form writes it.
#include <QStringView>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <memory>

class TParseOutput
{
public:
    // Whatever cliOut() holds is written first, so the order stays.
    explicit TParseOutput(std::FILE *out = stdout);
    ~TParseOutput();
    TParseOutput(const TParseOutput &) = delete;
    TParseOutput &operator=(const TParseOutput &) = delete;

    // Text as it is, in UTF-8: UTF-16, or Latin-1 bytes.
    TParseOutput &text(QStringView s);
    TParseOutput &latin1(const char *s, qsizetype length);
    // ASCII as it is: a literal, or a run of bytes.
    template <size_t N>
    TParseOutput &ascii(const char (&s)[N])
    {
        return ascii(s, qsizetype(N - 1));
    }
    TParseOutput &ascii(const char *s, qsizetype length)
    {
        std::memcpy(room(length), s, size_t(length));
        m_used += length;
        return *this;
    }
    TParseOutput &ascii(char c)
    {
        *room(1) = c;
        ++m_used;
        return *this;
    }
    TParseOutput &number(qint64 n);
    // A JSON string, quoted and escaped: of UTF-16, or of Latin-1 bytes.
    TParseOutput &jsonString(QStringView s) { return ascii('"').jsonEscaped(s).ascii('"'); }
    TParseOutput &jsonLatin1(const char *s, qsizetype length) { return ascii('"').jsonEscapedLatin1(s, length).ascii('"'); }
    // The same without the quotes, for a string written in parts.
    TParseOutput &jsonEscaped(QStringView s);
    TParseOutput &jsonEscapedLatin1(const char *s, qsizetype length);
    TParseOutput &jsonBool(bool b) { return b ? ascii("true") : ascii("false"); }
    // Writes what is buffered.
    void flush();

private:
    // Room for length more bytes at the end of what is buffered.
    char *room(qsizetype length)
    {
        if (m_used + length > m_capacity)
            grow(length);
        return m_buffer.get() + m_used;
    }
    void grow(qsizetype length);
    void utf8(QStringView s);
    void escaped(char16_t c);

    std::FILE *m_out;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
};
