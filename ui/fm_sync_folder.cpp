/*
 * Edits a TSyncFolderRequest. Load copies the request into FRequest and sets the controls; follow
 * shows only what the chosen mode and the request's flags call for; Store checks the entries and
 * writes the chosen action back; finish connects each button to Store and accept. EditSyncFolder
 * points FTarget at the caller's request, so the request changes only when a button's Store
 * succeeds. follow sets some texts itself, which is why PostTranslate calls it again after every
 * translation.
 */
#include "fm_sync_folder.h"
#include "widgets/button_row.h"
#include "widgets/named.h"

#include "message_box.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The translation group is the main window's, so these texts are looked up under TfmMain rather
// than under this class.
TfmSyncFolder::TfmSyncFolder(QWidget *parent) : QDialog(parent), TTranslatableObject(QStringLiteral("TfmMain"))
{
    setObjectName(QStringLiteral("fmSyncFolder"));
    rbThisFile = named(new QRadioButton(this), "rbThisFile");
    rbJoin = named(new QRadioButton(this), "rbJoin");
    laFolder = named(new QLabel(this), "laFolder");
    edFolder = named(new QLineEdit(this), "edFolder");
    btBrowseFolder = named(new QPushButton(this), "btBrowseFolder");
    laNewFile = named(new QLabel(this), "laNewFile");
    edNewFile = named(new QLineEdit(this), "edNewFile");
    btBrowseFile = named(new QPushButton(this), "btBrowseFile");
    laSecret = named(new QLabel(this), "laSecret");
    edSecret = named(new QLineEdit(this), "edSecret");
    laRepeat = named(new QLabel(this), "laRepeat");
    edRepeat = named(new QLineEdit(this), "edRepeat");
    ckProtect = named(new QCheckBox(this), "ckProtect");
    laInfo = named(new QLabel(this), "laInfo");
    laComputers = named(new QLabel(this), "laComputers");
    lvComputers = named(new QListWidget(this), "lvComputers");
    btForget = named(new QPushButton(this), "btForget");
    auto *buttons = NewButtonRow(this);
    btStop = AddRowButton(buttons, QDialogButtonBox::ResetRole, "btStop");
    btSync = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btSync");
    btCancel = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btCancel");
    for (QLineEdit *e : {edSecret, edRepeat})
        e->setEchoMode(QLineEdit::Password);
    laInfo->setWordWrap(true);
    laFolder->setBuddy(edFolder);
    laNewFile->setBuddy(edNewFile);
    laSecret->setBuddy(edSecret);
    laRepeat->setBuddy(edRepeat);
    laComputers->setBuddy(lvComputers);
    lvComputers->setMaximumHeight(90);
    btSync->setDefault(true);
    rbThisFile->setChecked(true);

    Inform = [this](const QString &text) { ShowMessage(this, text); };
    // Only rbThisFile is connected: the two radio buttons share a parent and are exclusive, so
    // checking rbJoin also toggles rbThisFile.
    connect(rbThisFile, &QRadioButton::toggled, this, &TfmSyncFolder::follow);
    connect(lvComputers, &QListWidget::currentRowChanged, this, &TfmSyncFolder::follow);
    connect(btSync, &QPushButton::clicked, this,
            [this] { finish(rbJoin->isChecked() ? TSyncFolderRequest::saJoin : TSyncFolderRequest::saSync); });
    connect(btForget, &QPushButton::clicked, this, [this] { finish(TSyncFolderRequest::saForget); });
    connect(btStop, &QPushButton::clicked, this, [this] { finish(TSyncFolderRequest::saStop); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btBrowseFolder, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, laFolder->text(), edFolder->text());
        if (!dir.isEmpty())
            edFolder->setText(dir);
    });
    connect(btBrowseFile, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, laNewFile->text(), edNewFile->text(),
                                                          QStringLiteral("*.tlwf"));
        if (!file.isEmpty())
            edNewFile->setText(file.endsWith(QLatin1String(".tlwf")) ? file : file + QStringLiteral(".tlwf"));
    });

    // The edit stretches and the button keeps its natural width; zero margins keep the pair
    // aligned with the plain fields of the form.
    auto row = [this](QWidget *edit, QWidget *button) {
        auto *w = new QWidget(this);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(edit, 1);
        h->addWidget(button);
        return w;
    };
    auto *form = new QFormLayout;
    form->addRow(laFolder, row(edFolder, btBrowseFolder));
    form->addRow(laNewFile, row(edNewFile, btBrowseFile));
    form->addRow(laSecret, edSecret);
    form->addRow(laRepeat, edRepeat);
    // An empty label puts the check box in the field column, under the edits.
    form->addRow(QString(), ckProtect);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rbThisFile);
    layout->addWidget(rbJoin);
    layout->addLayout(form);
    layout->addWidget(laInfo);
    layout->addWidget(laComputers);
    layout->addWidget(row(lvComputers, btForget));
    layout->addWidget(buttons);
    setMinimumWidth(480);

    auto labelled = [this](quint16 key, QLabel *label, QWidget *edit) {
        Texts().text(key, [label, edit](const QString &v) {
            label->setText(v);
            edit->setAccessibleName(v);
        });
    };
    Texts().property(29752, this, "windowTitle");
    labelled(29753, laFolder, edFolder);
    labelled(29757, laNewFile, edNewFile);
    labelled(29759, laRepeat, edRepeat);
    labelled(29761, laComputers, lvComputers);
    Texts()
        .property(29754, btBrowseFolder, "text")
        .property(29754, btBrowseFile, "text")
        .property(29755, rbThisFile, "text")
        .property(29756, rbJoin, "text")
        .property(29760, ckProtect, "text")
        .property(29762, btForget, "text")
        .property(29763, btStop, "text")
        .property(29764, btSync, "text")
        .property(29765, btCancel, "text")
        .message(msgPassphrase)
        .message(msgPassphraseInfo)
        .message(msgPasswordInfo)
        .message(msgJoinSecret)
        .message(msgNoMatch)
        .message(msgNoFolder)
        .message(msgNoSecret)
        .message(msgNoNewFile);
    StartTranslation();
}

