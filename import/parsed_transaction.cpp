/*
 * Implements the parsed statement model. Each transaction packs its six texts into one malloc'd
 * block, with one byte per character when no character is above 0xFF and UTF-16 otherwise, plus a
 * running end offset per field. Getters build QStrings or zero-copy views from that block, and any
 * text change rebuilds the whole block through setAllTexts. Split parents and parts point at each
 * other through a lazily created TSplitLinks. Accounts own their transactions and undo these links
 * on removal or destruction, and the registry owns the accounts.
 */
#include "import/parsed_transaction.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

// The six texts one after the other in one allocation, one byte a character
// when every character is Latin-1 (nearly always), else UTF-16.
struct TParsedTransaction::TTextBlock
{
    // End holds running offsets, so field i spans begin(i) to End[i]: texts "ab", "", "xyz", "",
    // "", "" give End = 2, 2, 5, 5, 5, 5.
    quint32 End[kTextFields]; // where each text ends, in characters
    bool Wide;

    // The characters start right after this header in the same allocation, which create sizes to
    // fit.
    char *bytes() { return reinterpret_cast<char *>(this + 1); }
    const char *bytes() const { return reinterpret_cast<const char *>(this + 1); }
    char16_t *wide() { return reinterpret_cast<char16_t *>(this + 1); }
    const char16_t *wide() const { return reinterpret_cast<const char16_t *>(this + 1); }
    quint32 begin(int field) const { return field == 0 ? 0 : End[field - 1]; }

    static TTextBlock *create(quint32 characters, bool isWide)
    {
        // Five Latin-1 characters take the header plus 5 bytes; five wide ones take the header
        // plus 10.
        const size_t size = sizeof(TTextBlock) + size_t(characters) * (isWide ? 2 : 1);
        void *memory = std::malloc(size);
        if (!memory)
            throw std::bad_alloc();
        // End is left unset here, so each caller must fill every entry; setAllTexts does.
        auto *block = new (memory) TTextBlock;
        block->Wide = isWide;
        return block;
    }
};

static_assert(alignof(TParsedTransaction) <= 8);

// The block came from std::malloc, so it goes back with std::free, and its plain members need no
// destructor.
void TParsedTransaction::TTextBlockFree::operator()(TTextBlock *block) const
{
    std::free(block);
}

struct TParsedTransaction::TSplitLinks
{
    QList<TParsedTransaction *> Parts;
    // Parts are not owned; they live in some account's transaction list.
    TParsedTransaction *Of = nullptr; // the transaction whose split list holds this one
};

TParsedTransaction::TParsedTransaction() = default;
TParsedTransaction::~TParsedTransaction() = default;

namespace {

// Any character above 0xFF sets a bit above the low byte in the OR, so the result exceeds 0xFF
// exactly when Latin-1 cannot hold the text.
bool needsWide(QStringView text)
{
    // One OR over all characters, without an early exit: the compiler turns it into wide steps.
    const char16_t *p = text.utf16();
    char16_t any = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        any |= p[i];
    return any > 0xFF;
}

} // namespace

// Returns a null QString without a block or for an empty field; otherwise the field's characters
// are copied out, from Latin-1 or from UTF-16.
QString TParsedTransaction::text(TTextField field) const
{
    if (!FTexts)
        return QString();
    const quint32 from = FTexts->begin(field);
    const qsizetype length = qsizetype(FTexts->End[field] - from);
    if (length == 0)
        return QString();
    if (FTexts->Wide)
        return QString(reinterpret_cast<const QChar *>(FTexts->wide() + from), length);
    return QString::fromLatin1(FTexts->bytes() + from, length);
}

// Without a block both pointers stay null with Size 0; with a block exactly one pointer is set,
// even for an empty field.
TParsedTransaction::TTextView TParsedTransaction::textView(TTextField field) const
{
    TTextView view;
    if (!FTexts)
        return view;
    const quint32 from = FTexts->begin(field);
    view.Size = qsizetype(FTexts->End[field] - from);
    if (FTexts->Wide)
        view.Wide = FTexts->wide() + from;
    else
        view.Latin1 = FTexts->bytes() + from;
    return view;
}

