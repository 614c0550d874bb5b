/*
 * Stores CSV column mappings as rows of the csvpreset table in the budget file and finds them
 * again for a new statement. Each row keeps a name, the header's field names joined by the
 * separator, the column count, the mapping as EncodeCSVMapping text, and a last-used stamp. Match
 * splits a file's first line with each preset's separator and compares header and count. Remember
 * writes a confirmed mapping back, updating the preset of that header or adding one, while Touch,
 * Rename and Delete edit single rows and mark the store dirty.
 */
#include "import/csv_presets.h"

#include "base/clock.h"
#include "import/statement_file.h"
#include "import/utils_csv.h"
#include "store/dataset.h"
#include "store/dm_store.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kTable = QStringLiteral("csvpreset");

// The mapping's fields under their stored names.
struct TField
{
    const char *key;
    int TCSVGuess::*field;
};
// The order of the encoded text. Decoding skips keys it does not know, so changing a key here
// leaves that field at -1 in presets already stored.
const TField kFields[] = {
    {"date", &TCSVGuess::DateField},         {"account", &TCSVGuess::AccountField},
    {"check", &TCSVGuess::CheckNumField},    {"in", &TCSVGuess::AmountInField},
    {"out", &TCSVGuess::AmountOutField},     {"desc1", &TCSVGuess::Description1Field},
    {"desc2", &TCSVGuess::Description2Field}, {"ref", &TCSVGuess::ReferenceField},
    {"cat", &TCSVGuess::CategoryField},
};

// Reads a row of kSelect by position, so that query's column order must stay. A mapping that does
// not decode leaves Separator null and every field at -1; a NULL lastused gives an invalid date.
TCSVPreset presetOf(TDbQuery &q)
{
    TCSVPreset p;
    p.Id = qint32(q.int64(0));
    p.Name = q.text(1);
    p.Header = q.text(2);
    p.Columns = int(q.int64(3));
    DecodeCSVMapping(q.text(4), &p.Separator, &p.Mapping);
    p.LastUsed = q.isNull(5) ? QDateTime() : dateTimeFromDb(q.value(5));
    return p;
}

const QString kSelect = QStringLiteral("SELECT presetid, name, header, colcount, mapping, lastused FROM csvpreset");

// Stored as text in this fixed format, which sorts in time order; Remember's ORDER BY lastused
// relies on that.
QString stampNow() { return TClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The file's first line, as the dataset would read it: enough to know its header.
QString firstLine(const QString &text)
{
    // A double quote toggles the quoted state, so a line break inside a quoted field does not end
    // the line. The scan stops at the first unquoted CR or LF, or at the end of the text.
    qsizetype end = 0;
    bool quoted = false;
    for (; end < text.size(); ++end) {
        const QChar c = text.at(end);
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
    }
    return text.left(end);
}

// The largest index the mapping uses, -1 when nothing is mapped; the data must have more columns
// than this.
int highestColumn(const TCSVGuess &g)
{
    int high = -1;
    for (const TField &f : kFields)
        high = std::max(high, g.*f.field);
    return high;
}

} // namespace

QString CSVPresetHeader(const TCSVDataset &data)
{
    return data.FieldNames().join(data.Separator());
}

QString EncodeCSVMapping(QChar separator, const TCSVGuess &mapping)
{
    // The separator is stored by its code (a comma gives "sep=44") and each field by its index,
    // with -1 for unmapped. DateOrder is written only when it is known, so a decoded mapping
    // without "dates" keeps -1.
    QStringList parts{QStringLiteral("sep=%1").arg(separator.unicode())};
    for (const TField &f : kFields)
        parts << QStringLiteral("%1=%2").arg(QLatin1String(f.key)).arg(mapping.*f.field);
    parts << QStringLiteral("two=%1").arg(mapping.TwoAmountFields ? 1 : 0);
    if (mapping.DateOrder == 0 || mapping.DateOrder == 1)
        parts << QStringLiteral("dates=%1").arg(mapping.DateOrder);
    return parts.join(QLatin1Char(';'));
}

bool DecodeCSVMapping(const QString &text, QChar *separator, TCSVGuess *mapping)
{
    // Decoding starts from all fields at -1 and one-column mode, so missing keys mean unmapped.
    // Any part whose value is not an integer, including a part without '=', rejects the whole
    // text, and the outputs are written only on success.
    TCSVGuess g;
    QChar sep;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        bool ok = false;
        const int value = part.section(QLatin1Char('='), 1).toInt(&ok);
        if (!ok)
            return false;
        if (key == QLatin1String("sep")) {
            if (value <= 0 || value > 0xFFFF)
                return false;
            sep = QChar(char16_t(value));
        } else if (key == QLatin1String("two")) {
            g.TwoAmountFields = value != 0;
        } else if (key == QLatin1String("dates")) {
            g.DateOrder = value == 0 || value == 1 ? value : -1;
        } else {
            for (const TField &f : kFields)
                if (key == QLatin1String(f.key))
                    g.*f.field = std::max(-1, value);
        }
    }
    // A text without sep is rejected, because the file cannot be split without it.
    if (sep.isNull())
        return false;
    *separator = sep;
    *mapping = g;
    return true;
}

