// Learned category rules changed through the write layer: what the next import
// does with them, their undo and redo, what an import learns and counts, the
// conflicts a person is shown, and the columns older budget files receive.
#include <gtest/gtest.h>

#include "base/clock.h"
#include "import/import_session.h"
#include "import/rule_list.h"
#include "ledger/ledger_edits.h"
#include "ledger/ledger_fixture.h"

namespace {

// Fixture for rule tests: a ledger with three categories at level 1 and a fixed clock. Helpers
// re-import categories.qif and read the rule table as text.
struct Rules : LedgerFixture
{
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // The clock is fixed so every learned rule and counted match records 2024-06-03. Later
        // tests compare that date as part of a text row.
        TClock::setFixed(QDateTime(QDate(2024, 6, 3), QTime(9, 0)));
        groceries = addCategory(QStringLiteral("Groceries"), 1); // the first entry's own L category: no rule touches it
        shopping = addCategory(QStringLiteral("Shopping"), 1);
        misc = addCategory(QStringLiteral("Misc"), 1);
    }
    // Setting an empty value ends the fixed time, so other tests are not held to it.
    void TearDown() override { TClock::setFixed({}); }

    // The categories the next import of categories.qif gives its three entries without an L line.
    QList<qint32> nextImport()
    {
        TImportSession s(*dm);
        EXPECT_TRUE(s.ShowFile(fixturePath(QStringLiteral("pipeline/categories.qif")))) << s.Error.toStdString();
        QList<qint32> got;
        // The loop starts at 1 to skip the first entry, which carries its own L category.
        for (size_t i = 1; i < s.Entries().size(); ++i)
            got << s.Entries()[i].record->FCategory;
        return got;
    }
    // Every rule row: id, text, category, matches, last use.
    QStringList ruleRows()
    {
        QStringList rows;
        // coalesce turns a missing count into 0 and a missing last use into '-'. Unused rules then
        // compare as plain text instead of as nulls.
        TDbQuery q = dm->Connection().query(
            QStringLiteral("SELECT cilid, pattern, catid, coalesce(matches, 0), coalesce(lastused, '-') FROM catimle ORDER BY cilid"));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5").arg(q.text(0), q.text(1), q.text(2), q.text(3), q.text(4));
        return rows;
    }
    int transactions() { return dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions")).toInt(); }

    qint32 groceries = 0, shopping = 0, misc = 0;
};

} // namespace

TEST_F(Rules, RulesEditedThroughTheWriteLayerChangeTheNextImportsCategories)
{
    TLedgerEdits edits(*dm);
    // With no rules yet, none of the three entries gets a category.
    EXPECT_EQ(nextImport(), (QList<qint32>{0, 0, 0}));

    // The text is padded with spaces and written in lower case. It still matches the two SHOP X
    // entries but not the plain SHOP one, as the next expectation shows.
    const TEditResult added = edits.AddRule(QStringLiteral("  shop x "), shopping);
    ASSERT_TRUE(added.Ok) << added.Message().toStdString();
    EXPECT_EQ(added.Name, QStringLiteral("Add Rule"));
    EXPECT_EQ(nextImport(), (QList<qint32>{shopping, shopping, 0})) << "SHOP X, SHOP X, SHOP";

    struct Step
    {
        const char *text;
        bool toMisc;
        QList<qint32> expected;
    };
    const Step steps[] = {
        {"SHOP", false, {shopping, shopping, shopping}}, // the shorter text is in every entry's notes
        {"SHOP", true, {misc, misc, misc}},
        {"NOTHING LIKE IT", true, {0, 0, 0}},
    };
    // Each step edits the same rule in place, changing its text, its category, or both. The
    // expected list shows the next import follows every change: "SHOP" reaches all three notes,
    // while "NOTHING LIKE IT" reaches none.
    for (const Step &s : steps) {
        const TEditResult r = edits.UpdateRule(added.Id, QLatin1String(s.text), s.toMisc ? misc : shopping);
        ASSERT_TRUE(r.Ok) << s.text << ": " << r.Message().toStdString();
        EXPECT_EQ(r.Name, QStringLiteral("Edit Rule"));
        EXPECT_EQ(nextImport(), s.expected) << s.text;
    }
    ASSERT_TRUE(edits.UpdateRule(added.Id, QStringLiteral("shop"), misc).Ok);
    // After one more edit the rule is deleted, and the next import is back to no categories at
    // all.
    ASSERT_TRUE(edits.DeleteRule(added.Id).Ok);
    EXPECT_EQ(nextImport(), (QList<qint32>{0, 0, 0}));
}