void TParsedTransaction::setAllTexts(const QStringView (&texts)[kTextFields])
{
    // The lengths are summed in 64 bits so that the check against the 32-bit End offsets below
    // cannot itself overflow.
    quint64 total = 0;
    bool wide = false;
    for (QStringView t : texts) {
        total += quint64(t.size());
        wide = wide || needsWide(t);
    }
    // Six empty texts leave no block, which text, textView and SetTexts rely on.
    if (total == 0) {
        FTexts.reset();
        return;
    }
    if (total > std::numeric_limits<quint32>::max())
        throw std::bad_alloc();
    std::unique_ptr<TTextBlock, TTextBlockFree> block(TTextBlock::create(quint32(total), wide));
    quint32 at = 0;
    for (int i = 0; i < kTextFields; ++i) {
        const QStringView t = texts[i];
        if (wide)
            std::copy(t.utf16(), t.utf16() + t.size(), block->wide() + at);
        else
            std::transform(t.utf16(), t.utf16() + t.size(), block->bytes() + at,
                           [](char16_t c) { return char(c); });
        at += quint32(t.size());
        block->End[i] = at;
    }
    // The old block is replaced only after the copy, because setText passes views that point into
    // it.
    FTexts = std::move(block);
}

// Rebuilds all six texts, because one text cannot grow inside the packed block.
void TParsedTransaction::setText(TTextField field, QStringView value)
{
    // The other texts are copied over; a Latin-1 block is widened for the views.
    QString widened[kTextFields];
    QStringView texts[kTextFields];
    for (int i = 0; i < kTextFields; ++i) {
        if (i == field) {
            texts[i] = value;
        } else if (FTexts && FTexts->Wide) {
            const quint32 from = FTexts->begin(i);
            // A wide old block is viewed in place, and setAllTexts copies from it before freeing
            // it.
            texts[i] = QStringView(FTexts->wide() + from, qsizetype(FTexts->End[i] - from));
        } else {
            // A Latin-1 block has no UTF-16 to view, so its text is copied into widened, which
            // must live until setAllTexts returns.
            widened[i] = text(TTextField(i));
            texts[i] = widened[i];
        }
    }
    setAllTexts(texts);
    // The record is marked touched even when the new value is empty.
    FTouched = true;
}

void TParsedTransaction::SetDate(const QDate &value) { FDate = value; FDateUnreadable = false; FTouched = true; }
void TParsedTransaction::SetUnreadableDate(const QDate &today) { FDate = today; FDateUnreadable = true; FTouched = true; }
void TParsedTransaction::SetTransactionType(int value) { FTransactionType = value; FTouched = true; }
void TParsedTransaction::SetAmountIn(TParsedAmount value) { FAmountIn = value; FTouched = true; }
void TParsedTransaction::SetAmountOut(TParsedAmount value) { FAmountOut = value; FTouched = true; }
void TParsedTransaction::SetRawCategory(QStringView value) { setText(kRawCategory, value); }
void TParsedTransaction::SetMemo(QStringView value) { setText(kMemo, value); }
void TParsedTransaction::SetPayee(QStringView value) { setText(kPayee, value); }
void TParsedTransaction::SetReference(QStringView value) { setText(kReference, value); }
void TParsedTransaction::SetCheckNum(QStringView value) { setText(kCheckNum, value); }
void TParsedTransaction::SetInvestmentAction(QStringView value) { setText(kInvestmentAction, value); }

void TParsedTransaction::SetTexts(QStringView payee, QStringView memo, QStringView checkNum, QStringView reference,
                                  QStringView rawCategory, QStringView action)
{
    QStringView texts[kTextFields];
    texts[kRawCategory] = rawCategory;
    texts[kMemo] = memo;
    texts[kPayee] = payee;
    texts[kReference] = reference;
    texts[kCheckNum] = checkNum;
    texts[kInvestmentAction] = action;
    setAllTexts(texts);
    // This overload marks the record touched even when every text is empty, unlike the
    // TParsedTexts one.
    FTouched = true;
}
void TParsedTransaction::SetSplitPart(bool value) { FSplitPart = value; FTouched = true; }
void TParsedTransaction::SetSplitParent(bool value) { FSplitParent = value; FTouched = true; }
void TParsedTransaction::SetSplitAmount(TParsedAmount value) { FSplitAmount = value; FTouched = true; }

void TParsedTransaction::SetTexts(const TParsedTexts &texts)
{
    // The order must follow TTextField: raw category, memo, payee, reference, check number,
    // action.
    const QStringView all[kTextFields] = {texts.RawCategory, texts.Memo, texts.Payee,
                                          texts.Reference, texts.CheckNum, texts.InvestmentAction};
    setAllTexts(all);
    // FTexts is null only when all six texts are empty, so the record is touched exactly when any
    // text is not.
    if (FTexts)
        FTouched = true;
}

// Created on first use, so records without splits carry only a null pointer.
TParsedTransaction::TSplitLinks &TParsedTransaction::links()
{
    if (!FLinks)
        FLinks = std::make_unique<TSplitLinks>();
    return *FLinks;
}

const QList<TParsedTransaction *> &TParsedTransaction::Split() const
{
    // The static empty list lets a reference be returned when there are no links.
    static const QList<TParsedTransaction *> none;
    return FLinks ? FLinks->Parts : none;
}

