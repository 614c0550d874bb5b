/*
 * Tests the parsed-statement model: how a transaction joins its texts into notes, which calls mark
 * it as touched, how its amount is derived, and how it reads its account's name and type. They
 * also check that an account owns its transactions, that deleting, removing or destroying them
 * keeps split lists free of parts that are gone, and that the registry creates and destroys
 * accounts. The last test checks that the six text fields keep each other's values through
 * updates, wide characters and bulk setting.
 */
#include "import/parsed_transaction.h"

#include <gtest/gtest.h>

namespace {

// One notes case. An empty input string means the setter is not called at all. The last two fields
// are the expected Notes() and NotesWithoutCategory().
struct NotesCase {
    const char *category, *payee, *memo, *check;
    const char *notes, *withoutCategory;
};

class NotesCases : public ::testing::TestWithParam<NotesCase> {};

// Only non-empty parts are set, so an unset part and an empty part are the same case here.
TEST_P(NotesCases, JoinsNonEmptyParts)
{
    const NotesCase &c = GetParam();
    TParsedTransaction t;
    if (*c.category)
        t.SetRawCategory(QString::fromUtf8(c.category));
    if (*c.payee)
        t.SetPayee(QString::fromUtf8(c.payee));
    if (*c.memo)
        t.SetMemo(QString::fromUtf8(c.memo));
    if (*c.check)
        t.SetCheckNum(QString::fromUtf8(c.check));
    EXPECT_EQ(t.Notes(), QString::fromUtf8(c.notes));
    EXPECT_EQ(t.NotesWithoutCategory(), QString::fromUtf8(c.withoutCategory));
}

// Notes() joins category, payee, memo and "Ch: " plus the check number with ": ", skipping empty
// parts. NotesWithoutCategory() drops the check number as well as the category. So {"Food", "",
// "", "5"} gives "Food: Ch: 5" and "", and the first case gives "SHOP: CARD 1234: Ch: 77" and
// "SHOP: CARD 1234".
INSTANTIATE_TEST_SUITE_P(
    Notes, NotesCases,
    ::testing::Values(NotesCase{"", "SHOP", "CARD 1234", "77", "SHOP: CARD 1234: Ch: 77", "SHOP: CARD 1234"},
                      NotesCase{"", "", "CARD 1234", "", "CARD 1234", "CARD 1234"},
                      NotesCase{"", "", "", "12", "Ch: 12", ""},
                      NotesCase{"", "SHOP", "", "12", "SHOP: Ch: 12", "SHOP"},
                      NotesCase{"Food", "SHOP", "weekly", "", "Food: SHOP: weekly", "SHOP: weekly"},
                      NotesCase{"Food", "", "", "5", "Food: Ch: 5", ""},
                      NotesCase{"", "", "", "", "", ""}));

// Several setters here pass empty or zero values, such as an empty category or amount 0. Touching
// therefore follows from the call itself, not from the value stored.
TEST(ParsedTransaction, EverySetterTouchesButAccountDoesNot)
{
    using Setter = void (*)(TParsedTransaction &);
    const Setter setters[] = {
        [](TParsedTransaction &t) { t.SetDate(QDate(2020, 1, 2)); },
        [](TParsedTransaction &t) { t.SetTransactionType(1); },
        [](TParsedTransaction &t) { t.SetAmountIn(0); },
        [](TParsedTransaction &t) { t.SetAmountOut(0); },
        [](TParsedTransaction &t) { t.SetRawCategory(QString()); },
        [](TParsedTransaction &t) { t.SetMemo(QStringLiteral("m")); },
        [](TParsedTransaction &t) { t.SetPayee(QStringLiteral("p")); },
        [](TParsedTransaction &t) { t.SetReference(QStringLiteral("r")); },
        [](TParsedTransaction &t) { t.SetCheckNum(QStringLiteral("1")); },
        [](TParsedTransaction &t) { t.SetInvestmentAction(QStringLiteral("BUYSTOCK")); },
        [](TParsedTransaction &t) { t.SetSplitPart(true); },
        [](TParsedTransaction &t) { t.SetSplitParent(true); },
        [](TParsedTransaction &t) { t.SetSplitAmount(5); },
        [](TParsedTransaction &t) { t.MarkTouched(); },
    };
    // Each setter gets a fresh transaction, so one setter's touch cannot hide another setter that
    // fails to touch.
    for (Setter set : setters) {
        TParsedTransaction t;
        EXPECT_FALSE(t.Touched());
        set(t);
        EXPECT_TRUE(t.Touched());
    }
    // A transaction made through an account starts untouched, with no splits and an invalid date,
    // and it points back to that account.
    TParsedAccount account(QStringLiteral("a.qif"));
    TParsedTransaction *t = account.NewTransaction();
    EXPECT_TRUE(t->Split().isEmpty());
    EXPECT_FALSE(t->Touched());
    EXPECT_FALSE(t->Date().isValid());
    EXPECT_EQ(t->Account(), &account);
}

TEST(ParsedTransaction, AmountIsInMinusOut)
{
    TParsedTransaction t;
    // 1250000 in less 250000 out gives 1000000.
    t.SetAmountIn(1250000);
    t.SetAmountOut(250000);
    EXPECT_EQ(t.Amount(), 1000000);
}

TEST(ParsedAccount, AccountNameFallsBackToRawType)
{
    // A transaction with no account gives an empty name and type 0.
    TParsedTransaction free;
    EXPECT_EQ(free.AccountName(), QString());
    EXPECT_EQ(free.GetAccountType(), 0);

    TParsedAccount account(QStringLiteral("x.qif"));
    account.SetAccountRawType(QStringLiteral("Bank"));
    account.SetAccountType(pakBank);
    TParsedTransaction *t = account.NewTransaction();
    // With no account name set, the raw type "Bank" stands in for the name. pakBank reads back as
    // 1.
    EXPECT_EQ(t->AccountName(), QStringLiteral("Bank"));
    EXPECT_EQ(t->GetAccountType(), 1);
    // The name is read through the account each time, so a rename after the transaction exists
    // shows up at once.
    account.SetAccountName(QStringLiteral("Checking"));
    EXPECT_EQ(t->AccountName(), QStringLiteral("Checking"));
}

TEST(ParsedAccount, OwnsAndRemovesTransactions)
{
    TParsedAccount account(QStringLiteral("x.qif"));
    EXPECT_FALSE(account.HasTransactions());
    TParsedTransaction *parent = account.NewTransaction();
    TParsedTransaction *part = account.NewTransaction();
    parent->AddSplit(part);
    TParsedTransaction *added = account.AddTransaction(std::make_unique<TParsedTransaction>());
    EXPECT_EQ(added->Account(), &account);
    // Transactions() keeps creation order. AddTransaction takes ownership and sets the
    // back-pointer just as NewTransaction does.
    EXPECT_EQ(account.Transactions(), (QList<TParsedTransaction *>{parent, part, added}));

    // Deleting a part also takes it out of its parent's split list.
    account.DeleteTransaction(part);
    EXPECT_TRUE(parent->Split().isEmpty());
    EXPECT_EQ(account.TransactionCount(), 2);

    // RemoveTransaction hands ownership back and clears Account(). A second call finds nothing
    // owned and returns null.
    std::unique_ptr<TParsedTransaction> taken = account.RemoveTransaction(added);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Account(), nullptr);
    EXPECT_EQ(account.RemoveTransaction(added), nullptr);
    // The parent goes last, once its part is already gone, and this leaves the account empty.
    account.DeleteTransaction(parent);
    EXPECT_FALSE(account.HasTransactions());
}

