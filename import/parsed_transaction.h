#pragma once
// Parsed statement model: the accounts and transactions that the statement
// readers produce before anything reaches the ledger.

#include "import/parser_commons.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class TParsedAccount;

// What a reader says about a record beyond its fields.
enum class TParsedNote : quint8 {
    None,
    // The rest of a split whose parts do not add up to its total: a row of its own.
    SplitRemainder,
    // An investment record that moves no money into or out of the household
    // (shares moved, bought or sold within the investment account): listed, not checked.
    NoCashMoved,
};

// Texts of a transaction, set in one step by TParsedTransaction::SetTexts.
struct TParsedTexts
{
    QStringView RawCategory, Memo, Payee, Reference, CheckNum, InvestmentAction;
};

class TParsedTransaction
{
public:
    // A transaction without account; give it to an account with
    // TParsedAccount::AddTransaction, or create it with NewTransaction.
    TParsedTransaction();
    ~TParsedTransaction();
    TParsedTransaction(const TParsedTransaction &) = delete;
    TParsedTransaction &operator=(const TParsedTransaction &) = delete;

    // Invalid QDate = no date read (never a made-up day).
    QDate Date() const { return FDate; }
    // The file had a date that could not be read; Date() is the day it was read.
    bool DateUnreadable() const { return FDateUnreadable; }
    int TransactionType() const { return FTransactionType; }
    TParsedAmount AmountIn() const { return FAmountIn; }
    TParsedAmount AmountOut() const { return FAmountOut; }
    TParsedAmount Amount() const { return FAmountIn - FAmountOut; }
    // The texts live packed in one block; each getter makes its string.
    QString RawCategory() const { return text(kRawCategory); }
    QString Memo() const { return text(kMemo); }
    QString Payee() const { return text(kPayee); }
    QString Reference() const { return text(kReference); }
    QString CheckNum() const { return text(kCheckNum); }
    QString InvestmentAction() const { return text(kInvestmentAction); }
    TParsedAccount *Account() const { return FAccount; }
    bool Touched() const { return FTouched; }
    bool SplitPart() const { return FSplitPart; }
    bool SplitParent() const { return FSplitParent; }
    TParsedAmount SplitAmount() const { return FSplitAmount; }
    TParsedNote Note() const { return FNote; }

    // Content setters: each stores its value and marks the record touched.
    void SetDate(const QDate &value);
    // A date text that could not be read: today stands in, and the record says so.
    void SetUnreadableDate(const QDate &today);
    void SetTransactionType(int value);
    void SetAmountIn(TParsedAmount value);
    void SetAmountOut(TParsedAmount value);
    void SetRawCategory(QStringView value);
    void SetMemo(QStringView value);
    void SetPayee(QStringView value);
    void SetReference(QStringView value);
    void SetCheckNum(QStringView value);
    void SetInvestmentAction(QStringView value);
    // Every text at once: they are packed once instead of once per text.
    void SetTexts(QStringView payee, QStringView memo, QStringView checkNum, QStringView reference,
                  QStringView rawCategory, QStringView investmentAction = {});
    // All six texts at once; marks the record touched when any is not empty.
    void SetTexts(const TParsedTexts &texts);
    void SetSplitPart(bool value);
    void SetSplitParent(bool value);
    void SetSplitAmount(TParsedAmount value);
    void SetNote(TParsedNote value) { FNote = value; }
    // A detail the import does not keep (address, cleared mark, units, ...)
    // was read: it still makes the record content.
    void MarkTouched() { FTouched = true; }

    // The split parts (not owned: they live in the same account).
    const QList<TParsedTransaction *> &Split() const;
    // Appends a split part; the part leaves this list when it is destroyed.
    void AddSplit(TParsedTransaction *part);

    // Name of the account, else its raw type; empty without account.
    QString AccountName() const;
    // Account kind code, 0 without account.
    int GetAccountType() const;

    // A text as the record holds it, without a copy: Latin-1 bytes or UTF-16,
    // valid until the record's texts change (for writing a million of them).
    struct TTextView
    {
        const char *Latin1 = nullptr; // set when the record's texts are Latin-1
        const char16_t *Wide = nullptr;
        qsizetype Size = 0;
    };
    TTextView RawCategoryView() const { return textView(kRawCategory); }
    TTextView MemoView() const { return textView(kMemo); }
    TTextView PayeeView() const { return textView(kPayee); }
    TTextView ReferenceView() const { return textView(kReference); }
    TTextView CheckNumView() const { return textView(kCheckNum); }

    // Category, payee, memo and check joined by ": " (empty parts left out).
    QString Notes() const;
    // Payee and memo only.
    QString NotesWithoutCategory() const;

private:
    friend class TParsedAccount;