// The rule editor opened from the import window: the entries a rule categorised
// follow the changed rules, what the person chose stays.
TEST_F(Rules, RulesChangedDuringAnImportDecideAgainWhatRulesGave)
{
    TLedgerEdits edits(*dm);
    const TEditResult added = edits.AddRule(QStringLiteral("shop x"), shopping);
    ASSERT_TRUE(added.Ok) << added.Message().toStdString();
    TImportSession s(*dm);
    ASSERT_TRUE(s.ShowFile(fixturePath(QStringLiteral("pipeline/categories.qif")))) << s.Error.toStdString();
    auto categories = [&s] {
        QList<qint32> got;
        for (const TImportEntry &e : s.Entries())
            got << e.record->FCategory;
        return got;
    };
    // Entry 0 keeps its own L category, entries 1 and 2 take the rule's category, and entry 3
    // matches nothing.
    ASSERT_EQ(categories(), (QList<qint32>{groceries, shopping, shopping, 0}));
    // This category is chosen by hand, so later rule changes must leave entry 3 alone.
    s.SetCategoryItem(3, groceries); // "SHOP", chosen by the person

    ASSERT_TRUE(edits.UpdateRule(added.Id, QStringLiteral("shop x"), misc).Ok);
    // After the rule moves to Misc, RulesChanged decides the rule-given entries again. Entries 1
    // and 2 become Misc, entry 0 and the hand choice on entry 3 stay, and entry 1 is still an
    // expense.
    s.RulesChanged();
    EXPECT_EQ(categories(), (QList<qint32>{groceries, misc, misc, groceries}));
    EXPECT_TRUE(s.Entries()[1].record->FTransactionType == ttExpense);

    // Without their rule, the entries take what the person taught for "SHOP".
    ASSERT_TRUE(edits.DeleteRule(added.Id).Ok);
    // The hand choice taught "SHOP", which is also part of the SHOP X notes. With the SHOP X rule
    // gone, entries 1 and 2 fall back to Groceries.
    s.RulesChanged();
    EXPECT_EQ(categories(), (QList<qint32>{groceries, groceries, groceries, groceries}));
}

