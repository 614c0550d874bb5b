/*
 * Tests the main window's sidebar and quick entry on MainWindowFixture. It covers the totals
 * colour, entering transactions and the zero-amount question, typed amounts in several locales,
 * switching category lists, adding and deleting categories, and the day view. It also checks the
 * totals labels with their tips and accessible names, and the layout of long captions and calendar
 * headers. The fixture's May 2024 data supplies the starting numbers, 1,000.00 income and 50.00
 * expenses, and its helpers enter, stored, child, text, combo and grid act and read back. Dialogs
 * are replaced by the fixture's ask and ui hooks, except one real message box that is answered by
 * key.
 */
#include "base/ini_constants.h"
#include "base/clock.h"
#include "i18n/translator.h"
#include "import/data_module.h"
#include "ledger/totals_color.h"
#include "ledger/typed_amount.h"
#include "support/main_window_fixture.h"
#include "ui/main/fm_main.h"
#include "ui/main/category_commands.h"
#include "ui/main/quick_entry.h"
#include "ui/main/sidebar_totals.h"
#include "ui/widgets/calc_edit.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/data_grid.h"
#include "ui/widgets/shape.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {


TEST(TotalsColor, FadesFromYellowToGreenOrRed)
{
    const struct
    {
        const char *income, *expense;
        TColor color;
    } cases[] = {
        {"0", "0", rgb(255, 255, 104)},      // balanced, nothing at all
        {"100", "100", rgb(255, 255, 104)},  // balanced
        {"100", "60", rgb(102, 255, 104)},   // surplus above a third of the income
        {"100", "80", rgb(164, 255, 104)},   // 255 - trunc(0.6 * 153)
        {"100", "95", rgb(233, 255, 104)},   // 255 - trunc(0.15 * 153)
        {"80", "100", rgb(255, 164, 104)},   // shortfall of a fifth of the expenses
        {"50", "100", rgb(255, 102, 104)},   // shortfall above a third
        {"250", "0", rgb(102, 255, 104)},    // a positive running total
        {"-250", "0", rgb(255, 102, 104)},   // a negative running total counts as expense
        {"100", "-20", rgb(102, 255, 104)},  // a negative expense counts as income
    };
    // The cases follow one rule: the gap between the two sides, divided by a third of the larger
    // side and capped at 1, lowers red for a surplus or green for a shortfall from 255 by up to
    // 153. For 100/80 the gap is 20, and 20 / 33.33 = 0.6 gives 255 - trunc(0.6 × 153) = 164.
    for (const auto &c : cases)
        EXPECT_EQ(TotalsColor(money(c.income), money(c.expense)), c.color) << c.income << " / " << c.expense;
}

