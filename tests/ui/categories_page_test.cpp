// The categories page on a real budget file: the summary, the lower grid and
// its category moves, the category commands, the trend chart.
#include "support/main_window_fixture.h"
#include "ui/main/categories_page.h"
#include "ui/main/quick_entry.h"
#include "ui/charts/category_trend_chart.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>

namespace {
// Opens the main window's categories page. If the base SetUp hit a fatal failure, it returns at
// once, because an ASSERT inside SetUp leaves only that function and the window may be missing.
struct CategoriesPage : MainWindowFixture
{
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        window->ShowPage(TMainViews::pgCategories);
    }
    TDataGrid *summary() { return child<TDataGrid>("grCategories"); }
    TDataGrid *lower() { return child<TDataGrid>("grTransCat"); }
    TCategoryTrendChart *chart() { return child<TCategoryTrendChart>("Chart1"); }
    // Reads one field's display text for every row, in the grid's row order, so that row indexes
    // from it match the grid's model.
    static QStringList columnOf(TDataGrid *g, const char *field)
    {
        QStringList out;
        const int c = g->columnOfField(QLatin1String(field));
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << g->model()->index(r, c).data().toString();
        return out;
    }
    // Gives -1 when no row has that name.
    int summaryRow(const QString &name) { return int(columnOf(summary(), "name").indexOf(name)); }
    // The summary's cell of a category.
    QString cell(const QString &name, const char *field)
    {
        const int r = summaryRow(name);
        return r < 0 ? QStringLiteral("<none>") : columnOf(summary(), field).at(r);
    }
    void selectCategory(const QString &name, const char *field = "name")
    {
        const int r = summaryRow(name);
        ASSERT_GE(r, 0) << name.toStdString();
        // `field` decides which column becomes current; the double-click test relies on this to
        // pick its action.
        summary()->setCurrentIndex(summary()->model()->index(r, summary()->columnOfField(QLatin1String(field))));
    }
    QAction *action(QMenu *menu, const QString &text)
    {
        // Matches the exact caption; returns nullptr when no action has it.
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    QStringList texts(QMenu *menu)
    {
        QStringList out;
        // Separators are skipped so that the expected lists hold captions only.
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    }
};
} // namespace

TEST_F(CategoriesPage, YearToDateColumnsFollowTheMonthShown)
{
    struct Case
    {
        QDate shown;
        const char *outflow, *outflowYTD, *inflowYTD;
    } cases[] = {
        {QDate(2024, 5, 10), "50.00", "57.00", "2.00"},
        {QDate(2024, 4, 10), "7.00", "7.00", "2.00"},
        {QDate(2024, 2, 10), "", "", ""}, // zero sums show empty
        {QDate(2025, 1, 10), "", "", ""},
    };
    addTransaction(QDate(2024, 3, 3), 3, "2.00", food, QStringLiteral("refund"));
    // The row is written straight to the file, so the window is told to re-read before any sums
    // are checked.
    window->MarkDirty(rmAll, true, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toString(Qt::ISODate).toStdString());
        window->Views().CalendarClick(c.shown);
        EXPECT_EQ(cell(QStringLiteral("Food"), "outflow").trimmed(), QLatin1String(c.outflow));
        EXPECT_EQ(cell(QStringLiteral("Food"), "outflowYTD").trimmed(), QLatin1String(c.outflowYTD));
        EXPECT_EQ(cell(QStringLiteral("Food"), "inflowYTD").trimmed(), QLatin1String(c.inflowYTD));
    }
    // The year columns start hidden, the six others in their order.
    QHeaderView *header = summary()->horizontalHeader();
    EXPECT_TRUE(summary()->isColumnHidden(summary()->columnOfField(QStringLiteral("outflowYTD"))));
    QStringList shown;
    // The columns are walked by visual position through logicalIndex, so the list reflects the
    // order the header shows, not the model's order.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!summary()->isColumnHidden(c))
            shown << summary()->fieldOfColumn(c);
    }
    EXPECT_EQ(shown, (QStringList{"ctypeid", "name", "groupname", "tcount", "inflow", "outflow"}));
}

