/*
 * Tests the transactions page of the main window through MainWindowFixture. The fixture shows six
 * rows in the grid while stored() counts seven. The areas covered are the search box and its hint
 * state, keeping or clearing a search after a new entry, the Change Category To submenu for one or
 * several rows, undo of grouped actions, which row commands need a current row, deleting with a
 * question and selecting the neighbour, editing by double-click, fitting a column from its title,
 * the notes column taking the free width, and category colour swatches.
 */
#include "support/main_window_fixture.h"
#include "ui/main/transactions_page.h"
#include "ui/fm_transaction.h"
#include "ui/widgets/shape.h"

#include <QApplication>
#include <QTimer>

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

namespace {

using TransactionsPage = MainWindowFixture;

// Returns the first action whose text matches exactly, or nullptr when none does.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// An empty box is in its hint state, shown in italics with the placeholder. Any typed search
// switches the italics off.
TEST_F(TransactionsPage, SearchFindsTextInAnyCaseAndAmounts)
{
    auto *box = child<QLineEdit>("edSearchTransactions");
    EXPECT_TRUE(box->font().italic()) << "hint state";
    EXPECT_EQ(box->placeholderText(), QStringLiteral("Search..."));
    const std::pair<const char *, QStringList> cases[] = {
        {"ALPHA", {"alpha"}},
        {"Food_@_b", {"bravo"}},     // category name, then the start of the notes
        {"1000", {"pay"}},           // an amount starts with the number
        {"10", {"delta", "alpha", "echo", "bravo", "charlie", "pay"}},
        {"zulu", {}},
    };
    // Both lists are sorted before comparing, so only which rows match is checked, not their order
    // in the grid.
    for (const auto &[search, notes] : cases) {
        box->setText(QLatin1String(search));
        QStringList shown = column(QStringLiteral("notes"));
        shown.sort();
        QStringList expected = notes;
        expected.sort();
        EXPECT_EQ(shown, expected) << search;
        EXPECT_FALSE(box->font().italic());
    }
    // Clearing the search shows all six rows again and brings back the hint state.
    box->clear();
    EXPECT_EQ(grid()->model()->rowCount(), 6);
    EXPECT_TRUE(box->font().italic());
}

TEST_F(TransactionsPage, AnEntryTheSearchStillFindsKeepsTheSearch)
{
    auto *box = child<QLineEdit>("edSearchTransactions");
    box->setText(QStringLiteral("ALPHA"));
    // The new entry still matches ALPHA, so the search stays and two rows show.
    enter(QStringLiteral("Food"), QStringLiteral("Alpha two"), "3");
    EXPECT_EQ(box->text(), QStringLiteral("ALPHA"));
    EXPECT_EQ(grid()->model()->rowCount(), 2);

    // zulu would be hidden by the search, so the search is cleared. The grid then shows all eight
    // rows, the new entry is current in the data module, and it is the one read back.
    enter(QStringLiteral("Food"), QStringLiteral("zulu"), "4");
    EXPECT_TRUE(box->text().isEmpty()) << "a search that hides the new row is cleared";
    EXPECT_EQ(grid()->model()->rowCount(), 8);
    EXPECT_EQ(dm->tmTransactions().fieldByName(QStringLiteral("notes")).toString(), QStringLiteral("zulu"));
}

TEST_F(TransactionsPage, ChangeCategoryToUpdatesTheRowAndTheSummaryWithoutAReload)
{
    // RefreshAllCombos makes the new Gifts category known to the menus. Leaving the page and
    // coming back happens before the spy, so any reload it causes is not counted.
    const qint32 gifts = addCategory(QStringLiteral("Gifts"), 1);
    window->RefreshAllCombos();
    selectRow(QStringLiteral("echo"));
    window->ShowPage(TMainViews::pgCategories);
    window->ShowPage(TMainViews::pgTransactions);
    QSignalSpy reset(grid()->model(), &QAbstractItemModel::modelReset);

    // The submenu offers only expense categories for the expense row, plus an entry to add a new
    // one.
    window->TransactionsPage().pmTransCategoryPopup();
    auto *submenu = child<QMenu>("mnChangeCategoryTo");
    EXPECT_EQ(menuAction(submenu, QStringLiteral("Salary")), nullptr) << "expense categories only";
    ASSERT_NE(menuAction(submenu, QStringLiteral("Add New Category")), nullptr);
    QAction *item = menuAction(submenu, QStringLiteral("Gifts"));
    ASSERT_NE(item, nullptr);
    item->trigger();

    // No model reset means the row and summary were updated in place, not reloaded.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(grid()->model()->index(rowOf(QStringLiteral("echo")), grid()->columnOfField(QStringLiteral("name")))
                  .data()
                  .toString(),
              QStringLiteral("Gifts"));
    // Checks both the grid's current record and the stored transaction, so the change reached
    // storage too.
    TTransaction t;
    ASSERT_TRUE(dm->FillTransaction(t));
    EXPECT_EQ(t.FCategory, gifts);
    EXPECT_TRUE(dm->GetTransactionData(t.FId, t));
    EXPECT_EQ(t.FCategory, gifts) << "stored";