TEST_F(MainWindowFixture, ZeroAmountAsksWithNoAsTheDefault)
{
    // The real question: Enter answers No.
    QTimer::singleShot(0, [] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(qobject_cast<QMessageBox *>(box)->text(), QStringLiteral("The transaction amount was not set. Continue?"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Closes any box that Return left open with Yes, so the test cannot hang.
    QTimer::singleShot(5000, [] { // never hang on a box that Enter did not close
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Yes);
    });
    enter(QStringLiteral("Food"), QStringLiteral("free lunch"), "0");
    // The count stays at the fixture's 7 because No refused the entry, and the notes remain in the
    // field.
    EXPECT_EQ(stored(), 7);
    EXPECT_EQ(child<QPlainTextEdit>("edNotes")->toPlainText(), QStringLiteral("free lunch")) << "kept for another try";

    QStringList asked;
    // The hook now replaces the box and answers Yes. The second click reuses the kept notes and
    // the zero amount, asks once and stores row 8.
    ask.AskDefaultNo = [&](const QString &text) {
        asked << text;
        return true;
    };
    QTest::mouseClick(child<QPushButton>("btAddTransaction"), Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(stored(), 8);
    EXPECT_GE(rowOf(QStringLiteral("free lunch")), 0);
}

TEST_F(MainWindowFixture, EntryAppearsInTheGridAndTheTotalsFollow)
{
    // The fixture's month starts at 1,000.00 income and 50.00 expenses, so entering 12.34 gives
    // 62.34 and a net of 937.66.
    EXPECT_EQ(text("laExpenses"), QStringLiteral("50.00"));
    EXPECT_EQ(text("laNetIncome"), QStringLiteral("950.00"));
    const int rows = grid()->model()->rowCount();
    enter(QStringLiteral("Food"), QStringLiteral("lunch"), "12.34");
    EXPECT_TRUE(ui.messages.isEmpty()) << "an amount asks nothing";
    EXPECT_EQ(grid()->model()->rowCount(), rows + 1);
    EXPECT_EQ(dm->tmTransactions().fieldByName(QStringLiteral("notes")).toString(), QStringLiteral("lunch"))
        << "the new row is current";
    EXPECT_EQ(text("laExpenses"), QStringLiteral("62.34"));
    EXPECT_EQ(text("laNetIncome"), QStringLiteral("937.66"));
    // The net income shape is coloured from the same income and the new expenses.
    EXPECT_EQ(child<TShape>("ShapeNetIncome")->fill(), TotalsColor(money("1000"), money("62.34")));
    // Amount and notes are cleared; date, type and category stay.
    EXPECT_EQ(child<TCalcEdit>("edAmount")->value(), Money());
    EXPECT_TRUE(child<QPlainTextEdit>("edNotes")->toPlainText().isEmpty());
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Food"));
    EXPECT_TRUE(child<QRadioButton>("rbOutFlow")->isChecked());
}

TEST_F(MainWindowFixture, TypedAmountIsStoredAsMeantOrRefusedAtTheField)
{
    auto *amount = child<TCalcEdit>("edAmount");
    struct Case { const char *locale, *typed, *stored; };
    // Each case is a locale, the typed text and the expected stored value, or nullptr for a
    // refusal. In en_US "12,50" reads as 12.50 and "1.234,56" as 1234.56, and in en_GB "1,234" is
    // 1234. en_US "1.234" and de_DE "12,345" are refused.
    const Case cases[] = {
        {"en_US", "12,50", "12.50"}, {"en_US", "1.234,56", "1234.56"}, {"de_DE", "12,50", "12.50"},
        {"en_GB", "1,234", "1234"},  {"en_US", "1.234", nullptr},       {"de_DE", "12,345", nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets its own notes, so the SELECT finds exactly that row.
        const QString notes = QStringLiteral("typed %1").arg(++n);
        const int before = stored();
        amount->setLocale(QLocale(QString::fromLatin1(c.locale)));
        combo()->setCurrentIndex(combo()->findText(QStringLiteral("Food")));
        child<QPlainTextEdit>("edNotes")->setPlainText(notes);
        // The field is cleared and then typed into key by key, so the text goes through the
        // field's own parsing.
        amount->clear();
        QTest::keyClicks(amount, QString::fromLatin1(c.typed));
        QTest::mouseClick(child<QPushButton>("btAddTransaction"), Qt::LeftButton);
        const QVariant outflow =
            dm->GetOne(QStringLiteral("SELECT outflow FROM transactions WHERE notes = '%1'").arg(notes));
        if (c.stored) {
            EXPECT_EQ(stored(), before + 1) << c.locale << " " << c.typed;
            // The outflow column holds the raw money value, so it is compared with money().raw().
            EXPECT_EQ(outflow.toLongLong(), money(c.stored).raw()) << c.locale << " " << c.typed;
        } else {
            EXPECT_EQ(stored(), before) << "nothing stored for " << c.typed;
            // On a refusal the typed text stays and the accessible description carries the
            // problem.
            EXPECT_EQ(amount->text(), QString::fromLatin1(c.typed)) << "the text stays to be mended";
            EXPECT_FALSE(amount->accessibleDescription().isEmpty());
        }
    }
}

TEST_F(MainWindowFixture, AmountRefusalsFollowTheLanguage)
{
    const struct
    {
        const char *language;
        TAmountProblem problem;
        const char *message;
    } cases[] = {
        {"de-de", TAmountProblem::NotANumber, "abc ist kein Betrag."},
        {"de-de", TAmountProblem::Empty, "Geben Sie einen Betrag ein."},
        {"en", TAmountProblem::NotANumber, "abc is not an amount."},
    };
    const QString language = ParlexTranslator().GetLanguage();
    // Translated as at startup so the messages follow SetLanguage; the original language is
    // restored afterwards.
    ParlexTranslator().Translate(dm.get()); // as the program's start does
    for (const auto &c : cases) {
        ASSERT_TRUE(ParlexTranslator().SetLanguage(QLatin1String(c.language)));
        EXPECT_EQ(TypedAmountMessage(c.problem, QStringLiteral("abc")), QString::fromUtf8(c.message)) << c.language;
    }
    EXPECT_TRUE(ParlexTranslator().SetLanguage(language));
}

TEST_F(MainWindowFixture, TypeButtonsSwitchTheCategoryList)
{
    combo()->setCurrentIndex(combo()->findText(QStringLiteral("Food")));
    // rbClicked is called directly with the button rather than through a click.
    window->QuickEntry().rbClicked(child<QRadioButton>("rbRefund"));
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Food")) << "Refund shares the expense list";
    window->QuickEntry().rbClicked(child<QRadioButton>("rbInFlow"));
    // The income list has no Food, so the selection falls back to index 0, Unknown.
    EXPECT_EQ(combo()->currentIndex(), 0);
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Unknown"));
    EXPECT_GE(combo()->findText(QStringLiteral("Salary")), 0);
    EXPECT_LT(combo()->findText(QStringLiteral("Food")), 0);
}

TEST_F(MainWindowFixture, CategoryAddedDuringARefundKeepsTheRefund)
{
    QList<int> types;
    // Stands in for the category editor: it records the proposed type, names the new category
    // Returns and returns 1, which here adds it.
    ask.GetCategory = [&](TCategory &record, bool isNew) {
        EXPECT_TRUE(isNew);
        types << record.FCategoryType;
        record.FName = QStringLiteral("Returns");
        return 1;
    };
    window->QuickEntry().rbClicked(child<QRadioButton>("rbRefund"));
    // The last entry is the add-new item. setCurrentIndex does not emit activated, so the signal
    // is emitted by hand as a user's choice would.
    combo()->setCurrentIndex(combo()->count() - 1);
    Q_EMIT combo()->activated(combo()->count() - 1);
    EXPECT_EQ(types, QList<int>{1}) << "an expense category for a refund";
    EXPECT_TRUE(child<QRadioButton>("rbRefund")->isChecked());
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Returns"));

    enter(QStringLiteral("Returns"), QStringLiteral("shoes back"), "30");
    TTransaction t;
    ASSERT_TRUE(dm->FillTransaction(t));
    EXPECT_EQ(t.FNotes, QStringLiteral("shoes back"));
    // Type 3 is a refund, and its amount is stored in FAmountIn.
    EXPECT_EQ(t.FTransactionType, 3);
    EXPECT_EQ(t.FAmountIn, money("30"));
    EXPECT_EQ(dm->GetCategoryNameById(0, t.FCategory), QStringLiteral("Returns"));
}

TEST_F(MainWindowFixture, AnIncomeCategoryAddedDuringAnExpenseSwitchesToIncome)
{
    ask.GetCategory = [](TCategory &record, bool) {
        record.FName = QStringLiteral("Bonus");
        record.FCategoryType = 2; // the user picks Income in the editor
        return 1;
    };
    combo()->setCurrentIndex(combo()->count() - 1);
    Q_EMIT combo()->activated(combo()->count() - 1);
    EXPECT_TRUE(child<QRadioButton>("rbInFlow")->isChecked());
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Bonus"));
}

TEST_F(MainWindowFixture, AnUnusedCategoryIsDeletedAfterTheQuestion)
{
    // Type 1 is an expense category; the combos are refreshed so it shows up.
    const qint32 spare = addCategory(QStringLiteral("Spare"), 1);
    window->RefreshAllCombos();
    combo()->setCurrentIndex(combo()->findText(QStringLiteral("Spare")));
    // With No, the question is asked and the category stays.
    ui.answer = TDataModuleUi::mrNo;
    window->CategoryCommands().DeleteCategoryWithConfirmation(spare);
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Delete \"Spare\" category?")});
    EXPECT_GE(combo()->findText(QStringLiteral("Spare")), 0);
    ui.answer = TDataModuleUi::mrYes;
    window->CategoryCommands().DeleteCategoryWithConfirmation(spare);
    EXPECT_LT(combo()->findText(QStringLiteral("Spare")), 0);
    EXPECT_EQ(dm->GetCategoryById(0, spare), nullptr);
    // A category in use asks for its replacement instead; cancelled, nothing is deleted.
    QList<qint32> replacing;
    // A category in use gets the replacement hook instead of the yes/no question, so the message
    // count stays at the two questions asked above. Returning false cancels the deletion.
    ask.ReplaceDeletingCategory = [&](qint32 id, qint32 &) {
        replacing << id;
        return false;
    };
    window->CategoryCommands().DeleteCategoryWithConfirmation(food);
    EXPECT_EQ(replacing, QList<qint32>{food});
    EXPECT_EQ(ui.messages.size(), 2);
    EXPECT_NE(dm->GetCategoryById(0, food), nullptr);
}

TEST_F(MainWindowFixture, CancelledNewCategoryReselectsThePreviousItem)
{
    // Returning 2 leaves the editor without adding. Food is selected and the popup opened and
    // closed before the add-new item is picked, and the cancel must bring Food back.
    ask.GetCategory = [](TCategory &, bool) { return 2; };
    combo()->setCurrentIndex(combo()->findText(QStringLiteral("Food")));
    combo()->showPopup();
    combo()->hidePopup();
    combo()->setCurrentIndex(combo()->count() - 1);
    Q_EMIT combo()->activated(combo()->count() - 1);
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Food"));
}

TEST_F(MainWindowFixture, NotesStopAt200Characters)
{
    auto *notes = child<QPlainTextEdit>("edNotes");
    // 250 characters are set, but only 200 may remain.
    notes->setPlainText(QString(250, QLatin1Char('n')));
    EXPECT_EQ(notes->toPlainText().size(), 200);
}

TEST_F(MainWindowFixture, DayViewNarrowsTheGridAndShowsTheDaysTotals)
{
    auto *calendar = child<QCalendarWidget>("mcActivityCalendar");
    const QDate day(2024, 5, 8);
    // A click then activation on 8 May enters day view. The grid narrows to that day's single row,
    // the cursor becomes a pointing hand, and the month totals stay.
    Q_EMIT calendar->clicked(day);
    Q_EMIT calendar->activated(day);
    EXPECT_TRUE(window->Views().DoubleClickDay());
    EXPECT_EQ(column(QStringLiteral("notes")), QStringList{QStringLiteral("echo")});
    EXPECT_EQ(calendar->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(text("laDailyTotal"), QStringLiteral("Income: 0.00, Expenses: 10.00, Refunds: 0.00"));
    EXPECT_EQ(text("laDailyTotalLabel"), QStringLiteral(" %1: ").arg(QLocale().toString(day, QLocale::ShortFormat)));
    EXPECT_EQ(text("laExpenses"), QStringLiteral("50.00")) << "the totals keep the month";
    EXPECT_EQ(dm->FromDate, day);
    // Another day of the month in day view: that day, and the totals still of the month.
    Q_EMIT calendar->clicked(QDate(2024, 5, 11));
    EXPECT_EQ(column(QStringLiteral("notes")), QStringList{QStringLiteral("bravo")});
    EXPECT_EQ(text("laExpenses"), QStringLiteral("50.00"));
    Q_EMIT calendar->clicked(day);

    // Activating the same day again leaves day view, bringing back all six rows of the month and
    // the arrow cursor.
    Q_EMIT calendar->clicked(day);
    Q_EMIT calendar->activated(day);
    EXPECT_FALSE(window->Views().DoubleClickDay());
    EXPECT_EQ(grid()->model()->rowCount(), 6);
    EXPECT_EQ(calendar->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowFixture, DaySummaryNamesTodayAndYesterday)
{
    // The fixture's today is 15 May, so tip lands today and charlie on the 14th is yesterday.
    // MarkDirty with rmAll refreshes the views so the new row appears.
    addTransaction(QDate(2024, 5, 15), 2, "5.00", salary, QStringLiteral("tip"));
    window->MarkDirty(rmAll, true, false);
    selectRow(QStringLiteral("charlie")); // the 14th
    EXPECT_EQ(text("laDailyTotalLabel"), QStringLiteral(" Yesterday: "));
    EXPECT_EQ(text("laDailyTotalLabelBottom"), QStringLiteral(" Yesterday: "));
    selectRow(QStringLiteral("tip"));
    EXPECT_EQ(text("laDailyTotalLabel"), QStringLiteral(" Today : "));
    EXPECT_EQ(text("laDailyTotal"), QStringLiteral("Income: 5.00, Expenses: 0.00, Refunds: 0.00"));
    EXPECT_EQ(text("laTodayIncomeBottom"), QStringLiteral("5.00"));
}

TEST_F(MainWindowFixture, ExpectedTotalCarriesItsSumAsHint)
{
    // The tip is actual net + expected income - expected expense = expected total. The empty March
    // month gives all zeros and yellow. April's running total of -7.00 counts as expense and shows
    // red.
    const QString hint = QStringLiteral("950.00 + 0.00 - 0.00 = 950.00");
    EXPECT_EQ(text("laExpectedTotal"), QStringLiteral("950.00"));
    EXPECT_EQ(child<QLabel>("laExpectedTotal")->toolTip(), hint);
    EXPECT_EQ(child<TShape>("ShapeExpectedTotalBottom")->toolTip(), hint);
    Q_EMIT child<QCalendarWidget>("mcActivityCalendar")->clicked(QDate(2024, 3, 10)); // an empty month
    EXPECT_EQ(child<QLabel>("laExpectedTotal")->toolTip(), QStringLiteral("0.00 + 0.00 - 0.00 = 0.00"));
    EXPECT_EQ(child<TShape>("ShapeNetIncome")->fill(), rgb(255, 255, 104));
    EXPECT_EQ(child<TShape>("ShapeRunningTotal")->fill(), rgb(255, 255, 104)) << "nothing before";
    Q_EMIT child<QCalendarWidget>("mcActivityCalendar")->clicked(QDate(2024, 4, 10));
    EXPECT_EQ(text("laRunningTotal"), QStringLiteral("-7.00"));
    EXPECT_EQ(child<TShape>("ShapeRunningTotal")->fill(), rgb(255, 102, 104));
    EXPECT_EQ(child<TShape>("ShapeRunningTotalBottom")->fill(), rgb(255, 102, 104));
}

// The totals show the value they are handed, in the sidebar and in the netbook strip alike.
TEST_F(MainWindowFixture, TotalsPaintTheValueTheyAreGiven)
{
    TMonthTotals t;
    t.In = money("100.00");
    t.Out = money("250.50");
    // Net is 100.00 - 250.50 = -150.50, and the expected total is -150.50 + 300.00 - 20.00 =
    // 129.50. The tip writes the negative net in parentheses.
    t.Net = t.In - t.Out;
    t.Running = money("-12.34");
    t.ExpectedIn = money("300.00");
    t.ExpectedOut = money("20.00");
    window->Totals().Show(t);
    const std::pair<const char *, const char *> shown[] = {
        {"laIncome", "100.00"},         {"laExpenses", "250.50"},          {"laNetIncome", "-150.50"},
        {"laExpectedIncome", "300.00"}, {"laExpectedExpense", "20.00"},    {"laExpectedTotal", "129.50"},
        {"laRunningTotal", "-12.34"}};
    for (auto [name, amount] : shown) {
        EXPECT_EQ(text(name), QLatin1String(amount)) << name;
        // Each sidebar label has a twin with the "Bottom" suffix that must show the same amount.
        EXPECT_EQ(text((QByteArray(name) + "Bottom").constData()), QLatin1String(amount)) << name;
    }
    EXPECT_EQ(child<QLabel>("laExpectedTotal")->toolTip(), QStringLiteral("(150.50) + 300.00 - 20.00 = 129.50"));
}

TEST_F(MainWindowFixture, TotalsAreReadWithTheirCaptionAndAmount)
{
    // Reads a label's text through its accessibility interface; "(no accessible)" keeps a failure
    // readable.
    auto read = [this](const char *name, QAccessible::Text what) {
        QAccessibleInterface *label = QAccessible::queryAccessibleInterface(child<QLabel>(name));
        return label ? label->text(what) : QStringLiteral("(no accessible)");
    };
    const QString running = text("laRunningTotal");
    ASSERT_FALSE(running.isEmpty());
    const struct
    {
        // Each label's name is its lowercase caption and amount with group separators, and its
        // description names the panel.
        const char *label, *name, *panel;
    } before[] = {
        {"laIncome", "income: 1,000.00", "Actual"},
        {"laExpenses", "expenses: 50.00", "Actual"},
        {"laNetIncome", "net income: 950.00", "Actual"},
        {"laExpectedIncome", "income: 0.00", "Expected"},
        {"laExpectedExpense", "expenses: 0.00", "Expected"},
        {"laExpectedTotal", "net income: 950.00", "Expected"},
        {"laExpensesBottom", "expenses: 50.00", "Actual"},
        {"laExpectedTotalBottom", "net income: 950.00", "Expected"},
    };
    for (const auto &c : before) {
        EXPECT_EQ(read(c.label, QAccessible::Name), QLatin1String(c.name)) << c.label;
        EXPECT_EQ(read(c.label, QAccessible::Description), QLatin1String(c.panel)) << c.label;
    }
    // The running total is compared with whatever the label shows, since this test does not fix
    // its value.
    EXPECT_EQ(read("laRunningTotal", QAccessible::Name), QStringLiteral("Running Total: ") + running);

    // A new entry: the names follow the amounts.
    enter(QStringLiteral("Food"), QStringLiteral("lunch"), "12.34");
    const std::pair<const char *, const char *> after[] = {
        {"laExpenses", "expenses: 62.34"}, {"laNetIncome", "net income: 937.66"},
        {"laNetIncomeBottom", "net income: 937.66"}, {"laExpectedTotal", "net income: 937.66"},
        {"laIncome", "income: 1,000.00"}};
    for (auto [label, name] : after)
        EXPECT_EQ(read(label, QAccessible::Name), QLatin1String(name)) << label;
    EXPECT_EQ(read("laRunningTotal", QAccessible::Name), QStringLiteral("Running Total: ") + text("laRunningTotal"));
    EXPECT_NE(text("laRunningTotal"), running);

    // Another language renames them at once, before any refresh.
    const QString language = ParlexTranslator().GetLanguage();
    // Switching language renames the labels straight away, without any refresh.
    ASSERT_TRUE(ParlexTranslator().SetLanguage(QStringLiteral("de-de")));
    EXPECT_EQ(read("laIncome", QAccessible::Name), QStringLiteral("Einnahmen: ") + text("laIncome"));
    EXPECT_EQ(read("laIncome", QAccessible::Description), QStringLiteral("Ist"));
    EXPECT_EQ(read("laRunningTotalBottom", QAccessible::Name), QStringLiteral("Laufender Saldo: ") + text("laRunningTotal"));
    ASSERT_TRUE(ParlexTranslator().SetLanguage(QStringLiteral("en")));
    EXPECT_EQ(read("laIncome", QAccessible::Name), QStringLiteral("income: ") + text("laIncome"));
    EXPECT_TRUE(ParlexTranslator().SetLanguage(language));
}

TEST_F(MainWindowFixture, TotalCaptionsAreNotReadApartFromTheirAmounts)
{
    // Pairs each caption with its amount label. Each caption is hidden from screen readers and not
    // focusable, and its Labelled relation points only at the amount.
    const std::pair<const char *, const char *> captions[] = {
        {"laIncomeCaption", "laIncome"},
        {"laExpensesCaption", "laExpenses"},
        {"laNetIncomeCaption", "laNetIncome"},
        {"laExpectedIncomeCaption", "laExpectedIncome"},
        {"laExpectedExpenseCaption", "laExpectedExpense"},
        {"laExpectedTotalCaption", "laExpectedTotal"},
        {"laRunningTotalSidebar", "laRunningTotal"},
        {"laRunningTotalBottomLabel", "laRunningTotalBottom"},
    };
    for (auto [caption, amount] : captions) {
        QAccessibleInterface *c = QAccessible::queryAccessibleInterface(child<QLabel>(caption));
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(child<QLabel>(amount));
        ASSERT_TRUE(c && a) << caption;
        EXPECT_TRUE(c->state().invisible) << caption;
        EXPECT_FALSE(c->state().focusable) << caption;
        // Bottom labels may be hidden, so the amount's invisible state is compared with its
        // widget's visibility.
        EXPECT_EQ(a->state().invisible, !child<QLabel>(amount)->isVisible()) << amount;
        // The amount alone is read, and it says the caption.
        EXPECT_TRUE(a->text(QAccessible::Name).startsWith(c->text(QAccessible::Name))) << caption;
        EXPECT_FALSE(c->text(QAccessible::Name).isEmpty()) << caption;
        const auto labelled = c->relations(QAccessible::Labelled);
        ASSERT_EQ(labelled.size(), 1) << caption;
        EXPECT_EQ(labelled.first().first, a) << caption;
    }
    // The panel titles stay readable on their own.
    for (const char *title : {"laActualSidebar", "laExpectedSidebar"}) {
        QAccessibleInterface *t = QAccessible::queryAccessibleInterface(child<QLabel>(title));
        ASSERT_TRUE(t) << title;
        EXPECT_FALSE(t->state().invisible) << title;
    }
}

TEST_F(MainWindowFixture, QuickEntryAndToolbarControlsCarryAccessibleNames)
{
    // Expected accessible names of the quick-entry and toolbar controls.
    const std::pair<const char *, const char *> names[] = {
        {"rbOutFlow", "Expense"}, {"rbInFlow", "Income"}, {"rbRefund", "Refund"}, {"edDate", "Date"},
        {"cbCategory", "Category"}, {"edNotes", "Notes"}, {"edAmount", "Amount"},
        {"btAddTransaction", "Add Transaction"}, {"btAddSchedule", "Add Recurring"},
        {"sbAddNewTransaction", "New"}, {"btTransactionEdit", "Edit"}, {"btTransactionDelete", "Delete"},
        {"sbMakeRecurring", "Recur"}, {"sbPrintTransactions", "Print"}, {"sbImportTransactions", "Import"}};
    for (auto [name, accessible] : names) {
        QWidget *w = child<QWidget>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->accessibleName(), QLatin1String(accessible)) << name;
    }
}

} // namespace

// Captions longer than the sidebar stay readable: Refund moves below the other
// two types, and the help button shortens its caption and shows it whole as tip.
TEST_F(MainWindowFixture, LongCaptionsFitTheSidebar)
{
    auto *outflow = child<QRadioButton>("rbOutFlow");
    auto *refund = child<QRadioButton>("rbRefund");
    auto *help = child<QPushButton>("BitBtn2");
    // Lets the layout settle before positions are read.
    QApplication::processEvents();
    EXPECT_EQ(refund->y(), outflow->y()) << "the English captions share one row";
    EXPECT_TRUE(help->toolTip().isEmpty());

    const QString longType = QStringLiteral("Rückerstattung der Auslagen");
    const QString longHelp = QStringLiteral("Die Hilfe im Internet öffnen und dort weiterlesen...");
    // Keys 29057 and 29050 set the Refund caption and the help button caption to long German
    // texts.
    window->Translate(29057, longType);
    window->Translate(29050, longHelp);
    QApplication::processEvents();
    EXPECT_GT(refund->y(), outflow->y());
    EXPECT_EQ(refund->text(), longType);
    EXPECT_LE(refund->geometry().right(), child<QWidget>("paSideBar")->width());
    EXPECT_NE(help->text(), longHelp);
    // The shortened caption ends with an ellipsis character and fits the button's width, while the
    // tip and the accessible name keep the whole text.
    EXPECT_TRUE(help->text().endsWith(QChar(0x2026))) << help->text().toStdString();
    EXPECT_EQ(help->toolTip(), longHelp);
    EXPECT_EQ(help->accessibleName(), longHelp);
    EXPECT_LE(help->fontMetrics().horizontalAdvance(help->text()), help->width());
}

// The calendar's day names are never cut to "M…": the short names where they fit,
// single letters under a font too large for them, the short names again after.
TEST_F(MainWindowFixture, CalendarDayNamesAreNeverCut)
{
    auto *calendar = child<QCalendarWidget>("mcActivityCalendar");
    ASSERT_NE(calendar, nullptr);
    const QFont before = calendar->font();
    EXPECT_EQ(calendar->horizontalHeaderFormat(), QCalendarWidget::ShortDayNames);
    QFont large = before;
    large.setPointSizeF(20);
    // At 20 points the header drops to single letters, and the old font brings the short names
    // back.
    calendar->setFont(large);
    QApplication::processEvents();
    EXPECT_EQ(calendar->horizontalHeaderFormat(), QCalendarWidget::SingleLetterDayNames);
    calendar->setFont(before);
    QApplication::processEvents();
    EXPECT_EQ(calendar->horizontalHeaderFormat(), QCalendarWidget::ShortDayNames);
}