    enum TTextField { kRawCategory, kMemo, kPayee, kReference, kCheckNum, kInvestmentAction, kTextFields };
    struct TTextBlock;
    struct TTextBlockFree { void operator()(TTextBlock *block) const; };
    struct TSplitLinks;

    QString text(TTextField field) const;
    TTextView textView(TTextField field) const;
    void setText(TTextField field, QStringView value);
    void setAllTexts(const QStringView (&texts)[kTextFields]);
    TSplitLinks &links();

    // Kept small: a statement of a million entries holds a million of these.
    QDate FDate;
    TParsedAmount FAmountIn = 0;
    TParsedAmount FAmountOut = 0;
    TParsedAmount FSplitAmount = 0;
    TParsedAccount *FAccount = nullptr;
    std::unique_ptr<TTextBlock, TTextBlockFree> FTexts; // null while every text is empty
    std::unique_ptr<TSplitLinks> FLinks;                // only for QIF splits
    int FTransactionType = 0;
    TParsedNote FNote = TParsedNote::None;
    bool FDateUnreadable = false;
    bool FTouched = false;
    bool FSplitPart = false;
    bool FSplitParent = false;
};

class TParsedAccount
{
public:
    // Readers create accounts in the TParsedAccountRegistry they are given.
    explicit TParsedAccount(const QString &fileName);
    ~TParsedAccount();
    TParsedAccount(const TParsedAccount &) = delete;
    TParsedAccount &operator=(const TParsedAccount &) = delete;

    const QString &FileName() const { return FFileName; }
    const QString &AccountName() const { return FAccountName; }
    const QString &AccountRawType() const { return FAccountRawType; }
    int AccountType() const { return FAccountType; }
    void SetFileName(const QString &value) { FFileName = value; }
    void SetAccountName(const QString &value) { FAccountName = value; }
    void SetAccountRawType(const QString &value) { FAccountRawType = value; }
    void SetAccountType(int value) { FAccountType = quint8(value); }
    // Who the bank says the account is ("ofx:BANKID/ACCTID/ACCTTYPE", "qif:NAME"); empty when the statement does not say.
    const QString &Identity() const { return FIdentity; }
    void SetIdentity(const QString &value) { FIdentity = value; }
    // The balance the statement closes with (OFX LEDGERBAL), and its day.
    bool HasClosingBalance() const { return FHasClosingBalance; }
    TParsedAmount ClosingBalance() const { return FClosingBalance; }
    const QDate &ClosingDate() const { return FClosingDate; }
    void SetClosingBalance(TParsedAmount value, const QDate &day)
    {
        FHasClosingBalance = true;
        FClosingBalance = value;
        FClosingDate = day;
    }

    // Creates a transaction owned by this account, appended at the end.
    TParsedTransaction *NewTransaction();
    // Takes over a transaction that has no account; returns it.
    TParsedTransaction *AddTransaction(std::unique_ptr<TParsedTransaction> t);
    // Gives up ownership of t (nullptr when t is not in this account); t
    // also leaves the split lists of the other transactions.
    std::unique_ptr<TParsedTransaction> RemoveTransaction(TParsedTransaction *t);
    // Destroys t if it belongs to this account.
    void DeleteTransaction(TParsedTransaction *t);

    bool HasTransactions() const { return !FTransactions.empty(); }
    int TransactionCount() const { return int(FTransactions.size()); }
    TParsedTransaction *TransactionAt(int index) const { return FTransactions.at(size_t(index)).get(); }
    // The transactions in reading order.
    QList<TParsedTransaction *> Transactions() const;

private:
    static void unlinkSplits(TParsedTransaction *t);

    QString FFileName;
    QString FAccountName;
    QString FAccountRawType;
    quint8 FAccountType = 0;
    QString FIdentity;
    bool FHasClosingBalance = false;
    TParsedAmount FClosingBalance = 0;
    QDate FClosingDate;
    std::vector<std::unique_ptr<TParsedTransaction>> FTransactions;
};

// Owns the accounts that readers create, and through them every parsed
// transaction. Whoever reads a statement keeps one (the import session, one per
// loaded file); records that point at parsed transactions must not outlive it.
class TParsedAccountRegistry
{
public:
    TParsedAccount *Create(const QString &fileName);
    // Destroys the account if it is registered; does nothing otherwise.
    void Destroy(TParsedAccount *account);
    bool Contains(const TParsedAccount *account) const;
    int Count() const { return int(FAccounts.size()); }
    // Destroys every account; pointers to their transactions become invalid.
    void Clear();

private:
    std::vector<std::unique_ptr<TParsedAccount>> FAccounts;
};
