/*
 * Declares the messages the sync shows the user as TDmText constants, each pairing a message
 * number with its English text. The numbers run one after another from 30250 to 30262. Where a
 * text holds %s, the caller fills it in: a folder, a file or a computer, as each sentence reads.
 * Some texts also tell the user what happens next, for example that unwritten changes stay in the
 * budget file.
 */
#pragma once
// What the sync says to a person (section TDM of the language files).
#include "ledger/business_model.h"

inline constexpr TDmText SyncTextNoFolder{30250, "The sync folder %s does not exist."};
inline constexpr TDmText SyncTextHoldsFile{
    30251, "The sync folder holds the budget file itself. Choose a folder that does not contain it."};
inline constexpr TDmText SyncTextManyLedgers{
    30252, "The sync folder %s holds more than one ledger. Choose the folder of this one."};
inline constexpr TDmText SyncTextWrongSecret{
    30253, "The password or passphrase does not open the ledger of the sync folder."};
inline constexpr TDmText SyncTextOtherLedger{30254, "This budget file syncs another ledger than the one in %s."};
inline constexpr TDmText SyncTextNoHeader{30255, "The sync folder %s does not hold this ledger."};
inline constexpr TDmText SyncTextRefused{
    30256, "%s was refused: it failed authentication or belongs to another ledger. Nothing of it was applied."};
inline constexpr TDmText SyncTextDamaged{30257, "%s is damaged; its records from there on wait until it is whole."};
inline constexpr TDmText SyncTextCannotWrite{
    30258, "Cannot write to the sync folder (%s). The changes wait in the budget file and go out at the next sync."};
// Here %s is filled with a computer, not a folder.
inline constexpr TDmText SyncTextAhead{30259, "The clock of computer %s is more than an hour ahead."};
inline constexpr TDmText SyncTextNotEmpty{
    30260, "A ledger joins a sync folder as a new budget file, and this one already holds rows."};
inline constexpr TDmText SyncTextNoSecret{30261, "A ledger without a password needs a sync passphrase."};
// Here %s is again a computer, whose records are missing from the folder.
inline constexpr TDmText SyncTextMissing{
    30262, "Records of computer %s are missing from the sync folder, and no snapshot holds them yet."};