QString CSVPresetNameForFile(const QString &fileName)
{
    const QString base = QFileInfo(fileName).completeBaseName();
    // "mybank-2024-03", "mybank_statement 12": the part that stays from month to month.
    static const QRegularExpression trailing(QStringLiteral("[\\d\\s_.\\-()]+$"));
    // Digits, white space, '_', '.', '-' and parentheses are stripped from the end:
    // "mybank-2024-03" gives "mybank". A name made only of these, such as "2024-03", falls back to
    // the whole base name.
    QString name = QString(base).remove(trailing).trimmed();
    if (name.isEmpty())
        name = base.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("CSV");
    return name.left(MaxCSVPresetName);
}

TCSVConfig CSVConfigFromPreset(const TCSVPreset &preset, const QString &fileName, QString *error)
{
    QString why;
    // The file is opened with the stored separator, not a guessed one. The mapping is then checked
    // against the column count: a mapping that uses index 5 needs at least six columns.
    std::shared_ptr<TCSVDataset> data = OpenCSVDataset(fileName, QString(preset.Separator), &why);
    if (!data) {
        if (error)
            *error = why;
        return {};
    }
    if (highestColumn(preset.Mapping) >= data->FieldCount()) {
        if (error)
            *error = QStringLiteral("the file has %1 columns; the preset \"%2\" is for %3")
                         .arg(data->FieldCount())
                         .arg(preset.Name)
                         .arg(preset.Columns);
        return {};
    }
    TCSVConfig c = CSVConfigFromGuess(preset.Mapping, std::move(data));
    c.PresetName = preset.Name;
    return c;
}

TCSVPresets::TCSVPresets(TdmStore &dm) : m_dm(dm) {}

