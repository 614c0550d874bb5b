/*
 * Tests TTransactionFields, the widget that holds the type buttons, date, category combo, amount
 * and notes. It also tests the free functions FieldValuesOf and AssignFieldValues, which convert
 * between a TTransaction and TTransactionFieldValues. Values go in through setValues and come back
 * through values(). Between those calls, type clicks swap the category list, keep one remembered
 * choice per list and emit typeChanged. Owners reach in through the AddCategory callback,
 * setMaxNotes, the amountEntered signal, and layout hooks for their own controls. fitTypes decides
 * whether Refund moves below the other two buttons.
 */
#include "support/ui_budget_fixture.h"
#include "ui/widgets/calc_edit.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/transaction_fields.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

struct TransactionFieldsTest : TUiBudgetFixture
{
    void SetUp() override
    {
        TUiBudgetFixture::SetUp();
        fields = std::make_unique<TTransactionFields>(*dm);
    }
    void TearDown() override
    {
        fields.reset();
        TUiBudgetFixture::TearDown();
    }
    std::unique_ptr<TTransactionFields> fields;
};

TEST_F(TransactionFieldsTest, ShowsWhatItIsGivenAndHandsItBack)
{
    struct TCase
    {
        int type;
        QDate date;
        // Case category codes index the ids array built in the loop, where 0 means no category.
        int category; // 1 food, 2 salary, 3 rent
        const char *amount;
        // shown and handed back
        const char *radio, *categoryText;
        QDate shownDate;
        int typeBack;
        int categoryBack;
    };
    // today is the day the fields are expected to show for a missing or rejected date, so the
    // fixture's clock must match it.
    const QDate may3(2024, 5, 3), today(2024, 5, 15);
    const TCase cases[] = {
        {1, may3, 1, "12.50", "rbOutFlow", "Food", may3, 1, 1},
        {2, may3, 2, "100", "rbInFlow", "Salary", may3, 2, 2},
        {3, may3, 3, "4", "rbRefund", "Rent", may3, 3, 3},
        // no date, no known type: today, an expense
        {0, QDate(), 1, "1", "rbOutFlow", "Food", today, 1, 1},
        {7, QDate(1066, 10, 14), 0, "1", "rbOutFlow", "Unknown", today, 1, 0},
        // an income category with an expense: shown as a hint, handed back unchanged
        {1, may3, 2, "9", "rbOutFlow", "", may3, 1, 2},
    };
    for (const TCase &c : cases) {
        fields = std::make_unique<TTransactionFields>(*dm);
        // Index 0 stays 0, so a case with category code 0 sends no category.
        const qint32 ids[] = {0, food, salary, rent};
        TTransactionFieldValues v;
        v.Type = c.type;
        v.Date = c.date;
        v.CategoryId = ids[c.category];
        // The notes vary per case, so a value left over from an earlier case would be caught.
        v.Notes = QStringLiteral("note %1").arg(c.type);
        v.Amount = money(c.amount);
        fields->setValues(v);
        // Checks income and refund first and falls back to expense when neither is checked,
        // mirroring the expense default in the cases.
        const QString radio = fields->rbInFlow->isChecked()   ? QStringLiteral("rbInFlow")
                              : fields->rbRefund->isChecked() ? QStringLiteral("rbRefund")
                                                              : QStringLiteral("rbOutFlow");
        EXPECT_EQ(radio, QLatin1String(c.radio)) << c.type;
        EXPECT_EQ(fields->cbCategory->currentText(), QLatin1String(c.categoryText)) << c.type;
        EXPECT_EQ(fields->edDate->date(), c.shownDate) << c.type;
        EXPECT_EQ(fields->edAmount->value(), money(c.amount)) << c.type;
        EXPECT_EQ(fields->edNotes->toPlainText(), v.Notes);

        // values() must give back what was shown, not what went in: a rejected date comes back as
        // today and an unknown type as 1.
        const TTransactionFieldValues back = fields->values();
        EXPECT_EQ(back.Type, c.typeBack) << c.type;
        EXPECT_EQ(back.Date, c.shownDate) << c.type;
        EXPECT_EQ(back.CategoryId, ids[c.categoryBack]) << c.type;
        EXPECT_EQ(back.Notes, v.Notes);
        EXPECT_EQ(back.Amount, money(c.amount)) << c.type;
    }
}

