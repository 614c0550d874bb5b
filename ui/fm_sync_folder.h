#pragma once
// File > Sync with a Folder: the folder, the passphrase of a ledger without a
// password, joining a folder as a new budget file, forgetting a computer and
// stopping (docs/sync.md, "The window"). Its texts are the main window's.
#include "i18n/message_text.h"
#include "i18n/translatable.h"
#include "ui/main/main_questions.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TfmSyncFolder : public QDialog, public TTranslatableObject
{
    Q_OBJECT
public:
    explicit TfmSyncFolder(QWidget *parent = nullptr);

    void Load(const TSyncFolderRequest &request);
    // Fills request from the controls for action; false, with the reason told
    // through Inform, while something is missing.
    bool Store(TSyncFolderRequest &request, TSyncFolderRequest::TAction action);
    // Shows the controls the choice needs.
    void follow();
    static bool EditSyncFolder(TSyncFolderRequest &request, QWidget *parent = nullptr);
    void PostTranslate() override { follow(); }

    // Shows a message; replaced by tests.
    std::function<void(const QString &text)> Inform;

    QLabel *laFolder, *laNewFile, *laSecret, *laRepeat, *laInfo, *laComputers;
    QLineEdit *edFolder, *edNewFile, *edSecret, *edRepeat;
    QPushButton *btBrowseFolder, *btBrowseFile, *btForget, *btStop, *btSync, *btCancel;
    QRadioButton *rbThisFile, *rbJoin;
    QCheckBox *ckProtect;
    QListWidget *lvComputers;

    TMessageText msgPassphrase{u"TfmMain", 29758};
    TMessageText msgPassphraseInfo{u"TfmMain", 29766};
    TMessageText msgPasswordInfo{u"TfmMain", 29767};
    TMessageText msgJoinSecret{u"TfmMain", 29772};
    TMessageText msgNoMatch{u"TfmMain", 29768};
    TMessageText msgNoFolder{u"TfmMain", 29769};
    TMessageText msgNoSecret{u"TfmMain", 29770};
    TMessageText msgNoNewFile{u"TfmMain", 29771};

private:
    void finish(TSyncFolderRequest::TAction action);

    TSyncFolderRequest FRequest;
    TSyncFolderRequest *FTarget = nullptr;
};
