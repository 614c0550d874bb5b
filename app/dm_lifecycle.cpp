// Construction and destruction of the data module.
#include "store/dm_store.h"

#include "base/ini_constants.h"
#include "base/error_report.h"
#include "i18n/translator.h"
#include "base/settings_store.h"

#include <QDir>
#include <QStandardPaths>
#include <QCoreApplication>

namespace {
// Runs one start-up step; an error is reported and the next steps still run.
template <typename F>
void step(const char *what, F &&f)
{
    // Only TDbError and std::exception are caught and reported; any other exception leaves step
    // and the steps after it do not run.
    try {
        f();
    } catch (const TDbError &e) {
        reportError(e.message(), QStringLiteral("while %1").arg(QLatin1String(what)));
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()), QStringLiteral("while %1").arg(QLatin1String(what)));
    }
}
} // namespace

TdmStore::TdmStore(TSettingsStore *settings, TDataModuleUi *ui)
    : TTranslatableObject(QStringLiteral("TDM")), FSettings(settings), FUi(ui)
{
    // Without a caller's ui, a silent one is made and owned by FOwnUi, so FUi is never null once
    // construction is done.
    if (!FUi) {
        FOwnUi = std::make_unique<TSilentUi>();
        FUi = FOwnUi.get();
    }
    Texts().message(msgCreateFailed).message(msgNewAlias).message(msgPlainBackups).message(msgReplacedOnDisk)
        .message(msgDefaultAccount);
}

TdmStore::~TdmStore() { DBConnectionClose(); }

QString TdmStore::GetDocumentsFolder(const QString &programName)
{
    // An empty Documents location falls back to home/Documents. The result is cleaned and ends in
    // a slash, e.g. "/home/u/Documents/Tallowby/".
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::home().filePath(QStringLiteral("Documents"));
    return QDir::cleanPath(QDir(documents).filePath(programName)) + QLatin1Char('/');
}

QString TdmStore::GetDataFolder(const QString &programName)
{
    const QString first = GetDocumentsFolder(programName);
    // mkpath also succeeds when the folder already exists. If the folder cannot be made, the
    // fallback is a folder beside the executable, and only if that also fails is the user asked.
    if (QDir().mkpath(first))
        return first;
    QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(programName);
    if (!QDir().mkpath(folder)) {
        QString picked;
        // A cancelled or empty pick keeps the fallback path, even though it could not be created.
        if (FUi->SelectFolder(QStringLiteral("Select a folder to save data file"), folder, &picked) && !picked.isEmpty())
            folder = picked;
    }
    return QDir::cleanPath(folder) + QLatin1Char('/');
}

// The steps run in this fixed order, each one isolated. The language is chosen before the module
// is translated, and both happen before a budget file is opened, so messages shown while opening
// are already translated.
void TdmStore::DataModuleCreate(const QString &fileToOpen)
{
    step("starting the translator", [&] { TParlexTranslator::Instance().SetAppName(QStringLiteral("Tallowby")); });
    step("reading the launch counter", [&] {
        // The counter is incremented here and written back by DataModuleDestroy. Without settings
        // it starts at 1.
        LaunchCounter = FSettings ? FSettings->readInteger(IniConstants::Launches, 0) + 1 : 1;
    });
    step("choosing the language", [&] {
        TParlexTranslator &translator = TParlexTranslator::Instance();
        const QString stored = FSettings ? FSettings->readString(IniConstants::Language, translator.GetLanguage())
                                         : translator.GetLanguage();
        translator.ApplyStoredLanguage(stored, GetDataFolder());
    });
    step("translating the data module", [&] { StartTranslation(); });
    step("opening the budget file", [&] {
        // The named file is tried first. If that fails, the run falls back to the file
        // GetBudgetFileToLoad picks.
        if (!fileToOpen.isEmpty() && OpenNamedBudgetFile(fileToOpen))
            return;
        CurrentBudgetFile = GetBudgetFileToLoad();
        if (CurrentBudgetFile)
            InitData();
    });
}

// BudgetFileForOpening may add the file to the list and reports that in added. The list is saved
// only when the connection checks out.
bool TdmStore::OpenNamedBudgetFile(const QString &fileName)
{
    LoadBudgetFiles();
    bool added = false;
    CurrentBudgetFile = BudgetFileForOpening(fileName, &added);
    InitData();
    if (CheckConnection()) {
        SaveBudgetFiles();
        return true;
    }
    // Not listed for a file that would not open.
    if (added)
        RemoveBudgetFile(CurrentBudgetFile);
    CurrentBudgetFile = nullptr;
    DBConnectionClose();
    // The password is cleared along with the closed connection.
    password.clear();
    return false;
}

void TdmStore::DataModuleDestroy()
{
    // The backup runs before the connection is closed; the write-back of the launch counter comes
    // after it.
    step("making the automatic backup", [&] { DoBackup(false); });
    step("writing the launch counter", [&] {
        if (FSettings)
            FSettings->writeInteger(IniConstants::Launches, LaunchCounter);
    });
    DBConnectionClose();
}