TEST_F(TransactionFieldsTest, EachTypeShowsItsCategoriesAndRemembersItsChoice)
{
    TTransactionFieldValues v;
    v.CategoryId = rent;
    fields->setValues(v);
    // The spy is attached after setValues, so only the clicks below are counted.
    QSignalSpy typeChanges(fields.get(), &TTransactionFields::typeChanged);

    // Income uses list kind 2, which lacks Rent. Selecting Bonus there becomes the income list's
    // remembered choice.
    fields->rbInFlow->click();
    EXPECT_EQ(fields->cbCategory->kind(), 2);
    EXPECT_EQ(fields->cbCategory->findText(QStringLiteral("Rent")), -1);
    ASSERT_TRUE(fields->cbCategory->selectCategory(bonus));

    // A refund goes back to an expense category: the expense list and its choice.
    fields->rbRefund->click();
    EXPECT_EQ(fields->cbCategory->kind(), 1);
    EXPECT_EQ(fields->values().CategoryId, rent);
    EXPECT_EQ(fields->values().Type, 3);
    fields->rbOutFlow->click();
    EXPECT_EQ(fields->values().CategoryId, rent);

    fields->rbInFlow->click();
    EXPECT_EQ(fields->values().CategoryId, bonus);
    // Worked count: the clicks go to income, refund, expense and income, giving four changes. The
    // second change carries type 3.
    EXPECT_EQ(typeChanges.size(), 4);
    EXPECT_EQ(typeChanges.at(1).at(0).toInt(), 3);
}

// AddCategory records each type it is asked for and returns whatever made holds at that moment.
TEST_F(TransactionFieldsTest, AddNewAsksItsOwnerAndFallsBackWhenNothingWasMade)
{
    TTransactionFieldValues v;
    v.Type = 3;
    v.CategoryId = food;
    fields->setValues(v);
    QList<int> askedTypes;
    qint32 made = 0;
    fields->AddCategory = [&](int type) {
        askedTypes << type;
        return made;
    };
    TCategoryCombo *combo = fields->cbCategory;
    const int foodRow = combo->currentIndex();
    // Picking the last row, the add-new entry, then emitting addNewChosen with the previous row
    // imitates the combo's own sequence.
    combo->setCurrentIndex(combo->count() - 1);
    Q_EMIT combo->addNewChosen(foodRow);
    // made is still 0, meaning nothing was created, so the selection falls back to Food, the row
    // the signal named.
    EXPECT_EQ(fields->values().CategoryId, food);

    made = addCategory(QStringLiteral("Garden"), 1);
    combo->setCurrentIndex(combo->count() - 1);
    Q_EMIT combo->addNewChosen(foodRow);
    EXPECT_EQ(fields->values().CategoryId, made);
    // Both requests carry the refund type 3, not the list kind the combo shows.
    EXPECT_EQ(askedTypes, (QList<int>{3, 3}));
}

TEST_F(TransactionFieldsTest, NotesStopAtTheLimitAndEnterInTheAmountIsSignalled)
{
    // A limit of 5 cuts eight characters to five. Lowering the limit afterwards trims the text
    // already there.
    fields->setMaxNotes(5);
    fields->edNotes->setPlainText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(fields->values().Notes, QStringLiteral("abcde"));
    fields->setMaxNotes(3);
    EXPECT_EQ(fields->edNotes->toPlainText(), QStringLiteral("abc"));

    QSignalSpy entered(fields.get(), &TTransactionFields::amountEntered);
    fields->show();
    fields->edAmount->setFocus();
    fields->edAmount->setText(QStringLiteral("12.5"));
    // Return in the amount field emits amountEntered once. The typed 12.5 is read as the amount
    // 12.50.
    QTest::keyClick(fields->edAmount, Qt::Key_Return);
    EXPECT_EQ(entered.size(), 1);
    EXPECT_EQ(fields->values().Amount, money("12.50"));

    // Text that is no amount is never taken as one.
    fields->edAmount->setText(QStringLiteral("12..5"));
    EXPECT_FALSE(fields->edAmount->checkInput());
}

