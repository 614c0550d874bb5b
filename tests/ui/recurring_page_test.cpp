/*
 * Drives the main window's recurring page against a test ledger in which 15 May 2024 is today. The
 * fixture adds schedule rows through add, opens the window through open, and reads back the stored
 * schedules and the entered transactions from dm. Each approval dialog shown is recorded in
 * approvals as joined row texts, and approve decides whether it is accepted. Schedules must be
 * added before open, because the window's first activation already offers due occurrences; approve
 * and the other scripted answers must be set before the action that asks for them. The tests cover
 * first activation, Process, Process Today, held items and their row colours, new items, Make
 * Recurring, editing and deleting.
 */
#include "support/recurring.h"
#include "support/ui_budget_fixture.h"
#include "ui/fm_approve_transactions.h"
#include "support/scripted_questions.h"
#include "ui/main/fm_main.h"
#include "ui/main/recurring_page.h"
#include "ui/fm_schedule.h"
#include "ui/widgets/calc_edit.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/data_grid.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// A shown approval window: its rows as "schedule|date|category|in|out|notes".
struct TShownApproval
{
    qint32 atidOfFirst = 0;
    // One entry per dialog row, with six trimmed cells joined by '|'.
    QStringList rows;
};

struct RecurringPage : TUiBudgetFixture
{
    void TearDown() override
    {
        // The window is destroyed before the base teardown runs.
        window.reset();
        TUiBudgetFixture::TearDown();
    }
    // Builds a schedule row whose category is salary for income and rent for everything else. The
    // amount goes into in for inflow types and into out otherwise, so "700" as an expense becomes
    // 700.00 out; the new schedule's id is returned.
    qint32 add(const QDate &next, int code, const char *amount, const QString &notes, bool hold = false,
               int type = ttExpense, const QDate &end = {})
    {
        TRecurringRow r{next, end, code, type, {}, {}, type == ttIncome ? salary : rent, hold, notes};
        (isInflowType(type) ? r.in : r.out) = money(amount);
        return addRecurring(*dm, r);
    }
    // The main window, with the approval answered by `approve` (cancel when unset).
    TfmMain &open()
    {
        window = std::make_unique<TfmMain>(*dm);
        ask.installIn(*window);
        // Records the rows of every dialog shown, whether approve is set or not, and then returns
        // approve's answer.
        ask.RunApproval = [this](TfmApproveTransactions &dialog) {
            TShownApproval shown;
            for (int r = 0; r < dialog.rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < 6; ++c)
                    cells << dialog.rowText(r, c).trimmed();
                shown.rows << cells.join(QLatin1Char('|'));
            }
            approvals << shown;
            return approve ? approve(dialog) : false;
        };
        window->show();
        window->activateWindow();
        // The window must be active, since its first activation is what offers the due
        // occurrences.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    // Linear search by id; a default-built TSchedule comes back when no schedule has that id.
    TSchedule stored(qint32 atid)
    {
        for (const TSchedule &s : dm->GetScheduleList())
            if (s.FId == atid)
                return s;
        return {};
    }
    // Walks the transactions table and loads each record by its tid.
    QList<TTransaction> entered()
    {
        QList<TTransaction> out;
        auto rows = dm->GetTable(QStringLiteral("transactions"));
        for (rows->First(); !rows->Eof(); rows->Next()) {
            TTransaction t;
            dm->GetTransactionData(qint32(rows->fieldByName(QStringLiteral("tid")).toLongLong()), t);
            out << t;
        }
        return out;
    }
    TDataGrid *grid() { return window->findChild<TDataGrid *>(QStringLiteral("grSchedule")); }
    // Shows the page and makes current the first row whose notes match. When none matches, the
    // test is marked failed but goes on.
    void selectRecurring(const QString &notes)
    {
        window->ShowPage(TMainViews::pgRecurring);
        const int c = grid()->columnOfField(QStringLiteral("notes"));
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            if (grid()->model()->index(r, c).data().toString() == notes) {
                grid()->setCurrentIndex(grid()->model()->index(r, 1));
                return;
            }
        ADD_FAILURE() << "no row " << notes.toStdString();
    }
    QString caption()
    {
        auto *pages = window->findChild<QTabWidget *>(QStringLiteral("pcMain"));
        // The recurring tab's caption carries the count of held items that are due, for example
        // "Recurring (1)".
        return pages->tabText(TMainViews::pgRecurring);
    }

    std::unique_ptr<TfmMain> window;
    TQuestionScript ask;
    QList<TShownApproval> approvals;
    std::function<bool(TfmApproveTransactions &)> approve;
};

