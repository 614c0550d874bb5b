// The settings file, tallowby.ini: UTF-8 without a byte-order mark, read once
// into memory and rewritten whole (atomically) at every change.
//
// Choices worth knowing when reading or hand-editing the file:
// - Section and key names compare without regard to case, as INI files do.
// - Values are single-line and trimmed: a line break in a value is written as
//   a blank, and blanks at either end are dropped, in memory as on disk.
// - A value that is not the whole number or boolean asked for yields the
//   caller's default and is reported once per path.
// - A Count beyond the last stored item or entry section is cut there: the
//   missing ones could only read as empty, and a damaged Count must not keep
//   start-up busy for minutes.
// - If the file cannot be written (or an existing one cannot be read, which
//   would make a rewrite lose it), changes stay in memory for the run and the
//   error is reported once.
#include "settings_store.h"

#include "error_report.h"
#include "ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>

namespace {

const QString kDefaultSection = QStringLiteral("DM");
const QString kCount = QStringLiteral("Count");
const QString kItem = QStringLiteral("Item");

struct TPath
{
    QString section;
    QString key;
};

// The last "\" splits section from key; "/" is an ordinary key character.
TPath splitPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    if (slash < 0)
        return {kDefaultSection, path};
    return {path.left(slash), path.mid(slash + 1)};
}

// "Item12" -> 12; anything else (also "Item012") -> -1.
int itemNumber(const QString &key)
{
    if (key.size() <= kItem.size() || !key.startsWith(kItem, Qt::CaseInsensitive))
        return -1;
    const QString digits = key.mid(kItem.size());
    bool ok = false;
    const int n = digits.toInt(&ok, 10);
    if (!ok || n < 0 || QString::number(n) != digits)
        return -1;
    return n;
}

} // namespace

struct TSettingsStore::Private
{
    QString fileName;
    TIniDocument doc;
    bool writable = true;
    int batchDepth = 0;
    bool batchChanged = false;
    mutable QSet<QString> reportedPaths;

    void load();
    // Writes between beginBatch() and the matching endBatch() reach the disk once.
    void beginBatch() { ++batchDepth; }
    void endBatch();
    void changed();
    void save();
    bool writeFile(QString &error) const;
    void reportBadValue(const QString &path, const QString &value, const char *expected) const;
};

void TSettingsStore::Private::load()
{
    QFile file(fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Writing now would replace the user's settings with only this run's
        // changes, so the file is left alone.
        writable = false;
        reportError(QStringLiteral("The settings file %1 cannot be read; settings are not "
                                   "saved during this run.")
                        .arg(QDir::toNativeSeparators(fileName)),
                    file.errorString());
        return;
    }
    doc.load(file.readAll());
}

void TSettingsStore::Private::endBatch()
{
    if (--batchDepth == 0 && batchChanged) {
        batchChanged = false;
        save();
    }
}

void TSettingsStore::Private::changed()
{
    if (batchDepth > 0)
        batchChanged = true;
    else
        save();
}

void TSettingsStore::Private::save()
{
    if (!writable)
        return;
    QString error;
    if (writeFile(error))
        return;
    writable = false;
    reportError(QStringLiteral("The settings file %1 cannot be written; changed settings are "
                               "kept only until the program ends.")
                    .arg(QDir::toNativeSeparators(fileName)),
                error);
}

bool TSettingsStore::Private::writeFile(QString &error) const
{
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath())) {
        error = QStringLiteral("Cannot create the folder %1.")
                    .arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    // A file without any write permission bit is read-only on purpose, even
    // for a user whom the system would let replace it (root). The "user" bit
    // is left out: it is what the system allows this user, not the file's mode.
    constexpr QFile::Permissions anyWrite =
        QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() && !(info.permissions() & anyWrite)) {
        error = QStringLiteral("The file is read-only.");
        return false;
    }
    // Written to a temporary file and renamed over the old one: a crash
    // leaves either the old file or the new one, never half of it.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray data = doc.toUtf8();
    if (file.write(data) != data.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

void TSettingsStore::Private::reportBadValue(const QString &path, const QString &value,
                                             const char *expected) const
{
    if (reportedPaths.contains(path))
        return;
    reportedPaths.insert(path);
    reportError(QStringLiteral("The setting %1 in %2 is not %3: \"%4\"; the default is used.")
                    .arg(path, QDir::toNativeSeparators(fileName),
                         QLatin1String(expected), value));
}

TSettingsStore::TSettingsStore(const QString &fileName)
    : d(new Private)
{
    d->fileName = fileName;
    d->load();
}

TSettingsStore::~TSettingsStore()
{
    delete d;
}

QString TSettingsStore::defaultFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("tallowby.ini"));
}

QString TSettingsStore::fileName() const
{
    return d->fileName;
}

