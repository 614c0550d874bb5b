// The rule editor on a real budget file: what it lists and marks, its changes
// through the write layer, the try of the import's matching, and how a person
// reaches it and its controls.
#include "support/ui_budget_fixture.h"
#include "ledger/ledger_edits.h"
#include "ui/main/fm_main.h"
#include "ui/fm_rule_editor.h"
#include "ui/import/fm_import_transactions.h"
#include "ui/widgets/category_combo.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

struct RuleEditorTest : TUiBudgetFixture
{
    void SetUp() override
    {
        TUiBudgetFixture::SetUp();
        edits = std::make_unique<TLedgerEdits>(*dm);
        // The editor is built on the fixture's data and on edits, so its changes go through
        // TLedgerEdits and come with their undo steps.
        w = std::make_unique<TfmRuleEditor>(*dm, *edits);
        w->show();
        // The window must be exposed before the tests send it mouse clicks, key presses and focus
        // changes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        // The editor is destroyed before the base teardown.
        w.reset();
        TUiBudgetFixture::TearDown();
    }
    QString cell(int row, int column) { return w->Rules->index(row, column).data().toString(); }
    QStringList row(int r)
    {
        QStringList cells;
        for (int c = 0; c < TfmRuleEditor::colCount; ++c)
            cells << cell(r, c);
        return cells;
    }
    // An ASSERT in this helper returns only from add(), so the tests check the row count after it.
    void add(const char *text, qint32 catid)
    {
        w->edText->setText(QLatin1String(text));
        ASSERT_TRUE(w->cbCategory->selectCategory(catid));
        QTest::mouseClick(w->btAdd, Qt::LeftButton);
    }

    std::unique_ptr<TLedgerEdits> edits;
    std::unique_ptr<TfmRuleEditor> w;
};

} // namespace

TEST_F(RuleEditorTest, AddsEditsAndDeletesRulesAsUndoableSteps)
{
    EXPECT_EQ(w->Rules->rowCount(), 0);
    EXPECT_FALSE(w->btSave->isEnabled());
    add("shop", food);
    ASSERT_EQ(w->Rules->rowCount(), 1);
    // The added rule shows its text in upper case and its category, and its conflict column is
    // empty.
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("SHOP"), QStringLiteral("Food"), QStringLiteral("0"),
                                   QStringLiteral("Never"), QString()}));
    EXPECT_EQ(edits->UndoName(), QStringLiteral("Undo Add Rule"));

    // The selected rule fills the fields; Save writes them back.
    w->edText->setText(QStringLiteral("Shop X"));
    w->cbCategory->selectCategory(rent);
    QTest::mouseClick(w->btSave, Qt::LeftButton);
    EXPECT_EQ(row(0).mid(0, 2), (QStringList{QStringLiteral("SHOP X"), QStringLiteral("Rent")}));
    EXPECT_EQ(edits->UndoName(), QStringLiteral("Undo Edit Rule"));
    // This reads the catimle table directly, to check what was written and not only what the list
    // shows.
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT pattern || '>' || catid FROM catimle")).toString(),
              QStringLiteral("SHOP X>%1").arg(rent));

    // A refused change says why and changes nothing.
    w->edText->clear();
    QTest::mouseClick(w->btAdd, Qt::LeftButton);
    // The refusal goes to ui.messages, and no row is added.
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("The text of a rule cannot be empty.")});
    EXPECT_EQ(w->Rules->rowCount(), 1);

    QTest::mouseClick(w->btDelete, Qt::LeftButton);
    EXPECT_EQ(w->Rules->rowCount(), 0);
    EXPECT_EQ(edits->UndoName(), QStringLiteral("Undo Delete Rule"));
    // After the undo the list is reloaded before it is read.
    ASSERT_TRUE(edits->Undo().Ok);
    w->Reload();
    EXPECT_EQ(cell(0, TfmRuleEditor::colText), QStringLiteral("SHOP X")) << "undone, the rule is back";
}

TEST_F(RuleEditorTest, ConflictsAreMarkedAndExplained)
{
    add("shop", food);
    add("market", rent);
    // "SHOP" matches the stored text of the first rule, which is in upper case, so rows 0 and 2
    // are marked and "market" in row 1 is not.
    add("SHOP", rent); // the same text for another category
    ASSERT_EQ(w->Rules->rowCount(), 3);
    const QStringList marks{cell(0, TfmRuleEditor::colConflict), cell(1, TfmRuleEditor::colConflict),
                            cell(2, TfmRuleEditor::colConflict)};
    EXPECT_EQ(marks, (QStringList{QStringLiteral("Conflict"), QString(), QStringLiteral("Conflict")}));
    EXPECT_FALSE(w->laConflicts->isHidden());
    EXPECT_TRUE(w->laConflicts->text().startsWith(QStringLiteral("2 rules give their text another category")));
    EXPECT_EQ(w->Rules->index(2, TfmRuleEditor::colText).data(Qt::ToolTipRole).toString(),
              QStringLiteral("The same text is also a rule for Food, which comes first: this rule is not used for it."));
    // A rule is selected by the id kept in column 0 under Qt::UserRole.
    ASSERT_TRUE(w->SelectRule(w->Rules->index(0, 0).data(Qt::UserRole).toInt()));
    EXPECT_FALSE(w->laConflict->isHidden());
    EXPECT_EQ(w->laConflict->text(),
              QStringLiteral("The same text is also a rule for Rent. This rule comes first and is the one used."));
    ASSERT_TRUE(w->SelectRule(w->Rules->index(1, 0).data(Qt::UserRole).toInt()));
    EXPECT_TRUE(w->laConflict->isHidden());
    // The conflict's mark reads on the list's own base colour.
    const QColor mark = w->Rules->index(0, TfmRuleEditor::colConflict).data(Qt::ForegroundRole).value<QBrush>().color();
    // The mark's colour must differ from the list's base colour, or the mark could not be seen.
    EXPECT_NE(mark, w->lvRules->palette().color(QPalette::Base));
}

