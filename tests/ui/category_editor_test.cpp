// The category editor and the replacement dialog, driven without exec() where
// possible and through the real modal dialogs from the main window.
#include "i18n/translator.h"
#include "support/main_window_fixture.h"
#include "ui/main/category_commands.h"
#include "ui/fm_category.h"
#include "ui/fm_replace_deleting_category.h"
#include "ui/widgets/color_shape.h"
#include "ui/widgets/preset_color_grid.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

namespace {
// Builds a record from name, type, back colour and group; every other field keeps its default.
TCategory category(const QString &name, int type, TColor back, const QString &group = {})
{
    TCategory c;
    c.FName = name;
    c.FCategoryType = type;
    c.FBackColor = back;
    c.FGroupName = group;
    return c;
}

struct Editor : ::testing::Test
{
    TfmCategory dialog;
    QStringList messages;
    // Lower case "food" lets the name checks try a rename that changes letter case only; food and
    // tax share the same coloured value.
    TCategory food = category(QStringLiteral("food"), 1, 0x04CC99FF);
    TCategory rent = category(QStringLiteral("Rent"), 1, clWindow);
    TCategory pay = category(QStringLiteral("Pay"), 2, 0x00123456);
    TCategory tax = category(QStringLiteral("Tax"), 1, 0x04CC99FF);
    QList<TCategory *> all{&food, &rent, &pay, &tax};

    Editor()
    {
        // Routes the editor's messages into a list, so tests check the text without a modal box.
        dialog.ShowMessageHook = [this](const QString &text) { messages << text; };
    }
    // Load, optionally act, save; the stored record.
    TCategory roundTrip(const TCategory &start, const std::function<void()> &act = {})
    {
        // Loads with the "Home" group offered and false as the last argument, under which the
        // title test sees "Edit category" and a hidden save-and-add button.
        dialog.LoadCategory(start, all, {QStringLiteral("Home")}, false);
        if (act)
            act();
        // SaveClick(0) is the plain save, ending with result mrSaved; SaveClick(1), used by the
        // name checks, ends with mrSavedAddMore.
        dialog.SaveClick(0);
        // The editor writes into a copy of the start record, so fields it does not edit come back
        // unchanged.
        TCategory out = start;
        dialog.StoreCategory(out);
        return out;
    }
};
} // namespace

TEST_F(Editor, ColoursRoundTripWithTheirMarks)
{
    // The first two stored values differ only in their top byte: only the first is recognised as
    // preset 11, the second loads ticked but with no grid square selected.
    struct Case
    {
        TColor stored;
        bool checked;
        int preset;
    } cases[] = {
        {0x04CC99FF, true, 11},  // a preset keeps its marker and is selected in the grid
        {0x00CC99FF, true, -1},  // the same shade chosen in the colour dialog is no preset
        {0x00123456, true, -1},
        {clWindow, false, -1},
    };
    for (const Case &c : cases) {
        // Failures print the stored colour of the case.
        SCOPED_TRACE(c.stored);
        const TCategory out = roundTrip(category(QStringLiteral("Food"), 1, c.stored));
        EXPECT_EQ(dialog.ckColor->isChecked(), c.checked);
        EXPECT_EQ(dialog.ColorGroup->currentIndex(), c.preset);
        EXPECT_EQ(out.FBackColor, c.stored);
        EXPECT_EQ(dialog.result(), TfmCategory::mrSaved);
    }
    // Confirms that grid index 11 in the table really holds that stored value.
    EXPECT_EQ(presetColors().at(11), TColor(0x04CC99FF));
}

