// The registry of budget files kept in the settings file.
#include "dm_store.h"

#include "base/ini_constants.h"
#include "base/settings_store.h"
#include "i18n/message_format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

void TdmStore::LoadBudgetFiles()
{
    // Clearing destroys every owned entry, so the current pointer is reset with it. A caller must
    // choose the current file again after each reload.
    BudgetFiles.clear();
    CurrentBudgetFile = nullptr;
    if (!FSettings)
        return;
    FSettings->readEntryList(IniConstants::DBFilesCount, IniConstants::BudgetFileSection,
                             [&](const QString &section, int n) {
        const QString fileName = FSettings->readString(section + QLatin1Char('\\') + IniConstants::FileName);
        // An entry without a file name is dropped. The others keep the number the list reader
        // passed for their own section, so a missing alias becomes the prefix plus that number,
        // for example the prefix plus "3".
        if (fileName.isEmpty())
            return;
        QString alias = FSettings->readString(section + QLatin1Char('\\') + IniConstants::Alias);
        if (alias.isEmpty())
            alias = IniConstants::DefaultAliasPrefix + QString::number(n);
        // Aliases read from the settings are not checked for duplicates here.
        BudgetFiles.push_back(std::make_unique<TBudgetFile>(TBudgetFile{fileName, alias}));
    });
}

void TdmStore::SaveBudgetFiles()
{
    if (!FSettings)
        return;
    FSettings->writeEntryList(IniConstants::DBFilesCount, IniConstants::BudgetFileSection, int(BudgetFiles.size()),
                              [&](const QString &section, int n) {
        // Every entry is written as it stands. Empty names, which the loader drops, and duplicate
        // aliases are written too.
        FSettings->writeString(section + QLatin1Char('\\') + IniConstants::FileName, BudgetFiles[size_t(n)]->FileName);
        FSettings->writeString(section + QLatin1Char('\\') + IniConstants::Alias, BudgetFiles[size_t(n)]->Alias);
    });
}

TBudgetFile *TdmStore::GetBudgetFileByIndex(int index) const
{
    // Any index out of range, negative ones included, gives nullptr.
    return index >= 0 && index < int(BudgetFiles.size()) ? BudgetFiles[size_t(index)].get() : nullptr;
}

// `skip` lets a caller leave out the entry being edited, so keeping an entry's own alias is no
// clash. The match is exact and case-sensitive, and the first match is returned.
TBudgetFile *TdmStore::GetBudgetFileByAlias(const QString &alias, const TBudgetFile *skip) const
{
    for (const auto &b : BudgetFiles)
        if (b.get() != skip && b->Alias == alias)
            return b.get();
    return nullptr;
}

// Only the exact spelling matches. Two paths to the same file are told apart here, unlike in
// BudgetFileForOpening.
TBudgetFile *TdmStore::GetBudgetFileByFileName(const QString &fileName, const TBudgetFile *skip) const
{
    for (const auto &b : BudgetFiles)
        if (b.get() != skip && b->FileName == fileName)
            return b.get();
    return nullptr;
}

bool TdmStore::IsBudgetFileAliasExists(const QString &alias, const TBudgetFile *B) const
{
    return GetBudgetFileByAlias(alias, B) != nullptr;
}

bool TdmStore::IsBudgetFileFileNameExists(const QString &fileName, const TBudgetFile *B) const
{
    return GetBudgetFileByFileName(fileName, B) != nullptr;
}

TBudgetFile *TdmStore::AddBudgetFile(const QString &fileName, const QString &alias)
{
    // There is no duplicate check. The returned pointer stays valid while the entry is owned,
    // because the unique_ptr keeps its address when the vector grows.
    BudgetFiles.push_back(std::make_unique<TBudgetFile>(TBudgetFile{fileName, alias}));
    return BudgetFiles.back().get();
}

void TdmStore::RemoveBudgetFile(TBudgetFile *B)
{
    // The current pointer is cleared before the erase frees the entry. A pointer not in the list
    // removes nothing, and the settings are not saved here.
    if (B == CurrentBudgetFile)
        CurrentBudgetFile = nullptr;
    std::erase_if(BudgetFiles, [B](const auto &b) { return b.get() == B; });
}

QString TdmStore::GetDefaultBudgetFileName() const
{
    return FSettings ? FSettings->readString(IniConstants::DB) : QString();
}

void TdmStore::SetDefaultBudgetFileName(const TBudgetFile *B)
{
    if (!FSettings)
        return;
    if (B)
        FSettings->writeString(IniConstants::DB, B->FileName);
    else
        FSettings->deleteValue(IniConstants::DB);
}

bool TdmStore::IsBudgetFileDefault(const TBudgetFile *B) const
{
    // An entry with an empty file name is never the default, even when the stored default is empty
    // too.
    return B && !B->FileName.isEmpty() && B->FileName == GetDefaultBudgetFileName();
}

// Counts up from the base alias; unlike a single pass over the registry it never
// proposes an alias that is taken, whatever the order of the entries (two files
// sharing an alias would share, and rotate away, each other's backups).
QString TdmStore::GetNewBudgetAlias() const
{
    const QString base = msgNewAlias.text();
    QString candidate = base;
    // If the base and "base 2" are both taken, the loop tries the base, then "base 2", and returns
    // "base 3".
    for (int counter = 2; IsBudgetFileAliasExists(candidate, nullptr); ++counter)
        candidate = formatMessage(QStringLiteral("%s %d"), {base, counter});
    return candidate;
}

