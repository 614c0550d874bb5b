/*
 * Tests the transaction editor dialog, TfmTransaction, against the fixture's data module. The
 * areas covered are loading a record into the controls and storing it back, switching between the
 * three type buttons, keeping a category that is missing from the current list, the zero-amount
 * question and its translation, Enter in the amount field, the notes limit, adding a category from
 * the combo, and the static EditTransaction. SetUp builds a fresh editor over *dm after the
 * fixture is ready. TearDown destroys the editor before the fixture tears down. record gives every
 * test the same id and date, so each case differs only in type, amounts, category and notes.
 */
#include "i18n/translator.h"
#include "support/ui_budget_fixture.h"
#include "ui/fm_transaction.h"
#include "ui/widgets/calc_edit.h"
#include "ui/widgets/category_combo.h"

#include <QApplication>
#include <QFile>
#include <QDateEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

struct TransactionEditorTest : TUiBudgetFixture
{
    void SetUp() override
    {
        TUiBudgetFixture::SetUp();
        // The editor is built from *dm, so it must come after the fixture's SetUp has created the
        // data module.
        editor = std::make_unique<TfmTransaction>(*dm);
    }
    void TearDown() override
    {
        // Releasing the editor first means it is gone before the fixture tears down the data
        // module it was built on.
        editor.reset();
        TUiBudgetFixture::TearDown();
    }
    // Amounts are given as text and parsed with money, so a case reads like the values a user
    // would type. Leaving notes out gives an empty QString.
    TTransaction record(int type, const char *in, const char *out, qint32 catid, const QString &notes = {})
    {
        TTransaction t;
        t.FId = 7;
        t.FDate = QDate(2024, 5, 3);
        t.FTransactionType = type;
        t.FAmountIn = money(in);
        t.FAmountOut = money(out);
        t.FCategory = catid;
        t.FNotes = notes;
        return t;
    }
    // Returns the objectName of the first checked type button. It returns an empty string when
    // none is checked, so a load that checks nothing fails the comparison with a readable value.
    QString shownType() const
    {
        for (QRadioButton *rb : {editor->rbOutFlow, editor->rbInFlow, editor->rbRefund})
            if (rb->isChecked())
                return rb->objectName();
        return {};
    }
    std::unique_ptr<TfmTransaction> editor;
};

TEST_F(TransactionEditorTest, ShowsTheRecordAndStoresItBack)
{
    // The first four fields are what gets loaded. radio, category and amount are what the editor
    // must show. The last three are what StoreTransaction must write. The cases use type 1 as
    // expense, 2 as income and 3 as refund.
    struct TCase { int type; const char *in, *out; int cat; const char *radio, *category, *amount; int storedType; const char *storedIn, *storedOut; };
    // cat: 1 food, 2 salary
    const TCase cases[] = {
        {1, "0", "12.50", 1, "rbOutFlow", "Food", "12.50", 1, "0", "12.50"},
        {2, "100", "0", 2, "rbInFlow", "Salary", "100.00", 2, "100", "0"},
        {3, "4", "0", 1, "rbRefund", "Food", "4.00", 3, "4", "0"},
        // type 0, net inflow, expense category: a refund of the net amount
        {0, "30", "10", 1, "rbRefund", "Food", "20.00", 3, "20", "0"},
        {0, "0", "9", 0, "rbOutFlow", "Unknown", "9.00", 1, "0", "9"},
        // a refund without a category to come back to opens as the income it is
        {3, "4", "0", 0, "rbInFlow", "Unknown", "4.00", 2, "4", "0"},
    };
    // Each case gets a new editor, so the category position remembered for each list cannot carry
    // over from one case to the next.
    for (const TCase &c : cases) {
        editor = std::make_unique<TfmTransaction>(*dm);
        // Case code 1 maps to the fixture's food id, 2 to salary, and anything else to 0, which
        // the editor shows as Unknown.
        const qint32 catid = c.cat == 1 ? food : c.cat == 2 ? salary : 0;
        TTransaction t = record(c.type, c.in, c.out, catid, QStringLiteral("note"));
        editor->LoadTransaction(t);
        EXPECT_EQ(shownType(), QLatin1String(c.radio)) << c.radio;
        EXPECT_EQ(editor->cbCategory->currentText(), QLatin1String(c.category));
        EXPECT_EQ(editor->edAmount->text(), QLatin1String(c.amount));
        EXPECT_EQ(editor->edDate->date(), QDate(2024, 5, 3));
        EXPECT_EQ(editor->edNotes->toPlainText(), QStringLiteral("note"));
        // The target starts with type 0, zero amounts and no category, so the stored type, amounts
        // and category can only have come from the editor.
        TTransaction out = record(0, "0", "0", 0);
        editor->StoreTransaction(out);
        EXPECT_EQ(out.FTransactionType, c.storedType) << c.radio;
        EXPECT_EQ(out.FAmountIn, money(c.storedIn));
        EXPECT_EQ(out.FAmountOut, money(c.storedOut));
        EXPECT_EQ(out.FCategory, catid);
        EXPECT_EQ(out.FNotes, QStringLiteral("note"));
        EXPECT_EQ(out.FDate, QDate(2024, 5, 3));
    }
}

