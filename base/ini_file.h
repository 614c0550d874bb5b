#pragma once
// In-memory image of an INI text that keeps every line it was not asked to
// change: a user's hand edits, comments, unknown sections and the order of
// everything survive a rewrite.
//
// Reading is forgiving: CR LF or LF, a UTF-8 byte-order mark, blank lines,
// blanks around "=" and around values, and lines that are neither a section
// header nor key=value (kept, never read). A line that is not valid UTF-8 is
// read as Latin-1. Section and key names compare without regard to case;
// the first occurrence of a key wins, and a section header that appears twice
// continues the same section.
//
// Writing always yields a file that reads back to the same values: names and
// values are normalised on the way in (see normalizedSection/Key/Value).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TIniDocument
{
public:
    TIniDocument() { load({}); }
    // Replaces the whole content.
    void load(const QByteArray &data);
    QByteArray toUtf8() const;

    std::optional<QString> value(const QString &section, const QString &key) const;
    // Returns false when the stored value was already the same.
    bool setValue(const QString &section, const QString &key, const QString &value);
    // Returns false when there was nothing to remove.
    bool remove(const QString &section, const QString &key);

    // Keys of a section, each once, in file order.
    QStringList keys(const QString &section) const;
    // Section names, each once, in file order.
    QStringList sections() const;

    // Leading/trailing blanks cannot survive a reload, so they are dropped;
    // line breaks become "%0D"/"%0A" in names (they would split the line).
    static QString normalizedSection(const QString &section);
    // As for sections; also "=" becomes "%3D" and a leading "[" becomes "%5B",
    // either of which would make the line read as something else.
    static QString normalizedKey(const QString &key);
    // Values are single-line: every line break (CR LF, CR or LF) becomes one
    // blank; then the value is trimmed as a reload would trim it.
    static QString normalizedValue(const QString &value);

private:
    struct Line
    {
        QByteArray raw;       // as read (without the LF), or as generated
        QString key;          // entries only
        QString value;        // entries only
        bool isEntry = false;
    };
    struct Block
    {
        QString name;         // section name; the preamble has none
        bool hasHeader = false;
        QByteArray headerRaw;
        QList<Line> lines;
    };
    struct Location
    {
        int block = -1;
        int line = -1;
    };
    struct Group
    {
        QString name;                    // spelling of the first header
        QList<int> blocks;               // every block with this name, in order
        QHash<QString, Location> keys;   // folded key -> first occurrence
        QStringList keyOrder;            // folded keys in file order
    };

    static QString fold(const QString &name) { return name.toCaseFolded(); }
    QByteArray generatedLine(const QString &text) const;
    void indexGroup(Group &group);
    const Location *find(const QString &section, const QString &key) const;

    QList<Block> m_blocks;            // m_blocks[0] is the text before the first header
    QHash<QString, Group> m_groups;   // folded section name -> its blocks and keys
    QStringList m_groupOrder;         // folded section names in file order
    bool m_crlf = false;              // the file uses CR LF: so do new lines
};
