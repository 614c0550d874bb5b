// The window's accounts: nothing of them with one open account; the sidebar's
// balances, the account selector, the running balance, the cleared tick, the
// transfer and reconcile dialogs and the question before a reconciled row changes.
#include "support/main_window_fixture.h"

#include "i18n/translator.h"
#include "ledger/accounts.h"
#include "ledger/ledger_edits.h"
#include "ledger/main_views.h"
#include "ledger/memory_table.h"
#include "ui/fm_accounts.h"
#include "ui/fm_reconcile.h"
#include "ui/fm_transfer.h"
#include "ui/fm_transaction.h"
#include "ui/main/account_view.h"
#include "ui/main/transactions_page.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QComboBox>
#include <QMenu>
#include <QTreeWidget>

namespace {

struct AccountsWindowTest : MainWindowFixture
{
    // The first account loaded, which these tests take to be the fixture's Household account.
    qint32 household() { return LoadAccounts(dm->Connection()).value(0).Id; }
    // Adds an open savings account through the window's edits, so the account is one step of the
    // undo history, and returns the id that AddAccount wrote back into the record.
    qint32 addAccount(const QString &name)
    {
        TAccount a;
        a.Name = name;
        a.Kind = akSavings;
        const TEditResult r = window->Edits().AddAccount(a);
        // On failure this prints the first reason given; value(0) yields an empty entry when no
        // reason is listed.
        EXPECT_TRUE(r.Ok) << r.Failed.value(0).Reason.toStdString();
        // Passes the edit's mask to the window, as every change in these tests does, so that the
        // selector, sidebar and grid reflect the new account.
        window->MarkDirty(r.Mask, true, false);
        return a.Id;
    }
    // A field counts as shown when the grid column mapped to it by columnOfField is not hidden.
    bool shownColumn(const char *field) { return !grid()->isColumnHidden(grid()->columnOfField(QLatin1String(field))); }
    QAction *action(const char *name) { return window->findChild<QAction *>(QLatin1String(name)); }
    QComboBox *selector() { return child<QComboBox>("cbAccount"); }
    // The sidebar's rows: name -> balance text.
    QMap<QString, QString> sidebar()
    {
        QMap<QString, QString> out;
        auto *list = child<QTreeWidget>("lvAccounts");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.insert(list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1));
        return out;
    }
    // Formats in the current locale, so that expectations match the sidebar's text in whatever
    // locale the test runs.
    static QString amount(const char *text) { return money(text).formatLabel(QLocale()); }
    int clearedCount(int state)
    {
        // coalesce counts a NULL cleared value as state 0, so rows that were never ticked fall
        // into the uncleared count.
        return dm->Connection()
            .scalar(QStringLiteral("SELECT count(*) FROM transactions WHERE coalesce(cleared,0)=?1"), {{QString(), state}})
            .toInt();
    }
};

TEST_F(AccountsWindowTest, OneAccountShowsNothingOfAccountsASecondShowsThem)
{
    ASSERT_EQ(LoadAccounts(dm->Connection()).size(), 1);
    EXPECT_FALSE(selector()->isVisible());
    EXPECT_FALSE(child<QWidget>("paAccounts")->isVisible());
    for (const char *field : {"cleared", "acname", "balance"})
        EXPECT_FALSE(shownColumn(field)) << field;
    EXPECT_FALSE(action("mnTransfer")->isVisible());
    // With accounts hidden, the grid still lists every Food row of the shown month.
    EXPECT_EQ(column(QStringLiteral("name")).count(QStringLiteral("Food")), 5);

    const qint32 savings = addAccount(QStringLiteral("Savings"));
    // The toolbar lays its items out when events are next processed.
    QTRY_VERIFY(selector()->isVisible());
    EXPECT_TRUE(child<QWidget>("paAccounts")->isVisible());
    EXPECT_TRUE(shownColumn("cleared"));
    EXPECT_TRUE(shownColumn("acname"));
    // With every account selected, the balance column stays hidden; it appears only once a single
    // account is chosen, as the running balance test shows.
    EXPECT_FALSE(shownColumn("balance"));
    EXPECT_TRUE(action("mnTransfer")->isVisible());
    // One entry for every account together, then Household and Savings.
    EXPECT_EQ(selector()->count(), 3); // every account, then each one

    // Closed again, the second account takes everything with it.
    TAccount closed = LoadAccounts(dm->Connection()).value(1);
    // value(1) is the second account in load order; this check makes sure that is the account just
    // added.
    ASSERT_EQ(closed.Id, savings);
    closed.Closed = true;
    // Closing goes through UpdateAccount like any other edit, and one open account is then treated
    // like the single-account case again.
    window->MarkDirty(window->Edits().UpdateAccount(closed).Mask, true, false);
    QTRY_VERIFY(!selector()->isVisible());
    EXPECT_FALSE(child<QWidget>("paAccounts")->isVisible());
    EXPECT_FALSE(shownColumn("cleared"));
    EXPECT_FALSE(shownColumn("acname"));
}