TEST_F(Rules, EachRuleChangeIsUndoneAndRedoneExactly)
{
    TLedgerEdits edits(*dm);
    // The raw UPDATE gives the rule a count, a last use and an order that AddRule never set.
    // Undoing an edit or a delete must restore these columns too.
    const qint32 kept = edits.AddRule(QStringLiteral("SHOP"), misc).Id;
    // A rule with use and an order of its own: undo must put back every column, not only the edited ones.
    dm->Connection().execute(QStringLiteral("UPDATE catimle SET matches=4, lastused='2024-01-02', vorder=7 WHERE cilid=?1"),
                             {{QString(), kept}});
    struct Case
    {
        const char *name;
        std::function<TEditResult()> change;
    };
    const Case cases[] = {
        {"Add Rule", [&] { return edits.AddRule(QStringLiteral("SHOP X"), shopping); }},
        {"Edit Rule", [&] { return edits.UpdateRule(kept, QStringLiteral("MARKET"), shopping); }},
        {"Delete Rule", [&] { return edits.DeleteRule(kept); }},
    };
    for (const Case &c : cases) {
        // Snapshots of every column are taken around each change. Undo must return to "before" and
        // redo to "after", and the undo and redo names must carry the change's name.
        const QStringList before = ruleRows();
        const TEditResult r = c.change();
        // Done must be 1: each change is exactly one row edit.
        ASSERT_TRUE(r.Ok && r.Done == 1) << c.name << ": " << r.Message().toStdString();
        const QStringList after = ruleRows();
        EXPECT_NE(before, after) << c.name;
        EXPECT_EQ(edits.UndoName(), QStringLiteral("Undo ") + QLatin1String(c.name));
        ASSERT_TRUE(edits.Undo().Ok) << c.name;
        EXPECT_EQ(ruleRows(), before) << c.name;
        EXPECT_EQ(edits.RedoName(), QStringLiteral("Redo ") + QLatin1String(c.name));
        ASSERT_TRUE(edits.Redo().Ok) << c.name;
        EXPECT_EQ(ruleRows(), after) << c.name;
        ASSERT_TRUE(edits.Undo().Ok) << c.name; // the next case starts from the same rules
        EXPECT_EQ(ruleRows(), before) << c.name;
    }
}

TEST_F(Rules, RefusedChangesChangeNothingAndSayWhy)
{
    TLedgerEdits edits(*dm);
    const qint32 rule = edits.AddRule(QStringLiteral("SHOP"), misc).Id;
    const QStringList rows = ruleRows();
    // The undo name is kept so each refusal can be shown to add no undo step as well as no row
    // change.
    const QString undo = edits.UndoName();
    struct Case
    {
        const char *what;
        std::function<TEditResult()> change;
        const char *reason;
    };
    // Each refusal must have Ok false and Done 0, give its reason, and leave the rows and undo
    // name untouched. The "twin" case differs from the existing "SHOP" rule only in case and has
    // the same category, so it counts as a duplicate.
    const Case cases[] = {
        {"empty text", [&] { return edits.AddRule(QStringLiteral("   "), misc); }, "The text of a rule cannot be empty."},
        {"no category", [&] { return edits.AddRule(QStringLiteral("X"), 0); }, "The category of the rule does not exist."},
        {"gone category", [&] { return edits.UpdateRule(rule, QStringLiteral("X"), 9999); },
         "The category of the rule does not exist."},
        {"twin", [&] { return edits.AddRule(QStringLiteral("shop"), misc); },
         "A rule with this text and category exists already."},
        {"missing rule", [&] { return edits.DeleteRule(rule + 100); }, "The rule is no longer in the budget file."},
        {"missing rule edited", [&] { return edits.UpdateRule(rule + 100, QStringLiteral("X"), misc); },
         "The rule is no longer in the budget file."},
    };
    for (const Case &c : cases) {
        const TEditResult r = c.change();
        EXPECT_FALSE(r.Ok) << c.what;
        EXPECT_EQ(r.Done, 0) << c.what;
        EXPECT_EQ(r.Message(), QLatin1String(c.reason)) << c.what;
        EXPECT_EQ(ruleRows(), rows) << c.what;
        EXPECT_EQ(edits.UndoName(), undo) << c.what;
    }
}

