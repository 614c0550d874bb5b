// The budget page by its objectNames: a budget typed in place (every month and
// this month only), over budget said in words and in the accessibility tree,
// Budget left in the sidebar, the notice after a quick entry, carry-over, the
// year dialog and the estimate, each change one step of the Edit menu.
#include "support/main_window_fixture.h"

#include "ledger/budget_figures.h"
#include "ui/fm_budget_estimate.h"
#include "ui/fm_budget_year.h"
#include "ui/main/budget_model.h"
#include "ui/main/budget_notice.h"
#include "ui/main/budget_page.h"
#include "ui/reports/render/report_document.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QComboBox>
#include <QRadioButton>
#include <QTreeView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

struct BudgetPageTest : MainWindowFixture
{
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        tester = std::make_unique<QAbstractItemModelTester>(model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        window->ShowPage(TMainViews::pgBudget);
    }
    void TearDown() override
    {
        tester.reset();
        MainWindowFixture::TearDown();
    }
    QTreeView *tree() { return child<QTreeView>("grBudget"); }
    TBudgetModel *model() { return window->BudgetPage().Model(); }
    QString cell(qint32 catid, int column) { return model()->indexOfCategory(catid, column).data().toString(); }
    // Types text into the Budget cell of the category and presses Enter.
    void typeBudget(qint32 catid, const QString &text)
    {
        const QModelIndex at = model()->indexOfCategory(catid, TBudgetModel::colBudget);
        ASSERT_TRUE(at.isValid());
        tree()->setCurrentIndex(at);
        tree()->edit(at);
        auto *editor = tree()->findChild<TCalcEdit *>(QStringLiteral("edBudgetInPlace"));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits and closes the editor from the event loop; the closed editor
        // goes at once, so that the next edit finds its own.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(BudgetPageTest, ABudgetTypedInPlaceShowsWhatIsLeftAndWhenItIsOver)
{
    // May 2024: Food spent 50.00, no budget yet.
    EXPECT_EQ(cell(food, TBudgetModel::colSpent), QStringLiteral("50.00"));
    EXPECT_EQ(cell(food, TBudgetModel::colLeft), QStringLiteral("no budget"));
    EXPECT_FALSE(child<QWidget>("paBudgetLeft")->isVisible());

    typeBudget(food, QStringLiteral("80"));
    EXPECT_EQ(cell(food, TBudgetModel::colBudget), QStringLiteral("80.00"));
    EXPECT_EQ(cell(food, TBudgetModel::colLeft), QStringLiteral("30.00"));
    EXPECT_EQ(cell(food, TBudgetModel::colUsed), QStringLiteral("63 % used"));
    EXPECT_EQ(window->Edits().UndoName(), QStringLiteral("Undo Set Budget"));
    // The sidebar: what is left of the month's expense budget.
    EXPECT_TRUE(child<QWidget>("paBudgetLeft")->isVisible());
    EXPECT_EQ(text("laBudgetLeft"), QStringLiteral("30.00"));
    EXPECT_EQ(child<QWidget>("laBudgetLeft")->accessibleName(), QStringLiteral("Budget left: 30.00"));
    // Every month: June has it too.
    EXPECT_EQ(ComputeBudgetMonth(*dm, QDate(2024, 6, 1)).Find(food)->Budget, money("80"));

    // This month only, and lower than what was spent: over, in words and colour, and read out.
    child<QRadioButton>("rbThisMonth")->setChecked(true);
    typeBudget(food, QStringLiteral("45,5"));
    EXPECT_EQ(cell(food, TBudgetModel::colBudget), QStringLiteral("45.50"));
    EXPECT_EQ(cell(food, TBudgetModel::colLeft), QStringLiteral("4.50 over"));
    const QModelIndex left = model()->indexOfCategory(food, TBudgetModel::colLeft);
    EXPECT_TRUE(left.data(TBudgetModel::OverRole).toBool());
    EXPECT_TRUE(left.data(Qt::BackgroundRole).isValid());
    const QModelIndex name = model()->indexOfCategory(food, TBudgetModel::colName);
    EXPECT_EQ(name.data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Food: budget 45.50, carried in 0.00, spent 50.00, planned 0.00, left 4.50 over"));
    EXPECT_EQ(name.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Over budget"));
    EXPECT_EQ(ComputeBudgetMonth(*dm, QDate(2024, 6, 1)).Find(food)->Budget, money("80"));
    EXPECT_EQ(text("laBudgetLeft"), QStringLiteral("-4.50"));
    // The same figures as the one computation every face shows.
    const TBudgetFigures shared = ComputeBudgetMonth(*dm, QDate(2024, 5, 1));
    EXPECT_EQ(model()->figures().Find(food)->Left, shared.Find(food)->Left);
    EXPECT_EQ(model()->figures().ExpenseTotal.Left, shared.ExpenseTotal.Left);

    // A text that is no amount is refused at the field and nothing is stored.
    const int actions = int(window->Edits().History().size());
    const QModelIndex at = model()->indexOfCategory(food, TBudgetModel::colBudget);
    tree()->edit(at);
    auto *editor = tree()->findChild<TCalcEdit *>(QStringLiteral("edBudgetInPlace"));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1.234"));
    ASSERT_FALSE(editor->inputProblem().isEmpty()) << editor->text().toStdString();
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->accessibleDescription().isEmpty());
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(int(window->Edits().History().size()), actions);

    // Undo from the Edit menu puts the every-month amount back.
    window->UndoClick();
    EXPECT_EQ(cell(food, TBudgetModel::colBudget), QStringLiteral("80.00"));
    EXPECT_EQ(cell(food, TBudgetModel::colLeft), QStringLiteral("30.00"));
}

TEST_F(BudgetPageTest, AQuickEntryThatGoesOverBudgetBringsANoticeNotADialog)
{
    typeBudget(food, QStringLiteral("55"));
    auto *notice = child<TBudgetNotice>("paBudgetNotice");
    EXPECT_FALSE(notice->isVisible());
    enter(QStringLiteral("Food"), QStringLiteral("within"), "4.00");
    EXPECT_FALSE(notice->isVisible()) << "still 1.00 left";

    enter(QStringLiteral("Food"), QStringLiteral("over"), "3.50");
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->laBudgetNotice->text(), QStringLiteral("Food is 2.50 over budget in May 2024."));
    // In the accessibility tree, with the text as the name.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(notice->laBudgetNotice);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), notice->laBudgetNotice->text());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(stored(), 9);

    // A larger budget takes the notice away; an income never brings one.
    typeBudget(food, QStringLiteral("100"));
    EXPECT_FALSE(notice->isVisible());
    typeBudget(food, QStringLiteral("10"));
    EXPECT_FALSE(notice->isVisible()) << "a budget change is no expense";
    QTest::mouseClick(child<QRadioButton>("rbInFlow"), Qt::LeftButton);
    enter(QStringLiteral("Salary"), QStringLiteral("pay"), "5.00");
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(BudgetPageTest, CarryOverYearAndEstimateAreOneStepEach)
{
    typeBudget(food, QStringLiteral("20"));
    // April: 7.00 spent against 20.00; what is left is carried into May with carry-over from April.
    window->ShowOtherMonth(-1);
    const QModelIndex carry = model()->indexOfCategory(food, TBudgetModel::colCarry);
    ASSERT_TRUE(model()->flags(carry) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(model()->setData(carry, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(window->Edits().UndoName(), QStringLiteral("Undo Change Carry-over"));
    window->ShowOtherMonth(1);
    EXPECT_EQ(cell(food, TBudgetModel::colCarried), QStringLiteral("13.00"));
    EXPECT_EQ(cell(food, TBudgetModel::colLeft), QStringLiteral("17.00 over"));

    // The year dialog: the months it is given, and what it returns is stored as one action.
    tree()->setCurrentIndex(model()->indexOfCategory(food, TBudgetModel::colName));
    TBudgetYearRequest seen;
    ask.EditBudgetYear = [&seen](TBudgetYearRequest &r) {
        seen = r;
        r.Months[6] = money("70");
        r.Months[7] = std::nullopt;
        return true;
    };
    QTest::mouseClick(child<QToolButton>("btBudgetYear"), Qt::LeftButton);
    EXPECT_EQ(seen.Category, QStringLiteral("Food"));
    EXPECT_EQ(seen.Year, 2024);
    ASSERT_EQ(seen.Months.size(), 12);
    EXPECT_EQ(seen.Months[0], money("20"));
    EXPECT_EQ(window->Edits().UndoName(), QStringLiteral("Undo Edit Budget Year"));
    EXPECT_EQ(ComputeBudgetMonth(*dm, QDate(2024, 7, 1)).Find(food)->Budget, money("70"));
    EXPECT_EQ(ComputeBudgetMonth(*dm, QDate(2024, 8, 1)).Find(food)->Budget, money("20"));

    // The estimate: shown first, stored as one action with what was ticked.
    QList<TBudgetEstimate> offered;
    ask.ChooseBudgetEstimate = [&offered](const TBudgetEstimateSource &source, QList<QPair<qint32, Money>> &chosen) {
        offered = source(3, money("1"));
        for (const TBudgetEstimate &e : offered)
            chosen << qMakePair(e.Category, e.Estimate);
        return true;
    };
    QTest::mouseClick(child<QToolButton>("btEstimate"), Qt::LeftButton);
    ASSERT_EQ(offered.size(), 1); // April's 7.00 over three months; the salary came in May
    EXPECT_EQ(offered[0].Average, money("2.3333"));
    EXPECT_EQ(offered[0].Estimate, money("2"));
    EXPECT_EQ(window->Edits().UndoName(), QStringLiteral("Undo Estimate Budget"));
    EXPECT_EQ(model()->figures().Find(food)->EveryMonth, money("2"));

    // Copy to next year.
    QTest::mouseClick(child<QToolButton>("btCopyNextYear"), Qt::LeftButton);
    EXPECT_EQ(window->Edits().UndoName(), QStringLiteral("Undo Copy Budget to Next Year"));
    EXPECT_EQ(ComputeBudgetMonth(*dm, QDate(2025, 7, 1)).Find(food)->Budget, money("70"));
}

TEST_F(BudgetPageTest, TheDialogsReadAndReturnWhatIsTyped)
{
    TfmBudgetYear year;
    TBudgetYearRequest r;
    r.Category = QStringLiteral("Food");
    r.Year = 2025;
    r.EveryMonth = money("30");
    r.Months = QList<std::optional<Money>>(12, money("30"));
    r.Months[1] = std::nullopt;
    year.LoadRequest(r);
    EXPECT_EQ(year.laBudgetYear->text(), QStringLiteral("Budget of Food in 2025"));
    EXPECT_TRUE(year.edMonths[1]->text().isEmpty());
    year.edMonths[2]->setText(QStringLiteral("12x"));
    EXPECT_FALSE(year.StoreRequest(r));
    year.edMonths[2]->setText(QStringLiteral("12.5"));
    year.edMonths[3]->clear();
    ASSERT_TRUE(year.StoreRequest(r));
    EXPECT_EQ(r.Months[2], money("12.5"));
    EXPECT_FALSE(r.Months[1].has_value());
    EXPECT_FALSE(r.Months[3].has_value());
    EXPECT_EQ(r.Months[4], money("30"));

    QList<std::pair<int, Money>> asked;
    TfmBudgetEstimate estimate([&asked](int months, Money step) {
        asked << std::pair{months, step};
        TBudgetEstimate e;
        e.Category = 7;
        e.Name = QStringLiteral("Food");
        e.Average = money("33.33");
        e.Estimate = RoundedShare(money("99.99"), 3, step);
        return QList<TBudgetEstimate>{e};
    });
    EXPECT_EQ(asked.back().first, 3);
    estimate.cbMonths->setCurrentIndex(2);
    EXPECT_EQ(asked.back().first, 12);
    estimate.edRound->setText(QStringLiteral("10"));
    Q_EMIT estimate.edRound->editingFinished();
    EXPECT_EQ(asked.back().second, money("10"));
    ASSERT_EQ(estimate.Chosen().size(), 1);
    EXPECT_EQ(estimate.Chosen()[0].second, money("30"));
    estimate.grEstimate->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(estimate.Chosen().isEmpty());
}

// Budget vs. actual of the month from File > Print on the page, and of the year from the page's menu.
TEST_F(BudgetPageTest, PrintsBudgetVersusActualOfTheMonthAndTheYear)
{
    typeBudget(food, QStringLiteral("45"));
    QStringList pages, titles;
    ask.ShowReport = [&](const TReportDocument &report) {
        titles << report.html().title;
        pages << report.pageText(0);
    };
    child<QAction>("mnPrint")->trigger();
    child<QAction>("mnBudgetPrintYear")->trigger();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Budget vs. Actual"), QStringLiteral("Budget vs. Actual")}));
    // May: 45.00 against 50.00 spent, 5.00 over.
    for (const QString &expected : {QStringLiteral("May"), QStringLiteral("Food"), QStringLiteral("45.00"),
                                    QStringLiteral("50.00"), QStringLiteral("5.00"), QStringLiteral("Over")})
        EXPECT_TRUE(pages[0].contains(expected)) << expected.toStdString() << "\n" << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Salary"))) << "a category without a budget is in no sum";
    // The year: twelve months of 45.00, April's 7.00 and May's 50.00 spent.
    for (const QString &expected : {QStringLiteral("2024"), QStringLiteral("540.00"), QStringLiteral("57.00"),
                                    QStringLiteral("483.00")})
        EXPECT_TRUE(pages[1].contains(expected)) << expected.toStdString() << "\n" << pages[1].toStdString();
}

} // namespace
