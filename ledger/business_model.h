#pragma once
// Ledger records that travel between the data module and the windows, and the
// code tables that give typeid, stype and the category type their meaning.
#include "ledger/colors.h"
#include "ledger/money.h"
#include "ledger/schedule_types.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The statement entry an imported record was made from (defined by the import).
class TParsedTransaction;

// ---------------------------------------------------------------------------
// Texts of the data module (section "TDM" of the language file): key and the
// English text used until the translator supplies another.
struct TDmText
{
    int Key = 0;                 // 0: no text (shown empty)
    const char *English = "";
    bool isEmpty() const { return Key == 0; }
};

inline constexpr const char *DmTextSection = "TDM";
inline constexpr TDmText DmTextAddNew{30001, "Add new..."};
inline constexpr TDmText DmTextUnknown{30020, "Unknown"};
inline constexpr TDmText DmTextIncome{30036, "Income"};
inline constexpr TDmText DmTextExpense{30037, "Expense"};
inline constexpr TDmText DmTextTypeNo{30038, "Type #"};
// Accounts on the transactions page.
inline constexpr TDmText DmTextTransferTo{30820, "Transfer to %s"};
inline constexpr TDmText DmTextTransferFrom{30821, "Transfer from %s"};
inline constexpr TDmText DmTextAccountColumn{30822, "Account"};
inline constexpr TDmText DmTextBalanceColumn{30823, "Balance"};
inline constexpr TDmText DmTextClearedColumn{30824, "C"};

// ---------------------------------------------------------------------------
// Transaction type (typeid of transactions and schedule).
enum TTransactionTypeCode : int {
    ttExpense = 1,  // amount in outflow, expense categories
    ttIncome = 2,   // amount in inflow, income categories
    ttRefund = 3,   // amount in inflow, expense categories
    ttTransfer = 4, // one side of a transfer between accounts: no category, in no total
};

// Category type (categories.typeid): anything but 2 counts as expense.
enum TCategoryTypeCode : int {
    ctExpense = 1,
    ctIncome = 2,
};
inline bool isIncomeCategoryType(int categoryType) { return categoryType == ctIncome; }

// True when a transaction of this type holds its amount in inflow (income, refund).
inline bool isInflowType(int transactionType)
{
    return transactionType == ttIncome || transactionType == ttRefund;
}

// Display text of a typeid in tmTransactions/tmSchedule: "Expense" for 1,
// "Income" for 2, empty for everything else (refund included).
TDmText transactionTypeText(int typeId);

// Category list selector (aType of the category look-ups): 0 all categories,
// 1 and 3 the expense list, 2 the income list, anything else no list.
enum class TCategoryListKind { All, Expense, Income, None };
TCategoryListKind categoryListForSelector(int aType);

// Summary type codes. GetCTypeIdName: 1 "Expense", 2 "Income", else empty.
TDmText cTypeIdText(int ctypeid);
// GetCTypeIdNameInReport: 10 "Income", 20 "Expense", else empty.
TDmText cTypeIdTextInReport(int ctypeid);

// Stored widths (characters) of the text columns.
inline constexpr int MaxCategoryNameLength = 31;
inline constexpr int MaxGroupNameLength = 31;
inline constexpr int MaxColorTextLength = 31;
inline constexpr int MaxNotesLength = 200;
inline constexpr int MaxAccountLength = 24;

// The text a statement reference is stored as and searched by. Kept whole: the
// import recognises an entry by its reference, and OFX ids run up to 255
// characters, so two different ones may share their first 63.
QString StoredReference(const QString &reference);

// ---------------------------------------------------------------------------
// Records. Plain classes: public F fields plus accessors; a new record has
// empty strings, zero numbers and null dates.

class TBaseTransaction
{
public:
    virtual ~TBaseTransaction() = default;

    qint32 FId = 0;                 // tid or atid; 0 while not stored
    QDate FDate;                    // tdate, or tnext of a recurring transaction
    qint32 FTransactionType = 0;    // TTransactionTypeCode
    Money FAmountIn;                // inflow
    Money FAmountOut;               // outflow
    qint32 FCategory = 0;           // catid; 0 or a missing id: no category
    QString FImportedCategory;      // category name read from a statement; never stored
    QString FNotes;                 // the first MaxNotesLength characters are stored
    qint32 FAccountId = 0;          // acid; 0 for the first open account
    // The statement entry the record was made from; not owned (the import session
    // that read the statement owns it and outlives its records).
    TParsedTransaction *FParsedTransaction = nullptr;

    qint32 Id() const { return FId; }
    void setId(qint32 v) { FId = v; }
    QDate Date() const { return FDate; }
    void setDate(const QDate &v) { FDate = v; }
    qint32 TransactionType() const { return FTransactionType; }
    void setTransactionType(qint32 v) { FTransactionType = v; }
    Money AmountIn() const { return FAmountIn; }
    void setAmountIn(Money v) { FAmountIn = v; }
    Money AmountOut() const { return FAmountOut; }
    void setAmountOut(Money v) { FAmountOut = v; }
    qint32 Category() const { return FCategory; }
    void setCategory(qint32 v) { FCategory = v; }
    QString ImportedCategory() const { return FImportedCategory; }
    void setImportedCategory(const QString &v) { FImportedCategory = v; }
    QString Notes() const { return FNotes; }
    void setNotes(const QString &v) { FNotes = v; }
    TParsedTransaction *parsedtransaction() const { return FParsedTransaction; }
    void setParsedtransaction(TParsedTransaction *v) { FParsedTransaction = v; }