TEST_F(Rules, AnImportWritesWhatItLearnedAndCountsMatchesInItsOwnUndoableStep)
{
    TLedgerEdits edits(*dm);
    const qint32 old = edits.AddRule(QStringLiteral("SHOP"), misc).Id;
    const QStringList before = ruleRows();
    const int ledgerBefore = transactions();

    TImportSession s(*dm);
    ASSERT_TRUE(s.ShowFile(fixturePath(QStringLiteral("pipeline/categories.qif"))));
    // Choosing a category for entry 1 learns a rule for its notes. Nothing reaches the rule table
    // until AddImportedTransactions stores the import.
    s.SetCategoryItem(1, shopping); // learns SHOP X; the other SHOP X entry follows
    EXPECT_EQ(ruleRows(), before) << "nothing is written before the import is stored";
    ASSERT_GT(s.AddImportedTransactions(), 0) << s.StoreError.toStdString();
    // The stored entries, the learned rule and the updated counts make up one undo step, named for
    // the four transactions.
    EXPECT_EQ(edits.UndoName(), QStringLiteral("Undo Import 4 Transactions"));
    const QStringList after = ruleRows();
    ASSERT_EQ(after.size(), 2);
    // The existing SHOP rule is counted once, for the plain SHOP entry. The learned SHOP X rule
    // gets a new id and is counted twice, for both SHOP X entries, and both carry the fixed
    // clock's date.
    EXPECT_EQ(after[0], QStringLiteral("%1|SHOP|%2|1|2024-06-03").arg(old).arg(misc)) << "the plain SHOP entry";
    EXPECT_TRUE(after[1].endsWith(QStringLiteral("|SHOP X|%1|2|2024-06-03").arg(shopping))) << after[1].toStdString();

    // One undo removes the transactions, the learned rule and the counts together. Redo brings all
    // of them back.
    ASSERT_TRUE(edits.Undo().Ok);
    EXPECT_EQ(ruleRows(), before) << "the undone import takes back the rule it learned and its counts";
    EXPECT_EQ(transactions(), ledgerBefore);
    ASSERT_TRUE(edits.Redo().Ok);
    EXPECT_EQ(ruleRows(), after);
    // With both rules present, the next import gives Shopping to the two SHOP X entries and Misc
    // to the SHOP entry.
    EXPECT_EQ(nextImport(), (QList<qint32>{shopping, shopping, misc}));
}

TEST_F(Rules, ACancelledImportKeepsWhatItLearnedAsAStepOfItsOwn)
{
    TLedgerEdits edits(*dm);
    {
        TImportSession s(*dm);
        ASSERT_TRUE(s.ShowFile(fixturePath(QStringLiteral("pipeline/categories.qif"))));
        s.SetCategoryItem(1, shopping);
        s.SetCategoryItem(3, misc);
        s.KeepLearnedRules();
        EXPECT_FALSE(s.HasLearnedRules());
    }
    EXPECT_EQ(transactions(), 0);
    // The two rules form their own undo step, named for the rule count. Undoing it leaves the rule
    // table empty.
    EXPECT_EQ(edits.UndoName(), QStringLiteral("Undo Learn 2 Rules"));
    EXPECT_EQ(nextImport(), (QList<qint32>{shopping, shopping, misc}));
    ASSERT_TRUE(edits.Undo().Ok);
    EXPECT_TRUE(ruleRows().isEmpty());
}

