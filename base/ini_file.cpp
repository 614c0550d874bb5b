/*
 * Keeps an INI file as its raw lines grouped into blocks, one per section header plus a headerless
 * first block, so a rewrite returns every untouched line byte for byte. Sections whose names give
 * the same fold() form one group, which may span several blocks; each group maps its keys to the
 * first line that carries them. Lookups and changes normalise names and values the way they would
 * read back from disk, and a change rewrites only the lines it touches. load replaces all state;
 * toUtf8 writes the blocks in order.
 */
#include "ini_file.h"

#include <QStringDecoder>

namespace {

// Hand-edited files from older Windows installs may hold 8-bit text; such a
// line is read as Latin-1 instead of turning into replacement characters.
// A U+FEFF at the start of a line or value is text like any other; only the
// byte-order mark at the start of the file is dropped (in load()).
constexpr auto kDecoderFlags =
    QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

// A new decoder per line means an error in one line never spills into the next; hasError covers
// only these bytes.
QString decodeLine(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, kDecoderFlags);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// What a QString becomes after a trip through the file (lone surrogates do
// not survive UTF-8), so memory never holds a value the disk cannot.
QString throughUtf8(const QString &text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, kDecoderFlags);
    return utf8.decode(text.toUtf8());
}

QString withoutLineBreaks(QString name)
{
    // A line break in a name would split its line on disk, so it becomes %0D or %0A.
    name.replace(QLatin1Char('\r'), QStringLiteral("%0D"));
    name.replace(QLatin1Char('\n'), QStringLiteral("%0A"));
    return name;
}

bool isBlank(const QByteArray &raw)
{
    return raw.trimmed().isEmpty();
}

} // namespace

QString TIniDocument::normalizedSection(const QString &section)
{
    return throughUtf8(withoutLineBreaks(section)).trimmed();
}

QString TIniDocument::normalizedKey(const QString &key)
{
    QString k = withoutLineBreaks(key);
    // An "=" would end the key early when read back, so it is escaped as %3D.
    k.replace(QLatin1Char('='), QStringLiteral("%3D"));
    k = throughUtf8(k).trimmed();
    // A line starting with "[" and ending with "]" reads as a header: key "[a" with value "b]"
    // would give "[a=b]", so the leading "[" is escaped.
    if (k.startsWith(QLatin1Char('[')))
        k.replace(0, 1, QStringLiteral("%5B"));
    return k;
}

QString TIniDocument::normalizedValue(const QString &value)
{
    QString v = value;
    // CRLF is replaced first so it gives one space rather than two.
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return throughUtf8(v).trimmed();
}

void TIniDocument::load(const QByteArray &data)
{
    m_blocks.clear();
    m_groups.clear();
    m_groupOrder.clear();
    m_crlf = false;
    // Block 0 holds the lines before any header and has none itself; it always exists, so
    // m_blocks.last() is valid throughout.
    m_blocks.append(Block{});

    // Every leading byte-order mark goes: one left behind would become the
    // start of the file on rewrite and change how its first line reads.
    qsizetype pos = 0;
    while (QByteArrayView(data).sliced(pos).startsWith("\xEF\xBB\xBF"))
        pos += 3;
    // A final line without a newline is read as well; toUtf8 ends every line with '\n', so such a
    // file gains one on rewrite.
    while (pos < data.size()) {
        const qsizetype lf = data.indexOf('\n', pos);
        const qsizetype end = lf < 0 ? data.size() : lf;
        Line line;
        line.raw = data.mid(pos, end - pos);
        pos = end + 1;

        QByteArrayView content(line.raw);
        if (content.endsWith('\r')) {
            content.chop(1);
            // One CRLF line anywhere makes every generated line use CRLF.
            m_crlf = true;
        }
        const QString text = decodeLine(content).trimmed();

        // Both brackets and at least two characters are needed; "[]" gives a section with an empty
        // name.
        if (text.size() >= 2 && text.startsWith(QLatin1Char('['))
            && text.endsWith(QLatin1Char(']'))) {
            Block block;
            block.name = text.mid(1, text.size() - 2).trimmed();
            block.hasHeader = true;
            block.headerRaw = line.raw;
            // A repeated header, even far down the file, joins the existing group, which keeps the
            // spelling of its first header.
            const QString f = fold(block.name);
            auto it = m_groups.find(f);
            if (it == m_groups.end()) {
                it = m_groups.insert(f, Group{});
                it->name = block.name;
                m_groupOrder.append(f);
            }
            // The index the block gets once appended on the next line.
            it->blocks.append(m_blocks.size());
            m_blocks.append(block);
            continue;
        }

        // A line with an "=" is an entry, split at the first one; any other line is kept as a
        // plain line.
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            line.isEntry = true;
            line.key = text.left(eq).trimmed();
            line.value = text.mid(eq + 1).trimmed();
        }
        // Goes to the latest block, which is block 0 before any header.
        m_blocks.last().lines.append(line);
    }

    for (Group &group : m_groups)
        indexGroup(group);
}