TEST_F(RecurringPage, FirstActivationOffersTheDueOccurrencesAndCancelEntersNothing)
{
    // milk is due daily from the 14th (14th and 15th); flat is monthly from 15 April (15 April and
    // 15 May). held, random and tomorrow must not be offered.
    add(QDate(2024, 5, 14), stDaily, "2.50", QStringLiteral("milk"));
    add(QDate(2024, 4, 15), stMonthly, "700", QStringLiteral("flat"));
    add(QDate(2024, 5, 1), stMonthly, "9", QStringLiteral("held"), true);
    add(QDate(2024, 5, 1), stRandom, "9", QStringLiteral("random"));
    add(QDate(2024, 5, 16), stDaily, "9", QStringLiteral("tomorrow"));
    open();
    ASSERT_EQ(approvals.size(), 1);
    const QString may14 = QLocale().toString(QDate(2024, 5, 14), QLocale::ShortFormat);
    const QString may15 = QLocale().toString(QDate(2024, 5, 15), QLocale::ShortFormat);
    const QString apr15 = QLocale().toString(QDate(2024, 4, 15), QLocale::ShortFormat);
    // Sorted by schedule name; neither the held, the random nor tomorrow's item is offered.
    EXPECT_EQ(approvals[0].rows, (QStringList{
                                     QStringLiteral("Daily|%1|Rent||2.50|milk").arg(may14),
                                     QStringLiteral("Daily|%1|Rent||2.50|milk").arg(may15),
                                     QStringLiteral("Monthly|%1|Rent||700.00|flat").arg(apr15),
                                     QStringLiteral("Monthly|%1|Rent||700.00|flat").arg(may15),
                                 }));
    // The hook returns false when approve is unset, which cancels the dialog.
    EXPECT_TRUE(entered().isEmpty());
    // Only once.
    window->FormActivate();
    EXPECT_EQ(approvals.size(), 1);
}

TEST_F(RecurringPage, FirstActivationEntersTheApprovedOccurrences)
{
    const qint32 milk = add(QDate(2024, 5, 14), stDaily, "2.50", QStringLiteral("milk"));
    approve = [](TfmApproveTransactions &) { return true; };
    open();
    ASSERT_EQ(entered().size(), 2);
    // Two daily occurrences, 14 and 15 May, move the next date on to 16 May.
    EXPECT_EQ(stored(milk).FDate, QDate(2024, 5, 16));
    // The transactions page shows them.
    auto *transactions = window->findChild<TDataGrid *>(QStringLiteral("grTransactions"));
    EXPECT_EQ(transactions->model()->rowCount(), 2);
}

TEST_F(RecurringPage, ApprovingOnlyTheThirdOfThreeMovesPastAllThree)
{
    const qint32 flat = add(QDate(2024, 3, 15), stMonthly, "700", QStringLiteral("flat"));
    approve = [](TfmApproveTransactions &dialog) {
        // Monthly from 15 March gives 15 March, 15 April and 15 May, all three checked at first.
        EXPECT_EQ(dialog.rowCount(), 3);
        EXPECT_TRUE(dialog.ckSelectAll->isChecked());
        dialog.setRowChecked(0, false);
        dialog.setRowChecked(1, false);
        return true;
    };
    open();
    const QList<TTransaction> t = entered();
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].FDate, QDate(2024, 5, 15));
    EXPECT_EQ(t[0].FAutoId, flat);
    // Only 15 May is entered, yet the next date moves past all three, to 15 June.
    EXPECT_EQ(stored(flat).FDate, QDate(2024, 6, 15));
}

TEST_F(RecurringPage, UncheckingSelectAllEntersNothing)
{
    const qint32 flat = add(QDate(2024, 3, 15), stMonthly, "700", QStringLiteral("flat"));
    approve = [](TfmApproveTransactions &dialog) {
        // Clicking Select All while all rows are checked unchecks every row; approving then enters
        // nothing and leaves the next date.
        dialog.ckSelectAll->click();
        for (int r = 0; r < dialog.rowCount(); ++r)
            EXPECT_FALSE(dialog.rowChecked(r));
        return true;
    };
    open();
    EXPECT_TRUE(entered().isEmpty());
    EXPECT_EQ(stored(flat).FDate, QDate(2024, 3, 15));
}

