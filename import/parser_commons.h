#pragma once
// Types shared by the statement readers and the import window: the exact
// amount type of parsed records and the callbacks through which a reader
// talks to its caller.

#include <QString>
#include <QtGlobal>

#include <functional>

class TParsedTransaction;

// A parsed amount: an exact count of 1/10000 units (the ledger's Money
// precision), so that statement amounts never pass through a double.
using TParsedAmount = qint64;
inline constexpr TParsedAmount kParsedAmountScale = 10000;

// "12.5" style text of an amount, at most four decimals, no grouping; for
// logs, tests and debugging only (display formatting belongs to the UI).
QString ParsedAmountToString(TParsedAmount amount);

// Account kind codes of TParsedAccount::AccountType().
enum TParsedAccountKind : quint8 {
    pakUnknown = 0,
    pakBank = 1,
    pakCreditCard = 2,
    pakCash = 3,
    pakInvestment = 4,
    pakOtherAsset = 5,
    pakOtherLiability = 6,
};

// Load modes of TLoadCallback.
enum TLoadMode : int {
    lmStart = 0,    // once before reading
    lmProgress = 1, // regularly while reading; false means "cancel"
    lmEnd = 2,      // once at the end, also after a stop or a failure
};

// A category entry of a QIF category list (!Type:Cat).
struct TParsedCategory {
    QString Name;
    QString Description;
    bool Income = false;
    bool Expense = false;
    bool Tax = false;
    QString Budget;
    QString TaxSchedule;
};

// Receives one finished parsed transaction. The transaction stays owned by
// its account; the receiver may keep the pointer while the account lives.
using TImportItemCallback = std::function<void(TParsedTransaction *t)>;
// Progress: (loadmode, progress number) -> false to cancel (loadmode 1).
using TLoadCallback = std::function<bool(int loadmode, int progress)>;
// Asks the caller to switch its date format and drop what it received.
using TImportResetCallback = std::function<void()>;
// Receivers for QIF category lists and memorized transactions.
using TImportCategoryItemCallback = std::function<void(const TParsedCategory &category)>;
using TImportMemorizedItemCallback = std::function<void(TParsedTransaction *t)>;

// Null-safe calls: a missing progress operation never cancels, a missing
// receiver skips the item.
bool CallLoad(const TLoadCallback &cb, int loadmode, int progress);