TEST_F(Editor, ColourChoices)
{
    // Ticking the box without a preset gives the last preset; unticking removes the colour.
    TCategory out = roundTrip(rent, [this] { dialog.ckColor->click(); });
    // Ticking with no preset selected stores LastPresetColor.
    EXPECT_EQ(out.FBackColor, LastPresetColor);
    out = roundTrip(food, [this] { dialog.ckColor->click(); });
    // Unticking removes the colour, storing clWindow.
    EXPECT_EQ(out.FBackColor, clWindow);
    // Ticking again brings back the selected preset.
    out = roundTrip(food, [this] {
        dialog.ckColor->click();
        dialog.ckColor->click();
    });
    EXPECT_EQ(out.FBackColor, TColor(0x04CC99FF));
    // A preset clicked in the grid.
    out = roundTrip(rent, [this] {
        // squareRect(0) is the first preset square; a click on its centre both selects the colour
        // and ticks the box.
        const QRect square = dialog.ColorGroup->squareRect(0);
        QTest::mouseClick(dialog.ColorGroup, Qt::LeftButton, {}, square.center());
    });
    EXPECT_EQ(out.FBackColor, TColor(0x04999999));
    EXPECT_TRUE(dialog.ckColor->isChecked());

    // The colour dialog opens on the swatch colour; a confirmed colour is custom.
    QColor offered;
    // The hook replaces the real colour dialog, records the colour it was opened with and confirms
    // a fixed colour.
    dialog.ChooseColorHook = [&](const QColor &current, const QStringList &) -> std::optional<QColor> {
        offered = current;
        return QColor(0x12, 0x34, 0x56);
    };
    out = roundTrip(rent, [this] { Q_EMIT dialog.shColor->released(); });
    // Rent had no colour; the dialog opens on the swatch colour, which is white here.
    EXPECT_EQ(offered, QColor(Qt::white)) << "the last preset before the dialog";
    // The confirmed colour is stored with red in the low byte and a zero top byte, marking it
    // custom, so no grid square stays selected.
    EXPECT_EQ(out.FBackColor, TColor(0x00563412));
    EXPECT_TRUE(dialog.ckColor->isChecked());
    EXPECT_EQ(dialog.ColorGroup->currentIndex(), -1);
    // Cancelled: the colour stays.
    dialog.ChooseColorHook = [](const QColor &, const QStringList &) { return std::optional<QColor>(); };
    // After a cancel, food keeps its preset colour unchanged.
    out = roundTrip(food, [this] { Q_EMIT dialog.shColor->released(); });
    EXPECT_EQ(out.FBackColor, TColor(0x04CC99FF));
}

TEST_F(Editor, CustomColoursListEachColourOnce)
{
    // Food and tax share one colour, so only two entries appear: values in hex without leading
    // zeros, and the uncoloured rent adds none.
    dialog.LoadCategory(rent, all, {}, true);
    EXPECT_EQ(dialog.CustomColorEntries(),
              (QStringList{QStringLiteral("ColorA=4CC99FF"), QStringLiteral("ColorB=123456")}));
}