TEST_F(AccountsWindowTest, SidebarFollowsATransferAndAClickShowsTheAccount)
{
    const qint32 savings = addAccount(QStringLiteral("Savings"));
    // April -7.00, May +1000.00 and five times -10.00, all up to today.
    EXPECT_EQ(sidebar().value(QStringLiteral("Household")), amount("943.00"));
    EXPECT_EQ(sidebar().value(QStringLiteral("Savings")), amount("0.00"));

    // Answers the transfer dialog's question. The request arrives with Household as the source and
    // the added account as the target, and the test fills in the rest.
    ask.GetTransfer = [&](TTransferRequest &r) {
        EXPECT_EQ(r.From, household());
        EXPECT_EQ(r.To, savings);
        r.Amount = money("100.00");
        r.Date = QDate(2024, 5, 3);
        r.Notes = QStringLiteral("to savings");
        return true;
    };
    action("mnTransfer")->trigger();
    // 943.00 - 100.00 = 843.00; the other side adds 100.00 to Savings.
    EXPECT_EQ(sidebar().value(QStringLiteral("Household")), amount("843.00"));
    EXPECT_EQ(sidebar().value(QStringLiteral("Savings")), amount("100.00"));
    // The figures the ledger gives.
    for (const TAccountBalance &b : AccountBalances(dm->Connection(), QDate(2024, 5, 15), QDate(2024, 5, 31)))
        EXPECT_EQ(sidebar().value(b.Account.Name), b.Today.formatLabel(QLocale()));
    // Both sides on the page, each naming the other account.
    const QStringList names = column(QStringLiteral("name"));
    EXPECT_TRUE(names.contains(QStringLiteral("Transfer to Savings"))) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Transfer from Household")));

    // Undone, the balances are back.
    window->MarkDirty(window->Edits().Undo().Mask, true, false);
    EXPECT_EQ(sidebar().value(QStringLiteral("Household")), amount("943.00"));

    // A click on an account shows its rows alone.
    auto *list = child<QTreeWidget>("lvAccounts");
    QTreeWidgetItem *item = list->findItems(QStringLiteral("Savings"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(item);
    // Another page is shown first, so the check below proves that the click brings back the
    // transactions page.
    window->ShowPage(TMainViews::pgCategories);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    EXPECT_EQ(window->shownPage(), int(TMainViews::pgTransactions));
    EXPECT_EQ(selector()->currentData().toInt(), savings);
    // After the undo, Savings has no transactions, so the grid is empty.
    EXPECT_EQ(grid()->model()->rowCount(), 0);

    // The file read afresh (another file could have the same account ids): every account.
    window->ReloadDatabaseViews();
    // Index 0 is the every-account entry: after a reload, a previously chosen id is not kept.
    EXPECT_EQ(selector()->currentIndex(), 0);
    EXPECT_EQ(grid()->model()->rowCount(), 6);
}

// A month click reads no balance; a change of the file, here or by another
// program, does.
TEST_F(AccountsWindowTest, BalancesAreReadAgainWhenTheFileChangesNotOnAMonthClick)
{
    addAccount(QStringLiteral("Savings"));
    // Counts each time the views emit accountsRefreshed, that is, each time the balances are read.
    QSignalSpy read(&window->Views(), &TMainViews::accountsRefreshed);
    window->ShowOtherMonth(-1);
    window->ShowOtherMonth(1);
    EXPECT_EQ(read.count(), 0);
    enter(QStringLiteral("Food"), QStringLiteral("quick"), "2.50");
    // A stored entry reads the balances once: 943.00 - 2.50 = 940.50.
    EXPECT_EQ(read.count(), 1);
    EXPECT_EQ(sidebar().value(QStringLiteral("Household")), amount("940.50"));
    {
        // A second connection to the same file changes the opening balance without the window's
        // edits. The block ends that connection before the window looks at the file again.
        TDbConnection other;
        other.open(file, {});
        other.execute(QStringLiteral("UPDATE accounts SET opening=?1 WHERE acid=?2"),
                      {{QString(), money("100.00").raw()}, {QString(), household()}});
    }
    // This month change does read the balances again, because the file changed: 940.50 plus the
    // opening of 100.00 gives 1040.50.
    window->ShowOtherMonth(-1);
    EXPECT_EQ(read.count(), 2);
    EXPECT_EQ(sidebar().value(QStringLiteral("Household")), amount("1040.50"));
}

TEST_F(AccountsWindowTest, RunningBalanceOfOneAccountAgreesWithTheLedger)
{
    const qint32 savings = addAccount(QStringLiteral("Savings"));
    TAccount home = LoadAccounts(dm->Connection()).value(0);
    // An opening of 50.00 makes the running balance start away from zero, so a balance that leaves
    // out the opening would not match.
    home.Opening = money("50.00");
    window->MarkDirty(window->Edits().UpdateAccount(home).Mask, true, false);
    // Two transfers: 200.00 out of Household on 5 May, inside the month, and 30.00 in on 20 April,
    // before it. The April transfer counts only in the balances carried into May.
    window->changeMade(window->Edits().AddTransfer(QDate(2024, 5, 5), money("200.00"), home.Id, savings));
    window->changeMade(window->Edits().AddTransfer(QDate(2024, 4, 20), money("30.00"), savings, home.Id));
    window->MarkDirty(rmAll, true, false);

    selector()->setCurrentIndex(selector()->findData(home.Id));
    EXPECT_TRUE(shownColumn("balance"));
    EXPECT_FALSE(shownColumn("acname"));
    // Every row of the month, and only those of the account.
    const int rows = grid()->model()->rowCount();
    // The April transfer lies outside the month, so only the 5 May side is listed.
    EXPECT_EQ(rows, 7); // six of the fixture's May rows and one transfer side
    // Rows on the same day share one end-of-day balance only at the last of them. Keeping the
    // highest tid per day gives the row whose shown balance must equal AccountBalanceOn for that
    // date.
    QHash<QDate, QPair<qint64, QString>> lastOfDay; // the day's last row (highest tid) and its balance
    const TMemoryTable *t = grid()->table();
    for (int r = 0; r < rows; ++r) {
        EXPECT_EQ(t->value(r, QStringLiteral("acid")).toInt(), home.Id);
        const QDate day = t->value(r, QStringLiteral("tdate")).toDate();
        const qint64 tid = t->value(r, QStringLiteral("tid")).toLongLong();
        if (!lastOfDay.contains(day) || lastOfDay[day].first < tid)
            lastOfDay[day] = {tid, grid()->model()->index(r, grid()->columnOfField(QStringLiteral("balance"))).data().toString()};
    }
    ASSERT_FALSE(lastOfDay.isEmpty());
    for (auto it = lastOfDay.cbegin(); it != lastOfDay.cend(); ++it)
        EXPECT_EQ(it.value().second,
                  TMemoryTable::moneyText(qlonglong(AccountBalanceOn(dm->Connection(), home.Id, it.key()).raw())))
            << it.key().toString().toStdString();

    // Back to every account: the Account column instead of the balance.
    selector()->setCurrentIndex(0);
    EXPECT_FALSE(shownColumn("balance"));
    EXPECT_TRUE(shownColumn("acname"));
    // Every account: the six May rows plus both sides of the 5 May transfer.
    EXPECT_EQ(grid()->model()->rowCount(), 8);
}

TEST_F(AccountsWindowTest, SpaceAndClickTickClearedAsOneUndoableChange)
{
    addAccount(QStringLiteral("Savings"));
    selectRow(QStringLiteral("alpha"));
    grid()->setFocus();
    // Space ticks the selected row. The history then names a cleared change of one row.
    QTest::keyClick(grid(), Qt::Key_Space);
    EXPECT_EQ(clearedCount(csCleared), 1);
    EXPECT_EQ(column(QStringLiteral("cleared")).value(rowOf(QStringLiteral("alpha"))), ClearedMark(csCleared));
    EXPECT_TRUE(window->Edits().UndoName().contains(window->Edits().NameOf(ekSetCleared, 1)));
    // A click on the tick takes it away again.
    const int row = rowOf(QStringLiteral("alpha"));
    const QRect cell = grid()->visualRect(grid()->model()->index(row, grid()->columnOfField(QStringLiteral("cleared"))));
    // A click on the tick cell clears it again. The undo that follows takes back only that click,
    // so one row is cleared again.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(clearedCount(csCleared), 0);
    window->MarkDirty(window->Edits().Undo().Mask, true, false);
    EXPECT_EQ(clearedCount(csCleared), 1);
}

TEST_F(AccountsWindowTest, ReconcileShowsTheDifferenceAndFinishesAsOneUndoStep)
{
    // Statement of 10 May: -7.00 + 1000.00 - 3 × 10.00 = 963.00. It lists five rows.
    const qint32 home = household();
    // The statement of 10 May: April -7, 1 May +1000, three times -10 up to the 8th.
    bool asked = false;
    ask.GetReconciliation = [&](TReconcileRequest &r) {
        asked = true;
        EXPECT_EQ(r.Account, home);
        TfmReconcile d;
        r.Date = QDate(2024, 5, 10);
        r.Balance = money("963.00");
        // Date and Balance are set before LoadRequest, so the dialog lists the rows up to that
        // date.
        d.LoadRequest(r);
        auto *rows = d.findChild<QTreeWidget *>(QStringLiteral("lvReconcileRows"));
        EXPECT_EQ(rows->topLevelItemCount(), 5);
        // The difference is the statement balance less the ticked total: with nothing ticked it is
        // the whole 963.00, and Finish stays off until it reaches zero.
        EXPECT_EQ(d.Difference(), money("963.00")); // nothing cleared yet
        EXPECT_FALSE(d.btFinish->isEnabled());
        for (int i = 0; i < rows->topLevelItemCount(); ++i)
            rows->topLevelItem(i)->setCheckState(0, Qt::Checked);
        EXPECT_TRUE(d.Difference().isZero());
        EXPECT_TRUE(d.laDifference->text().contains(amount("0.00")));
        EXPECT_TRUE(d.btFinish->isEnabled());
        // One expense of 10.00 less ticked: 10.00 too much, at once.
        rows->topLevelItem(4)->setCheckState(0, Qt::Unchecked);
        // With one 10.00 expense left out, the ticked total is 973.00, and 963.00 - 973.00 =
        // -10.00.
        EXPECT_EQ(d.Difference(), money("-10.00")) << d.laDifference->text().toStdString();
        EXPECT_FALSE(d.btFinish->isEnabled());
        rows->topLevelItem(4)->setCheckState(0, Qt::Checked);
        d.btFinish->click();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        // StoreRequest writes the dialog's choices back into the request, which the window then
        // applies.
        d.StoreRequest(r);
        return true;
    };
    action("mnReconcile")->trigger();
    ASSERT_TRUE(asked);
    EXPECT_EQ(clearedCount(csReconciled), 5);
    const TAccount after = LoadAccounts(dm->Connection()).value(0);
    EXPECT_EQ(after.LastReconciled, QDate(2024, 5, 10));
    EXPECT_EQ(after.LastReconciledBalance, money("963.00"));
    // Reconciling changes the rows' state, not how many rows the page lists.
    EXPECT_EQ(column(QStringLiteral("name")).size(), 6);

    // One step of the history undoes it whole.
    EXPECT_TRUE(window->Edits().UndoName().contains(window->Edits().NameOf(ekReconcile, 1)));
    // One undo puts back both the rows' cleared state and the account's last reconciled date.
    window->MarkDirty(window->Edits().Undo().Mask, true, false);
    EXPECT_EQ(clearedCount(csReconciled), 0);
    EXPECT_FALSE(LoadAccounts(dm->Connection()).value(0).LastReconciled.isValid());

    // The statement balance of an import fills the dialog in.
    dm->Connection().execute(QStringLiteral("UPDATE accounts SET stmtdate='2024-05-08', stmtbal=?1 WHERE acid=?2"),
                             {{QString(), money("953.00").raw()}, {QString(), home}});
    ask.GetReconciliation = [&](TReconcileRequest &r) {
        EXPECT_EQ(r.Date, QDate(2024, 5, 8));
        EXPECT_EQ(r.Balance, money("953.00"));
        return false;
    };
    action("mnReconcile")->trigger();
}

TEST_F(AccountsWindowTest, AReconciledRowIsAskedAboutBeforeItChangesOrGoes)
{
    const qint32 home = household();
    // Statement of 3 May: -7.00 + 1000.00 - 10.00 = 983.00, over three rows.
    TReconciliation figures = ReconcileFigures(dm->Connection(), home, QDate(2024, 5, 3), money("983.00"));
    QList<qint32> ids;
    for (const TReconcileRow &r : figures.Rows)
        ids << qint32(r.Id);
    ASSERT_EQ(ids.size(), 3); // April, 1 May, 2 May
    window->MarkDirty(window->Edits().Reconcile(home, QDate(2024, 5, 3), money("983.00"), ids).Mask, true, false);
    ASSERT_EQ(clearedCount(csReconciled), 3);

    QStringList questions;
    bool answer = false;
    // Records every question and answers with the current value of answer.
    ask.AskDefaultNo = [&](const QString &text) {
        questions << text;
        return answer;
    };
    int edited = 0;
    ask.EditTransaction = [&](TTransaction &) {
        ++edited;
        return false;
    };
    selectRow(QStringLiteral("delta")); // 2 May, reconciled
    action("Edit1")->trigger();
    // With No, the editor is never opened; the Yes below opens it once, asking a second time.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.last().contains(QStringLiteral("reconciled balance"))) << questions.last().toStdString();
    EXPECT_EQ(edited, 0);
    answer = true;
    action("Edit1")->trigger();
    EXPECT_EQ(edited, 1);

    // Deleting: the question first; No keeps the row.
    answer = false;
    const int before = stored();
    action("Delete1")->trigger();
    // Delete asks the third question, and with No, the stored count stays the same.
    EXPECT_EQ(questions.size(), 3);
    EXPECT_TRUE(questions.last().contains(QStringLiteral("Delete anyway")));
    EXPECT_EQ(stored(), before);
    // A row not reconciled is not asked about.
    selectRow(QStringLiteral("echo"));
    // echo is after the reconciled date, so it is edited with no question.
    action("Edit1")->trigger();
    EXPECT_EQ(questions.size(), 3);
    EXPECT_EQ(edited, 2);
}

TEST_F(AccountsWindowTest, EditorOffersTheAccountsFromTheSecondOne)
{
    TTransaction record;
    {
        TfmTransaction editor(*dm);
        // Without setAccounts, the editor hides its account box.
        editor.LoadTransaction(record);
        EXPECT_TRUE(editor.cbAccount->isHidden());
    }
    const qint32 savings = addAccount(QStringLiteral("Savings"));
    ask.EditTransaction = [&](TTransaction &r) {
        TfmTransaction editor(*dm);
        editor.setAccounts(window->Views().Accounts());
        // With the window's accounts given, the box is shown and preselects the row's own account.
        // Choosing Savings and storing moves the transaction to that account.
        editor.LoadTransaction(r);
        EXPECT_FALSE(editor.cbAccount->isHidden());
        EXPECT_EQ(editor.cbAccount->currentData().toInt(), household());
        editor.cbAccount->setCurrentIndex(editor.cbAccount->findData(savings));
        editor.StoreTransaction(r);
        return true;
    };
    selectRow(QStringLiteral("bravo"));
    action("Edit1")->trigger();
    EXPECT_EQ(dm->Connection()
                  .scalar(QStringLiteral("SELECT acid FROM transactions WHERE notes='bravo'"))
                  .toInt(),
              savings);
}

// Alt letters of the accounts' dialogs, the editor's account and the Tools
// menu are distinct in every language.
TEST_F(AccountsWindowTest, AltLettersOfTheAccountDialogsAreDistinctInEveryLanguage)
{
    // Returns the Alt letter, uppercased. "&&" stands for a literal ampersand and is removed
    // first, so "Save && &Close" gives 'C'. The result is null when no & is followed by a
    // character.
    auto letter = [](QString text) {
        text.replace(QStringLiteral("&&"), QString());
        const int at = text.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
    };
    QStringList problems;
    // Within one language and one dialog, a letter met twice adds a line naming both texts; texts
    // without a letter are skipped.
    auto check = [&](const QString &code, const QString &where, const QStringList &texts) {
        QHash<QChar, QString> taken;
        for (const QString &t : texts) {
            const QChar m = letter(t);
            if (m.isNull())
                continue; // Cancel and Close answer to Escape
            if (taken.contains(m))
                problems << QStringLiteral("%1 %2: '%3' in \"%4\" and \"%5\"").arg(code, where, m, taken[m], t);
            taken.insert(m, t);
        }
    };
    // A label counts only when it has a buddy, since only then does its letter move focus; hidden
    // labels and buttons are left out.
    auto captions = [](QWidget &w) {
        QStringList out;
        for (QLabel *l : w.findChildren<QLabel *>())
            if (l->buddy() && !l->isHidden())
                out << l->text();
        for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
            if (!b->isHidden())
                out << b->text();
        return out;
    };
    addAccount(QStringLiteral("Savings"));
    QStringList codes;
    for (const TLanguageMenuItem &item : ParlexTranslator().GetLanguageMenuItems())
        codes << item.Code;
    // Guards against the language list coming back nearly empty, which would let the test pass
    // while checking nothing.
    ASSERT_GE(codes.size(), 27);
    for (const QString &code : codes) {
        window->SwitchLanguage(code);
        // Each dialog is built anew after the language switch, and its captions are checked as
        // that language gives them.
        TfmAccounts accounts(TAccountsRequest{});
        check(code, QStringLiteral("accounts"), captions(accounts));
        TfmTransfer transfer;
        check(code, QStringLiteral("transfer"), captions(transfer));
        TfmReconcile reconcile;
        check(code, QStringLiteral("reconcile"), captions(reconcile));
        TfmTransaction editor(*dm);
        editor.setAccounts(window->Views().Accounts());
        check(code, QStringLiteral("editor"), captions(editor));
        QStringList tools;
        for (QAction *a : child<QMenu>("mnTools")->actions())
            if (a->isVisible() && !a->isSeparator())
                tools << a->text();
        check(code, QStringLiteral("Tools menu"), tools);
        // Save must have a letter in every language, not just avoid clashing.
        EXPECT_FALSE(letter(accounts.btSave->text()).isNull()) << code.toStdString();
    }
    // Leaves the window in English once the loop has gone through every language.
    window->SwitchLanguage(QStringLiteral("en"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

} // namespace
