#pragma once
// The File menu's commands on budget files: switch, back up, restore, compact,
// copy and protect. Each long operation shows the wait cursor, stops the grids
// from painting and reloads the views afterwards, also after an error.
#include "i18n/message_text.h"

#include <QObject>
#include <functional>

class TMainContext;
class TTranslationTable;

class TFileCommands : public QObject
{
    Q_OBJECT
public:
    TFileCommands(TMainContext &main, TTranslationTable &texts, QObject *parent);

    // The budget file manager; false when the user left it with no file open at all.
    bool OpenManagerClick();
    // File > New Budget File: the welcome dialog's "add" (a new file under a free
    // name and alias in the data folder, or one of the user's choosing), which
    // joins the manager's list and opens.
    void NewBudgetFileClick();
    // File > Open Budget File: the open dialog, then the file as one opened from outside.
    void OpenBudgetFileClick();
    // File > Open Recent: an entry of the manager's list.
    void OpenListedClick(const QString &fileName);
    void BackupClick();
    void BackupSettingsClick();
    void RestoreClick();
    void CompactClick();
    void SaveCopyClick();
    void SetPasswordClick();
    // Opens a budget file named from outside (a double-click on it in the file
    // manager); when it cannot be opened, the file that was open stays open.
    void OpenBudgetFileByName(const QString &fileName);

private:
    void withDatabaseWork(const std::function<void()> &work);

    TMainContext &FMain;
    TMessageText msgBackupDone{u"TfmMain", 29111};
    TMessageText msgCompacted{u"TfmMain", 29114};
    TMessageText msgBackupFailed{u"TfmMain", 29100};
    TMessageText msgBadBackupLocation{u"TfmMain", 29106};
    TMessageText msgRestored{u"TfmMain", 29116};
    TMessageText msgRestoredKept{u"TfmMain", 29103};
    TMessageText msgNotRestored{u"TfmMain", 29115};
    TMessageText msgCopySaved{u"TfmMain", 29113};
    TMessageText msgCopyFailed{u"TfmMain", 29112};
    TMessageText msgCopyIsOpenFile{u"TfmMain", 29102};
    TMessageText msgPasswordSet{u"TfmMain", 29099};
};