// Worked trace: an income of 100 under Salary is switched to expense, so it is stored as type 1
// with 100 out and nothing in. The expense list has no remembered choice yet, so it shows Unknown.
TEST_F(TransactionEditorTest, TypeSwitchingRemembersThePositionOfEachList)
{
    TTransaction t = record(2, "100", "0", salary);
    editor->LoadTransaction(t);
    editor->rbOutFlow->click();
    EXPECT_EQ(editor->cbCategory->currentText(), QStringLiteral("Unknown")) << "first visit of the expense list";
    TTransaction stored;
    editor->StoreTransaction(stored);
    EXPECT_EQ(stored.FTransactionType, 1);
    EXPECT_EQ(stored.FAmountOut, money("100"));
    EXPECT_EQ(stored.FAmountIn, Money());

    // Choosing Rent in the expense list is remembered. Going back to income restores Salary, and
    // refund shows Rent because it uses the same list as expense.
    editor->cbCategory->setCurrentIndex(editor->cbCategory->findText(QStringLiteral("Rent")));
    editor->rbInFlow->click();
    EXPECT_EQ(editor->cbCategory->currentText(), QStringLiteral("Salary"));
    editor->rbRefund->click();
    EXPECT_EQ(editor->cbCategory->currentText(), QStringLiteral("Rent"));
    editor->rbOutFlow->click();
    EXPECT_EQ(editor->cbCategory->currentText(), QStringLiteral("Rent")) << "expense and refund share a list";
    editor->StoreTransaction(stored);
    EXPECT_EQ(stored.FCategory, rent);
}

// Salary is not in the expense list, so the combo has no current row (-1) and shows the name only
// as placeholder text. The id is still stored unchanged.
TEST_F(TransactionEditorTest, ACategoryMissingFromItsListIsKept)
{
    // An expense filed under an income category: the expense list lacks it.
    TTransaction t = record(1, "0", "15", salary);
    editor->LoadTransaction(t);
    EXPECT_EQ(editor->cbCategory->currentIndex(), -1);
    EXPECT_EQ(editor->cbCategory->placeholderText(), QStringLiteral("Salary"));
    TTransaction stored;
    editor->StoreTransaction(stored);
    EXPECT_EQ(stored.FCategory, salary);
    EXPECT_EQ(stored.FAmountOut, money("15"));

    // Refund uses the expense list too, so the kept category survives the switch. A real selection
    // afterwards replaces it.
    editor->rbRefund->click();
    editor->StoreTransaction(stored);
    EXPECT_EQ(stored.FCategory, salary) << "switching to the same list keeps it";

    editor->cbCategory->setCurrentIndex(editor->cbCategory->findText(QStringLiteral("Food")));
    editor->StoreTransaction(stored);
    EXPECT_EQ(stored.FCategory, food) << "the user's choice wins";
}

// Clicking Save runs the question modally. The zero-delay timer fires inside that modal loop,
// records the text and the default button, then presses Return, which answers with the default.
TEST_F(TransactionEditorTest, ZeroAmountAsksWithNoAsTheDefault)
{
    TTransaction t = record(1, "0", "0", food);
    editor->LoadTransaction(t);
    editor->show();
    QString asked;
    bool noIsDefault = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->text();
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        QTest::keyClick(box, Qt::Key_Return);
    });
    editor->btSave->click();
    EXPECT_EQ(asked, QStringLiteral("The transaction amount was not set. Continue?"));
    EXPECT_TRUE(noIsDefault);
    // Answering No leaves the dialog open and its result Rejected.
    EXPECT_TRUE(editor->isVisible()) << "No keeps the editor open";
    EXPECT_EQ(editor->result(), QDialog::Rejected);

    // Replacing ConfirmZeroAmount bypasses the message box, so the second Save is accepted without
    // any modal loop.
    editor->ConfirmZeroAmount = [] { return true; };
    editor->btSave->click();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
}