void TIniDocument::indexGroup(Group &group)
{
    group.keys.clear();
    group.keyOrder.clear();
    for (int b : group.blocks) {
        const QList<Line> &lines = m_blocks[b].lines;
        for (int i = 0; i < lines.size(); ++i) {
            if (!lines[i].isEntry)
                continue;
            const QString fk = fold(lines[i].key);
            // The first occurrence in file order wins; later duplicates stay in the file but are
            // never found.
            if (group.keys.contains(fk))
                continue;
            group.keys.insert(fk, Location{b, i});
            group.keyOrder.append(fk);
        }
    }
}

QByteArray TIniDocument::toUtf8() const
{
    QByteArray out;
    for (const Block &block : m_blocks) {
        if (block.hasHeader)
            out += block.headerRaw + '\n';
        for (const Line &line : block.lines)
            out += line.raw + '\n';
    }
    return out;
}

QByteArray TIniDocument::generatedLine(const QString &text) const
{
    QByteArray raw = text.toUtf8();
    if (m_crlf)
        raw += '\r';
    return raw;
}

const TIniDocument::Location *TIniDocument::find(const QString &section,
                                                 const QString &key) const
{
    // Normalised like setValue, so a name finds the entry it wrote.
    const auto group = m_groups.constFind(fold(normalizedSection(section)));
    if (group == m_groups.cend())
        return nullptr;
    const auto loc = group->keys.constFind(fold(normalizedKey(key)));
    return loc == group->keys.cend() ? nullptr : &*loc;
}

std::optional<QString> TIniDocument::value(const QString &section, const QString &key) const
{
    const Location *loc = find(section, key);
    if (!loc)
        return std::nullopt;
    return m_blocks[loc->block].lines[loc->line].value;
}

bool TIniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString s = normalizedSection(section);
    const QString k = normalizedKey(key);
    const QString v = normalizedValue(value);
    const QString fs = fold(s);
    const QString fk = fold(k);

    auto group = m_groups.find(fs);
    if (group == m_groups.end()) {
        // A new section goes to the end, after a blank line when needed.
        Block &last = m_blocks.last();
        // Nothing in the document yet: the new header becomes the first line, with no blank line
        // before it.
        const bool empty = m_blocks.size() == 1 && last.lines.isEmpty();
        // The last block may be a header with no lines under it.
        const QByteArray &lastRaw = last.lines.isEmpty() ? last.headerRaw : last.lines.last().raw;
        if (!empty && !isBlank(lastRaw))
            last.lines.append(Line{generatedLine(QString()), {}, {}, false});
        Block block;
        block.name = s;
        block.hasHeader = true;
        block.headerRaw = generatedLine(QLatin1Char('[') + s + QLatin1Char(']'));
        group = m_groups.insert(fs, Group{});
        group->name = s;
        group->blocks.append(m_blocks.size());
        m_groupOrder.append(fs);
        m_blocks.append(block);
    }

    const auto loc = group->keys.constFind(fk);
    if (loc != group->keys.cend()) {
        Line &line = m_blocks[loc->block].lines[loc->line];
        // An unchanged value rewrites nothing and returns false, so the caller can tell when the
        // file needs saving.
        if (line.value == v)
            return false;
        // The key takes the new spelling and the whole line is rebuilt, so this line's own spacing
        // is lost.
        line.key = k;
        line.value = v;
        line.raw = generatedLine(k + QLatin1Char('=') + v);
        return true;
    }

    // A new key goes after the section's last non-blank line, so only blank
    // lines move and the index of every entry stays valid.
    const int b = group->blocks.first();
    // A new key always goes to the group's first block, even when the section appears again later.
    QList<Line> &lines = m_blocks[b].lines;
    int at = lines.size();
    while (at > 0 && isBlank(lines[at - 1].raw))
        --at;
    lines.insert(at, Line{generatedLine(k + QLatin1Char('=') + v), k, v, true});
    group->keys.insert(fk, Location{b, at});
    group->keyOrder.append(fk);
    return true;
}

bool TIniDocument::remove(const QString &section, const QString &key)
{
    const auto group = m_groups.find(fold(normalizedSection(section)));
    if (group == m_groups.end())
        return false;
    const QString fk = fold(normalizedKey(key));
    if (!group->keys.contains(fk))
        return false;
    // Every copy goes, or a later duplicate would take the deleted one's place.
    for (int b : group->blocks) {
        QList<Line> &lines = m_blocks[b].lines;
        lines.removeIf([&](const Line &l) { return l.isEntry && fold(l.key) == fk; });
    }
    // Removal shifts line numbers only inside this group's blocks, so reindexing this group is
    // enough.
    indexGroup(*group);
    return true;
}

QStringList TIniDocument::keys(const QString &section) const
{
    QStringList result;
    const auto group = m_groups.constFind(fold(normalizedSection(section)));
    if (group == m_groups.cend())
        return result;
    // Keys come in order of first appearance, each spelled as on its indexed line.
    for (const QString &fk : group->keyOrder) {
        const Location &loc = group->keys[fk];
        result.append(m_blocks[loc.block].lines[loc.line].key);
    }
    return result;
}

QStringList TIniDocument::sections() const
{
    QStringList result;
    // Sections come in order of first appearance, under the name of their first header.
    for (const QString &f : m_groupOrder)
        result.append(m_groups[f].name);
    return result;
}
