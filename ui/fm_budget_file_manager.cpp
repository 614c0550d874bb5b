/*
 * Manages the list of budget files kept by TdmStore and returns the one chosen for opening. Each
 * row holds a pointer to the store's own TBudgetFile. Add, edit and delete go through the store,
 * save its list, and rebuild the rows with UpdateBudgetFilesView. The default box follows the
 * selected row: updateDefaultBox reads the store's default, and cbMarkDefaultClick writes it.
 * GetBudgetFile preselects the current entry and returns the selection only when Open is accepted.
 */
#include "fm_budget_file_manager.h"
#include "widgets/button_row.h"
#include "widgets/named.h"

#include "base/dm_ui.h"
#include "store/dm_store.h"
#include "store/file_ops.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

TfmBudgetFileManager::TfmBudgetFileManager(TdmStore &dm, QWidget *parent)
    : QDialog(parent), TTranslatableObject(QStringLiteral("TfmBudgetFileManager")), FDm(dm)
{
    setObjectName(QStringLiteral("fmBudgetFileManager"));
    laBudgetFiles = named(new QLabel(this), "Label1");
    lvBudgetFiles = named(new QTreeWidget(this), "ListView1");
    lvBudgetFiles->setColumnCount(2);
    lvBudgetFiles->setRootIsDecorated(false);
    lvBudgetFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvBudgetFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvBudgetFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvBudgetFiles->header()->resizeSection(0, 150);
    lvBudgetFiles->header()->resizeSection(1, 220);
    laBudgetFiles->setBuddy(lvBudgetFiles);
    btAdd = named(new QPushButton(this), "btAdd");
    btEdit = named(new QPushButton(this), "btEdit");
    btDelete = named(new QPushButton(this), "btDelete");
    cbMarkDefault = named(new QCheckBox(this), "cbMarkDefault");
    auto *buttons = NewButtonRow(this);
    btOpenSelected = AddRowButton(buttons, QDialogButtonBox::AcceptRole, "btOpenSelected");
    btOpenSelected->setDefault(true);

    connect(btAdd, &QPushButton::clicked, this, &TfmBudgetFileManager::btAddClick);
    connect(btEdit, &QPushButton::clicked, this, &TfmBudgetFileManager::btEditClick);
    connect(btDelete, &QPushButton::clicked, this, &TfmBudgetFileManager::btDeleteClick);
    connect(btOpenSelected, &QPushButton::clicked, this, &TfmBudgetFileManager::btOpenSelectedClick);
    connect(cbMarkDefault, &QCheckBox::clicked, this, &TfmBudgetFileManager::cbMarkDefaultClick);
    // Each change of selection updates the default box to the newly selected entry.
    connect(lvBudgetFiles, &QTreeWidget::itemSelectionChanged, this, &TfmBudgetFileManager::updateDefaultBox);
    // A double click opens the file only when a row is selected.
    connect(lvBudgetFiles, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedBudgetFile())
            btOpenSelectedClick();
    });

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {btAdd, btEdit, btDelete})
        side->addWidget(b);
    side->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(lvBudgetFiles, 1);
    middle->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cbMarkDefault);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laBudgetFiles);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(560, 300);

    Texts()
        .property(13001, this, "windowTitle")
        .property(13002, laBudgetFiles, "text")
        .property(13003, btAdd, "text")
        .property(13004, btDelete, "text")
        .property(13005, btOpenSelected, "text")
        .text(13006, [this](const QString &v) { lvBudgetFiles->headerItem()->setText(0, v); })
        .text(13007, [this](const QString &v) { lvBudgetFiles->headerItem()->setText(1, v); })
        .property(13008, btEdit, "text")
        .property(13009, cbMarkDefault, "text")
        .text(13002, [this](const QString &v) { lvBudgetFiles->setAccessibleName(QString(v).remove(QLatin1Char(':'))); })
        .message(msgDeleteFile)
        .message(msgLocked)
        .message(msgMissing);
    StartTranslation();
}

TBudgetFile *TfmBudgetFileManager::GetBudgetFile(TdmStore &dm, TBudgetFile *current, QWidget *parent)
{
    TfmBudgetFileManager dialog(dm, parent);
    dialog.UpdateBudgetFilesView(current);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // Returns the store's own entry, not a copy.
    return dialog.SelectedBudgetFile();
}

void TfmBudgetFileManager::UpdateBudgetFilesView(const TBudgetFile *selected)
{
    // Signals are blocked while the rows are rebuilt, so the selection handler does not fire for
    // each row. updateDefaultBox runs once at the end instead.
    const QSignalBlocker blocker(lvBudgetFiles);
    lvBudgetFiles->clear();
    QTreeWidgetItem *select = nullptr;
    for (const auto &entry : FDm.GetBudgetFileList()) {
        auto *item = new QTreeWidgetItem(lvBudgetFiles, {entry->Alias, entry->FileName});
        // The entry's raw pointer is kept as void*; SelectedBudgetFile casts it back.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(entry.get())));
        if (entry.get() == selected)
            select = item;
    }
    // When the requested entry is not listed, the first row is selected. An empty list leaves
    // nothing selected.
    if (!select)
        select = lvBudgetFiles->topLevelItem(0);
    if (select)
        lvBudgetFiles->setCurrentItem(select);
    updateDefaultBox();
}