int TSettingsStore::readInteger(const QString &path, int defaultValue) const
{
    const TPath p = splitPath(path);
    const std::optional<QString> value = d->doc.value(p.section, p.key);
    if (!value)
        return defaultValue;
    bool ok = false;
    const int result = value->toInt(&ok, 10);
    if (ok)
        return result;
    d->reportBadValue(path, *value, "a whole number");
    return defaultValue;
}

void TSettingsStore::writeInteger(const QString &path, int value)
{
    writeString(path, QString::number(value));
}

bool TSettingsStore::readBool(const QString &path, bool defaultValue) const
{
    const TPath p = splitPath(path);
    const std::optional<QString> value = d->doc.value(p.section, p.key);
    if (!value)
        return defaultValue;
    for (const char *yes : {"TRUE", "YES", "Y"}) {
        if (value->compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char *no : {"FALSE", "NO", "N"}) {
        if (value->compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    }
    bool ok = false;
    const int number = value->toInt(&ok, 10);
    if (ok)
        return number != 0;
    d->reportBadValue(path, *value, "TRUE or FALSE");
    return defaultValue;
}

void TSettingsStore::writeBool(const QString &path, bool value)
{
    writeString(path, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

QString TSettingsStore::readString(const QString &path, const QString &defaultValue) const
{
    const TPath p = splitPath(path);
    return d->doc.value(p.section, p.key).value_or(defaultValue);
}

void TSettingsStore::writeString(const QString &path, const QString &value)
{
    const TPath p = splitPath(path);
    if (d->doc.setValue(p.section, p.key, value))
        d->changed();
}

QStringList TSettingsStore::readStringList(const QString &path,
                                           const QStringList &defaultValue) const
{
    const QString countPath = path + QLatin1Char('\\') + kCount;
    if (!valueExists(countPath))
        return defaultValue;
    const int count = readInteger(countPath, -1);
    if (count < 0)
        return defaultValue;
    // A count past the last stored item would only add empty items; it is
    // cut there, so a damaged Count cannot make start-up loop for long.
    int stored = 0;
    for (const QString &key : d->doc.keys(path)) {
        const int n = itemNumber(key);
        if (n >= 0 && n < count)
            stored = std::max(stored, n + 1);
    }
    QStringList items;
    items.reserve(stored);
    for (int n = 0; n < stored; ++n)
        items.append(d->doc.value(path, kItem + QString::number(n)).value_or(QString()));
    return items;
}

void TSettingsStore::writeStringList(const QString &path, const QStringList &items)
{
    d->beginBatch();
    const auto end = qScopeGuard([this] { d->endBatch(); });
    writeInteger(path + QLatin1Char('\\') + kCount, int(items.size()));
    for (int n = 0; n < items.size(); ++n)
        writeString(path + QLatin1Char('\\') + kItem + QString::number(n), items[n]);
    // Items of a longer earlier list are no longer part of it.
    for (const QString &key : d->doc.keys(path)) {
        if (itemNumber(key) >= items.size() && d->doc.remove(path, key))
            d->changed();
    }
}

bool TSettingsStore::valueExists(const QString &path) const
{
    const TPath p = splitPath(path);
    return d->doc.value(p.section, p.key).has_value();
}

void TSettingsStore::deleteValue(const QString &path)
{
    const TPath p = splitPath(path);
    if (d->doc.remove(p.section, p.key))
        d->changed();
}

int TSettingsStore::readEntryList(const QString &countPath, const QString &entryPrefix,
                                  const TEntryCallback &readEntry) const
{
    const int count = readInteger(countPath, 0);
    if (count <= 0)
        return 0;
    // Numbers past the last stored entry section could only yield empty
    // entries; they are not offered, so a damaged Count cannot stall start-up.
    const QString prefix = TIniDocument::normalizedSection(entryPrefix) + QLatin1Char('\\');
    int offered = 0;
    for (const QString &section : d->doc.sections()) {
        if (!section.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString digits = section.mid(prefix.size());
        bool ok = false;
        const int n = digits.toInt(&ok, 10);
        if (ok && n >= 0 && n < count && QString::number(n) == digits)
            offered = std::max(offered, n + 1);
    }
    for (int n = 0; n < offered; ++n)
        readEntry(entryPrefix + QLatin1Char('\\') + QString::number(n), n);
    return offered;
}

void TSettingsStore::writeEntryList(const QString &countPath, const QString &entryPrefix,
                                    int count, const TEntryCallback &writeEntry)
{
    d->beginBatch();
    const auto end = qScopeGuard([this] { d->endBatch(); });
    count = std::max(count, 0);
    writeInteger(countPath, count);
    // Sections of entries past the new count stay in the file; Count hides them.
    for (int n = 0; n < count; ++n)
        writeEntry(entryPrefix + QLatin1Char('\\') + QString::number(n), n);
}

bool TSettingsStore::isWritable() const
{
    return d->writable;
}
