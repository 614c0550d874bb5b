/*
 * TDataSet copies a whole query result into memory when it is built and again on Requery, so
 * moving and locating touch only the copied rows. TDbRecord loads one row by its id, remembers
 * which columns were set, and Post writes only those: an INSERT for a new row, an UPDATE for an
 * existing one. The date helpers read the ISO text the file stores.
 */
#include "dataset.h"
#include "iso_day.h"

#include <QRegularExpression>

bool isPlainIdentifier(const QString &name)
{
    // A name starts with a letter or underscore and continues with letters, digits or underscores;
    // an empty name does not match.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QDateTime dateTimeFromDb(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString();
    // Anything after the first 19 characters is ignored; a value holding only a day fails this
    // format and is read as that day at midnight.
    QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return dt;
}

QDate dateFromDb(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QString text = value.toString();
    // The day-and-time form needs its space; without one only the day is ever read,
    // and turning a local time into a date-time costs a time-zone look-up per value.
    if (!QStringView(text).left(19).contains(QLatin1Char(' '))) {
        // When the strict reader rejects the text, Qt's ISO reader gets the first ten characters
        // and gives an invalid date for text it cannot read.
        if (const std::optional<QDate> d = StrictIsoDay(text.utf16(), text.size()))
            return *d;
        return QDate::fromString(QStringView(text).left(10), Qt::ISODate);
    }
    return dateTimeFromDb(value).date();
}

TDataSet::TDataSet(TDbConnection &db, const QString &sql, const TDbParams &params)
    : m_db(&db), m_sql(sql), m_params(params)
{
    Requery();
}

void TDataSet::Requery()
{
    // A default-constructed set has no connection, so this leaves it as it is.
    if (!m_db)
        return;
    TDbQuery q = m_db->query(m_sql, m_params);
    m_fields.clear();
    m_rows.clear();
    for (int i = 0; i < q.columnCount(); ++i)
        m_fields << q.columnName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            row << q.value(i);
        m_rows << row;
    }
    // The cursor returns to the first row even when there are none; Eof is then true because
    // recordCount is 0.
    m_row = 0;
}

int TDataSet::fieldIndex(const QString &name) const
{
    // Names match without regard to case, and the first match wins when two columns share a name.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TDataSet::fieldByName(const QString &name) const
{
    const int f = fieldIndex(name);
    // An unknown field name throws, while a cursor that is off the rows only gives a null value.
    if (f < 0)
        throw TDbError(QStringLiteral("no such field: %1").arg(name));
    if (m_row < 0 || m_row >= recordCount())
        return {};
    return m_rows[m_row][f];
}

bool TDataSet::Locate(const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        return false;
    for (int r = 0; r < recordCount(); ++r) {
        if (m_rows[r][f] == value) {
            m_row = r;
            return true;
        }
    }
    return false;
}

TDbRecord::TDbRecord(TDbConnection &db, const QString &table, const QString &idName, qint64 id)
    : m_db(db), m_table(table), m_idName(idName.toLower())
{
    if (!isPlainIdentifier(table) || !isPlainIdentifier(idName))
        throw TDbError(QStringLiteral("not a table or column name: %1.%2").arg(table, idName));
    // Both names passed the check above before they are put into the text; the id is written as a
    // number.
    TDbQuery q = db.query(QStringLiteral("SELECT * FROM %1 WHERE %2=%3").arg(table, idName).arg(id));
    // When no row has that id, m_id stays 0 and Post later inserts a new row instead of updating.
    if (q.next()) {
        m_id = id;
        for (int i = 0; i < q.columnCount(); ++i)
            m_values.insert(q.columnName(i).toLower(), q.value(i));
    }
}

void TDbRecord::setValue(const QString &field, const QVariant &value)
{
    // Lowercased so that it matches the keys the constructor stored; each column appears once in
    // m_changed, in the order it was first set.
    const QString f = field.toLower();
    if (!isPlainIdentifier(f))
        throw TDbError(QStringLiteral("not a column name: %1").arg(field));
    m_values.insert(f, value);
    if (!m_changed.contains(f))
        m_changed << f;
}

qint64 TDbRecord::Post()
{
    TDbParams params;
    QStringList names;
    for (const QString &f : m_changed) {
        // The key column is never written by Post; params stay in the same order as names, so ?1
        // goes with the first name.
        if (f == m_idName)
            continue;
        names << f;
        params << qMakePair(QString(), m_values.value(f));
    }
    if (m_id == 0) {
        QStringList marks;
        for (int i = 1; i <= names.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        // With nothing changed the row is inserted with the table's defaults; the new id is then
        // stored as the record's own key value.
        m_db.execute(names.isEmpty()
                         ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                         : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(m_table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     params);
        m_id = m_db.lastInsertId();
        m_values.insert(m_idName, m_id);
    } else if (!names.isEmpty()) {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets << QStringLiteral("%1=?%2").arg(names[i]).arg(i + 1);
        m_db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3=%4")
                         .arg(m_table, sets.join(QLatin1Char(',')), m_idName)
                         .arg(m_id),
                     params);
    }
    // Cleared so that a second Post without new changes writes nothing.
    m_changed.clear();
    return m_id;
}
