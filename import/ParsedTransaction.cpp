/*
 * Holds parsed statement records, the accounts that own them and the links between a split parent
 * and its parts. A TParsedAccount owns its transactions through unique_ptr and hands out raw
 * pointers. Each transaction keeps its owning account in FAccount and, when it is a split part,
 * its parent in FSplitOf, while the parent lists its parts in FSplit. AddSplit, unlinkSplits and
 * the account destructor keep both sides of that link matching, so removing either end leaves no
 * pointer to a record that is gone. TParsedAccountRegistry owns accounts the same way and destroys
 * them on Destroy or Clear.
 */
#include "import/ParsedTransaction.h"

#include <algorithm>

// Each setter also sets FTouched, so a record counts as touched once any field is assigned, even
// to an empty text or a zero amount.
void TParsedTransaction::SetDate(const QDate &value) { FDate = value; FDateUnreadable = false; FTouched = true; }
// The fallback day is stored as a real date; only FDateUnreadable tells it apart from a date read
// from the file, and SetDate clears that flag again.
void TParsedTransaction::SetUnreadableDate(const QDate &today) { FDate = today; FDateUnreadable = true; FTouched = true; }
void TParsedTransaction::SetTransactionType(int value) { FTransactionType = value; FTouched = true; }
void TParsedTransaction::SetAmountIn(TParsedAmount value) { FAmountIn = value; FTouched = true; }
void TParsedTransaction::SetAmountOut(TParsedAmount value) { FAmountOut = value; FTouched = true; }
void TParsedTransaction::SetRawCategory(const QString &value) { FRawCategory = value; FTouched = true; }
void TParsedTransaction::SetMemo(const QString &value) { FMemo = value; FTouched = true; }
void TParsedTransaction::SetPayee(const QString &value) { FPayee = value; FTouched = true; }
void TParsedTransaction::SetReference(const QString &value) { FReference = value; FTouched = true; }
void TParsedTransaction::SetCheckNum(const QString &value) { FCheckNum = value; FTouched = true; }
void TParsedTransaction::SetInvestmentAction(const QString &value) { FInvestmentAction = value; FTouched = true; }
void TParsedTransaction::SetSplitPart(bool value) { FSplitPart = value; FTouched = true; }
void TParsedTransaction::SetSplitParent(bool value) { FSplitParent = value; FTouched = true; }
void TParsedTransaction::SetSplitAmount(TParsedAmount value) { FSplitAmount = value; FTouched = true; }

void TParsedTransaction::AddSplit(TParsedTransaction *part)
{
    // Every part joins through here, so FSplitOf tells membership in O(1).
    if (!part || part == this || part->FSplitOf == this)
        return;
    // A part has one parent only: it is taken out of its earlier parent's list before it joins
    // this one.
    if (part->FSplitOf)
        part->FSplitOf->FSplit.removeAll(part);
    part->FSplitOf = this;
    FSplit.append(part);
}

QString TParsedTransaction::AccountName() const
{
    if (!FAccount)
        return QString();
    // The name from the account header wins; an account without one is shown by its raw type text,
    // and a record outside any account gets an empty string.
    return FAccount->AccountName().isEmpty() ? FAccount->AccountRawType() : FAccount->AccountName();
}

int TParsedTransaction::GetAccountType() const
{
    // 0 for a record that belongs to no account.
    return FAccount ? FAccount->AccountType() : 0;
}

namespace {

// Steps shared by both note texts: memo, then payee in front of it.
void prependPayeeAndMemo(const TParsedTransaction &t, QString &result, QString &separator)
{
    // A memo alone gives "Rent"; the separator stays empty until some text is present.
    if (!t.Memo().isEmpty()) {
        result = t.Memo();
        separator = QStringLiteral(": ");
    }
    // With payee "Shop" and memo "Rent" this gives "Shop: Rent"; with no memo it gives just
    // "Shop", with no trailing colon.
    if (!t.Payee().isEmpty()) {
        result = t.Payee() + separator + result;
        separator = QStringLiteral(": ");
    }
}

} // namespace

// Category, payee, memo, then check number: category "Housing", payee "Shop", memo "Rent" and
// check "101" give "Housing: Shop: Rent: Ch: 101", and any empty part is left out together with
// its separator.
QString TParsedTransaction::Notes() const
{
    QString result;
    QString separator;
    prependPayeeAndMemo(*this, result, separator);
    if (!FRawCategory.isEmpty()) {
        result = FRawCategory + separator + result;
        separator = QStringLiteral(": ");
    }
    if (!FCheckNum.isEmpty())
        result += separator + QStringLiteral("%1 %2").arg(QStringLiteral("Ch:"), FCheckNum);
    return result;
}

