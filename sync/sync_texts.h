#pragma once
// What the sync says to a person (section TDM of the language files).
#include "ledger/business_model.h"

inline constexpr TDmText SyncTextNoFolder{30200, "The sync folder %s does not exist."};
inline constexpr TDmText SyncTextHoldsFile{30201, "The sync folder holds the budget file itself. Choose a folder that does not contain it."};
inline constexpr TDmText SyncTextManyLedgers{30202, "The sync folder %s holds more than one ledger. Choose the folder of this one."};
inline constexpr TDmText SyncTextWrongSecret{30203, "The password or passphrase does not open the ledger of the sync folder."};
inline constexpr TDmText SyncTextOtherLedger{30204, "This budget file syncs another ledger than the one in %s."};
inline constexpr TDmText SyncTextNoHeader{30205, "The sync folder %s does not hold this ledger."};
inline constexpr TDmText SyncTextRefused{30206, "%s was refused: it failed authentication or belongs to another ledger. Nothing of it was applied."};
inline constexpr TDmText SyncTextDamaged{30207, "%s is damaged; its records from there on wait until it is whole."};
inline constexpr TDmText SyncTextCannotWrite{30208, "Cannot write to the sync folder (%s). The changes wait in the budget file and go out at the next sync."};
inline constexpr TDmText SyncTextAhead{30209, "The clock of computer %s is more than an hour ahead."};
inline constexpr TDmText SyncTextNotEmpty{30210, "A ledger joins a sync folder as a new budget file, and this one already holds rows."};
inline constexpr TDmText SyncTextNoSecret{30211, "A ledger without a password needs a sync passphrase."};
inline constexpr TDmText SyncTextMissing{30212, "Records of computer %s are missing from the sync folder, and no snapshot holds them yet."};
// The status line of the window.
inline constexpr TDmText SyncTextStatus{30213, "Synced %s · %d computers · %d waiting"};
inline constexpr TDmText SyncTextMenu{30214, "S&ync with a Folder..."};
inline constexpr TDmText SyncTextFailed{30215, "Sync: %s"};