// The part belongs to a different account than its parent. Destroying that account must take the
// part out of the parent's split list, or the parent would keep a pointer to a deleted
// transaction.
TEST(ParsedAccount, DestroyingAnAccountUnlinksSplitsElsewhere)
{
    TParsedAccount keeper(QStringLiteral("a.qif"));
    TParsedTransaction *parent = keeper.NewTransaction();
    {
        TParsedAccount other(QStringLiteral("b.qif"));
        parent->AddSplit(other.NewTransaction());
        // Adding a transaction to its own splits is ignored, so the size stays 1.
        parent->AddSplit(parent); // never its own part
        EXPECT_EQ(parent->Split().size(), 1);
    }
    EXPECT_TRUE(parent->Split().isEmpty());
}

TEST(ParsedAccount, RegistryCreatesAndDestroys)
{
    TParsedAccountRegistry registry;
    // Counts are compared with the starting count, not with zero.
    const int before = registry.Count();
    TParsedAccount *a = registry.Create(QStringLiteral("s.ofx"));
    EXPECT_TRUE(registry.Contains(a));
    EXPECT_EQ(a->FileName(), QStringLiteral("s.ofx"));
    EXPECT_EQ(a->AccountType(), 0);
    EXPECT_TRUE(a->AccountName().isEmpty());
    EXPECT_TRUE(a->AccountRawType().isEmpty());
    a->NewTransaction()->SetMemo(QStringLiteral("x"));
    EXPECT_EQ(registry.Count(), before + 1);
    // Destroy also removes the account's transaction with it.
    registry.Destroy(a);
    EXPECT_EQ(registry.Count(), before);
    EXPECT_FALSE(registry.Contains(a));
}

} // namespace