TEST_F(Rules, ConflictsAreFoundAndTheTryTakesTheImportsRule)
{
    TLedgerEdits edits(*dm);
    const qint32 first = edits.AddRule(QStringLiteral("SHOP"), misc).Id;
    const qint32 market = edits.AddRule(QStringLiteral("MARKET"), shopping).Id;
    // "shop" matches "SHOP" apart from case but names another category, so these two rules
    // conflict with each other.
    const qint32 second = edits.AddRule(QStringLiteral("shop"), shopping).Id; // the same text, another category
    const std::vector<TRuleRow> rows = ListRules(*dm);
    ASSERT_EQ(rows.size(), 3u);
    struct Expected
    {
        qint32 id, conflictWith;
        bool wins;
        const char *otherCategory;
    };
    // The first rule wins its conflict and names the other's category. MARKET has no conflict, so
    // its id is 0 and its name is empty. The later twin loses.
    const Expected expected[] = {{first, second, true, "Shopping"}, {market, 0, false, ""}, {second, first, false, "Misc"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Id, expected[i].id) << i;
        EXPECT_EQ(rows[i].ConflictWith, expected[i].conflictWith) << i;
        EXPECT_EQ(rows[i].ConflictWins, expected[i].wins) << i;
        EXPECT_EQ(rows[i].ConflictCategoryName, QLatin1String(expected[i].otherCategory)) << i;
    }
    struct Try
    {
        const char *notes;
        qint32 rule, category;
    };
    // "card shop 42" reaches the winning SHOP rule through lower-case text inside longer notes.
    // "bakery" matches nothing, giving rule 0 and category 0.
    const Try tries[] = {{"card shop 42", first, misc}, {"Market hall", market, shopping}, {"bakery", 0, 0}};
    for (const Try &t : tries) {
        const TRuleTry got = TryRules(*dm, QLatin1String(t.notes));
        EXPECT_EQ(got.Id, t.rule) << t.notes;
        EXPECT_EQ(got.Category, t.category) << t.notes;
        // TryRules must agree with SearchImportPattern, the lookup an import uses, for every try.
        EXPECT_EQ(got.Category, dm->SearchImportPattern(QLatin1String(t.notes))) << "the import's own answer";
    }
    // Resolving the conflict by hand: the second rule moves to its own text.
    ASSERT_TRUE(edits.UpdateRule(second, QStringLiteral("SHOP ONLINE"), shopping).Ok);
    for (const TRuleRow &r : ListRules(*dm))
        EXPECT_EQ(r.ConflictWith, 0) << r.Text.toStdString();
}

TEST_F(Rules, AnOlderFileGetsTheUseColumnsOnOpenAndKeepsItsRules)
{
    // The data module is released so the file can be opened directly and its rule table rebuilt.
    dm.reset();
    {
        TDbConnection db;
        ASSERT_EQ(db.open(file, {}), TOpenResult::Opened);
        // The drop, the recreate without the use columns, and the one old rule are committed
        // together.
        TDbTransaction tx(db);
        // The table as files made before rules counted their use hold it.
        db.execute(QStringLiteral("DROP TABLE catimle"));
        db.execute(QStringLiteral("CREATE TABLE catimle (cilid INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT,"
                                  " patterntype TINYINT, pattern TEXT(200), catid INTEGER, vorder INTEGER)"));
        db.execute(QStringLiteral("INSERT INTO catimle (patterntype, pattern, catid) VALUES (0, 'SHOP', ?1)"),
                   {{QString(), misc}});
        tx.commit();
    }
    // A fresh data module opens the older file. The test then expects the matches and lastused
    // columns to be present after opening.
    dm = std::make_unique<Tdm>(nullptr, &ui);
    dm->CurrentBudgetFile = dm->AddBudgetFile(file, QStringLiteral("Test"));
    dm->InitData();
    ASSERT_TRUE(dm->CheckConnection());
    QStringList columns;
    for (const TDbColumnInfo &c : dm->Connection().columns(QStringLiteral("catimle")))
        columns << c.name;
    EXPECT_TRUE(columns.contains(QStringLiteral("matches")) && columns.contains(QStringLiteral("lastused")))
        << columns.join(u',').toStdString();
    const std::vector<TRuleRow> rows = ListRules(*dm);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Text, QStringLiteral("SHOP"));
    // The kept rule reads with 0 matches and no last use, and it still categorises all three
    // entries as Misc.
    EXPECT_EQ(rows[0].Matches, 0);
    EXPECT_FALSE(rows[0].LastUsed.isValid());
    EXPECT_EQ(nextImport(), (QList<qint32>{misc, misc, misc}));
    TImportSession s(*dm);
    ASSERT_TRUE(s.ShowFile(fixturePath(QStringLiteral("pipeline/categories.qif"))));
    ASSERT_GT(s.AddImportedTransactions(), 0) << s.StoreError.toStdString();
    // The import counted its three matches on the rule with id 1 and recorded the fixed clock's
    // date.
    EXPECT_EQ(ruleRows(), QStringList{QStringLiteral("1|SHOP|%1|3|2024-06-03").arg(misc)}) << "the import counted them";
}