void TfmSyncFolder::Load(const TSyncFolderRequest &request)
{
    FRequest = request;
    edFolder->setText(request.Folder);
    lvComputers->clear();
    lvComputers->addItems(request.Computers);
    rbThisFile->setEnabled(request.CanSync);
    (request.CanSync ? rbThisFile : rbJoin)->setChecked(true);
    // Called directly because setChecked emits no toggled signal when the state does not change,
    // as when rbThisFile was already checked by the constructor.
    follow();
}

void TfmSyncFolder::follow()
{
    const bool join = rbJoin->isChecked();
    // A ledger with a password syncs with it; one without, with a passphrase asked each session.
    // With a password the field is optional: the folder's old password after a change of it.
    const bool secret = true;
    // The repeat field appears only when starting to sync a ledger without a password, so a new
    // passphrase is typed twice; joining, syncing already, or having a password each hide it.
    const bool repeat = !join && !FRequest.Syncing && !FRequest.HasPassword;
    for (QWidget *w : std::initializer_list<QWidget *>{laNewFile, edNewFile, btBrowseFile, ckProtect})
        w->setVisible(join);
    for (QWidget *w : std::initializer_list<QWidget *>{laSecret, edSecret})
        w->setVisible(secret);
    for (QWidget *w : std::initializer_list<QWidget *>{laRepeat, edRepeat})
        w->setVisible(repeat);
    // The secret's label depends on the mode, so it is set here rather than registered with Texts.
    const QString secretLabel = join ? msgJoinSecret.text() : msgPassphrase.text();
    laSecret->setText(secretLabel);
    edSecret->setAccessibleName(secretLabel);
    laInfo->setText(FRequest.HasPassword ? msgPasswordInfo.text() : msgPassphraseInfo.text());
    laInfo->setVisible(!join);
    // The computer list, Forget and Stop appear only when this file is already syncing and the
    // user is not joining.
    const bool others = !join && FRequest.Syncing;
    for (QWidget *w : std::initializer_list<QWidget *>{laComputers, lvComputers, btForget})
        w->setVisible(others);
    // Forget needs a selected row; currentRowChanged runs follow again, which enables it once a
    // row is selected.
    btForget->setEnabled(others && lvComputers->currentRow() >= 0);
    btStop->setVisible(others);
}

bool TfmSyncFolder::Store(TSyncFolderRequest &request, TSyncFolderRequest::TAction action)
{
    const QString folder = edFolder->text().trimmed();
    const bool join = action == TSyncFolderRequest::saJoin;
    // Forget and Stop skip every field check and write only Action, plus the computer name for
    // Forget, leaving the request's other fields as they were. Forget with no selected row returns
    // false without a message.
    if (action == TSyncFolderRequest::saForget || action == TSyncFolderRequest::saStop) {
        if (action == TSyncFolderRequest::saForget) {
            if (!lvComputers->currentItem())
                return false;
            request.Forget = lvComputers->currentItem()->text();
        }
        request.Action = action;
        return true;
    }
    // The checks run in order: folder, new file when joining, secret, then repetition; the first
    // failure is reported and ends the check.
    if (folder.isEmpty()) {
        Inform(msgNoFolder.text());
        return false;
    }
    if (join && edNewFile->text().trimmed().isEmpty()) {
        Inform(msgNoNewFile.text());
        return false;
    }
    // A secret is required when joining or when the ledger has no password.
    if ((join || !FRequest.HasPassword) && edSecret->text().isEmpty()) {
        Inform(msgNoSecret.text());
        return false;
    }
    // Uses the same condition that shows the repeat field in follow, so the entries are compared
    // only when both are on screen.
    if (!join && !FRequest.Syncing && !FRequest.HasPassword && edSecret->text() != edRepeat->text()) {
        Inform(msgNoMatch.text());
        return false;
    }
    request.Action = action;
    request.Folder = folder;
    request.Secret = edSecret->text();
    // The new file name and Protect are cleared unless joining, so leftover entries from the join
    // mode never reach the caller.
    request.NewFile = join ? edNewFile->text().trimmed() : QString();
    request.Protect = join && ckProtect->isChecked();
    return true;
}

void TfmSyncFolder::finish(TSyncFolderRequest::TAction action)
{
    // With no FTarget, as when the window is not opened through EditSyncFolder, the action buttons
    // do nothing and only Store can be called directly.
    if (FTarget && Store(*FTarget, action))
        accept();
}

bool TfmSyncFolder::EditSyncFolder(TSyncFolderRequest &request, QWidget *parent)
{
    TfmSyncFolder dialog(parent);
    dialog.Load(request);
    // Load fills FRequest with a copy, while FTarget is where finish writes the result.
    dialog.FTarget = &request;
    return dialog.exec() == QDialog::Accepted;
}
