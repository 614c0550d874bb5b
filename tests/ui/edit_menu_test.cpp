// The Edit menu: Undo and Redo name the change they take back or make again,
// answer Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y, and a change that fails is told,
// never half made.
#include "support/main_window_fixture.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

using EditMenu = MainWindowFixture;

TEST_F(EditMenu, UndoAndRedoNameTheDeletionAndFollowTheShortcuts)
{
    // The actions are found by object name.
    auto *undo = child<QAction>("Undo1");
    auto *redo = child<QAction>("Redo1");
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(child<QMenu>("mnEdit")->menuAction()->text(), QStringLiteral("&Edit"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo"));
    // Redo must answer both Ctrl+Shift+Z and Ctrl+Y.
    EXPECT_TRUE(undo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
    EXPECT_TRUE(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    EXPECT_TRUE(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));

    // Three rows selected and deleted at once.
    grid()->setFocus();
    grid()->clearSelection();
    // Each row is found by its notes and selected whole, building one three-row selection before
    // the delete.
    for (const char *notes : {"alpha", "bravo", "echo"})
        grid()->selectionModel()->select(grid()->model()->index(rowOf(QLatin1String(notes)), 1),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The scripted answer confirms the deletion question.
    ui.answer = TDataModuleUi::mrYes;
    QTest::mouseClick(child<QToolButton>("btTransactionDelete"), Qt::LeftButton);
    // Seven stored transactions drop to four, and the three rows form a single undo step named by
    // their count.
    EXPECT_EQ(stored(), 4);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Delete 3 Transactions"));
    EXPECT_FALSE(redo->isEnabled());

    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stored(), 7);
    // Six of the seven stored rows fall in the shown month.
    EXPECT_EQ(column(QStringLiteral("notes")).size(), 6) << "the month shows the rows again";
    EXPECT_GE(rowOf(QStringLiteral("bravo")), 0);
    // Expenses go back to 50.00 with the rows restored and drop to 20.00 without them.
    EXPECT_EQ(text("laExpenses"), QStringLiteral("50.00"));
    EXPECT_EQ(redo->text(), QStringLiteral("&Redo Delete 3 Transactions"));

    QTest::keyClick(grid(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(stored(), 4);
    EXPECT_EQ(text("laExpenses"), QStringLiteral("20.00"));
    // The one redo step is already used, so the second redo shortcut changes nothing.
    QTest::keyClick(grid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(stored(), 4) << "nothing left to redo";
    // Triggering the action directly undoes the same way as the shortcut.
    undo->trigger();
    EXPECT_EQ(stored(), 7);
}

TEST_F(EditMenu, ADeletionThatFailsIsToldAndKeepsEveryRow)
{
    const qint64 bravo = dm->Connection()
                             .scalar(QStringLiteral("SELECT tid FROM transactions WHERE notes='bravo'"))
                             .toLongLong();
    // A SQLite trigger aborts the deletion of the bravo row only, so that row fails while alpha on
    // its own would succeed.
    dm->Connection().execute(QStringLiteral("CREATE TRIGGER keep_bravo BEFORE DELETE ON transactions WHEN old.tid=%1 "
                                            "BEGIN SELECT RAISE(ABORT, 'kept by the bank'); END")
                                 .arg(bravo));
    grid()->clearSelection();
    for (const char *notes : {"alpha", "bravo"})
        grid()->selectionModel()->select(grid()->model()->index(rowOf(QLatin1String(notes)), 1),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ui.answer = TDataModuleUi::mrYes;
    ui.messages.clear();
    QTest::mouseClick(child<QToolButton>("btTransactionDelete"), Qt::LeftButton);
    // All seven rows are still stored, alpha included: a failed row leaves none of the selection
    // deleted.
    EXPECT_EQ(stored(), 7);
    ASSERT_EQ(ui.messages.size(), 2);
    // The second message is the failure itself; it names the row by its tid and carries the
    // trigger's text.
    EXPECT_EQ(ui.messages[1], QStringLiteral("Row %1: kept by the bank").arg(bravo));
    EXPECT_GE(rowOf(QStringLiteral("alpha")), 0);
    // Nothing changed, so there is nothing to undo.
    EXPECT_FALSE(child<QAction>("Undo1")->isEnabled());
}

} // namespace