    // Effect on every balance: inflow - outflow.
    Money NetAmount() const { return FAmountIn - FAmountOut; }
    // Puts amount into the column of the type (inflow for income and refund,
    // outflow otherwise) and 0 into the other.
    void setAmountForType(int transactionType, Money amount);
};

class TTransaction : public TBaseTransaction
{
public:
    qint32 FAutoId = 0;             // atid of the producing recurring transaction; 0 for none
    qint32 FAutoScheduleId = 0;     // schedule type code of that recurring transaction
    QString FReference;             // statement reference
    QString FAccountName;           // statement account; not stored by the ledger
    quint8 FAccountType = 0;        // statement account type
    qint32 FAlreadyAdded = 0;       // import bookkeeping
    qint32 FCleared = 0;            // TClearedState
    qint32 FTransferId = 0;         // xferid: the other side of a transfer; 0 for none

    qint32 AutoId() const { return FAutoId; }
    void setAutoId(qint32 v) { FAutoId = v; }
    qint32 AutoScheduleId() const { return FAutoScheduleId; }
    void setAutoScheduleId(qint32 v) { FAutoScheduleId = v; }
    QString Reference() const { return FReference; }
    void setReference(const QString &v) { FReference = v; }
    QString AccountName() const { return FAccountName; }
    void setAccountName(const QString &v) { FAccountName = v; }
    quint8 AccountType() const { return FAccountType; }
    void setAccountType(quint8 v) { FAccountType = v; }
    qint32 AlreadyAdded() const { return FAlreadyAdded; }
    void setAlreadyAdded(qint32 v) { FAlreadyAdded = v; }
};

class TSchedule : public TBaseTransaction
{
public:
    QDate FEndDate;                 // last possible day; null for none (tend null)
    qint32 FScheduleType = 0;       // TScheduleTypeCode
    bool FHold = false;             // "Hold until confirmed"

    QDate EndDate() const { return FEndDate; }
    void setEndDate(const QDate &v) { FEndDate = v; }
    qint32 ScheduleType() const { return FScheduleType; }
    void setScheduleType(qint32 v) { FScheduleType = v; }
    bool Hold() const { return FHold; }
    void setHold(bool v) { FHold = v; }
};

class TCategory
{
public:
    qint32 FId = 0;                       // catid; 0 "Unknown", -1 "Add new..."
    QString FName;                        // the first MaxCategoryNameLength characters are stored
    qint32 FCategoryType = 0;             // TCategoryTypeCode as stored
    TColor FColor = clWindowText;         // text colour (swatch outline); read only in the file
    TColor FBackColor = clWindow;         // the category's colour; clWindow: none
    TColor FBackColorDefault = clWindow;  // chart colour of a category without own colour
    QString FGroupName;                   // trimmed; empty for none

    qint32 Id() const { return FId; }
    QString Name() const { return FName; }
    void setName(const QString &v) { FName = v; }
    qint32 CategoryType() const { return FCategoryType; }
    void setCategoryType(qint32 v) { FCategoryType = v; }
    TColor Color() const { return FColor; }
    void setColor(TColor v) { FColor = v; }
    TColor BackColor() const { return FBackColor; }
    void setBackColor(TColor v) { FBackColor = v; }
    TColor BackColorDefault() const { return FBackColorDefault; }
    void setBackColorDefault(TColor v) { FBackColorDefault = v; }
    QString GroupName() const { return FGroupName; }
    void setGroupName(const QString &v) { FGroupName = v; }

    bool hasOwnColor() const { return FBackColor != clWindow; }
};

// ---------------------------------------------------------------------------
// Rules on records that need no database.

// Type normalisation. Types 1 and 2 are left alone; a refund stays one only in an
// expense category and becomes income without a category (none, "Unknown", a
// deleted one) or in an income category, its amounts untouched. Otherwise the
// type follows the record's category (categoryType: the stored type of the cached
// category, or nullopt when the category is not cached; any type but 2 counts as
// expense), a positive net amount making an expense category's record a refund;
// without a category a positive net amount means income, else expense. Then,
// when both amounts are non-zero, they are netted into the column of the new type.
void FixTransactionType(TBaseTransaction &record, std::optional<int> categoryType);
// Same, looking the category up only when the type needs it (never for ids <= 0).
void FixTransactionType(TBaseTransaction &record,
                        const std::function<std::optional<int>(qint32 catid)> &categoryTypeOf);

// The transaction of a recurring transaction's next occurrence: date, type,
// amounts, category, notes, and FAutoId = the recurring transaction's id.
void FillTransactionFromSchedule(const TSchedule &schedule, TTransaction &transaction);
// A recurring transaction made from a transaction ("Recur"): date, type, amounts,
// category and notes; no end date, not on hold, schedule type Random.
void FillScheduleFromTransaction(const TTransaction &transaction, TSchedule &schedule);

// ---------------------------------------------------------------------------
// Chart palette: 118 fixed colours (0xBBGGRR) handed out in turn by the charts.
inline constexpr int ChartPaletteSize = 118;
extern const TColor ChartPalette[ChartPaletteSize];
// Entry index for 0 <= index < 118, a random value in 0 .. 0x7FFFFFFE otherwise.
TColor chartPaletteColor(int index);
