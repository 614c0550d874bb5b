/*
 * Tests the category combo box and the swatch geometry it paints with, using the data module and
 * category ids (rent, salary, bonus) from the budget fixture. The combo is built for one category
 * kind and lists "Unknown", that kind's categories and a closing "Add new..." row. Selection goes
 * by category id, and switching kind rebuilds the list and clears the selection. Choosing "Add
 * new..." raises addNewChosen with the row that was current before. Coloured categories get a
 * swatch placed by SwatchGeometry, which is checked directly against a table of cell sizes.
 */
#include "support/ui_budget_fixture.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/swatch.h"

#include <QAbstractItemView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>

namespace {

struct CategoryComboTest : TUiBudgetFixture
{
    // Collects every row's text in order, so whole lists, the fixed first and last rows included,
    // can be compared at once.
    QStringList items(const QComboBox &c)
    {
        QStringList out;
        for (int i = 0; i < c.count(); ++i)
            out << c.itemText(i);
        return out;
    }
};

TEST_F(CategoryComboTest, ListsTheCategoriesOfItsKindAndSelectsById)
{
    TCategoryCombo combo(*dm, 1);
    EXPECT_EQ(items(combo), (QStringList{"Unknown", "Food", "Rent", "Add new..."}));
    // A freshly built combo has nothing selected until selectCategory is called.
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(combo.selectCategory(rent));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Rent"));
    EXPECT_EQ(combo.categoryId(), rent);
    // A failed selectCategory returns false and leaves the earlier selection in place, as the next
    // check shows.
    EXPECT_FALSE(combo.selectCategory(salary)) << "an income category is not in the expense list";
    EXPECT_EQ(combo.categoryId(), rent);

    // Switching kind rebuilds the list and drops the selection, so categoryId falls back to 0.
    combo.setKind(2);
    EXPECT_EQ(items(combo), (QStringList{"Unknown", "Bonus", "Salary", "Add new..."}));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.categoryId(), 0);
    // Each row's item data carries its category id; row 1 is the first category after "Unknown".
    EXPECT_EQ(combo.itemData(1).toInt(), bonus);
}

TEST_F(CategoryComboTest, ChoosingAddNewIsSignalledWithThePreviousPosition)
{
    TCategoryCombo combo(*dm, 1);
    combo.show();
    // The popup is shown only once the combo is on screen, so its view window has a real size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    combo.setCurrentIndex(2);
    QSignalSpy added(&combo, &TCategoryCombo::addNewChosen);
    combo.showPopup();
    // The popup is 1.5 times the combo width in integer arithmetic: a 201-pixel combo gives 201 *
    // 15 / 10 = 301.
    EXPECT_EQ(combo.view()->window()->width(), combo.width() * 15 / 10);
    combo.setCurrentIndex(3);
    // setCurrentIndex does not emit activated, so the test emits it for row 3, "Add new..."; the
    // signal must report row 2, the row selected before.
    Q_EMIT combo.activated(3);
    combo.hidePopup();
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().first().toInt(), 2);
    // Activating an ordinary row must not raise addNewChosen again.
    Q_EMIT combo.activated(1);
    EXPECT_EQ(added.count(), 1);
}

TEST_F(CategoryComboTest, ColouredCategoriesShowASwatchAtTheRight)
{
    TCategory red;
    red.FName = QStringLiteral("Car");
    red.FCategoryType = 1;
    red.FBackColor = 0x0000FF; // BBGGRR
    red.FColor = 0x000000;
    dm->AddCategory(red, true);
    TCategoryCombo combo(*dm, 1);
    // Car lands among the expense categories in name order, after the fixed "Unknown" row.
    ASSERT_EQ(items(combo), (QStringList{"Unknown", "Car", "Food", "Rent", "Add new..."}));

    auto paintRow = [&](int row) {
        // The image is filled green first, so any pixel the delegate leaves unpainted stands out.
        QImage image(120, TCategoryCombo::ItemHeight, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter p(&image);
        QStyleOptionViewItem option;
        option.initFrom(&combo);
        option.rect = image.rect();
        // Selection is cleared so the highlight does not cover the swatch colour being sampled.
        option.state &= ~QStyle::State_Selected;
        combo.itemDelegate()->paint(&p, option, combo.model()->index(row, 0));
        p.end();
        return image;
    };
    // The sample point comes from the same SwatchGeometry the delegate uses for a 120-pixel-wide
    // row.
    const QPoint centre = SwatchGeometry(QRect(0, 0, 120, TCategoryCombo::ItemHeight)).rect.center();
    EXPECT_EQ(paintRow(1).pixelColor(centre), QColor(Qt::red)) << "Car has its own colour";
    EXPECT_NE(paintRow(2).pixelColor(centre), QColor(Qt::red));
    // A category without a colour leaves the row background, the palette's Base colour, under the
    // swatch area instead of the green fill.
    EXPECT_EQ(paintRow(2).pixelColor(centre), combo.palette().color(QPalette::Base)) << "Food has none";
    EXPECT_EQ(combo.view()->sizeHintForRow(0), TCategoryCombo::ItemHeight);
}

TEST(Swatch, SizeAndCornersFollowTheCell)
{
    struct TCase { QRect cell; QRect swatch; int radius; };
    // Each swatch sits one pixel inside the right and top edges: a 100x15 cell gives a 13x13
    // square at x 86, ending at x 98 just inside the cell's right edge at 99. A 6-wide cell
    // narrows it to 4 pixels; a 2-wide cell leaves no room, giving an empty rect and radius 0.
    const TCase cases[] = {
        {QRect(0, 0, 100, 15), QRect(86, 1, 13, 13), 4},
        {QRect(10, 20, 100, 11), QRect(100, 21, 9, 9), 3},
        {QRect(0, 0, 6, 15), QRect(1, 1, 4, 13), 1},
        {QRect(0, 0, 100, 4), QRect(97, 1, 2, 2), 1},
        {QRect(0, 0, 2, 15), QRect(), 0},
    };
    for (const TCase &c : cases) {
        const TSwatchGeometry g = SwatchGeometry(c.cell);
        EXPECT_EQ(g.rect, c.swatch) << c.cell.width() << "x" << c.cell.height();
        EXPECT_EQ(g.radius, c.radius) << c.cell.width() << "x" << c.cell.height();
        // Right to left the text starts at the right: the swatch ends one pixel inside the left edge.
        const TSwatchGeometry mirrored = SwatchGeometry(c.cell, Qt::RightToLeft);
        // The mirrored swatch moves so its left edge is at cell.x() + 1: the 10,20 cell's swatch
        // goes from x 100 to x 11, keeping its size.
        EXPECT_EQ(mirrored.rect, c.swatch.isEmpty() ? QRect() : c.swatch.translated(c.cell.x() + 1 - c.swatch.x(), 0));
    }
}

} // namespace
