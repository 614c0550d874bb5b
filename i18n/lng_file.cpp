/*
 * Parses language-file bytes in stages. SplitLanguageFileLines decodes the bytes and splits them
 * into lines, and ParseLanguageLines groups the non-blank lines under the latest header.
 * FindSectionLines looks a section up, and ParseTranslationLine splits one line into a numeric key
 * and a value. "Blank" here means only space and tab, as TrimLngBlanks trims them.
 */
#include "lng_file.h"

QStringList SplitLanguageFileLines(const QByteArray &data)
{
    QByteArrayView bytes(data);
    // The byte-order mark is dropped before decoding, so it does not end up at the start of the
    // first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const QString text = QString::fromUtf8(bytes);

    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break, and a lone CR or LF is also one: "a\r\n\nb" gives "a", "" and
        // "b".
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A last line without a break is kept, but a trailing break adds no empty last line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

static bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString TrimLngBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool IsSectionHeader(const QString &line, QString *name)
{
    qsizetype i = 0;
    while (i < line.size() && isBlank(line.at(i)))
        ++i;
    if (i >= line.size() || line.at(i) != u'[')
        return false;
    if (name) {
        const qsizetype close = line.indexOf(u']', i + 1);
        // Without a closing "]", the name runs to the end of the line: "[ Main" gives "Main".
        const qsizetype stop = close < 0 ? line.size() : close;
        *name = TrimLngBlanks(line.mid(i + 1, stop - i - 1));
    }
    return true;
}

TLanguageFileContent ParseLanguageLines(const QStringList &lines)
{
    TLanguageFileContent content;
    // Lines before any header belong to the default pseudo-section.
    QString sectionName = QString::fromUtf16(kDefaultSectionName);
    bool haveList = false;
    for (const QString &line : lines) {
        if (TrimLngBlanks(line).isEmpty())
            continue;
        QString name;
        if (IsSectionHeader(line, &name)) {
            sectionName = name;
            // A section entry is made only when the first content line after a header arrives, so
            // a header with no lines adds nothing; a repeated name adds a second entry.
            haveList = false;
            continue;
        }
        if (!haveList) {
            content.append(TLanguageSection{sectionName, {}});
            haveList = true;
        }
        content.last().lines.append(line);
    }
    return content;
}

TLanguageFileContent ParseLanguageFile(const QByteArray &data)
{
    return ParseLanguageLines(SplitLanguageFileLines(data));
}

const QStringList *FindSectionLines(const TLanguageFileContent &content, const QString &name)
{
    // All sections are searched for the exact name first and only then for the default section;
    // each loop returns the first match in file order.
    for (const TLanguageSection &section : content)
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section.lines;
    const QString defaultName = QString::fromUtf16(kDefaultSectionName);
    for (const TLanguageSection &section : content)
        if (section.name.compare(defaultName, Qt::CaseInsensitive) == 0)
            return &section.lines;
    return nullptr;
}

// Decimal digits with an optional sign. Anything else, and numbers outside
// 1..65535, give 0: a typing slip must not land on some other window's key.
static quint16 parseKey(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    // A sign is accepted, but "-5" and even "-0" give 0, and so does a lone sign.
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i >= text.size())
        return 0;
    quint32 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + quint32(c.unicode() - u'0');
        // The limit is checked after each digit, so "70000" gives 0 and a long run of digits stops
        // before quint32 can overflow.
        if (value > 65535)
            return 0;
    }
    return negative ? 0 : quint16(value);
}

TTranslationLine ParseTranslationLine(const QString &line)
{
    // Only the first "=" splits: "5 = a=b" gives key 5 and value "a=b".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {};
    return TTranslationLine{parseKey(TrimLngBlanks(line.left(eq))), TrimLngBlanks(line.mid(eq + 1))};
}
