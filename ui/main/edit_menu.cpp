// The Edit menu of the main window: Undo and Redo over the budget file's
// history, and the one place that tells the user when a change was not made.
#include "fm_main.h"
#include "sync_commands.h"
#include "replaced_notice.h"
#include "page_tools.h"
#include "transactions_page.h"

#include "import/data_module.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {
constexpr TDmText kEditMenu{30124, "&Edit"};
constexpr TDmText kUndo{30122, "&Undo"};
constexpr TDmText kRedo{30123, "&Redo"};
} // namespace

bool TfmMain::changeMade(const TEditResult &result)
{
    if (!result.Ok) {
        // Refused because the file was replaced: the strip with Reopen stays after the message.
        if (FDm.IsReplacedOnDisk())
            FReplacedNotice->Follow();
        FDm.Ui().MessageDlg(result.Message(), TDataModuleUi::mtError, TDataModuleUi::mbOK);
    }
    updateEditMenu();
    if (result.Ok && result.Done > 0)
        FSync->Changed();
    return result.Ok && result.Done > 0;
}

void TfmMain::updateEditMenu()
{
    if (!mnEdit)
        return;
    mnEdit->menuAction()->setText(FDm.DmText(kEditMenu));
    QString undo, redo;
    try {
        undo = FEdits.UndoName();
        redo = FEdits.RedoName();
    } catch (const TDbError &) {
        // A file that cannot be read now offers nothing to undo.
    }
    // "&Undo Delete 3 Transactions": the mnemonic stays on the first letter.
    const QString undoWord = FDm.DmText(kUndo), redoWord = FDm.DmText(kRedo);
    actUndo->setText(undo.isEmpty() ? undoWord : QStringLiteral("&") + undo);
    // A file that may not be changed offers its history to nobody.
    actUndo->setEnabled(!undo.isEmpty() && ChangesAllowed());
    actRedo->setText(redo.isEmpty() ? redoWord : QStringLiteral("&") + redo);
    actRedo->setEnabled(!redo.isEmpty() && ChangesAllowed());
}

void TfmMain::buildEditMenu(QMenuBar *bar)
{
    mnEdit = bar->addMenu(QString());
    mnEdit->setObjectName(QStringLiteral("mnEdit"));
    actUndo = mnEdit->addAction(QString());
    actUndo->setObjectName(QStringLiteral("Undo1"));
    actUndo->setShortcut(QKeySequence::Undo);
    connect(actUndo, &QAction::triggered, this, &TfmMain::UndoClick);
    actRedo = mnEdit->addAction(QString());
    actRedo->setObjectName(QStringLiteral("Redo1"));
    actRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(actRedo, &QAction::triggered, this, &TfmMain::RedoClick);
    mnEdit->addSeparator();
    mnEdit->addAction(FTransactions->actNewTransaction); // the transactions page's command
    // Delete belongs to the pages: in the quick entry it stays the fields' own key.
    mnDelete = menuItem(Texts(), mnEdit, "mnDelete", 29161, [this] { DeleteInViewClick(); });
    mnDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    mnDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    pcMain->addAction(mnDelete);
    mnEdit->addSeparator();
    mnSearch = menuItem(Texts(), mnEdit, "mnSearch", 29162, [this] { focusSearchBox(); });
    mnSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(mnEdit, &QMenu::aboutToShow, this, &TfmMain::updateEditMenu);
    // Texts follow the language: the File menu's caption comes with every language pass.
    Texts().text(29031, [this](const QString &) { updateEditMenu(); });
    updateEditMenu();
}

void TfmMain::UndoClick()
{
    const TEditResult r = FEdits.Undo();
    if (changeMade(r)) {
        RefreshAllCombos();
        MarkDirty(r.Mask, true, false);
    }
}

void TfmMain::RedoClick()
{
    const TEditResult r = FEdits.Redo();
    if (changeMade(r)) {
        RefreshAllCombos();
        MarkDirty(r.Mask, true, false);
    }
}