// Null, self and an existing member are ignored. A part listed under another parent is taken out
// of that list first, so each part is in at most one list. FSplitPart is not set here.
void TParsedTransaction::AddSplit(TParsedTransaction *part)
{
    // Every part joins through here, so the part's link tells membership in O(1).
    if (!part || part == this || (part->FLinks && part->FLinks->Of == this))
        return;
    TSplitLinks &partLinks = part->links();
    if (partLinks.Of)
        partLinks.Of->links().Parts.removeAll(part);
    partLinks.Of = this;
    links().Parts.append(part);
}

QString TParsedTransaction::AccountName() const
{
    if (!FAccount)
        return QString();
    // The raw type stands in when the account has no name.
    return FAccount->AccountName().isEmpty() ? FAccount->AccountRawType() : FAccount->AccountName();
}

int TParsedTransaction::GetAccountType() const
{
    return FAccount ? FAccount->AccountType() : 0;
}

namespace {

// Steps shared by both note texts: memo, then payee in front of it.
void prependPayeeAndMemo(const TParsedTransaction &t, QString &result, QString &separator)
{
    const QString memo = t.Memo();
    if (!memo.isEmpty()) {
        result = memo;
        separator = QStringLiteral(": ");
    }
    const QString payee = t.Payee();
    if (!payee.isEmpty()) {
        result = payee + separator + result;
        separator = QStringLiteral(": ");
    }
}

} // namespace

// Category "c", payee "p", memo "m" and check "12" give "c: p: m: Ch: 12"; a check alone gives
// "Ch: 12".
QString TParsedTransaction::Notes() const
{
    QString result;
    QString separator;
    prependPayeeAndMemo(*this, result, separator);
    const QString category = RawCategory();
    if (!category.isEmpty()) {
        result = category + separator + result;
        separator = QStringLiteral(": ");
    }
    const QString check = CheckNum();
    if (!check.isEmpty())
        result += separator + QStringLiteral("%1 %2").arg(QStringLiteral("Ch:"), check);
    return result;
}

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
    if (!t->FLinks)
        return;
    // FLinks itself stays allocated; only its entries are cleared, and each former part keeps a
    // links object with no parent.
    TParsedTransaction::TSplitLinks &l = *t->FLinks;
    if (l.Of) {
        l.Of->links().Parts.removeAll(t);
        l.Of = nullptr;
    }
    for (TParsedTransaction *part : std::as_const(l.Parts))
        part->links().Of = nullptr;
    l.Parts.clear();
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
        if (!t->FLinks)
            continue;
        TParsedTransaction::TSplitLinks &l = *t->FLinks;
        // A link to a transaction of this same account is skipped, since both ends are destroyed
        // together.
        if (l.Of && l.Of->FAccount != this)
            l.Of->links().Parts.removeAll(t.get());
        for (TParsedTransaction *part : std::as_const(l.Parts)) {
            if (part->FAccount != this)
                part->links().Of = nullptr;
        }
    }
}
TParsedTransaction *TParsedAccount::NewTransaction()
{
    return AddTransaction(std::make_unique<TParsedTransaction>());
}

// A null transaction gives nullptr; otherwise it is appended at the end and points back at this
// account.
TParsedTransaction *TParsedAccount::AddTransaction(std::unique_ptr<TParsedTransaction> t)
{
    if (!t)
        return nullptr;
    t->FAccount = this;
    FTransactions.push_back(std::move(t));
    return FTransactions.back().get();
}

std::unique_ptr<TParsedTransaction> TParsedAccount::RemoveTransaction(TParsedTransaction *t)
{
    if (!t || t->FAccount != this)
        return nullptr;
    // Readers drop the record they were just building: search from the end.
    const auto rit = std::find_if(FTransactions.rbegin(), FTransactions.rend(),
                                  [t](const auto &p) { return p.get() == t; });
    if (rit == FTransactions.rend())
        return nullptr;
    // next(rit).base() gives the forward iterator of the very element rit found.
    const auto it = std::next(rit).base();
    std::unique_ptr<TParsedTransaction> owned = std::move(*it);
    FTransactions.erase(it);
    // Unlinking runs after the erase and is independent of it; the caller then holds a record
    // without links or account.
    unlinkSplits(owned.get());
    owned->FAccount = nullptr;
    return owned;
}

void TParsedAccount::DeleteTransaction(TParsedTransaction *t)
{
    // The returned owner is discarded here, which destroys t; a foreign or null t is left alone.
    RemoveTransaction(t);
}

// Builds a fresh pointer list on each call, one pass over all transactions.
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

// Erasing the account destroys its transactions and, through its destructor, their links to other
// accounts.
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

// Every account is destroyed, in vector order.
void TParsedAccountRegistry::Clear()
{
    FAccounts.clear();
}