TEST_F(Editor, NamesAreCheckedBeforeSaving)
{
    // The table shows the rules: a name that is blank after trimming is refused; a match with
    // another category ignores letter case; retyping the loaded name with trailing spaces is
    // accepted; trailing spaces are dropped on save while leading ones are kept.
    struct Case
    {
        const char *existing;
        const char *typed;
        const char *message; // nullptr: saved
        const char *saved;
    } cases[] = {
        {"", "   ", "Category name should not be empty.", nullptr},
        {"", "RENT", "Category \"RENT\" already exists.", nullptr},
        {"food", "Food", "Category \"Food\" already exists.", nullptr}, // a change of letter case only
        {"food", "food  ", nullptr, "food"},
        {"", "  Rent2  ", nullptr, "  Rent2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        // The result is reset so a save in one case cannot pass the next.
        dialog.setResult(0);
        dialog.LoadCategory(category(QLatin1String(c.existing), 1, clWindow), all, {}, true);
        dialog.edName->setText(QLatin1String(c.typed));
        // Save-and-add-more path; a refused name must leave the result at 0.
        dialog.SaveClick(1);
        if (c.message) {
            EXPECT_EQ(messages, QStringList{QLatin1String(c.message)});
            EXPECT_EQ(dialog.result(), 0) << "the editor stays open";
        } else {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_EQ(dialog.result(), TfmCategory::mrSavedAddMore);
            // cName holds the name exactly as it was saved.
            EXPECT_EQ(dialog.cName, QLatin1String(c.saved));
        }
    }
}

TEST_F(Editor, TypeGroupAndTitleFollowTheRecord)
{
    // Type 3 loads with the outflow button checked; loading with true shows the add-mode title and
    // button.
    TCategory refund = category(QString(), 3, clWindow);
    dialog.LoadCategory(refund, all, {}, true);
    EXPECT_TRUE(dialog.rbOutFlow->isChecked());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add a new category"));
    EXPECT_FALSE(dialog.btSaveAndAddAnother->isHidden());
    // The first group entry is a hint, not a group name.
    EXPECT_EQ(dialog.edGroupName->itemText(0), QStringLiteral("Just type new group name"));

    TCategory out = roundTrip(pay, [this] {
        // The group text is trimmed on save, so "  Work " is stored as "Work".
        dialog.edGroupName->setEditText(QStringLiteral("  Work "));
    });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit category"));
    EXPECT_TRUE(dialog.btSaveAndAddAnother->isHidden());
    EXPECT_EQ(out.FCategoryType, 2);
    EXPECT_EQ(out.FGroupName, QStringLiteral("Work"));
    // Clicking outflow on an income record stores type 1.
    out = roundTrip(pay, [this] { dialog.rbOutFlow->click(); });
    EXPECT_EQ(out.FCategoryType, 1);
}

// ---- the replacement dialog ------------------------------------------------------

struct Replace : TUiBudgetFixture
{
};

TEST_F(Replace, OffersCategoriesOfTheSameTypeButNotItselfAsReplacement)
{
    // The second argument is the add-new callback, empty here because this test never chooses "Add
    // new...".
    TfmReplaceDeletingCategory dialog(*dm, {});
    dialog.LoadCategory(salary);
    EXPECT_EQ(dialog.laCategoryToBeDeleted->text(), QStringLiteral("Salary"));
    QStringList items;
    for (int i = 0; i < dialog.cbCategory->count(); ++i)
        items << dialog.cbCategory->itemText(i);
    // The deleted category itself is listed, but choosing it disables OK below.
    EXPECT_EQ(items, (QStringList{QStringLiteral("Unknown"), QStringLiteral("Bonus"), QStringLiteral("Salary"),
                                  QStringLiteral("Add new...")}));
    qint32 chosen = -1;
    EXPECT_TRUE(dialog.btOk->isEnabled());
    // ChosenCategory writes the selected id and returns true; the first row, "Unknown", gives id
    // 0.
    EXPECT_TRUE(dialog.ChosenCategory(chosen));
    EXPECT_EQ(chosen, 0) << "the first entry moves the rows to no category";
    dialog.cbCategory->selectCategory(salary);
    EXPECT_FALSE(dialog.btOk->isEnabled());
    dialog.cbCategory->selectCategory(bonus);
    EXPECT_TRUE(dialog.btOk->isEnabled());
    EXPECT_TRUE(dialog.ChosenCategory(chosen));
    EXPECT_EQ(chosen, bonus);

    // An id with no record is shown as "Unknown category 999" and the list falls back to expense
    // categories.
    dialog.LoadCategory(999);
    EXPECT_EQ(dialog.laCategoryToBeDeleted->text(), QStringLiteral("Unknown category 999"));
    EXPECT_EQ(dialog.cbCategory->itemText(1), QStringLiteral("Food")) << "a missing category counts as expense";
}

TEST_F(Replace, TheDeletedCategoryIsReadByItsName)
{
    const struct
    {
        qint32 catid;
        const char *name;
    } cases[] = {{salary, "Salary"}, {food, "Food"}, {999, "Unknown category 999"}};
    TfmReplaceDeletingCategory dialog(*dm, {});
    // The label's accessible interface is queried once and reused across every reload and language
    // change below.
    QAccessibleInterface *label = QAccessible::queryAccessibleInterface(dialog.laCategoryToBeDeleted);
    ASSERT_NE(label, nullptr);
    for (const auto &c : cases) {
        dialog.LoadCategory(c.catid);
        EXPECT_EQ(label->text(QAccessible::Name), QLatin1String(c.name)) << c.catid;
        EXPECT_EQ(label->text(QAccessible::Description), QStringLiteral("Category to delete")) << c.catid;
    }

    // Another language keeps the name shown and read; only the words around it change.
    dialog.LoadCategory(salary);
    // The current language is saved so it can be restored at the end for later tests.
    const QString language = ParlexTranslator().GetLanguage();
    ASSERT_TRUE(ParlexTranslator().SetLanguage(QStringLiteral("de-de")));
    EXPECT_EQ(dialog.laCategoryToBeDeleted->text(), QStringLiteral("Salary"));
    EXPECT_EQ(label->text(QAccessible::Name), QStringLiteral("Salary"));
    EXPECT_EQ(label->text(QAccessible::Description), QStringLiteral("Zu l\u00f6schende Kategorie"));
    EXPECT_EQ(dialog.laDeletingCaption->text(), QStringLiteral("Zu l\u00f6schende Kategorie:"));
    // Switching back to English restores the description, so it follows the language each time.
    ASSERT_TRUE(ParlexTranslator().SetLanguage(QStringLiteral("en")));
    EXPECT_EQ(label->text(QAccessible::Description), QStringLiteral("Category to delete"));
    EXPECT_TRUE(ParlexTranslator().SetLanguage(language));
}

TEST_F(Replace, AddNewOffersANewCategoryOfTheSameType)
{
    QList<int> asked;
    // The callback receives the type of the category being deleted and returns the new category's
    // id, here a fresh "Wages".
    TfmReplaceDeletingCategory dialog(*dm, [&](int type) {
        asked << type;
        return addCategory(QStringLiteral("Wages"), type);
    });
    dialog.LoadCategory(salary);
    // The last row is "Add new...".
    const int addNew = dialog.cbCategory->count() - 1;
    dialog.cbCategory->setCurrentIndex(addNew);
    // activated is emitted by hand, since setCurrentIndex alone does not emit it.
    Q_EMIT dialog.cbCategory->activated(addNew);
    EXPECT_EQ(asked, QList<int>{2});
    EXPECT_EQ(dialog.cbCategory->currentText(), QStringLiteral("Wages"));
    EXPECT_TRUE(dialog.btOk->isEnabled());
}

// ---- from the main window, through the modal dialogs ------------------------------

namespace {
// Runs act on the next modal dialog once it is shown.
void onModal(std::function<void(QWidget *)> act)
{
    // The caller is about to block in a modal exec, so this timer polls every 10 ms from inside
    // that dialog's event loop. It stops and deletes itself before act runs, so act runs once and
    // may itself call onModal for the next dialog.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Runs a single-value query with the id put in place of %1.
qint32 count(Tdm &dm, const char *sql, qint32 id)
{
    return dm.GetOne(QString::fromLatin1(sql).arg(id)).toInt();
}
} // namespace

TEST_F(MainWindowFixture, DeletingACategoryInUseMovesItsRowsToTheReplacement)
{
    const qint32 groceries = addCategory(QStringLiteral("Groceries"), 1);
    // Schedule and pattern rows also point at food, so the move is checked in all three tables.
    dm->Connection().execute(QStringLiteral("INSERT INTO schedule (catid) VALUES (%1)").arg(food));
    dm->Connection().execute(QStringLiteral("INSERT INTO catimle (pattern, catid) VALUES ('SHOP', %1)").arg(food));
    // The combos are refreshed so the main window's list includes Groceries.
    window->RefreshAllCombos();
    QString shown;
    onModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TfmReplaceDeletingCategory *>(w);
        ASSERT_NE(dialog, nullptr);
        shown = dialog->laCategoryToBeDeleted->text();
        dialog->cbCategory->selectCategory(groceries);
        dialog->btOk->click();
    });
    // This call blocks in the replacement dialog until the onModal callback picks Groceries and
    // clicks OK.
    window->CategoryCommands().DeleteCategoryWithConfirmation(food);
    EXPECT_EQ(shown, QStringLiteral("Food"));
    // Using the replacement dialog means no separate yes/no question is asked.
    EXPECT_TRUE(ui.messages.isEmpty()) << "no extra question";
    EXPECT_EQ(dm->GetCategoryById(0, food), nullptr);
    EXPECT_LT(combo()->findText(QStringLiteral("Food")), 0);
    // The fixture's six food transactions all move to Groceries.
    EXPECT_EQ(count(*dm, "SELECT count(*) FROM transactions WHERE catid = %1", groceries), 6);
    EXPECT_EQ(count(*dm, "SELECT count(*) FROM schedule WHERE catid = %1", groceries), 1);
    EXPECT_EQ(count(*dm, "SELECT count(*) FROM catimle WHERE catid = %1", groceries), 1);
}

