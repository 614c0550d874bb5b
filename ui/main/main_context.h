#pragma once
// What the parts of the main window (pages, quick entry, totals, commands) share,
// and what one part asks of another: the window answers, so no part needs to
// know the window or a part beside it.
#include "main_questions.h"

class Tdm;
class TLedgerEdits;
class TMainViews;
class TTranslationTable;
struct TEditResult;
class TAccountCommands;
class TCategoryCommands;
class TQuickEntry;
class TReportCommands;
class TTransactionsPage;

class TMainContext
{
public:
    virtual ~TMainContext() = default;

    virtual Tdm &Dm() = 0;
    // Every write of the window goes through here.
    virtual TLedgerEdits &Edits() = 0;
    // The month shown and the refresh sequence.
    virtual TMainViews &Views() = 0;
    virtual TMainQuestions &Ask() = 0;
    // The window's language-file section; every part registers its texts here.
    virtual TTranslationTable &Texts() = 0;

    // Tells the user why a change was not made; true when it was.
    virtual bool changeMade(const TEditResult &result) = 0;
    // Every change ends here, so the Edit menu follows the history too.
    virtual void MarkDirty(int mask, bool refreshNow, bool force) = 0;
    // No file is open (the commands offer one) or the open one may be written.
    virtual bool ChangesAllowed() const = 0;
    // Without a connection, offers the budget file manager; true when connected afterwards.
    virtual bool OpenManagerIfDisconnected() = 0;
    // The one owner of the commands' enabled states decides again.
    virtual void UpdateCommandStates() = 0;
    virtual int shownPage() const = 0;
    virtual void ShowPage(int page) = 0;
    // Every view reads the budget file afresh (after the file was changed or switched).
    virtual void ReloadDatabaseViews() = 0;
    // Stops the grids from painting during a long database operation.
    virtual void DisableDataControls() = 0;
    // Around file work that closes or replaces the budget file: a sync run ends
    // first and none starts until it is done.
    // keepSecret: the ledger's password is about to change; the sync keeps the old one.
    virtual void PauseSync(bool keepSecret = false) { (void)keepSecret; }
    virtual void ResumeSync() {}
    // A ledger without categories offers the initial ones.
    virtual void CheckEmptyCategories() = 0;
    // "Grid Background Color" for the grid of the page in view.
    virtual void GridColorClick() = 0;

    // The parts the pages use.
    virtual TQuickEntry &QuickEntry() = 0;
    virtual TCategoryCommands &CategoryCommands() = 0;
    virtual TReportCommands &Reports() = 0;
    virtual TTransactionsPage &TransactionsPage() = 0;
    virtual TAccountCommands &AccountCommands() = 0;

    // Shows a transaction just added or changed: its month, a search that still
    // finds it, its row on the transactions page.
    virtual void ChangeViewForTransaction(const TTransaction &t) = 0;
    // The category lists of the window read the categories again.
    virtual void RefreshAllCombos() = 0;
    // A new recurring transaction from a transaction, in the recurring editor.
    virtual void MakeRecurring(const TTransaction &t) = 0;
    // The categories page moves to that category (after it was added or another deleted).
    virtual void ShowCategory(qint32 catid) = 0;
};
