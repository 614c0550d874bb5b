#pragma once
// Every section and key of tallowby.ini, as paths for TSettingsStore.
// A path without "\" lives in section "DM".
#include "settings_store.h"

#include <QString>

namespace IniConstants {

// Section "DM"
inline const QString DefaultSection = QStringLiteral("DM");
inline const QString Launches = QStringLiteral("launches");
inline const QString Language = QStringLiteral("language");
inline const QString DB = QStringLiteral("DB");
inline const QString Netbook = QStringLiteral("Netbook");
inline const QString Maximized = QStringLiteral("Maximized");
inline const QString CheckUpdates = QStringLiteral("checkupdates");
inline const QString CheckUpdatesQuietly = QStringLiteral("checkupdatesquietly");
inline const QString LastUpdate = QStringLiteral("lastupdate");
inline const QString ImportQIFDateFormat = QStringLiteral("Import/QIFDateFormat");
inline const QString LastTransactionSuffix = QStringLiteral("_LastTransaction");

// Names made from an alias keep it as typed; the INI document itself escapes
// what would break a line ("=" and a leading "[" in keys, line breaks).
// Earlier versions percent-encoded "%", "\", "=", "[", "]" and line breaks in
// aliases; an entry stored under that spelling is still found and kept there,
// so its history goes on instead of starting a second one.
namespace detail {
inline QString percentEncodedAlias(const QString &alias)
{
    QString result;
    result.reserve(alias.size());
    for (const QChar c : alias) {
        switch (c.unicode()) {
        case '%': result += QStringLiteral("%25"); break;
        case '\\': result += QStringLiteral("%5C"); break;
        case '=': result += QStringLiteral("%3D"); break;
        case '[': result += QStringLiteral("%5B"); break;
        case ']': result += QStringLiteral("%5D"); break;
        case '\r': result += QStringLiteral("%0D"); break;
        case '\n': result += QStringLiteral("%0A"); break;
        default: result += c;
        }
    }
    return result;
}

// The spelling of an alias-named entry that store already holds (marker is
// the key that tells), else the alias as typed.
inline QString existingSpelling(const TSettingsStore &store, const QString &prefix, const QString &alias,
                                const QString &marker)
{
    const QString typed = prefix + alias;
    if (store.valueExists(typed + marker))
        return typed;
    const QString encoded = prefix + percentEncodedAlias(alias);
    return store.valueExists(encoded + marker) ? encoded : typed;
}
} // namespace detail

// `tid` of the current transaction when the budget file with this alias was left.
inline QString lastTransactionKey(const TSettingsStore &store, const QString &alias)
{
    return detail::existingSpelling(store, {}, alias, LastTransactionSuffix) + LastTransactionSuffix;
}

// Budget file list: DBFiles\Count, then sections BudgetFile\0, BudgetFile\1, ...
inline const QString DBFilesCount = QStringLiteral("DBFiles\\Count");
inline const QString BudgetFileSection = QStringLiteral("BudgetFile");
inline const QString FileName = QStringLiteral("FileName");
inline const QString Alias = QStringLiteral("Alias");
// Alias of an entry that has none: "File" + its number.
inline const QString DefaultAliasPrefix = QStringLiteral("File");

// Section "Backup"
inline const QString BackupLocation = QStringLiteral("Backup\\Location");
inline const QString BackupSuffix = QStringLiteral("Backup\\Suffix");
inline const QString BackupHistories = QStringLiteral("Backup\\Histories");
inline const QString BackupHistoryListPrefix = QStringLiteral("Backup\\HistoryList\\");

// String list of the backup files made for the budget file with this alias.
inline QString backupHistoryList(const TSettingsStore &store, const QString &alias)
{
    return detail::existingSpelling(store, BackupHistoryListPrefix, alias, QStringLiteral("\\Count"));
}

// Section "fmMain"
inline const QString MainSection = QStringLiteral("fmMain");
inline const QString GrTransactionsAlternateRowColor =
    QStringLiteral("fmMain\\grTransactions_AlternateRowColor");
inline const QString GrScheduleAlternateRowColor =
    QStringLiteral("fmMain\\grSchedule_AlternateRowColor");
inline const QString GrTransCatAlternateRowColor =
    QStringLiteral("fmMain\\grTransCat_AlternateRowColor");
inline const QString Chart1Width = QStringLiteral("fmMain\\Chart1_Width");
inline const QString PaCategoriesBottomHeight = QStringLiteral("fmMain\\paCategoriesBottom_Height");
inline const QString HideHelpPanel = QStringLiteral("fmMain\\HideHelpPanel");

// Sort columns of a grid: a string list in section <grid>_sort, items "A"/"D" + field.
inline const QString SortSuffix = QStringLiteral("_sort");
inline QString gridSortList(const QString &gridName)
{
    return gridName + SortSuffix;
}

} // namespace IniConstants