TEST_F(RecurringPage, AnEditedOccurrenceIsEnteredWithTheEditedAmount)
{
    const qint32 flat = add(QDate(2024, 5, 10), stMonthly, "700", QStringLiteral("flat"));
    open();
    // The scripted editor changes both the amount and the date of the occurrence.
    ask.EditTransaction = [](TTransaction &record) {
        record.FAmountOut = money("712.30");
        record.FDate = QDate(2024, 5, 12);
        return true;
    };
    approve = [](TfmApproveTransactions &dialog) {
        dialog.EditRow(0);
        EXPECT_TRUE(dialog.rowChecked(0));
        EXPECT_EQ(dialog.rowText(0, 4), QStringLiteral("712.30"));
        return true;
    };
    selectRecurring(QStringLiteral("flat"));
    window->RecurringPage().sbScheduleProcessClick();
    const QList<TTransaction> t = entered();
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].FAmountOut, money("712.30"));
    // The changed date is where the recurring transaction advances from.
    EXPECT_EQ(stored(flat).FDate, QDate(2024, 6, 12));
    // After processing, the window switches to the transactions page.
    EXPECT_EQ(window->findChild<QTabWidget *>(QStringLiteral("pcMain"))->currentIndex(), TMainViews::pgTransactions);
}

TEST_F(RecurringPage, HeldItemsAreCountedNotProposedAndProcessedOneAtATime)
{
    const qint32 held = add(QDate(2024, 5, 14), stMonthly, "40", QStringLiteral("held"), true);
    add(QDate(2024, 5, 20), stMonthly, "40", QStringLiteral("later"), true);
    // finished ended on 30 April, before its next date of 1 May.
    add(QDate(2024, 5, 1), stMonthly, "40", QStringLiteral("finished"), true, ttExpense, QDate(2024, 4, 30));
    open();
    EXPECT_TRUE(approvals.isEmpty());
    // Only held counts: later is not due until 20 May, and finished is past its end date.
    EXPECT_EQ(caption(), QStringLiteral("Recurring (1)"));
    // Magenta for the waiting one (only its hold mark when selected), yellow for an
    // expense due this month, grey for the finished one.
    window->ShowPage(TMainViews::pgRecurring);
    auto rowOf = [&](const char *notes) {
        const int c = grid()->columnOfField(QStringLiteral("notes"));
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            if (grid()->model()->index(r, c).data().toString() == QLatin1String(notes))
                return r;
        return -1;
    };
    struct Look
    {
        const char *notes, *field;
        bool selected;
        QColor back, text;
    };
    // none is an invalid QColor, meaning the cell keeps its default colour.
    const QColor none, black = window->palette().color(QPalette::WindowText);
    const Look looks[] = {
        {"held", "notes", false, QColor(255, 0, 255), black},
        {"held", "notes", true, none, none},
        {"held", "hold", true, QColor(255, 0, 255), black},
        {"later", "notes", false, none, none},
        {"later", "outflow", false, QColor(255, 255, 0), black},
        {"finished", "notes", false, none, QColor(128, 128, 128)},
        {"finished", "outflow", false, none, QColor(128, 128, 128)},
    };
    for (const Look &l : looks) {
        QColor back, text;
        ASSERT_GE(rowOf(l.notes), 0) << l.notes;
        window->RecurringPage().grScheduleGetCellParams(rowOf(l.notes), QLatin1String(l.field), l.selected, back, text);
        EXPECT_EQ(back, l.back) << l.notes << ' ' << l.field << ' ' << l.selected;
        EXPECT_EQ(text, l.text) << l.notes << ' ' << l.field << ' ' << l.selected;
    }
    // The hold column is shown first, at visual position 0.
    EXPECT_EQ(grid()->horizontalHeader()->logicalIndex(0), grid()->columnOfField(QStringLiteral("hold")));
    selectRecurring(QStringLiteral("later"));

    // Process on an item not yet due does nothing.
    window->RecurringPage().sbScheduleProcessClick();
    EXPECT_TRUE(entered().isEmpty());

    selectRecurring(QStringLiteral("held"));
    window->RecurringPage().sbScheduleProcessClick();
    const QList<TTransaction> t = entered();
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].FDate, QDate(2024, 5, 14));
    EXPECT_EQ(t[0].FAutoId, held);
    // Processing a held item enters the one occurrence with no approval dialog and moves the date
    // a month on. The caption then loses its count.
    EXPECT_EQ(stored(held).FDate, QDate(2024, 6, 14));
    EXPECT_EQ(caption(), QStringLiteral("Recurring"));
    EXPECT_TRUE(approvals.isEmpty());
}