// The same text without the category and the check number.
QString TParsedTransaction::NotesWithoutCategory() const
{
    QString result;
    QString separator;
    prependPayeeAndMemo(*this, result, separator);
    return result;
}

// Takes t out of its parent's split list and detaches its own parts.
void TParsedAccount::unlinkSplits(TParsedTransaction *t)
{
    // Both sides of the parent link are cleared, so neither the old parent nor t keeps a pointer
    // to the other.
    if (t->FSplitOf) {
        t->FSplitOf->FSplit.removeAll(t);
        t->FSplitOf = nullptr;
    }
    // The parts stay in their account as ordinary records; only their link back to t is cleared.
    for (TParsedTransaction *part : std::as_const(t->FSplit))
        part->FSplitOf = nullptr;
    t->FSplit.clear();
}

TParsedAccount::TParsedAccount(const QString &fileName)
    : FFileName(fileName)
{
}

TParsedAccount::~TParsedAccount()
{
    // Links inside this account go away with it; only links to transactions of
    // other accounts need undoing (without a quadratic walk for big split lists).
    for (auto &t : FTransactions) {
        // A parent in another account would otherwise keep this destroyed record in its FSplit
        // list.
        if (t->FSplitOf && t->FSplitOf->FAccount != this)
            t->FSplitOf->FSplit.removeAll(t.get());
        for (TParsedTransaction *part : std::as_const(t->FSplit)) {
            // A part in another account would otherwise keep FSplitOf pointing at this destroyed
            // parent.
            if (part->FAccount != this)
                part->FSplitOf = nullptr;
        }
    }
}

TParsedTransaction *TParsedAccount::NewTransaction()
{
    return AddTransaction(std::make_unique<TParsedTransaction>());
}

// Takes ownership and stamps this account into the record; a null pointer gives nullptr. The
// returned pointer stays valid until the record is removed or the account destroyed.
TParsedTransaction *TParsedAccount::AddTransaction(std::unique_ptr<TParsedTransaction> t)
{
    if (!t)
        return nullptr;
    t->FAccount = this;
    FTransactions.push_back(std::move(t));
    return FTransactions.back().get();
}

// Gives ownership back to the caller; null, or a record of another account or of none, gives
// nullptr and changes nothing.
std::unique_ptr<TParsedTransaction> TParsedAccount::RemoveTransaction(TParsedTransaction *t)
{
    if (!t || t->FAccount != this)
        return nullptr;
    // Readers drop the record they were just building: search from the end.
    const auto rit = std::find_if(FTransactions.rbegin(), FTransactions.rend(),
                                  [t](const auto &p) { return p.get() == t; });
    if (rit == FTransactions.rend())
        return nullptr;
    // std::next(rit).base() is the forward iterator to the element the reverse iterator points at.
    const auto it = std::next(rit).base();
    std::unique_ptr<TParsedTransaction> owned = std::move(*it);
    FTransactions.erase(it);
    // Unlinking comes after the erase, while owned still keeps the record alive, so its parent and
    // its parts both lose their pointers to it.
    unlinkSplits(owned.get());
    // With FAccount cleared, removing the same pointer again returns nullptr at the first check.
    owned->FAccount = nullptr;
    return owned;
}

void TParsedAccount::DeleteTransaction(TParsedTransaction *t)
{
    // The returned unique_ptr is dropped here, which destroys the record.
    RemoveTransaction(t);
}

// Non-owning pointers in insertion order; the list is a snapshot, so records added later are not
// in it.
QList<TParsedTransaction *> TParsedAccount::Transactions() const
{
    QList<TParsedTransaction *> list;
    list.reserve(qsizetype(FTransactions.size()));
    for (const auto &t : FTransactions)
        list.append(t.get());
    return list;
}

TParsedAccount *TParsedAccountRegistry::Create(const QString &fileName)
{
    FAccounts.push_back(std::make_unique<TParsedAccount>(fileName));
    return FAccounts.back().get();
}

void TParsedAccountRegistry::Destroy(TParsedAccount *account)
{
    // Readers drop the account they made last: search from the end.
    const auto rit = std::find_if(FAccounts.rbegin(), FAccounts.rend(),
                                  [account](const auto &p) { return p.get() == account; });
    if (rit != FAccounts.rend())
        FAccounts.erase(std::next(rit).base());
}

bool TParsedAccountRegistry::Contains(const TParsedAccount *account) const
{
    return std::any_of(FAccounts.begin(), FAccounts.end(),
                       [account](const auto &p) { return p.get() == account; });
}

void TParsedAccountRegistry::Clear()
{
    // Destroys every account and every transaction they own.
    FAccounts.clear();
}
