#pragma once
// The window's account commands: the accounts dialog, a transfer (new or one
// side edited), and reconciling an account; every change through the write layer.
class TMainContext;
class TTransaction;

class TAccountCommands
{
public:
    explicit TAccountCommands(TMainContext &main) : FMain(main) {}

    void ManageAccounts();
    // A new transfer, from the account the transactions page shows.
    void AddTransfer();
    // Date, amount and notes of the transfer the row is a side of.
    void EditTransfer(const TTransaction &side);
    // The account the transactions page shows, else the first open one.
    void Reconcile();

private:
    TMainContext &FMain;
};