TEST_F(RecurringPage, ProcessTodayMovesTheNextDateToTodayFirst)
{
    const qint32 gym = add(QDate(2024, 5, 22), stMonthly, "30", QStringLiteral("gym"));
    const qint32 held = add(QDate(2024, 5, 22), stMonthly, "40", QStringLiteral("held"), true);
    open();
    approve = [](TfmApproveTransactions &) { return true; };
    // No answer: nothing happens.
    selectRecurring(QStringLiteral("gym"));
    // Process Today first asks whether to move the next date; answering no leaves the date at 22
    // May.
    ui.answer = TDataModuleUi::mrNo;
    window->RecurringPage().sbScheduleProcessTodayClick();
    EXPECT_TRUE(approvals.isEmpty());
    EXPECT_EQ(stored(gym).FDate, QDate(2024, 5, 22));

    ui.answer = TDataModuleUi::mrYes;
    window->RecurringPage().sbScheduleProcessTodayClick();
    ASSERT_EQ(approvals.size(), 1);
    EXPECT_EQ(approvals[0].rows.size(), 1);
    // The date moves to today, 15 May, that occurrence is approved and entered, and the next date
    // becomes 15 June.
    EXPECT_EQ(stored(gym).FDate, QDate(2024, 6, 15));

    selectRecurring(QStringLiteral("held"));
    window->RecurringPage().sbScheduleProcessTodayClick();
    EXPECT_EQ(approvals.size(), 1);
    // A held item is entered without the dialog, so approvals still holds one entry.
    EXPECT_EQ(stored(held).FDate, QDate(2024, 6, 15));
    QList<QDate> dates;
    for (const TTransaction &t : entered())
        dates << t.FDate;
    // Both occurrences carry today's date rather than their scheduled 22 May.
    EXPECT_EQ(dates, (QList<QDate>{QDate(2024, 5, 15), QDate(2024, 5, 15)}));
}

TEST_F(RecurringPage, ProcessWithoutARowOrOnARandomItemDoesNothing)
{
    add(QDate(2024, 5, 1), stRandom, "9", QStringLiteral("random"));
    add(QDate(2024, 5, 1), stMonthly, "9", QStringLiteral("flat"));
    open();
    ASSERT_EQ(approvals.size(), 1) << "the first activation";
    // Drops the record of the first activation's offer for flat, so that only what follows is
    // checked.
    approvals.clear();
    ui.answer = TDataModuleUi::mrYes;
    approve = [](TfmApproveTransactions &) { return true; };
    selectRecurring(QStringLiteral("random"));
    // A Random item has no next occurrence, so Process and Process Today leave it alone.
    window->RecurringPage().sbScheduleProcessClick();
    window->RecurringPage().sbScheduleProcessTodayClick();
    // Filtered to no row at all.
    window->findChild<QLineEdit *>(QStringLiteral("edSearchSchedule"))->setText(QStringLiteral("zulu"));
    ASSERT_EQ(grid()->model()->rowCount(), 0);
    window->RecurringPage().sbScheduleProcessClick();
    window->RecurringPage().sbScheduleProcessTodayClick();
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_TRUE(approvals.isEmpty());
    // Even the Delete key asks nothing and shows nothing when the grid has no rows.
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(entered().isEmpty());
}

TEST_F(RecurringPage, AHeldOccurrenceThatCannotBeEnteredLeavesTheNextDate)
{
    const qint32 held = add(QDate(2024, 5, 14), stMonthly, "40", QStringLiteral("held"), true);
    open();
    // The trigger makes every insert into transactions fail, so entering the occurrence fails.
    dm->Connection().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON transactions "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    selectRecurring(QStringLiteral("held"));
    ui.messages.clear();
    // The window tells why, and nothing of the occurrence is kept.
    EXPECT_NO_THROW(window->RecurringPage().sbScheduleProcessClick());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("refused"))) << ui.messages[0].toStdString();
    // The next date stays at 14 May, and no database transaction is left open afterwards.
    EXPECT_EQ(stored(held).FDate, QDate(2024, 5, 14));
    EXPECT_FALSE(dm->Connection().inTransaction());
}

