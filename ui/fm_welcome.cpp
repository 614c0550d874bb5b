/*
 * Runs the welcome dialog, which chooses whether to create a budget file, use an existing one or
 * restore one from a backup, and takes the file name and alias. doWelcome loads a TWelcomeRequest
 * and runs the dialog. On acceptance it writes the file name, alias and backup file back and
 * returns the chosen action; otherwise it returns acNone. The radio buttons set FActionType
 * through SetActionType, which shows the backup row only for restore, and btProceedClick checks
 * the entries against FActionType and the request's callbacks before accepting. The dialog type
 * decides the window title and the exit button's caption.
 */
#include "fm_welcome.h"
#include "widgets/button_row.h"
#include "widgets/named.h"

#include "budget_file_filter.h"
#include "message_box.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TfmWelcome::TfmWelcome(QWidget *parent) : QDialog(parent), TTranslatableObject(QStringLiteral("TfmWelcome"))
{
    setObjectName(QStringLiteral("fmWelcome"));
    laWelcome = named(new QLabel(this), "Label2");
    QFont bold = laWelcome->font();
    bold.setBold(true);
    laWelcome->setFont(bold);
    laChooseAction = named(new QLabel(this), "Label4");
    rbCreate = named(new QRadioButton(this), "rbCreate");
    rbUse = named(new QRadioButton(this), "rbUse");
    rbRestore = named(new QRadioButton(this), "rbRestore");
    laBackup = named(new QLabel(this), "laBackup");
    edBackup = named(new QLineEdit(this), "edBackup");
    sbBackup = named(new QToolButton(this), "sbBackup");
    laDatabase = named(new QLabel(this), "Label1");
    edDatabase = named(new QLineEdit(this), "edDatabase");
    sbDatabase = named(new QToolButton(this), "sbDatabase");
    laAlias = named(new QLabel(this), "Label3");
    edAlias = named(new QLineEdit(this), "edAlias");
    auto *buttons = NewButtonRow(this);
    btProceed = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btProceed");
    btExit = AddRowButton(buttons, QDialogButtonBox::RejectRole, "btExit");
    sbBackup->setText(QStringLiteral("..."));
    sbDatabase->setText(QStringLiteral("..."));
    laBackup->setBuddy(edBackup);
    laDatabase->setBuddy(edDatabase);
    laAlias->setBuddy(edAlias);
    btProceed->setDefault(true);
    edDatabase->setMinimumWidth(340);

    // Inform and the two file choosers are replaceable members; these defaults use a message box
    // and file dialogs.
    Inform = [this](const QString &text) { ShowMessage(this, text); };
    ChooseDatabaseFile = [this](bool save, const QString &current) {
        // The dialog starts in the folder of the current entry. For create it is a save dialog, so
        // the name of a file that does not exist yet can be chosen.
        QFileDialog dialog(this, laDatabase->text(), QFileInfo(current).absolutePath(), BudgetFileFilter());
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QLatin1String(BudgetFileSuffix));
        // The file is created after the checks of Proceed, which say when it exists.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.selectFile(current);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    ChooseBackupFile = [this](const QString &current) {
        QFileDialog dialog(this, laBackup->text(), QFileInfo(current).absolutePath(), BudgetFileFilter());
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Lists only writable files, plus all folders so they can be browsed.
        dialog.setFilter(QDir::Files | QDir::Writable | QDir::AllDirs);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    connect(sbDatabase, &QToolButton::clicked, this, [this] {
        // The save-style chooser is used only while create is selected; an empty result leaves the
        // entry unchanged.
        const QString file = ChooseDatabaseFile(FActionType == TWelcomeRequest::acCreate, edDatabase->text());
        if (!file.isEmpty())
            edDatabase->setText(QDir::toNativeSeparators(file));
    });
    connect(sbBackup, &QToolButton::clicked, this, [this] {
        const QString file = ChooseBackupFile(edBackup->text());
        if (!file.isEmpty())
            edBackup->setText(QDir::toNativeSeparators(file));
    });
    // Only the button that turns on acts, since the one turning off also emits toggled.
    connect(rbCreate, &QRadioButton::toggled, this, [this](bool on) { if (on) SetActionType(TWelcomeRequest::acCreate); });
    connect(rbUse, &QRadioButton::toggled, this, [this](bool on) { if (on) SetActionType(TWelcomeRequest::acUse); });
    connect(rbRestore, &QRadioButton::toggled, this, [this](bool on) { if (on) SetActionType(TWelcomeRequest::acRestore); });
    connect(btProceed, &QPushButton::clicked, this, &TfmWelcome::btProceedClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    auto fileRow = [](QLineEdit *edit, QToolButton *button) {
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        return row;
    };
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laWelcome);
    layout->addWidget(laChooseAction);
    for (QRadioButton *rb : {rbCreate, rbUse, rbRestore})
        layout->addWidget(rb);
    layout->addWidget(laBackup);
    layout->addLayout(fileRow(edBackup, sbBackup));
    layout->addWidget(laDatabase);
    layout->addLayout(fileRow(edDatabase, sbDatabase));
    layout->addWidget(laAlias);
    layout->addWidget(edAlias);
    layout->addWidget(buttons);

    // The label gets the text and every listed widget an accessible name without colons, e.g.
    // "Alias:" gives "Alias".
    auto labelled = [this](quint16 key, QLabel *label, std::initializer_list<QWidget *> edits) {
        const QList<QWidget *> targets(edits);
        Texts().text(key, [label, targets](const QString &v) {
            label->setText(v);
            for (QWidget *w : targets)
                w->setAccessibleName(QString(v).remove(QLatin1Char(':')));
        });
    };
    // These callbacks choose the title and exit caption by FDialogType at the time the text
    // arrives; for a type set later, LoadRequest uses the stored FAddTitle, FEditTitle and
    // FCancel.
    Texts()
        .text(26001, [this](const QString &v) {
            if (FDialogType == TWelcomeRequest::dtFirstStart)
                setWindowTitle(v);
            laWelcome->setText(v);
        })
        .property(26004, laChooseAction, "text")
        .property(26006, rbCreate, "text")
        .property(26007, rbUse, "text")
        .property(26008, rbRestore, "text")
        .property(26009, btProceed, "text")
        .text(26010, [this](const QString &v) {
            if (FDialogType == TWelcomeRequest::dtFirstStart)
                btExit->setText(v);
        })
        .text(26011, [this](const QString &v) {
            FAddTitle = v;
            if (FDialogType == TWelcomeRequest::dtAdd)
                setWindowTitle(v);
        })
        .text(26012, [this](const QString &v) {
            FEditTitle = v;
            if (FDialogType == TWelcomeRequest::dtEdit)
                setWindowTitle(v);
        })
        .text(26013, [this](const QString &v) {
            FCancel = v;
            if (FDialogType != TWelcomeRequest::dtFirstStart)
                btExit->setText(v);
        })
        .message(msgAliasUsed)
        .message(msgFileUsed)
        .message(msgFileExists)
        .message(msgFileMissing)
        .message(msgNoFolder);
    labelled(26002, laDatabase, {edDatabase, sbDatabase});
    labelled(26003, laBackup, {edBackup, sbBackup});
    labelled(26005, laAlias, {edAlias});
    StartTranslation();
    // Create is the initial choice; its toggled signal sets FActionType and hides the backup row.
    rbCreate->setChecked(true);
}