TEST_F(CategoriesPage, SetCategoryMovesTheSelectedRowsAndUpdatesBothGrids)
{
    const qint32 groceries = addCategory(QStringLiteral("Groceries"), 1);
    addCategory(QStringLiteral("Bonus"), 2);
    window->RefreshAllCombos();
    selectCategory(QStringLiteral("Food"));
    // Food starts with five transactions in the lower grid.
    ASSERT_EQ(lower()->model()->rowCount(), 5);

    auto *menu = child<QMenu>("pmSetCategory");
    window->CategoriesPage().pmSetCategoryPopup(menu);
    // Food itself is left out, Salary is left out as an income category, and the last entry is the
    // command that adds a category.
    EXPECT_EQ(texts(menu), (QStringList{"Groceries", "Add New Category"})) << "expense categories but Food";

    // Three rows picked with Ctrl+click.
    QItemSelectionModel *sel = lower()->selectionModel();
    for (int r : {0, 2, 4})
        sel->select(lower()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Three of Food's five rows move; Food keeps two, totalling 20.00, and Groceries gets three,
    // totalling 30.00.
    action(menu, QStringLiteral("Groceries"))->trigger();
    EXPECT_EQ(lower()->model()->rowCount(), 2) << "the moved rows leave the category";
    EXPECT_EQ(cell(QStringLiteral("Food"), "tcount"), QStringLiteral("2"));
    EXPECT_EQ(cell(QStringLiteral("Food"), "outflow"), QStringLiteral("20.00"));
    EXPECT_EQ(cell(QStringLiteral("Groceries"), "tcount"), QStringLiteral("3"));
    EXPECT_EQ(cell(QStringLiteral("Groceries"), "outflow"), QStringLiteral("30.00"));
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT count(*) FROM transactions WHERE catid=%1").arg(groceries)).toInt(), 3);
    // Both categories are expenses, so the month's expense total stays at 50.00.
    EXPECT_EQ(text("laExpenses"), QStringLiteral("50.00")) << "the month's totals keep every row";

    // A plain click: only the current row moves.
    lower()->setCurrentIndex(lower()->model()->index(1, 0));
    // With the selection cleared, only the current row is moved, so Food drops from two rows to
    // one.
    lower()->selectionModel()->clearSelection();
    window->CategoriesPage().SetCategoryOfSelectedTransactions(groceries);
    EXPECT_EQ(lower()->model()->rowCount(), 1);
    EXPECT_EQ(cell(QStringLiteral("Groceries"), "tcount"), QStringLiteral("4"));

    // An income category offers income categories only.
    selectCategory(QStringLiteral("Salary"));
    window->CategoriesPage().pmSetCategoryPopup(menu);
    EXPECT_EQ(texts(menu), (QStringList{"Bonus", "Add New Category"}));
}

TEST_F(CategoriesPage, DoubleClickDependsOnTheColumn)
{
    QList<std::pair<int, qint32>> views;
    // Records the range value and the category of each opened view, and checks that the view opens
    // on the calendar's date.
    ask.ShowTransactionView = [&](int range, qint32 catid, const QDate &date) {
        views.append({range, catid});
        EXPECT_EQ(date, window->Views().calendarDate());
    };
    QList<bool> edits;
    ask.GetCategory = [&](TCategory &, bool isNew) {
        edits << isNew;
        return 2;
    };
    auto *header = summary()->horizontalHeader();
    const int ytd = summary()->columnOfField(QStringLiteral("outflowYTD"));
    // The year-to-date column starts hidden, so it is shown first to let selectCategory make it
    // current.
    summary()->setColumnHidden(ytd, false);
    Q_UNUSED(header);
    struct Case
    {
        const char *field;
        // Each column calls for a different range value, and the name column opens the category
        // editor as an existing record instead.
        int range; // 0: the editor
    } cases[] = {{"tcount", 1}, {"outflow", 1}, {"outflowYTD", 2}, {"name", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        views.clear();
        edits.clear();
        selectCategory(QStringLiteral("Food"), c.field);
        window->CategoriesPage().grCategoriesDblClick(summary()->currentIndex());
        if (c.range)
            EXPECT_EQ(views, (QList<std::pair<int, qint32>>{{c.range, food}}));
        else
            EXPECT_EQ(edits, QList<bool>{false});
    }
    views.clear();
    // The last-twelve-months button opens a view with its own range value for the selected
    // category.
    window->CategoriesPage().btLast12Months->click();
    EXPECT_EQ(views, (QList<std::pair<int, qint32>>{{3, food}}));
}

TEST_F(CategoriesPage, TrendChartShowsSixMonthsOfTheSelectedCategory)
{
    addTransaction(QDate(2024, 2, 7), 3, "4.00", food, QStringLiteral("refund"));
    addTransaction(QDate(2023, 11, 7), 1, "99.00", food, QStringLiteral("too old"));
    window->MarkDirty(rmAll, true, false);
    selectCategory(QStringLiteral("Food"));
    // The six months end at the month shown, so the row from November 2023 falls outside the
    // chart.
    EXPECT_EQ(chart()->labels(), (QStringList{"Dec 23", "Jan 24", "Feb 24", "Mar 24", "Apr 24", "May 24"}));
    // The refund on 7 February plots as -4, April's 7.00 as 7 and May's 50.00 as 50.
    EXPECT_EQ(chart()->values(), (QList<double>{0, 0, -4, 0, 7, 50})) << "spending rises, a refund falls";
    EXPECT_EQ(chart()->lineColor(), QColor(0, 0, 255)) << "a category without colour draws blue";

    selectCategory(QStringLiteral("Salary"));
    EXPECT_EQ(chart()->values(), (QList<double>{0, 0, 0, 0, 0, 1000}));

    // No rows: no series.
    child<QLineEdit>("edSearchCategories")->setText(QStringLiteral("nothing like this"));
    // The search filters the summary down to no rows, and with no category selected the chart
    // draws no series.
    EXPECT_EQ(summary()->model()->rowCount(), 0);
    EXPECT_EQ(chart()->seriesCount(), 0);
}

TEST_F(CategoriesPage, SelectingARowFollowsInTheQuickEntryOfTheSameType)
{
    const qint32 groceries = addCategory(QStringLiteral("Groceries"), 1);
    window->RefreshAllCombos();
    window->MarkDirty(rmAll, true, false);
    selectCategory(QStringLiteral("Groceries"));
    // Selecting an expense category sets the quick entry's category, because the quick entry is on
    // expense.
    EXPECT_EQ(combo()->categoryId(), groceries);
    // Switching the quick entry to refund changes its type, so selecting an expense category no
    // longer changes the combo.
    window->QuickEntry().rbClicked(child<QRadioButton>("rbRefund"));
    selectCategory(QStringLiteral("Food"));
    EXPECT_EQ(combo()->categoryId(), groceries) << "a refund does not follow";
}

TEST_F(CategoriesPage, NewAndDeleteMoveTheSummaryToTheRightRow)
{
    ask.GetCategory = [](TCategory &record, bool) {
        record.FName = QStringLiteral("Books");
        return 1;
    };
    // The scripted editor names the new category Books and returns 1, which is taken as accepted.
    window->CategoriesPage().NewCategoryClick(1);
    const int books = summaryRow(QStringLiteral("Books"));
    ASSERT_GE(books, 0);
    EXPECT_EQ(summary()->currentIndex().row(), books);
    // The grid's current row and the query's current record must agree; otherwise the commands
    // that follow would act on another category.
    EXPECT_EQ(dm->quCategories().table().currentRow(), books);

    // Deleting selects the row that followed.
    const QStringList before = columnOf(summary(), "name");
    // The expected row is the one after Books, or the one before when Books is the last row.
    const QString next = before.value(books + 1, before.value(books - 1));
    // The answer confirms the deletion question.
    ui.answer = TDataModuleUi::mrYes;
    window->CategoriesPage().btCategoryDelete->click();
    EXPECT_LT(summaryRow(QStringLiteral("Books")), 0);
    EXPECT_EQ(columnOf(summary(), "name").value(summary()->currentIndex().row()), next);
}

TEST_F(CategoriesPage, ChartWidthIsKeptAcrossRuns)
{
    auto *splitter = child<QSplitter>("Splitter2");
    window->resize(1000, 700);
    QCoreApplication::processEvents();
    splitter->setSizes({splitter->width() - 240, 240});
    // setSizes does not emit splitterMoved, so the signal is emitted by hand to make the window
    // record the new width.
    Q_EMIT splitter->splitterMoved(splitter->width() - 240, 1);
    const int width = chart()->width();
    window->close();
    window = std::make_unique<TfmMain>(*dm);
    ask.installIn(*window);
    // The second window gets the same size as the first, so the stored width is compared under
    // equal conditions.
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->ShowPage(TMainViews::pgCategories);
    QCoreApplication::processEvents();
    EXPECT_EQ(chart()->width(), width);
}

namespace {
// A long category name (German initial categories) and the locale's widest date are
// shown whole in the summary and in the category's transactions below it.
TEST_F(CategoriesPage, LongNamesAndDatesAreShownWhole)
{
    const QString longName = QStringLiteral("Auto- & Hausratversicherung");
    addCategory(longName, 1);
    window->RefreshAllCombos();
    window->MarkDirty(rmAll, true, false);
    QFont bold = summary()->font();
    bold.setBold(true);
    const int nameColumn = summary()->columnOfField(QStringLiteral("name"));
    // The bold font is measured and 8 pixels are added as margin, so the name must fit whole
    // without eliding.
    EXPECT_GE(summary()->columnWidth(nameColumn), QFontMetrics(bold).horizontalAdvance(longName) + 8);
    // The transactions page's category column too, beside a coloured category's swatch.
    TDataGrid *transactions = child<TDataGrid>("grTransactions");
    // Here 20 pixels are added instead of 8, to leave room for the category's colour swatch beside
    // the name.
    EXPECT_GE(transactions->columnWidth(transactions->columnOfField(QStringLiteral("name"))),
              QFontMetrics(bold).horizontalAdvance(longName) + 20);

    const int dateColumn = lower()->columnOfField(QStringLiteral("tdate"));
    ASSERT_GE(dateColumn, 0);
    const QString widest = QLocale().toString(QDate(2024, 12, 28), QLocale::ShortFormat);
    EXPECT_GE(lower()->columnWidth(dateColumn), lower()->fontMetrics().horizontalAdvance(widest) + 8);
}
} // namespace