bool TCSVPresets::hasTable() const
{
    if (!m_dm.CheckConnection())
        return false;
    for (const QString &t : m_dm.Connection().tableNames())
        if (t.compare(kTable, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TCSVPresets::Writable() const
{
    return hasTable() && !m_dm.IsReadOnly();
}

QList<TCSVPreset> TCSVPresets::List() const
{
    QList<TCSVPreset> list;
    if (!hasTable())
        return list;
    TDbQuery q = m_dm.Connection().query(kSelect + QStringLiteral(" ORDER BY name COLLATE NOCASE, presetid"));
    while (q.next())
        list << presetOf(q);
    return list;
}

std::optional<TCSVPreset> TCSVPresets::Find(const QString &name) const
{
    for (const TCSVPreset &p : List())
        if (p.Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

std::optional<TCSVPreset> TCSVPresets::Match(const QString &fileName) const
{
    const QList<TCSVPreset> presets = List();
    if (presets.isEmpty())
        return std::nullopt;
    QString text;
    // Only the first line is parsed, once per preset and with that preset's separator, because the
    // header and the column count depend on how the line is split.
    if (!ReadStatementText(fileName, text))
        return std::nullopt;
    const QString line = firstLine(text);
    // The most recently used first: two presets of one header (made by hand) pick the live one.
    QList<TCSVPreset> byUse = presets;
    // The stable sort keeps List's name order among presets with equal stamps.
    std::stable_sort(byUse.begin(), byUse.end(),
                     [](const TCSVPreset &a, const TCSVPreset &b) { return a.LastUsed > b.LastUsed; });
    for (const TCSVPreset &p : byUse) {
        const std::unique_ptr<TCSVDataset> head = TCSVDataset::FromText(QStringView(line), p.Separator);
        if (head->HasHeader() && head->FieldCount() == p.Columns && CSVPresetHeader(*head) == p.Header)
            return p;
    }
    return std::nullopt;
}

QString TCSVPresets::uniqueName(const QString &wanted, qint32 except) const
{
    const QList<TCSVPreset> presets = List();
    const auto taken = [&](const QString &name) {
        for (const TCSVPreset &p : presets)
            if (p.Id != except && p.Name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // The base is cut four characters shorter, so that " (2)" to " (9)" still fit within
    // MaxCSVPresetName; the first try is the wanted name itself. A preset whose id is except does
    // not count as taking a name. Example: with "mybank" and "mybank (2)" taken, the result is
    // "mybank (3)".
    const QString base = wanted.trimmed().left(MaxCSVPresetName - 4);
    QString name = wanted.trimmed().left(MaxCSVPresetName);
    for (int n = 2; taken(name); ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return name;
}

QString TCSVPresets::Remember(const TCSVConfig &config, const QString &fileName, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    if (!config.complete || !config.CSVDataset)
        return fail(QStringLiteral("no CSV data"));
    // Without a header line there is no key to find the preset by.
    if (!config.CSVDataset->HasHeader())
        return fail(QStringLiteral("the file has no header line"));
    if (!Writable())
        return fail(m_dm.IsReadOnly() ? m_dm.ReadOnlyReason() : QStringLiteral("no budget file"));
    const TCSVDataset &data = *config.CSVDataset;
    const QString header = CSVPresetHeader(data);
    TCSVGuess kept = config;
    TDbConnection &db = m_dm.Connection();
    QString name;
    TDbTransaction tx(db);
    // The most recently used preset with this header and column count; an id above 0 means such a
    // preset exists, and the checks below rely on that.
    const qint32 id = qint32(db.scalar(QStringLiteral("SELECT presetid FROM csvpreset WHERE header = ?1 AND colcount = ?2"
                                                      " ORDER BY lastused DESC LIMIT 1"),
                                       {{QString(), header}, {QString(), data.FieldCount()}})
                                 .toLongLong());
    if (id > 0 && kept.DateOrder < 0) {
        // A statement whose dates read both ways leaves the order an earlier one showed.
        QChar oldSeparator;
        TCSVGuess old;
        if (DecodeCSVMapping(db.scalar(QStringLiteral("SELECT mapping FROM csvpreset WHERE presetid = ?1"), {{QString(), id}})
                                 .toString(),
                             &oldSeparator, &old))
            kept.DateOrder = old.DateOrder;
    }
    const QString mapping = EncodeCSVMapping(data.Separator(), kept);
    if (id > 0) {
        // An existing preset keeps its name and header, and only its mapping and last-used stamp
        // change. The new stamp makes it the first preset Match tries.
        db.execute(QStringLiteral("UPDATE csvpreset SET mapping = ?1, lastused = ?2 WHERE presetid = ?3"),
                   {{QString(), mapping}, {QString(), stampNow()}, {QString(), id}});
        name = db.scalar(QStringLiteral("SELECT name FROM csvpreset WHERE presetid = ?1"), {{QString(), id}}).toString();
    } else {
        name = uniqueName(CSVPresetNameForFile(fileName), 0);
        db.execute(QStringLiteral("INSERT INTO csvpreset (name, header, colcount, mapping, lastused)"
                                  " VALUES (?1, ?2, ?3, ?4, ?5)"),
                   {{QString(), name}, {QString(), header}, {QString(), data.FieldCount()}, {QString(), mapping},
                    {QString(), stampNow()}});
    }
    tx.commit();
    m_dm.Dirty = true;
    return name;
}

bool TCSVPresets::Touch(const QString &name)
{
    // Updating lastused moves the preset to the front of Match's order, and makes it the one
    // Remember updates for its header.
    const std::optional<TCSVPreset> p = Find(name);
    if (!p || !Writable())
        return false;
    m_dm.Connection().execute(QStringLiteral("UPDATE csvpreset SET lastused = ?1 WHERE presetid = ?2"),
                              {{QString(), stampNow()}, {QString(), p->Id}});
    m_dm.Dirty = true;
    return true;
}

bool TCSVPresets::Rename(const QString &oldName, const QString &newName, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const std::optional<TCSVPreset> p = Find(oldName);
    if (!p)
        return fail(QStringLiteral("no preset named \"%1\"").arg(oldName));
    // The new name is checked after trimming. A name that is empty, longer than MaxCSVPresetName,
    // or held by another preset in any letter case is refused; a change of letter case only, on
    // the same preset, is allowed.
    const QString name = newName.trimmed();
    if (name.isEmpty())
        return fail(QStringLiteral("a preset needs a name"));
    if (name.size() > MaxCSVPresetName)
        return fail(QStringLiteral("a preset name has at most %1 characters").arg(MaxCSVPresetName));
    if (const std::optional<TCSVPreset> other = Find(name); other && other->Id != p->Id)
        return fail(QStringLiteral("a preset named \"%1\" exists already").arg(other->Name));
    if (!Writable())
        return fail(m_dm.ReadOnlyReason());
    m_dm.Connection().execute(QStringLiteral("UPDATE csvpreset SET name = ?1 WHERE presetid = ?2"),
                              {{QString(), name}, {QString(), p->Id}});
    m_dm.Dirty = true;
    return true;
}

bool TCSVPresets::Delete(const QString &name, QString *error)
{
    const std::optional<TCSVPreset> p = Find(name);
    if (!p) {
        if (error)
            *error = QStringLiteral("no preset named \"%1\"").arg(name);
        return false;
    }
    if (!Writable()) {
        if (error)
            *error = m_dm.ReadOnlyReason();
        return false;
    }
    m_dm.Connection().execute(QStringLiteral("DELETE FROM csvpreset WHERE presetid = ?1"), {{QString(), p->Id}});
    m_dm.Dirty = true;
    return true;
}

TCSVPresetChoices TCSVPresets::Choices(const QString &current)
{
    TCSVPresetChoices c;
    c.Presets = List();
    c.Current = current;
    // The functions hold only a pointer to the store and build a new TCSVPresets on each call, so
    // the store must outlive the returned choices.
    TdmStore *dm = &m_dm;
    c.Rename = [dm](const QString &oldName, const QString &newName, QString *error) {
        return TCSVPresets(*dm).Rename(oldName, newName, error);
    };
    c.Delete = [dm](const QString &name, QString *error) { return TCSVPresets(*dm).Delete(name, error); };
    c.Reload = [dm] { return TCSVPresets(*dm).List(); };
    return c;
}