TEST_F(MainWindowFixture, CancelledReplacementKeepsTheCategory)
{
    onModal([](QWidget *w) { static_cast<TfmReplaceDeletingCategory *>(w)->btCancel->click(); });
    window->CategoryCommands().DeleteCategoryWithConfirmation(food);
    EXPECT_NE(dm->GetCategoryById(0, food), nullptr);
    // Cancelling leaves all six of food's transactions where they were.
    EXPECT_EQ(count(*dm, "SELECT count(*) FROM transactions WHERE catid = %1", food), 6);
}

TEST_F(MainWindowFixture, AnUnusedCategoryGoesWithItsPatterns)
{
    const qint32 spare = addCategory(QStringLiteral("Spare"), 1);
    dm->Connection().execute(QStringLiteral("INSERT INTO catimle (pattern, catid) VALUES ('SPARE', %1)").arg(spare));
    // The confirmation is answered Yes in advance; a category with no rows gets a question instead
    // of the replacement dialog.
    ui.answer = TDataModuleUi::mrYes;
    window->CategoryCommands().DeleteCategoryWithConfirmation(spare);
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Delete \"Spare\" category?")});
    EXPECT_EQ(dm->GetCategoryById(0, spare), nullptr);
    // The category's pattern rows are removed along with it.
    EXPECT_EQ(count(*dm, "SELECT count(*) FROM catimle WHERE catid = %1", spare), 0);
}

