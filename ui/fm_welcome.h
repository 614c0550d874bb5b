#pragma once
// Sets up one budget file entry: its alias, its file, and whether the file is
// created, used as it is, or restored from a backup.
#include "base/dm_ui.h"
#include "i18n/message_text.h"
#include "i18n/translatable.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TfmWelcome : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmWelcome(QWidget *parent = nullptr);

    // Fills the dialog from request; dialogType chooses the title and the first option.
    void LoadRequest(const TWelcomeRequest &request);
    // Writes the trimmed file name and alias and the backup file back.
    void StoreRequest(TWelcomeRequest &request) const;
    // Shows the dialog for request; the chosen action, acNone when the user leaves.
    static int doWelcome(TWelcomeRequest &request, QWidget *parent = nullptr);

    // Validates in order and closes with OK, or says what is wrong and stays.
    void btProceedClick();
    void SetActionType(int actionType);
    int ActionType() const { return FActionType; }

    // Shows a message; the file dialogs of the two file edits. Replaced by tests.
    std::function<void(const QString &text)> Inform;
    std::function<QString(bool save, const QString &current)> ChooseDatabaseFile;
    std::function<QString(const QString &current)> ChooseBackupFile;

    QLabel *laWelcome, *laChooseAction, *laBackup, *laDatabase, *laAlias;
    QRadioButton *rbCreate, *rbUse, *rbRestore;
    QLineEdit *edBackup, *edDatabase, *edAlias;
    QToolButton *sbBackup, *sbDatabase;
    QPushButton *btProceed, *btExit;

    TMessageText msgAliasUsed{u"TfmWelcome", 26014};
    TMessageText msgFileUsed{u"TfmWelcome", 26015};
    TMessageText msgFileExists{u"TfmWelcome", 26016};
    TMessageText msgFileMissing{u"TfmWelcome", 26017};
    TMessageText msgNoFolder{u"TfmWelcome", 26018};

private:
    int FActionType = TWelcomeRequest::acNone;
    int FDialogType = TWelcomeRequest::dtFirstStart;
    std::function<bool(const QString &)> FAliasTaken, FFileNameTaken;
    QString FAddTitle, FEditTitle, FCancel;
};
