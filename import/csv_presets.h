#pragma once
// CSV presets: the column mapping of a bank's CSV layout, kept in the budget
// file and found again by the file's header line and column count, so that the
// next statement of the same layout needs no mapping dialog.
#include "import/csv_config.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TdmStore;

struct TCSVPreset
{
    qint32 Id = 0;
    QString Name;
    // The column names of the header line, joined by the separator.
    QString Header;
    int Columns = 0;
    QChar Separator;
    TCSVGuess Mapping;
    QDateTime LastUsed;
};

// The longest preset name.
constexpr int MaxCSVPresetName = 63;

// What the mapping dialog offers about presets: the list, the one applied to the
// file (empty for none), and the changes it may make; each change answers with
// the list afterwards, or an error text for a person.
struct TCSVPresetChoices
{
    QList<TCSVPreset> Presets;
    QString Current;
    std::function<bool(const QString &oldName, const QString &newName, QString *error)> Rename;
    std::function<bool(const QString &name, QString *error)> Delete;
    std::function<QList<TCSVPreset>()> Reload;
};

// The key a preset is found by: the header's column names joined by the separator.
QString CSVPresetHeader(const TCSVDataset &data);
// The mapping as stored ("sep=59;date=0;..."), and back; false for text that is no mapping.
QString EncodeCSVMapping(QChar separator, const TCSVGuess &mapping);
bool DecodeCSVMapping(const QString &text, QChar *separator, TCSVGuess *mapping);
// A name for a new preset from the statement's file name: the base name without
// the trailing date or number a bank puts into each month's file.
QString CSVPresetNameForFile(const QString &fileName);
// The mapping of the preset for the file: opened with the preset's separator.
// Not complete, with the reason in error, when the file cannot be read or its
// columns are fewer than the preset maps.
TCSVConfig CSVConfigFromPreset(const TCSVPreset &preset, const QString &fileName, QString *error = nullptr);

class TCSVPresets
{
public:
    explicit TCSVPresets(TdmStore &dm);

    // Every preset, by name; empty when the file is closed or has no preset table
    // (an older file opened read-only).
    QList<TCSVPreset> List() const;
    std::optional<TCSVPreset> Find(const QString &name) const;
    // The preset made for the header line and column count of the file; none for a
    // file without header.
    std::optional<TCSVPreset> Match(const QString &fileName) const;

    // Keeps the mapping of config, a mapping confirmed for fileName whose data has
    // a header: a preset for that header takes the new mapping, otherwise one is
    // added, named after the file. The preset's name; empty when nothing was kept
    // (read-only file, no header, no data), with the reason in error.
    QString Remember(const TCSVConfig &config, const QString &fileName, QString *error = nullptr);
    // The preset was used now.
    bool Touch(const QString &name);
    bool Rename(const QString &oldName, const QString &newName, QString *error = nullptr);
    bool Delete(const QString &name, QString *error = nullptr);
    // Whether presets can be written (a file opened read-only keeps its presets as they are).
    bool Writable() const;
    // The choices of the mapping dialog over this store, current preselected.
    TCSVPresetChoices Choices(const QString &current);

private:
    bool hasTable() const;
    QString uniqueName(const QString &wanted, qint32 except) const;
    TdmStore &m_dm;
};