TEST_F(RuleEditorTest, TryingATextNamesTheRuleTheImportWouldTake)
{
    add("shop", food);
    add("shop online", rent);
    struct Case
    {
        const char *notes;
        const char *answer;
        int selectedRow;
    };
    // The first notes contain both rule texts, and the earlier rule, SHOP, wins. Notes equal to a
    // whole rule text take that rule. With no match the selection stays on row 1 from the case
    // before.
    const Case cases[] = {
        {"card SHOP ONLINE 42", "The rule SHOP gives the category Food.", 0}, // the first rule in order
        {"shop online", "The rule SHOP ONLINE gives the category Rent.", 1},  // the whole notes come first
        {"bakery", "No rule matches these notes.", 1},
    };
    for (const Case &c : cases) {
        w->edTry->setText(QLatin1String(c.notes));
        // Return in the try field runs the try without a click on Try.
        QTest::keyClick(w->edTry, Qt::Key_Return);
        EXPECT_EQ(w->laTryResult->text(), QLatin1String(c.answer)) << c.notes;
        EXPECT_EQ(w->lvRules->currentIndex().row(), c.selectedRow) << c.notes;
    }
}

TEST_F(RuleEditorTest, EveryControlIsNamedAndReachedByKeyboard)
{
    add("shop", food);
    for (QWidget *child : w->findChildren<QWidget *>()) {
        // The combo's inner widgets, hidden widgets and widgets that take no focus need no name of
        // their own.
        if (child->focusPolicy() == Qt::NoFocus || !child->isVisibleTo(w.get()) || child->parent() == w->cbCategory)
            continue;
        if (qobject_cast<QAbstractScrollArea *>(child->parentWidget()) || child->objectName().startsWith(QLatin1String("qt_")))
            continue; // the list's own viewport and scroll bars
        EXPECT_FALSE(child->objectName().isEmpty()) << child->metaObject()->className();
        EXPECT_FALSE(child->accessibleName().isEmpty()) << child->objectName().toStdString();
    }
    w->lvRules->setFocus();
    QList<QWidget *> reached;
    // Twelve Tabs from the list must pass the eight controls below at least once; their order is
    // not checked.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    for (QWidget *expected : std::initializer_list<QWidget *>{
             w->edText, w->cbCategory, w->btAdd, w->btSave, w->btDelete, w->edTry, w->btTry,
             w->ButtonBox->button(QDialogButtonBox::Close)})
        EXPECT_TRUE(reached.contains(expected)) << expected->objectName().toStdString();
    // Escape closes the window as Close does.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(RuleEditorTest, TheSettingsMenuAndTheImportWindowOpenIt)
{
    // The fixture's editor is destroyed, so the modal editor found later can only be the one that
    // was just opened.
    w.reset();
    TfmMain main(*dm);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    edits->AddRule(QStringLiteral("SHOP"), food);
    QStringList seen;
    // closeEditor runs from a timer inside the editor's modal loop. It records the row count and
    // the title, adds a "market" rule with the category id from row 0 under Qt::UserRole + 1, then
    // closes the editor with reject.
    auto closeEditor = [&seen] {
        if (auto *editor = qobject_cast<TfmRuleEditor *>(QApplication::activeModalWidget())) {
            seen << QString::number(editor->Rules->rowCount()) + QLatin1Char(' ') + editor->windowTitle();
            editor->edText->setText(QStringLiteral("market"));
            editor->cbCategory->selectCategory(editor->Rules->index(0, 0).data(Qt::UserRole + 1).toInt());
            editor->AddClick();
            editor->reject();
        }
    };
    QAction *item = main.findChild<QAction *>(QStringLiteral("mnRuleEditor"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("&Category Rules..."));
    // The timer is set before the trigger so that it fires while the editor is open. seen is
    // checked only after trigger returns.
    QTimer::singleShot(50, closeEditor);
    item->trigger();
    EXPECT_EQ(seen, QStringList{QStringLiteral("1 Category Rules")});
    // The Undo item names the rule added inside the editor.
    EXPECT_EQ(main.findChild<QAction *>(QStringLiteral("Undo1"))->text(), QStringLiteral("&Undo Add Rule"))
        << "the Edit menu follows the editor's changes";

    TfmImportTransactions import(*dm);
    import.Open();
    EXPECT_EQ(import.btRules->text(), QStringLiteral("Rules..."));
    QTimer::singleShot(50, closeEditor);
    QTest::mouseClick(import.btRules, Qt::LeftButton);
    EXPECT_EQ(seen.size(), 2);
    // The second opening lists two rules: SHOP and the "market" rule added during the first
    // opening.
    EXPECT_EQ(seen.value(1), QStringLiteral("2 Category Rules"));
}