// Owners add their own widgets through hooks. The marker must sit left of the type row and the
// extra label right of the date. The inserted row must fall between the date and the category, and
// a row with no label must sit under the amount and line up with it.
TEST_F(TransactionFieldsTest, OwnersPlaceTheirControlsBetweenTheFields)
{
    auto *marker = new QLabel(QStringLiteral("*"));
    auto *today = new QLabel(QStringLiteral("today"));
    auto *endLabel = new QLabel(QStringLiteral("end"));
    auto *end = new QDateEdit;
    auto *hold = new QLabel(QStringLiteral("hold"));
    fields->setMarker(marker);
    fields->addBesideDate(today);
    fields->insertRowAfterDate(endLabel, end);
    fields->addRow(nullptr, hold);
    fields->laDate->setText(QStringLiteral("Date:"));
    fields->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fields.get()));
    // Maps each widget's origin into the fields' coordinates, because the widgets sit in nested
    // layouts where their own y values are not comparable.
    auto top = [this](QWidget *w) { return w->mapTo(fields.get(), QPoint(0, 0)).y(); };
    EXPECT_LT(marker->x(), fields->rbOutFlow->x());
    EXPECT_GT(today->x(), fields->edDate->x());
    EXPECT_LT(top(fields->edDate), top(end));
    EXPECT_LT(top(end), top(fields->cbCategory));
    EXPECT_LT(top(fields->edAmount), top(hold));
    EXPECT_EQ(hold->x(), fields->edAmount->x());
}

// Long captions make the width needed for all three buttons predictable: three times one button's
// hint.
TEST_F(TransactionFieldsTest, RefundGoesBelowWhenTheTypesDoNotFit)
{
    for (QRadioButton *rb : {fields->rbOutFlow, fields->rbInFlow, fields->rbRefund})
        rb->setText(QStringLiteral("A long type caption"));
    fields->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fields.get()));
    // The height is measured before any fitTypes call, as the height of a single row of types.
    const int rowHeight = fields->sizeHint().height();
    const int all = fields->rbOutFlow->sizeHint().width() * 3;
    const struct
    {
        int width;
        bool below;
    } cases[] = {{all / 2, true}, {all * 2, false}, {all - 1, true}, {all / 3, true}, {all + 100, false}};
    for (const auto &c : cases) {
        fields->fitTypes(c.width);
        fields->adjustSize();
        QApplication::processEvents();
        EXPECT_EQ(fields->rbRefund->y() > fields->rbOutFlow->y(), c.below) << c.width;
        EXPECT_EQ(fields->sizeHint().height() > rowHeight, c.below) << c.width;
        EXPECT_EQ(fields->rbRefund->x() == fields->rbOutFlow->x(), c.below) << c.width;
    }
    // The keyboard order stays Expense, Income, Refund wherever Refund stands.
    EXPECT_EQ(fields->rbInFlow->nextInFocusChain(), fields->rbRefund);
}

// FieldValuesOf takes the amount from the out side for type 1 and from the in side for types 2 and
// 3. AssignFieldValues writes it back to the same side.
TEST(TransactionFieldValues, TakeTheAmountInTheDirectionOfTheType)
{
    const struct
    {
        int type;
        const char *in, *out, *shown;
    } cases[] = {{1, "0", "12.5", "12.5"}, {2, "100", "0", "100"}, {3, "4", "0", "4"}};
    for (const auto &c : cases) {
        TTransaction record;
        record.FTransactionType = c.type;
        record.FDate = QDate(2024, 5, 3);
        record.FCategory = 5;
        record.FNotes = QStringLiteral("n");
        record.FAmountIn = money(c.in);
        record.FAmountOut = money(c.out);
        const TTransactionFieldValues v = FieldValuesOf(record);
        EXPECT_EQ(v.Type, c.type);
        EXPECT_EQ(v.Amount, money(c.shown)) << c.type;

        TTransaction back;
        // Both sides start at 99, so the checks prove AssignFieldValues also clears the side the
        // type does not use back to zero.
        back.FAmountIn = money("99");
        back.FAmountOut = money("99");
        AssignFieldValues(v, back);
        EXPECT_EQ(back.FTransactionType, c.type);
        EXPECT_EQ(back.FDate, record.FDate);
        EXPECT_EQ(back.FCategory, 5);
        EXPECT_EQ(back.FNotes, QStringLiteral("n"));
        EXPECT_EQ(back.FAmountIn, record.FAmountIn) << c.type;
        EXPECT_EQ(back.FAmountOut, record.FAmountOut) << c.type;
    }
}

} // namespace