    // The categories page summary must already list Gifts, again without a reload.
    window->ShowPage(TMainViews::pgCategories);
    TDataGrid *categories = child<TDataGrid>("grCategories");
    QStringList names;
    for (int r = 0; r < categories->model()->rowCount(); ++r)
        names << categories->model()->index(r, categories->columnOfField(QStringLiteral("name"))).data().toString();
    EXPECT_TRUE(names.contains(QStringLiteral("Gifts")));
}

TEST_F(TransactionsPage, RefundRowsOfferExpenseCategories)
{
    addTransaction(QDate(2024, 5, 20), 3, "4.00", food, QStringLiteral("refund"));
    // Marking everything dirty makes the window reload, so the refund added straight to the data
    // module shows up in the grid.
    window->MarkDirty(rmAll, true, false);
    selectRow(QStringLiteral("refund"));
    window->TransactionsPage().pmTransCategoryPopup();
    auto *submenu = child<QMenu>("mnChangeCategoryTo");
    EXPECT_NE(menuAction(submenu, QStringLiteral("Food")), nullptr);
    EXPECT_EQ(menuAction(submenu, QStringLiteral("Salary")), nullptr);
}

TEST_F(TransactionsPage, RowCommandsNeedACurrentRow)
{
    auto *remove = child<QToolButton>("btTransactionDelete");
    selectRow(QStringLiteral("alpha"));
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(child<QToolButton>("sbMakeRecurring")->isEnabled());
    // A search that matches nothing leaves no current row, so the row commands turn off.
    child<QLineEdit>("edSearchTransactions")->setText(QStringLiteral("zulu"));
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(child<QToolButton>("btTransactionEdit")->isEnabled());
    // Printing needs no current row: an empty list prints too.
    EXPECT_TRUE(child<QToolButton>("sbPrintTransactions")->isEnabled());
    window->TransactionsPage().pmTransCategoryPopup();
    // The popup's row actions follow the same rule, while changing the background stays available.
    for (const char *name : {"Edit1", "Delete1", "Recur1"})
        EXPECT_FALSE(window->findChild<QAction *>(QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(window->findChild<QAction *>(QStringLiteral("ChangeBackground1"))->isEnabled());
    // The Delete key on an empty grid asks nothing.
    grid()->setFocus();
    // Delete on an empty grid must neither ask nor delete: no messages, and still seven stored.
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(stored(), 7);
}

TEST_F(TransactionsPage, DeleteAsksAndSelectsTheNeighbour)
{
    ASSERT_EQ(column(QStringLiteral("notes")).size(), 6);
    selectRow(QStringLiteral("alpha"));
    const int row = rowOf(QStringLiteral("alpha"));
    // The row after alpha is the neighbour expected to become current after the delete.
    const QString next = column(QStringLiteral("notes")).at(row + 1);

    // The fixture's ui answers the question. No leaves all seven stored after exactly one
    // question.
    ui.answer = TDataModuleUi::mrNo;
    QTest::mouseClick(child<QToolButton>("btTransactionDelete"), Qt::LeftButton);
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Delete selected transaction(s)?")});
    EXPECT_EQ(stored(), 7);

    // Yes through the Delete key removes alpha. The following row becomes current in both the data
    // module and the grid, and the expenses summary label is recomputed.
    ui.answer = TDataModuleUi::mrYes;
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(stored(), 6);
    EXPECT_EQ(rowOf(QStringLiteral("alpha")), -1);
    EXPECT_EQ(dm->tmTransactions().fieldByName(QStringLiteral("notes")).toString(), next);
    EXPECT_EQ(grid()->currentIndex().row(), rowOf(next));
    EXPECT_EQ(text("laExpenses"), QStringLiteral("40.00"));
}

// Shift and Ctrl clicks pick several rows; Delete and Change Category act on all of
// them as one action of the history, which one Undo takes back.
TEST_F(TransactionsPage, SeveralRowsSelectedWithShiftGoAsOneUndoableAction)
{
    // Clicks the centre of a row's notes cell with the given modifiers, the way a user selects
    // rows.
    auto click = [this](const QString &notes, Qt::KeyboardModifiers modifiers) {
        const QModelIndex cell = grid()->model()->index(rowOf(notes), grid()->columnOfField(QStringLiteral("notes")));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, modifiers, grid()->visualRect(cell).center());
    };
    const QStringList shown = column(QStringLiteral("notes"));
    // Three neighbours among the expenses, and the row after them.
    int first = -1;
    // Finds the first three neighbouring rows without pay, the income row, that still have a row
    // after them, so all three take the same expense categories.
    for (int r = 0; r + 3 < shown.size() && first < 0; ++r)
        if (shown.mid(r, 3).indexOf(QStringLiteral("pay")) < 0)
            first = r;
    ASSERT_GE(first, 0);
    const QStringList three = shown.mid(first, 3);
    click(three.first(), Qt::NoModifier);
    // A Shift click from the first to the last selects all three rows.
    click(three.last(), Qt::ShiftModifier);
    EXPECT_EQ(grid()->selectionModel()->selectedRows().size(), 3);

    // Change Category To: all three rows move, in place, as one action.
    const qint32 gifts = addCategory(QStringLiteral("Gifts"), 1);
    window->RefreshAllCombos();
    window->TransactionsPage().pmTransCategoryPopup();
    auto *submenu = child<QMenu>("mnChangeCategoryTo");
    ASSERT_TRUE(submenu->isEnabled());
    QAction *item = menuAction(submenu, QStringLiteral("Gifts"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    for (const QString &notes : three)
        EXPECT_EQ(grid()->model()->index(rowOf(notes), grid()->columnOfField(QStringLiteral("name"))).data().toString(),
                  QStringLiteral("Gifts"))
            << notes.toStdString();
    auto *undo = window->findChild<QAction *>(QStringLiteral("Undo1"));
    ASSERT_NE(undo, nullptr);
    // The Undo caption names the whole three-row change, which shows it was recorded as one step.
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Change Category of 3 Transactions"));
    EXPECT_EQ(grid()->selectionModel()->selectedRows().size(), 3) << "the rows stay selected";

    // Delete: one question, the three rows go.
    ui.answer = TDataModuleUi::mrYes;
    grid()->setFocus();
    // One Delete key asks one question and removes all three, bringing the count from seven to
    // four.
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Delete selected transaction(s)?")});
    EXPECT_EQ(stored(), 4);
    for (const QString &notes : three)
        EXPECT_EQ(rowOf(notes), -1) << notes.toStdString();
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Delete 3 Transactions"));

    // One Undo brings all three back, still in Gifts; the next one their category.
    undo->trigger();
    EXPECT_EQ(stored(), 7);
    TTransaction t;
    for (const QString &notes : three) {
        ASSERT_GE(rowOf(notes), 0) << notes.toStdString();
        dm->tmTransactions().setCurrentRow(rowOf(notes));
        ASSERT_TRUE(dm->FillTransaction(t));
        EXPECT_EQ(t.FCategory, gifts) << notes.toStdString();
    }
    undo->trigger();
    for (const QString &notes : three) {
        dm->tmTransactions().setCurrentRow(rowOf(notes));
        ASSERT_TRUE(dm->FillTransaction(t));
        EXPECT_EQ(t.FCategory, food) << notes.toStdString();
    }

    // Ctrl+A selects every row; a click with Ctrl takes one out.
    grid()->setFocus();
    // Ctrl+A selects all six rows, and a Ctrl click on pay takes that single row out, leaving
    // five.
    QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid()->selectionModel()->selectedRows().size(), 6);
    click(QStringLiteral("pay"), Qt::ControlModifier);
    EXPECT_EQ(grid()->selectionModel()->selectedRows().size(), 5);
    // Shift+Up from the last of the expenses adds the row above.
    click(QStringLiteral("alpha"), Qt::NoModifier);
    QTest::keyClick(grid(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(grid()->selectionModel()->selectedRows().size(), 2);
}

// Income and expenses selected together share no category to change to.
TEST_F(TransactionsPage, ChangeCategoryNeedsRowsOfOneKind)
{
    QItemSelectionModel *sel = grid()->selectionModel();
    // An expense and an income row share no list, so the submenu is disabled.
    selectRow(QStringLiteral("alpha"));
    sel->select(grid()->model()->index(rowOf(QStringLiteral("pay")), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(sel->selectedRows().size(), 2);
    window->TransactionsPage().pmTransCategoryPopup();
    EXPECT_FALSE(child<QMenu>("mnChangeCategoryTo")->isEnabled());
    // A refund goes with expenses.
    addTransaction(QDate(2024, 5, 20), 3, "4.00", food, QStringLiteral("refund"));
    window->MarkDirty(rmAll, true, false);
    // A refund with an expense shares the expense list, so the submenu is enabled.
    selectRow(QStringLiteral("refund"));
    sel->select(grid()->model()->index(rowOf(QStringLiteral("alpha")), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(sel->selectedRows().size(), 2);
    window->TransactionsPage().pmTransCategoryPopup();
    EXPECT_TRUE(child<QMenu>("mnChangeCategoryTo")->isEnabled());
}

TEST_F(TransactionsPage, DoubleClickEditsTheRowInTheEditor)
{
    const int row = rowOf(QStringLiteral("alpha"));
    const QModelIndex cell = grid()->model()->index(row, grid()->columnOfField(QStringLiteral("notes")));
    grid()->setCurrentIndex(cell);
    ASSERT_TRUE(child<QToolButton>("btTransactionEdit")->isEnabled());
    bool edited = false;
    // Emitting doubleClicked opens the editor modally. This timer runs inside that modal loop,
    // edits the notes and saves.
    QTimer::singleShot(0, window.get(), [&] {
        auto *editor = qobject_cast<TfmTransaction *>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->findChild<QPlainTextEdit *>(QStringLiteral("edNotes"))->setPlainText(QStringLiteral("alpha edited"));
        editor->SaveClicked();
        edited = true;
    });
    // A backstop: after five seconds any modal dialog still open is rejected, so doubleClicked
    // returns and the test fails instead of hanging.
    QTimer::singleShot(5000, window.get(), [] { // never hang on an editor that did not close
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    Q_EMIT grid()->doubleClicked(cell);
    EXPECT_TRUE(edited);
    // The new notes must appear both in the grid's current record and in storage, with the amount
    // untouched.
    EXPECT_EQ(dm->tmTransactions().fieldByName(QStringLiteral("notes")).toString(), QStringLiteral("alpha edited"));
    TTransaction t;
    ASSERT_TRUE(dm->FillTransaction(t));
    ASSERT_TRUE(dm->GetTransactionData(t.FId, t));
    EXPECT_EQ(t.FNotes, QStringLiteral("alpha edited"));
    EXPECT_EQ(t.FAmountOut, money("10.00"));
}

TEST_F(TransactionsPage, TitleDoubleClickFitsTheColumnLeftOfANearBorder)
{
    QHeaderView *header = grid()->horizontalHeader();
    const int notes = grid()->columnOfField(QStringLiteral("notes"));
    const int name = grid()->columnOfField(QStringLiteral("name"));
    const int border = header->sectionViewportPosition(notes);
    // Worked example: a point three pixels right of the notes column's left border counts as that
    // border, so it fits the name column on its left. A point in the middle of notes fits notes
    // itself.
    EXPECT_EQ(grid()->columnToFit(border + 3), name);
    EXPECT_EQ(grid()->columnToFit(border + header->sectionSize(notes) / 2), notes);

    grid()->setColumnWidth(name, 300);
    const int left = header->sectionViewportPosition(name);
    // Double-clicking the middle of a widened name title fits it narrower, but never narrower than
    // the width of Food plus a margin of 4.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(left + 150, header->height() / 2));
    const int fitted = header->sectionSize(name);
    EXPECT_LT(fitted, 300);
    EXPECT_GE(fitted, grid()->fontMetrics().horizontalAdvance(QStringLiteral("Food")) + 4);
}

TEST_F(TransactionsPage, NotesTakeTheFreeWidthAndKeepAWidthDraggedWider)
{
    QHeaderView *header = grid()->horizontalHeader();
    const int notes = grid()->columnOfField(QStringLiteral("notes"));
    auto filled = [&] { return header->length(); };
    // At each window width the columns together fill the viewport exactly, with notes taking up
    // the difference.
    for (const int width : {1200, 1500, 700}) {
        window->resize(width, 600);
        QApplication::processEvents();
        EXPECT_EQ(filled(), grid()->viewport()->width()) << width;
    }
    // Another column grows: the notes give way.
    window->resize(1500, 600);
    QApplication::processEvents();
    const int before = header->sectionSize(notes);
    const int name = grid()->columnOfField(QStringLiteral("name"));
    // Widening another column makes notes shrink by enough to keep the total equal to the
    // viewport.
    grid()->setColumnWidth(name, header->sectionSize(name) + 50);
    EXPECT_EQ(filled(), grid()->viewport()->width());
    EXPECT_LT(header->sectionSize(notes), before);
    // Dragged wider than the grid, they keep that width when the window narrows.
    grid()->setColumnWidth(notes, 2000);
    window->resize(1200, 600);
    QApplication::processEvents();
    EXPECT_EQ(header->sectionSize(notes), 2000);
}

// A coloured category shows its swatch in every page's grid; the plain colours show none.
TEST_F(TransactionsPage, RowsOfAColouredCategoryShowItsSwatch)
{
    // Colours the food category with a plain red background through the data module only. The grid
    // is expected to pick up the change.
    TCategory coloured = *dm->GetCategoryById(0, food);
    coloured.FBackColor = rgb(255, 0, 0);
    dm->UpdateCategory(coloured);
    TColor back = 0, text = 0;
    ASSERT_TRUE(grid()->swatchOf(rowOf(QStringLiteral("alpha")), back, text));
    EXPECT_EQ(back, rgb(255, 0, 0));
    EXPECT_FALSE(grid()->swatchOf(rowOf(QStringLiteral("pay")), back, text));

    auto *summary = child<TDataGrid>("grCategories");
    // In the category summary grid, only the food row reports a swatch, and it carries the same
    // red.
    for (int row = 0; row < summary->table()->recordCount(); ++row) {
        const qint64 catid = summary->table()->value(row, QStringLiteral("catid")).toLongLong();
        back = text = 0;
        EXPECT_EQ(summary->swatchOf(row, back, text), catid == food) << catid;
        if (catid == food)
            EXPECT_EQ(back, rgb(255, 0, 0));
    }
}

} // namespace