// Writes a language file into the fixture's directory, registers that directory with the
// translator and switches to the new language. This happens before the editor is built, so the
// editor starts with the translated texts.
TEST_F(TransactionEditorTest, TheZeroAmountQuestionFollowsTheLanguage)
{
    QFile lng(QDir(dir).filePath(QStringLiteral("xx.lng")));
    ASSERT_TRUE(lng.open(QIODevice::WriteOnly));
    lng.write("[TfmMain]\r\n29118=Kein Betrag. Weiter?\r\n[TfmTransaction]\r\n28006=&Sichern\r\n");
    lng.close();
    ParlexTranslator().InsertPath(dir);
    ASSERT_TRUE(ParlexTranslator().SetLanguage(QStringLiteral("xx")));
    TfmTransaction translated(*dm);
    QString asked;
    translated.show();
    // reject closes the question, so the zero-amount save goes no further and the click returns.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->text();
        box->reject();
    });
    translated.btSave->click();
    // Switching back to English restores the language for later tests. It also checks that the
    // already-built editor retranslates its Save caption when the language changes.
    ParlexTranslator().SetLanguage(QStringLiteral("en"));
    EXPECT_EQ(translated.btSave->text(), QStringLiteral("&Save"));
    EXPECT_EQ(asked, QStringLiteral("Kein Betrag. Weiter?"));
}

// ConfirmZeroAmount counts its calls and answers no. Return with a zero amount must ask once, keep
// the dialog open and move focus on to the category combo.
TEST_F(TransactionEditorTest, EnterInTheAmountSaves)
{
    int asked = 0;
    editor->ConfirmZeroAmount = [&] { return ++asked, false; };
    TTransaction t = record(1, "0", "0", food);
    editor->LoadTransaction(t);
    editor->show();
    editor->edAmount->setFocus();
    QTest::keyClick(editor->edAmount, Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->focusWidget(), editor->cbCategory);
    // With an amount of 5, Return saves at once, and the count stays at 1 because a nonzero amount
    // is never questioned.
    editor->edAmount->setValue(money("5"));
    QTest::keyClick(editor->edAmount, Qt::Key_Return);
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(asked, 1);
}

// The limit is enforced twice: the control cuts 250 typed characters down to MaxNotesLength, and
// the stored record carries the same length.
TEST_F(TransactionEditorTest, NotesStopAtTwoHundredCharacters)
{
    editor->edNotes->setPlainText(QString(250, QLatin1Char('n')));
    EXPECT_EQ(editor->edNotes->toPlainText().size(), MaxNotesLength);
    TTransaction stored;
    editor->StoreTransaction(stored);
    EXPECT_EQ(stored.FNotes.size(), MaxNotesLength);
}

TEST_F(TransactionEditorTest, AddNewSelectsTheNewCategoryOrGoesBack)
{
    TTransaction t = record(1, "0", "3", rent);
    editor->LoadTransaction(t);
    TCategoryCombo *combo = editor->cbCategory;
    // The last row of the combo is the add-new entry. addNewChosen carries the row that was
    // current before it was picked.
    const int addNew = combo->count() - 1;

    // An AddCategory that returns 0 means nothing was made, so the combo goes back to the row the
    // signal names, here Rent.
    editor->AddCategory = [](int) { return 0; };
    combo->setCurrentIndex(addNew);
    Q_EMIT combo->addNewChosen(combo->findText(QStringLiteral("Rent")));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Rent"));

    int askedType = 0;
    // After switching to refund, the owner is asked with type 3. It returns a new category created
    // with kind 1, and the combo selects it by name.
    editor->AddCategory = [&](int type) {
        askedType = type;
        return addCategory(QStringLiteral("Books"), 1);
    };
    editor->rbRefund->click();
    combo->setCurrentIndex(addNew);
    Q_EMIT combo->addNewChosen(combo->findText(QStringLiteral("Rent")));
    EXPECT_EQ(askedType, 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Books"));
}

TEST_F(TransactionEditorTest, StaticEditLeavesTheRecordAloneOnCancel)
{
    TTransaction t = record(1, "0", "12", food, QStringLiteral("keep"));
    // EditTransaction runs the dialog modally, so the timer reaches it through activeModalWidget.
    // Notes typed before Cancel must not reach the record, and the call returns false.
    QTimer::singleShot(0, [] {
        auto *w = qobject_cast<TfmTransaction *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->edNotes->setPlainText(QStringLiteral("changed"));
        w->btCancel->click();
    });
    EXPECT_FALSE(TfmTransaction::EditTransaction(*dm, t));
    EXPECT_EQ(t.FNotes, QStringLiteral("keep"));

    // This time Save copies the changed notes into the record and returns true. The expense amount
    // of 12 passes through unchanged.
    QTimer::singleShot(0, [] {
        auto *w = qobject_cast<TfmTransaction *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->edNotes->setPlainText(QStringLiteral("changed"));
        w->btSave->click();
    });
    EXPECT_TRUE(TfmTransaction::EditTransaction(*dm, t));
    EXPECT_EQ(t.FNotes, QStringLiteral("changed"));
    EXPECT_EQ(t.FAmountOut, money("12"));
}

} // namespace