TEST_F(RecurringPage, SaveAndProcessOfANewItemEntersItWithItsAtid)
{
    struct Case
    {
        int code;
        bool hold;
        int expected;     // transactions entered
        const char *via;  // the New command's button or menu item
    };
    // From 20 March, an unheld monthly item offers 20 March and 20 April, both of which are
    // approved. A held item is entered one occurrence at a time, and a Random item is entered
    // once. Each case comes through a different route to the New command.
    const Case cases[] = {{stMonthly, false, 2, "sbAddNewSchedule"},
                          {stMonthly, true, 1, "btAddSchedule"},
                          {stRandom, false, 1, "New3"}};
    open();
    approve = [](TfmApproveTransactions &) { return true; };
    for (const Case &c : cases) {
        const int before = int(entered().size());
        ask.EditSchedule = [&c](TSchedule &record) {
            record.FDate = QDate(2024, 3, 20);
            record.FScheduleType = c.code;
            record.FHold = c.hold;
            record.FTransactionType = ttExpense;
            record.FAmountOut = money("5");
            record.FNotes = QStringLiteral("new");
            return int(TfmSchedule::srSaveAndProcess);
        };
        if (auto *a = window->findChild<QAction *>(QLatin1String(c.via)))
            a->trigger();
        else
            window->findChild<QAbstractButton *>(QLatin1String(c.via))->click();
        const QList<TSchedule> all = dm->GetScheduleList();
        // The newly saved schedule is taken to be the last one in the list.
        const qint32 atid = all.last().FId;
        const QList<TTransaction> t = entered().mid(before);
        ASSERT_EQ(t.size(), c.expected) << c.code << c.hold;
        for (const TTransaction &one : t)
            EXPECT_EQ(one.FAutoId, atid) << c.code << c.hold;
    }
}

TEST_F(RecurringPage, ARefundKeepsItsTypeThroughRecurAndTheEditor)
{
    addTransaction(QDate(2024, 5, 3), 3, "12.00", food, QStringLiteral("returned"));
    open();
    // Reloads every view so that the added transaction appears in the transactions grid.
    window->MarkDirty(rmAll, true, false);
    auto *transactions = window->findChild<TDataGrid *>(QStringLiteral("grTransactions"));
    transactions->setCurrentIndex(transactions->model()->index(0, 1));
    // The real editor, saved as it opens.
    ask.EditSchedule = [this](TSchedule &record) {
        // The real schedule editor runs, with a callback that checks what it opened with and then
        // saves.
        return TfmSchedule::EditSchedule(*dm, record, window.get(), {}, [](TfmSchedule &editor) {
            EXPECT_TRUE(editor.rbRefund->isChecked());
            EXPECT_EQ(editor.edAmount->value(), money("12.00"));
            EXPECT_EQ(editor.cbCategory->currentText(), QStringLiteral("Food"));
            return int(TfmSchedule::srSave);
        });
    };
    window->findChild<QToolButton *>(QStringLiteral("sbMakeRecurring"))->click();
    const QList<TSchedule> all = dm->GetScheduleList();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].FTransactionType, ttRefund);
    EXPECT_EQ(all[0].FAmountIn, money("12.00"));
    EXPECT_TRUE(all[0].FAmountOut.isZero());
    EXPECT_EQ(all[0].FCategory, food);
    // The refund keeps its type, and its amount stays on the inflow side.
    EXPECT_EQ(all[0].FScheduleType, stRandom);
}

TEST_F(RecurringPage, DeleteAsksAndEditKeepsTheRowVisible)
{
    add(QDate(2024, 5, 20), stMonthly, "1", QStringLiteral("alpha"));
    add(QDate(2024, 5, 21), stMonthly, "1", QStringLiteral("bravo"));
    open();
    window->ShowPage(TMainViews::pgRecurring);
    auto *box = window->findChild<QLineEdit *>(QStringLiteral("edSearchSchedule"));
    box->setText(QStringLiteral("alpha"));
    selectRecurring(QStringLiteral("alpha"));
    ask.EditSchedule = [](TSchedule &record) {
        record.FNotes = QStringLiteral("charlie");
        return int(TfmSchedule::srSave);
    };
    window->RecurringPage().sbEditScheduleClick();
    // Saving clears the search box, so the renamed row is still shown and stays current.
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(grid()->model()->rowCount(), 2);
    const int c = grid()->columnOfField(QStringLiteral("notes"));
    EXPECT_EQ(grid()->currentIndex().siblingAtColumn(c).data().toString(), QStringLiteral("charlie"));

    ui.answer = TDataModuleUi::mrNo;
    // Answering no keeps both schedules; answering yes deletes the current row, charlie, and
    // leaves bravo.
    window->RecurringPage().sbDeleteScheduleClick();
    EXPECT_EQ(dm->GetScheduleList().size(), 2);
    ui.answer = TDataModuleUi::mrYes;
    window->RecurringPage().sbDeleteScheduleClick();
    ASSERT_EQ(dm->GetScheduleList().size(), 1);
    EXPECT_EQ(dm->GetScheduleList()[0].FNotes, QStringLiteral("bravo"));
}

} // namespace