void TfmWelcome::SetActionType(int actionType)
{
    FActionType = actionType;
    // Restore is the only action with a backup file, so the backup row is shown only for it.
    const bool restore = actionType == TWelcomeRequest::acRestore;
    laBackup->setVisible(restore);
    edBackup->setVisible(restore);
    sbBackup->setVisible(restore);
}

void TfmWelcome::LoadRequest(const TWelcomeRequest &request)
{
    FDialogType = request.DialogType;
    FAliasTaken = request.AliasTaken;
    FFileNameTaken = request.FileNameTaken;
    // Add and Edit need their title and Cancel caption set here, because the texts applied during
    // construction chose by the dialog type before the request was known.
    if (FDialogType == TWelcomeRequest::dtAdd || FDialogType == TWelcomeRequest::dtEdit) {
        setWindowTitle(FDialogType == TWelcomeRequest::dtAdd ? FAddTitle : FEditTitle);
        btExit->setText(FCancel);
    }
    edDatabase->setText(request.FileName);
    edAlias->setText(request.Alias);
    edBackup->setText(request.BackupFile);
    // At the first start the proposed file may be there already from an earlier profile.
    const bool use = FDialogType == TWelcomeRequest::dtEdit
                     || (FDialogType == TWelcomeRequest::dtFirstStart && QFileInfo::exists(request.FileName));
    (use ? rbUse : rbCreate)->setChecked(true);
    SetActionType(use ? TWelcomeRequest::acUse : TWelcomeRequest::acCreate);
}

void TfmWelcome::StoreRequest(TWelcomeRequest &request) const
{
    request.FileName = edDatabase->text().trimmed();
    request.Alias = edAlias->text().trimmed();
    // The backup path is kept as typed, while the other two are trimmed.
    request.BackupFile = edBackup->text();
}

void TfmWelcome::btProceedClick()
{
    const QString alias = edAlias->text().trimmed();
    const QString fileName = edDatabase->text().trimmed();
    const QFileInfo file(fileName);
    QString problem;
    // Checks run in this order and only the first problem is shown: alias taken, file taken, then
    // the checks for the action. Restore is checked only by the two callbacks.
    if (FAliasTaken && FAliasTaken(alias))
        problem = msgAliasUsed.text();
    else if (FFileNameTaken && FFileNameTaken(fileName))
        problem = msgFileUsed.text();
    else if (FActionType == TWelcomeRequest::acCreate && file.exists())
        problem = msgFileExists.text();
    else if (FActionType == TWelcomeRequest::acCreate && !file.absoluteDir().exists())
        problem = msgNoFolder.text();
    else if (FActionType == TWelcomeRequest::acUse && !file.exists())
        problem = msgFileMissing.text();
    if (!problem.isEmpty()) {
        // The dialog stays open after the message so the entry can be corrected.
        Inform(problem);
        return;
    }
    accept();
}

int TfmWelcome::doWelcome(TWelcomeRequest &request, QWidget *parent)
{
    TfmWelcome dialog(parent);
    dialog.LoadRequest(request);
    if (dialog.exec() != QDialog::Accepted)
        return TWelcomeRequest::acNone;
    dialog.StoreRequest(request);
    // Returns the action selected when Proceed accepted the dialog.
    return dialog.ActionType();
}
