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

// `tid` of the current transaction when the budget file with this alias was left.
inline QString lastTransactionKey(const QString &alias)
{
    return TSettingsStore::encodeName(alias) + LastTransactionSuffix;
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
inline QString backupHistoryList(const QString &alias)
{
    return BackupHistoryListPrefix + TSettingsStore::encodeName(alias);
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