TBudgetFile *TdmStore::BudgetFileForOpening(const QString &fileName, bool *added)
{
    *added = false;
    // canonicalFilePath is empty for a file that does not exist. Then only an entry with the exact
    // same name matches.
    const QString wanted = QFileInfo(fileName).canonicalFilePath();
    for (const auto &b : BudgetFiles)
        if (b->FileName == fileName || (!wanted.isEmpty() && QFileInfo(b->FileName).canonicalFilePath() == wanted))
            return b.get();
    // The alias is the file name without its last suffix, so "home.old.tlwf" gives "home.old",
    // counted up like GetNewBudgetAlias.
    const QString base = QFileInfo(fileName).completeBaseName();
    QString alias = base;
    for (int counter = 2; IsBudgetFileAliasExists(alias, nullptr); ++counter)
        alias = formatMessage(QStringLiteral("%s %d"), {base, counter});
    *added = true;
    return AddBudgetFile(fileName, alias);
}

QString TdmStore::GetNewBudgetFileName(bool grabExistingOne)
{
    const QString folder = GetDataFolder();
    int number = 1;
    // With `grabExistingOne` the loop stops at 1 and gives tallowby.tlwf. Otherwise it takes the
    // first number where neither a .tlwf nor a .mdb file exists: if tallowby.tlwf exists, it gives
    // tallowby2.tlwf. Past 999 the number is 1000, and that name is returned unchecked.
    for (; number <= 999; ++number) {
        const QString base = folder + QStringLiteral("tallowby") + (number > 1 ? QString::number(number) : QString());
        if (grabExistingOne)
            break;
        if (!QFileInfo::exists(base + QStringLiteral(".tlwf")) && !QFileInfo::exists(base + QStringLiteral(".mdb")))
            break;
    }
    return folder + QStringLiteral("tallowby") + (number > 1 ? QString::number(number) : QString()) + QStringLiteral(".tlwf");
}

TBudgetFile *TdmStore::GetBudgetFileToLoad()
{
    const QString defaultName = GetDefaultBudgetFileName();
    LoadBudgetFiles();
    // Only a missing file is put back here; the open settles (and tells) the rest.
    if (!defaultName.isEmpty() && !QFileInfo::exists(defaultName))
        RecoverBudgetFile(defaultName);
    // The existence check runs again, because the recovery may have put the file back.
    if (!defaultName.isEmpty() && QFileInfo::exists(defaultName)) {
        TBudgetFile *entry = GetBudgetFileByFileName(defaultName);
        // A default file missing from the registry is listed under a new alias and saved.
        if (!entry) {
            entry = AddBudgetFile(defaultName, GetNewBudgetAlias());
            SaveBudgetFiles();
        }
        return entry;
    }
    // With no usable default, the start falls back to tallowby.tlwf in the data folder.
    const QString fileName = GetNewBudgetFileName(true);
    if (!QFileInfo::exists(fileName))
        RecoverBudgetFile(fileName);
    TBudgetFile proposed{fileName, GetNewBudgetAlias()};
    // The very first start greets the user, who may also pick or restore a file.
    // A file that could not be made is neither listed nor the default; the
    // user has seen why.
    if (BudgetFiles.empty() && defaultName.isEmpty()) {
        // The dialog may change the proposed name and alias, and it makes, uses or restores the
        // file itself.
        if (!AskForDatabase(&proposed, TWelcomeRequest::dtFirstStart))
            return nullptr;
    } else if (!QFileInfo::exists(fileName) && !CreateDataBaseFile(fileName)) {
        return nullptr;
    }
    // The entry is registered and made the default only after its file exists or was made.
    TBudgetFile *entry = AddBudgetFile(proposed.FileName, proposed.Alias);
    SaveBudgetFiles();
    SetDefaultBudgetFileName(entry);
    return entry;
}

qint64 TdmStore::ReadLastTransactionId() const
{
    if (!FSettings || !CurrentBudgetFile)
        return 0;
    // The key comes from the alias, so entries that share an alias share one stored id.
    return FSettings->readInteger(IniConstants::lastTransactionKey(*FSettings, CurrentBudgetFile->Alias), 0);
}

void TdmStore::WriteLastTransactionId(qint64 tid)
{
    if (FSettings && CurrentBudgetFile)
        FSettings->writeInteger(IniConstants::lastTransactionKey(*FSettings, CurrentBudgetFile->Alias), int(tid));
}

bool TdmStore::AskForDatabase(TBudgetFile *B, int dialogType)
{
    TWelcomeRequest request;
    request.DialogType = dialogType;
    // Adding ignores B's values and proposes a fresh name and alias. The other dialogs start from
    // B.
    if (dialogType != TWelcomeRequest::dtAdd) {
        request.FileName = B->FileName;
        request.Alias = B->Alias;
    } else {
        request.FileName = GetNewBudgetFileName(false);
        request.Alias = GetNewBudgetAlias();
    }
    // Both checks leave out B, so B's own name and alias count as free.
    request.AliasTaken = [this, B](const QString &alias) { return IsBudgetFileAliasExists(alias, B); };
    request.FileNameTaken = [this, B](const QString &fileName) { return IsBudgetFileFileNameExists(fileName, B); };
    const int action = FUi->Welcome(request);
    if (action == TWelcomeRequest::acNone)
        return false;
    // B is overwritten with the trimmed input before the action runs, even when the action then
    // fails.
    B->FileName = request.FileName.trimmed();
    B->Alias = request.Alias.trimmed();
    switch (action) {
    case TWelcomeRequest::acCreate: return CreateDataBaseFile(B->FileName);
    // Using a file succeeds only if it exists; it is not opened here.
    case TWelcomeRequest::acUse: return QFileInfo::exists(B->FileName);
    case TWelcomeRequest::acRestore: return RestoreDatabase(request.BackupFile, B->FileName);
    default: return false;
    }
}