TBudgetFile *TfmBudgetFileManager::SelectedBudgetFile() const
{
    const QList<QTreeWidgetItem *> items = lvBudgetFiles->selectedItems();
    return items.isEmpty() ? nullptr : static_cast<TBudgetFile *>(items.first()->data(0, Qt::UserRole).value<void *>());
}

void TfmBudgetFileManager::updateDefaultBox()
{
    const QSignalBlocker blocker(cbMarkDefault);
    // The box is disabled for an empty list, and checked only when it is enabled and the store
    // marks the selected entry as default.
    cbMarkDefault->setEnabled(!FDm.GetBudgetFileList().empty());
    cbMarkDefault->setChecked(cbMarkDefault->isEnabled() && FDm.IsBudgetFileDefault(SelectedBudgetFile()));
}

void TfmBudgetFileManager::cbMarkDefaultClick()
{
    TBudgetFile *selected = SelectedBudgetFile();
    // Ticking makes the selected entry the default; unticking passes null to clear the default.
    FDm.SetDefaultBudgetFileName(cbMarkDefault->isChecked() ? selected : nullptr);
    updateDefaultBox();
}

void TfmBudgetFileManager::btAddClick()
{
    TBudgetFile entry;
    // Nothing is added unless the dialog succeeds and names a file that exists.
    if (!FDm.AskForDatabase(&entry, TWelcomeRequest::dtAdd) || entry.FileName.isEmpty()
        || !QFileInfo::exists(entry.FileName))
        return;
    TBudgetFile *added = FDm.AddBudgetFile(entry.FileName, entry.Alias);
    UpdateBudgetFilesView(added);
    // The new entry is selected in the rebuilt view, then the list is saved.
    FDm.SaveBudgetFiles();
}

void TfmBudgetFileManager::btEditClick()
{
    TBudgetFile *entry = SelectedBudgetFile();
    if (!entry || !FDm.AskForDatabase(entry, TWelcomeRequest::dtEdit))
        return;
    // The edit changes the entry in place, so it stays selected after the rebuild.
    FDm.SaveBudgetFiles();
    UpdateBudgetFilesView(entry);
}

// The file open in this run is never deleted here, whichever entry names it;
// other files go to the trash, so a wrong answer can be undone.
void TfmBudgetFileManager::btDeleteClick()
{
    TBudgetFile *entry = SelectedBudgetFile();
    if (!entry)
        return;
    // The open file's name is read before the connection may be closed below. It is the connected
    // file if there is a connection, otherwise the store's database file name.
    const QString openFile = FDm.CheckConnection() ? FDm.Connection().fileName() : FDm.GetDBFileName();
    // Deleting the current entry closes its connection first.
    if (entry == FDm.CurrentBudgetFile) {
        FDm.CurrentBudgetFile = nullptr;
        FDm.DBConnectionClose();
    }
    const QString fileName = entry->FileName;
    // The file itself is touched only if it exists and the user answers Yes. The entry leaves the
    // list in every case.
    if (QFileInfo::exists(fileName)
        && FDm.Ui().MessageDlg(msgDeleteFile.text(), TDataModuleUi::mtConfirmation, TDataModuleUi::mbYesNo)
               == TDataModuleUi::mrYes) {
        // A file that is the open one, or that the store reports in use, is refused. Otherwise the
        // trash is tried first and deletion second; if both fail, msgLocked names the file.
        const bool inUse = (!openFile.isEmpty() && FileOps::sameFile(fileName, openFile))
                           || TdmStore::IsFileInUse(fileName);
        if (inUse || (!FileOps::moveToTrash(fileName) && !FileOps::removeFile(fileName)))
            FDm.Ui().MessageDlg(msgLocked.format({fileName}), TDataModuleUi::mtError, TDataModuleUi::mbOK);
    }
    // The box mirrors the selected entry, so a ticked box means the removed entry was the default,
    // and the default is cleared.
    if (cbMarkDefault->isChecked())
        FDm.SetDefaultBudgetFileName(nullptr);
    FDm.RemoveBudgetFile(entry);
    FDm.SaveBudgetFiles();
    UpdateBudgetFilesView(nullptr);
}

void TfmBudgetFileManager::btOpenSelectedClick()
{
    TBudgetFile *entry = SelectedBudgetFile();
    if (!entry)
        return;
    // A missing file shows msgMissing and keeps the dialog open.
    if (!QFileInfo::exists(entry->FileName)) {
        FDm.Ui().MessageDlg(msgMissing.text(), TDataModuleUi::mtError, TDataModuleUi::mbOK);
        return;
    }
    accept();
}