TEST_F(MainWindowFixture, SaveAndAddMoreKeepsTheEditorOpenForAnother)
{
    QStringList titles;
    onModal([&](QWidget *w) {
        auto *first = qobject_cast<TfmCategory *>(w);
        ASSERT_NE(first, nullptr);
        titles << first->windowTitle();
        first->edName->setText(QStringLiteral("Alpha"));
        first->ckColor->click();
        // The handler for the second editor is set up before the first one's button is clicked,
        // since that click leads to the next modal editor.
        onModal([&](QWidget *next) {
            auto *second = qobject_cast<TfmCategory *>(next);
            ASSERT_NE(second, nullptr);
            titles << second->windowTitle();
            second->edName->setText(QStringLiteral("Beta"));
            second->btOk->click();
        });
        first->btSaveAndAddAnother->click();
    });
    // Returns the id of the last category saved, Beta; Alpha was saved earlier by save-and-add.
    const qint32 beta = window->CategoryCommands().AddCategory(1);
    EXPECT_EQ(titles, QStringList(2, QStringLiteral("Add a new category")));
    EXPECT_EQ(dm->GetCategoryNameById(0, beta), QStringLiteral("Beta"));
    // Alpha's id is looked up through its row in the combo, which proves the combo lists it.
    const TCategory *alpha = dm->GetCategoryById(0, dm->GetCategoryId(1, combo()->findText(QStringLiteral("Alpha"))));
    ASSERT_NE(alpha, nullptr) << "the combo lists both";
    // Ticking the colour box in the first editor with no preset chosen gave Alpha LastPresetColor.
    EXPECT_EQ(alpha->FBackColor, LastPresetColor);
    EXPECT_GE(combo()->findText(QStringLiteral("Beta")), 0);
}

TEST_F(MainWindowFixture, EditingACategoryStoresTheEditorsValues)
{
    onModal([](QWidget *w) {
        auto *dialog = static_cast<TfmCategory *>(w);
        dialog->edName->setText(QStringLiteral("Meals"));
        dialog->edGroupName->setEditText(QStringLiteral("Home"));
        // The first preset square gives the 0x04999999 value checked below.
        QTest::mouseClick(dialog->ColorGroup, Qt::LeftButton, {}, dialog->ColorGroup->squareRect(0).center());
        dialog->btOk->click();
    });
    window->CategoryCommands().EditCategory(food);
    const TCategory *c = dm->GetCategoryById(0, food);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FName, QStringLiteral("Meals"));
    EXPECT_EQ(c->FGroupName, QStringLiteral("Home"));
    EXPECT_EQ(c->FBackColor, TColor(0x04999999));
    EXPECT_GE(combo()->findText(QStringLiteral("Meals")), 0);
}