// The texts mix Latin-1, wider characters and a surrogate pair. Widening the shared storage must
// keep the texts already stored.
TEST(ParsedTransaction, TextsKeepEachOtherAndEveryCharacter)
{
    // Set one by one, in Latin-1 and beyond it (the packed texts widen and keep the rest).
    const QString texts[] = {QStringLiteral("Food:Groceries"), QStringLiteral("caf\u00E9 \u00FC"),
                             QStringLiteral("SHOP \u20AC \U0001F600"), QStringLiteral("FIT-123"),
                             QStringLiteral("1042"), QStringLiteral("BUYSTOCK")};
    TParsedTransaction t;
    EXPECT_TRUE(t.Payee().isEmpty());
    t.SetRawCategory(texts[0]);
    t.SetMemo(texts[1]);
    t.SetPayee(texts[2]);
    t.SetReference(texts[3]);
    t.SetCheckNum(texts[4]);
    t.SetInvestmentAction(texts[5]);
    const auto all = [](const TParsedTransaction &x) {
        return QStringList{x.RawCategory(), x.Memo(), x.Payee(), x.Reference(), x.CheckNum(), x.InvestmentAction()};
    };
    EXPECT_EQ(all(t), QStringList(std::begin(texts), std::end(texts)));
    // The order is category, payee, memo, then "Ch: " plus the check number. Reference and
    // investment action are left out.
    EXPECT_EQ(t.Notes(), QStringLiteral("Food:Groceries: SHOP \u20AC \U0001F600: caf\u00E9 \u00FC: Ch: 1042"));

    // Replacing one text, also by an empty one, leaves the others.
    t.SetPayee(QStringLiteral("P"));
    // An empty value clears only the memo.
    t.SetMemo(QString());
    EXPECT_EQ(all(t), (QStringList{texts[0], QString(), QStringLiteral("P"), texts[3], texts[4], texts[5]}));

    // SetTexts sets only the fields given. The others stay empty, and the call touches the
    // transaction only when at least one text is non-empty.
    TParsedTransaction packed;
    TParsedTexts given;
    given.Memo = texts[1];
    given.Reference = texts[3];
    packed.SetTexts(given);
    EXPECT_TRUE(packed.Touched());
    EXPECT_EQ(all(packed), (QStringList{QString(), texts[1], QString(), texts[3], QString(), QString()}));
    TParsedTransaction empty;
    empty.SetTexts(TParsedTexts());
    EXPECT_FALSE(empty.Touched()); // no text given: nothing read
}
