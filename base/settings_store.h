#pragma once
// The user's settings: one INI file, read once, written through at every change.
#include <QString>
#include <QStringList>
#include <functional>

class TSettingsStore
{
public:
    // Reads the whole file; a missing file is an empty store.
    explicit TSettingsStore(const QString &fileName = defaultFileName());
    ~TSettingsStore();
    TSettingsStore(const TSettingsStore &) = delete;
    TSettingsStore &operator=(const TSettingsStore &) = delete;

    // tallowby.ini in the per-user configuration folder.
    static QString defaultFileName();
    QString fileName() const;

    // Paths are "Section\Sub\Key"; a path without "\" lives in section "DM".
    int readInteger(const QString &path, int defaultValue) const;
    void writeInteger(const QString &path, int value);
    bool readBool(const QString &path, bool defaultValue) const;
    void writeBool(const QString &path, bool value);
    QString readString(const QString &path, const QString &defaultValue = {}) const;
    void writeString(const QString &path, const QString &value);
    // A list lives in its own section named by path: Count, Item0, Item1, ...
    QStringList readStringList(const QString &path, const QStringList &defaultValue = {}) const;
    void writeStringList(const QString &path, const QStringList &items);

    bool valueExists(const QString &path) const;
    void deleteValue(const QString &path);

    // Numbered entry lists such as the budget files: countPath holds the count
    // ("DBFiles\Count"); entry n lives in section entryPrefix + "\" + n.
    // The callback receives that section path and n. Writing rewrites all
    // entries, sets the count, and reaches the disk once.
    using TEntryCallback = std::function<void(const QString &entrySection, int n)>;
    int readEntryList(const QString &countPath, const QString &entryPrefix,
                      const TEntryCallback &readEntry) const;
    void writeEntryList(const QString &countPath, const QString &entryPrefix, int count,
                        const TEntryCallback &writeEntry);

    // False once a write could not reach the disk (the values stay in memory).
    bool isWritable() const;

private:
    struct Private;
    Private *d;
};
