/*
 * Text helpers for imported files: two entity decoders (a plain "&amp;" replace and a decoder of
 * named and numeric references), blank trimming, file name and extension splitting, and strict
 * integer parsing. DecodeXmlEntities finds each "&", passes the short name up to ";" to
 * decodedEntity, which checks NamedEntities or reads digits through referencedCharacter; anything
 * it cannot decode is copied unchanged. TextToIntDef wraps TryTextToInt with a fallback value.
 */
#include "import/parse_utils.h"

#include <limits>

QString DecodeAmpersand(const QString &text)
{
    QString result = text;
    // Only "&amp;" is decoded, in any letter case ("&AMP;" too); every other entity stays as
    // written.
    result.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
    return result;
}

namespace {

// The character of a reference's digits ("39", "x27"), or 0 when they name none.
char32_t referencedCharacter(QStringView digits)
{
    char32_t base = 10;
    if (digits.startsWith(u'x') || digits.startsWith(u'X')) {
        base = 16;
        digits = digits.sliced(1);
    }
    if (digits.isEmpty())
        return 0;
    char32_t code = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        char32_t d;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (base == 16 && u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else
            return 0;
        code = code * base + d;
        // Checked after each digit, so long digit runs stop before char32_t can overflow;
        // "x110000" gives 0.
        if (code > 0x10FFFF)
            return 0;
    }
    // Surrogate code points are no characters on their own, so such a reference is left undecoded.
    if (code >= 0xD800 && code <= 0xDFFF)
        return 0;
    return code;
}

// "#x10FFFF" with two leading zeros at most.
constexpr qsizetype kMaxEntityName = 10;

struct TNamedEntity
{
    const char16_t *name;
    char16_t character;
};

const TNamedEntity NamedEntities[] = {
    {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''},
};

// The text an entity's name ("amp", "#39") stands for; empty for none.
QString decodedEntity(QStringView name)
{
    if (name.startsWith(u'#')) {
        const char32_t c = referencedCharacter(name.sliced(1));
        // A reference to 0 ("#0") also yields empty, so it stays in the text as written.
        return c ? QString::fromUcs4(&c, 1) : QString();
    }
    for (const TNamedEntity &e : NamedEntities)
        if (name.compare(QStringView(e.name), Qt::CaseInsensitive) == 0)
            return QString(QChar(e.character));
    return {};
}

} // namespace

QString DecodeXmlEntities(const QString &text)
{
    qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype done = 0;
    while (amp >= 0) {
        // Names are short: a ";" further on ends no entity, and a long run of "&"
        // is not searched again and again to its end.
        const QStringView tail = QStringView(text).sliced(amp + 1, qMin(text.size() - amp - 1, kMaxEntityName + 1));
        const qsizetype semi = tail.indexOf(u';');
        const QString decoded = semi < 0 ? QString() : decodedEntity(tail.first(semi));
        // An unknown or unended entity keeps its "&"; the text before it is copied later with the
        // next decoded entity or at the end.
        if (decoded.isEmpty()) {
            amp = text.indexOf(QLatin1Char('&'), amp + 1);
            continue;
        }
        result += QStringView(text).sliced(done, amp - done);
        result += decoded;
        done = amp + semi + 2;
        amp = text.indexOf(QLatin1Char('&'), done);
    }
    result += QStringView(text).sliced(done);
    return result;
}

QString TrimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // A blank is any code unit up to 0x20, control characters included; other Unicode spaces are
    // kept.
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;
    return (from == 0 && to == text.size()) ? text : text.mid(from, to - from);
}

QString FileNameWithoutFolder(const QString &fileName)
{
    // Either separator counts; with none, slash is -1 and the whole name is returned.
    const qsizetype slash = qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return fileName.mid(slash + 1);
}

QString UpperFileExtension(const QString &fileName)
{
    const QString name = FileNameWithoutFolder(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "GZ"; a dot in the folder part is ignored since the folder is cut off
    // first.
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

bool TryTextToInt(QStringView text, int &value)
{
    // value stays 0 on every failure.
    value = 0;
    qsizetype i = 0;
    // Only leading spaces are skipped; "12 " fails at the trailing space.
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        v = v * 10 + (ch.unicode() - '0');
        // One past the int maximum is allowed so "-2147483648" fits before negation; "+2147483648"
        // is rejected below.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    value = int(v);
    return true;
}

int TextToIntDef(const QString &text, int defaultValue)
{
    int value = 0;
    return TryTextToInt(text, value) ? value : defaultValue;
}
